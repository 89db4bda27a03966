#pragma once
// The engine's process-wide tables through which other libraries plug in (add-in objects and
// dialog controls, export filters, function libraries, designer tools), object creation by type
// code or class name, and small routines the build shares.
//
// Each table holds at most 64 entries, kept contiguous in registration order; a 65th entry is
// refused with ERegistryFull. Modules register from their register functions at start-up and
// unregister at exit.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/object.h"

namespace quarnel {

class TBitmap;
class TComponent;
class TDataSet;
class TFont;
class TjqDataset;
class TjqExportFilter;
class TjqFunctionLibrary;
class TjqObject;
class TjqView;

QUARNEL_EXCEPTION(ERegistryFull, Exception);

inline constexpr int jqRegistryCapacity = 64;

// A class reference to a TjqView descendant: its class info and its virtual constructor.
struct TjqViewClassInfo {
  const TClassInfo* Info = nullptr;
  std::function<std::unique_ptr<TjqView>()> Create;

  QString ClassName() const { return Info->Name(); }
};
using TjqViewClass = const TjqViewClassInfo*;

// The class reference of T (one static instance per class).
template <class T>
TjqViewClass jqViewClassOf() {
  static const TjqViewClassInfo info{&T::StaticClassInfo(), []() -> std::unique_ptr<TjqView> {
                                       return std::unique_ptr<TjqView>(new T());
                                     }};
  return &info;
}

// The same for function libraries, whose constructor describes its functions in the catalogue.
struct TjqFunctionLibraryClassInfo {
  const TClassInfo* Info = nullptr;
  std::function<std::unique_ptr<TjqFunctionLibrary>()> Create;

