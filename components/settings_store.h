#pragma once
// The settings-store routines of the placement components: default store and section names,
// reads and writes that work on either back end (a TRegIniFile or a TIniFile), and the stored
// window placement of a form. Every value is text; integers are decimal text.
//
// The placement record in a section, in the order it is written:
//   Flags, ShowCmd, PixelsPerInch           integers
//   MinMaxPos(WxH), MinMaxPos               "minX,minY,maxX,maxY"
//   NormPos(WxH), NormPos                   "left,top,right,bottom" of the restored frame
// (WxH) is the primary screen's size, so each screen size keeps its own positions.
#include <QString>
#include <functional>

class QWidget;

namespace quarnel {

class TComponent;
class TForm;
class TObject;
class TStrings;

// Settings that decide the default names. Nothing in the system changes them.
extern QString DefCompanyName;
extern bool RegUseAppTitle;
extern std::function<QString()> GetDefaultIniName;

// A form's class name; a component's owner form class name "." its name; else its name.
QString DefaultStorageSection(const TComponent* component);
// A control: its form's class name followed by its name, else its parent's name followed by
// its name, else its name.
QString DefaultStorageSection(const QWidget* control);
// The executable's base name + ".INI" (found in the settings folder), unless the hook says.
QString DefaultIniFileName();
// "Software\" + the executable's base name (or the title, or with the company in front).
QString DefaultRegistryKey();

// Each dispatches on the store's class; any other object, or none, reads the default and
// writes nothing. The ini back end writes a value enclosed in quotes with one more pair of
// double quotes, since reading strips one pair.
QString StoreReadString(TObject* store, const QString& section, const QString& ident,
                        const QString& def);
void StoreWriteString(TObject* store, const QString& section, const QString& ident,
                      const QString& value);
int StoreReadInteger(TObject* store, const QString& section, const QString& ident, int def);
void StoreWriteInteger(TObject* store, const QString& section, const QString& ident, int value);
void StoreEraseSection(TObject* store, const QString& section);
void StoreDeleteValue(TObject* store, const QString& section, const QString& ident);
// The sub-keys of the store's key, or the ini file's sections; replaces the list's lines.
void StoreListSections(TObject* store, TStrings& list);

// "(WxH)" of the primary screen.
QString ScreenSizeSuffix();
// ident + suffix, falling back to the plain ident when that is empty.
QString ReadScreenValue(TObject* store, const QString& section, const QString& ident);
// Writes ident + suffix, then ident.
void WriteScreenValue(TObject* store, const QString& section, const QString& ident,
                      const QString& value);

void SaveWindowPlacement(TForm* form, TObject* store, const QString& section);
// Applies a stored record: the position only when the screen's pixels per inch match, the
// window state when asked. Damaged values fall back to the form's own.
void LoadWindowPlacement(TForm* form, TObject* store, const QString& section, bool loadPosition,
                         bool loadState);

}  // namespace quarnel