  QString ClassName() const { return Info->Name(); }
};
using TjqFunctionLibraryClass = const TjqFunctionLibraryClassInfo*;

template <class T>
TjqFunctionLibraryClass jqFunctionLibraryClassOf() {
  static const TjqFunctionLibraryClassInfo info{
      &T::StaticClassInfo(), []() -> std::unique_ptr<TjqFunctionLibrary> {
        return std::unique_ptr<TjqFunctionLibrary>(new T());
      }};
  return &info;
}

struct TjqAddInObjectInfo {
  TjqViewClass ViewClass = nullptr;
  TBitmap* PaletteBitmap = nullptr;  // the registering module keeps it
  QString PaletteHint;               // a decimal number names a string-table text
  quint8 IsDialogControl = 0;        // 1: shown on dialog pages only
};

struct TjqExportFilterInfo {
  TjqExportFilter* FilterObject = nullptr;  // the filter keeps itself registered while alive
  QString Description;
  QString FileMask;
  const TObject* Filter = nullptr;  // the same object, for its class name
};

struct TjqToolsInfo {
  QString Caption;
  TBitmap* ButtonBitmap = nullptr;
  TNotifyEvent OnClick;
};

extern std::array<TjqAddInObjectInfo, jqRegistryCapacity> jqAddIns;
extern int jqAddInsCount;
extern std::array<TjqExportFilterInfo, jqRegistryCapacity> jqFilters;
extern int jqFiltersCount;
// The table owns the libraries.
extern std::array<std::unique_ptr<TjqFunctionLibrary>, jqRegistryCapacity> jqFunctionLibs;
extern int jqFunctionLibsCount;
// Nothing registers a designer tool; the table stays empty.
extern std::array<TjqToolsInfo, jqRegistryCapacity> jqTools;
extern int jqToolsCount;

// A class already registered is ignored. The bitmap is kept by reference.
void jqRegisterObject(TjqViewClass viewClass, TBitmap* paletteBitmap, const QString& paletteHint);
void jqRegisterControl(TjqViewClass viewClass, TBitmap* paletteBitmap, const QString& paletteHint);
void jqUnRegisterObject(TjqViewClass viewClass);

namespace detail {
bool RegisterExportFilter(TjqExportFilter* filterObject, const TObject* filter,
                          const QString& description, const QString& fileMask);
void UnRegisterExportFilter(const TObject* filter);
}  // namespace detail

// False, and nothing registered, when an entry of the same filter class has the same mask.
// The class name is read when called: register from the most derived constructor (or after
// construction), where the object already has its own class.
template <class Filter>
bool jqRegisterExportFilter(Filter* filterObject, const QString& description,
                            const QString& fileMask) {
  return detail::RegisterExportFilter(filterObject, filterObject, description, fileMask);
}
// Removes the last entry whose filter has the same class name.
template <class Filter>
void jqUnRegisterExportFilter(Filter* filterObject) {
  detail::UnRegisterExportFilter(filterObject);
}

// Creates the library (its constructor describes its functions) unless a library of the same
// class name is registered.
void jqRegisterFunctionLibrary(TjqFunctionLibraryClass libraryClass);
// Removes the library's functions from the catalogue, frees it and closes the gap.
void jqUnRegisterFunctionLibrary(TjqFunctionLibraryClass libraryClass);
// Adds a record to the installed-function catalogue (jqInstalledFunctions).
void jqAddFunctionDesc(TjqFunctionLibrary* library, const QString& funcName,
                       const QString& category, const QString& description);

// The classes of the built-in object types 0 (memo) to 4 (line), installed by the modules of
// those views at start-up.
void jqSetStandardViewClass(int typeCode, TjqViewClass viewClass);
TjqViewClass jqStandardViewClass(int typeCode);

// Error state shared by the form loader and the build.
extern quint8 jqLoadError;
extern QString jqLoadErrorMessage;
// Remarks that objects make while a report form loads (a value left out, an entry skipped); the
// report shows them once, in one message, when the load has finished.
extern QStringList jqLoadNotices;
// Remarks that objects make while a report form is saved (a secret not written); the report
// shows them once after the save.
extern QStringList jqSaveNotices;
// Remarks that objects make while a report is built (a picture of a row left out); the build
// shows them once, in one message, when it has finished. A remark made again (by the second
// pass) is kept once.
extern QStringList jqBuildNotices;
void jqNoteBuild(const QString& notice);
// The next object ID; starts at 0 with the program and is never reset.
extern qint32 jqObjectCounter;

// Types 0..4 create the standard views; type 10 the first add-in entry whose class name equals
// className exactly (TypeCode := 10); any other type gives nullptr. An unregistered class name
// is added to jqLoadErrorMessage (with a carriage return), jqLoadError := 1, and EClassNotFound
// carrying the whole accumulated message is raised. Every created object gets the next ID.
std::unique_ptr<TjqView> jqCreateObject(int typeCode, const QString& className);

// A copy of the font description turned a quarter counter-clockwise (text running upwards).
std::unique_ptr<TFont> jqCreateRotatedFont(const TFont& font);
// The platform data set behind the data set the current band reads, or nullptr.
TDataSet* jqCurrentDataSet();
// A name starting with "1".."9" makes a new user data set of that many records (isVirtual set;
// the caller frees it); otherwise the TjqDataset component named relative to the report's
// owner, or the one walking the platform data set of that name; nullptr for a name that names
// nothing. A name of something else is refused in Russian naming the band and the name. The
// data set found is initialised.
void jqGetDataSet(const QString& name, TjqDataset*& dataSet, bool& isVirtual,
                  const QString& bandName);
// The report data set a script names for a band, found as jqGetDataSet finds it, also by the
// name of the platform data set it walks (a query named as the dialog page shows it). Nothing
// is opened or created. Raises, in Russian naming the band and the name, for a name that
// names nothing or no data set; nullptr for an empty name or a record count.
TjqDataset* jqScriptDataSet(const QString& bandName, const QString& name);
// Records an expression or script failure of the build in jqLoadErrorMessage and asks the
// master report to stop. Nothing once a logon has ended the build: its notice is what is told.
void jqExprError(const std::exception& e);
// The page whose own script runs (no object is current then); left set when the script fails,
// so that jqExprError names the page, which then clears it.
extern QString jqScriptPageName;
// A report is being built (set by the build for its whole run).
extern bool jqBuildRunning;
// A logon the running build needed failed or was cancelled: the build ends at once, with no
// dialog page and no further logon, and tells notice as its one message.
extern bool jqBuildLogonEnded;
// Ends the running build for a logon that failed or was cancelled, notice (the first one only)
// being what the build tells; false when no build runs, the caller telling it then.
bool jqEndBuildForLogon(const QString& notice);
// A logon of the report file being loaded failed or was cancelled, and was told: a preview of
// it ends there. Cleared as a file starts loading.
extern bool jqLoadLogonEnded;
// DefineProperties on obj when its property list is empty.
void jqEnsureProps(TjqObject* obj);
// "Object.Property" of a script: the object (page N for "PageN", else a report object, else the
// current view) and the property name.
void jqSplitObjectProp(const QString& text, TjqObject*& obj, QString& propertyName);
// Each character as two upper-case hexadecimal digits, high digit first; and back.
QString jqStrToHex(const QString& text);
QString jqHexToStr(const QString& text);

}  // namespace quarnel
