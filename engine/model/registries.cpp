#include "engine/model/registries.h"

#include <algorithm>
#include <typeinfo>

#include "engine/model/dataset.h"
#include "engine/model/error_text.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "engine/script/function_library.h"
#include "platform/graphics/font.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/form.h"

namespace quarnel {

std::array<TjqAddInObjectInfo, jqRegistryCapacity> jqAddIns;
int jqAddInsCount = 0;
std::array<TjqExportFilterInfo, jqRegistryCapacity> jqFilters;
int jqFiltersCount = 0;
std::array<std::unique_ptr<TjqFunctionLibrary>, jqRegistryCapacity> jqFunctionLibs;
int jqFunctionLibsCount = 0;
std::array<TjqToolsInfo, jqRegistryCapacity> jqTools;
int jqToolsCount = 0;

quint8 jqLoadError = 0;
bool jqBuildRunning = false;
bool jqBuildLogonEnded = false;
bool jqLoadLogonEnded = false;
QString jqLoadErrorMessage;
QStringList jqLoadNotices;
QStringList jqSaveNotices;
QStringList jqBuildNotices;

void jqNoteBuild(const QString& notice) {
  // A build that fails on every row is told about the first rows, not a screenful of them.
  constexpr int kNamed = 10;
  if (jqBuildNotices.contains(notice) || jqBuildNotices.size() > kNamed) return;
  jqBuildNotices.append(jqBuildNotices.size() == kNamed ? QStringLiteral("…") : notice);
}
qint32 jqObjectCounter = 0;

namespace {

std::array<TjqViewClass, otLine + 1> standardViewClasses{};

void CheckRoom(int count, const char* table) {
  if (count >= jqRegistryCapacity)
    throw ERegistryFull(QStringLiteral("The %1 registry is full (%2 entries)")
                            .arg(QLatin1String(table))
                            .arg(jqRegistryCapacity));
}

// Removes entry index of a contiguous table; later entries move up one place.
template <class Table>
void RemoveAt(Table& table, int& count, int index) {
  for (int i = index; i + 1 < count; ++i) table[i] = std::move(table[i + 1]);
  --count;
  table[count] = {};
}

void RegisterView(TjqViewClass viewClass, TBitmap* paletteBitmap, const QString& paletteHint,
                  quint8 isDialogControl) {
  for (int i = 0; i < jqAddInsCount; ++i)
    if (jqAddIns[i].ViewClass == viewClass) return;
  CheckRoom(jqAddInsCount, "object");
  // The picture stays the registering module's; it is only kept by reference here.
  jqAddIns[jqAddInsCount++] =
      TjqAddInObjectInfo{viewClass, paletteBitmap, paletteHint, isDialogControl};
}

}  // namespace

void jqRegisterObject(TjqViewClass viewClass, TBitmap* paletteBitmap, const QString& paletteHint) {
  RegisterView(viewClass, paletteBitmap, paletteHint, 0);
}

void jqRegisterControl(TjqViewClass viewClass, TBitmap* paletteBitmap, const QString& paletteHint) {
  RegisterView(viewClass, paletteBitmap, paletteHint, 1);
}

void jqUnRegisterObject(TjqViewClass viewClass) {
  for (int i = 0; i < jqAddInsCount; ++i) {
    if (jqAddIns[i].ViewClass == viewClass) {
      RemoveAt(jqAddIns, jqAddInsCount, i);
      return;
    }
  }
}

namespace detail {

bool RegisterExportFilter(TjqExportFilter* filterObject, const TObject* filter,
                          const QString& description, const QString& fileMask) {
  const QString className = filter->ClassName();
  for (int i = 0; i < jqFiltersCount; ++i)
    if (jqFilters[i].Filter->ClassName() == className && jqFilters[i].FileMask == fileMask)
      return false;
  CheckRoom(jqFiltersCount, "export filter");
  jqFilters[jqFiltersCount++] = TjqExportFilterInfo{filterObject, description, fileMask, filter};
  return true;
}

void UnRegisterExportFilter(const TObject* filter) {
  const QString className = filter->ClassName();
  for (int i = jqFiltersCount - 1; i >= 0; --i) {
    if (jqFilters[i].Filter->ClassName() == className) {
      RemoveAt(jqFilters, jqFiltersCount, i);
      return;
    }
  }
}

}  // namespace detail

void jqRegisterFunctionLibrary(TjqFunctionLibraryClass libraryClass) {
  const QString className = libraryClass->ClassName();
  for (int i = 0; i < jqFunctionLibsCount; ++i)
    if (jqFunctionLibs[i]->ClassName() == className) return;
  CheckRoom(jqFunctionLibsCount, "function library");
  jqFunctionLibs[jqFunctionLibsCount] = libraryClass->Create();
  ++jqFunctionLibsCount;
}

void jqUnRegisterFunctionLibrary(TjqFunctionLibraryClass libraryClass) {
  const QString className = libraryClass->ClassName();
  for (int i = 0; i < jqFunctionLibsCount; ++i) {
    if (jqFunctionLibs[i]->ClassName() == className) {
      if (jqInstalledFunctions) jqInstalledFunctions->RemoveLibrary(jqFunctionLibs[i].get());
      RemoveAt(jqFunctionLibs, jqFunctionLibsCount, i);
      return;
    }
  }
}

void jqAddFunctionDesc(TjqFunctionLibrary* library, const QString& funcName,
                       const QString& category, const QString& description) {
  if (jqInstalledFunctions) jqInstalledFunctions->Add(library, funcName, category, description);
}

void jqSetStandardViewClass(int typeCode, TjqViewClass viewClass) {
  Q_ASSERT(typeCode >= otMemo && typeCode <= otLine);
  standardViewClasses[typeCode] = viewClass;
}

TjqViewClass jqStandardViewClass(int typeCode) {
  if (typeCode < otMemo || typeCode > otLine) return nullptr;
  return standardViewClasses[typeCode];
}

std::unique_ptr<TjqView> jqCreateObject(int typeCode, const QString& className) {
  std::unique_ptr<TjqView> view;
  if (typeCode >= otMemo && typeCode <= otLine) {
    const TjqViewClass cls = standardViewClasses[typeCode];
    if (!cls)
      throw EClassNotFound(
          QStringLiteral("No class is installed for object type %1").arg(typeCode));
    view = cls->Create();
  } else if (typeCode == otAddIn) {
    for (int i = 0; i < jqAddInsCount && !view; ++i) {
      if (jqAddIns[i].ViewClass->ClassName() == className) {
        view = jqAddIns[i].ViewClass->Create();
        view->TypeCode = otAddIn;
      }
    }
    if (!view) {
      jqLoadError = 1;
      jqLoadErrorMessage += className + QLatin1Char('\r');
      throw EClassNotFound(jqLoadErrorMessage);
    }
  } else {
    return nullptr;
  }
  view->ID = jqObjectCounter++;
  return view;
}

std::unique_ptr<TFont> jqCreateRotatedFont(const TFont& font) {
  auto rotated = std::make_unique<TFont>(font.Data());
  rotated->SetEscapement(900);
  return rotated;
}

TDataSet* jqCurrentDataSet() {
  TjqDataset* d =
      jqModelLinks.ReportDataset && jqCurReport ? jqModelLinks.ReportDataset(jqCurReport) : nullptr;
  if (jqCurBand && jqCurPage && jqModelLinks.BandType && jqModelLinks.DataBandDataset &&
      (!jqModelLinks.IsReportPage || jqModelLinks.IsReportPage(jqCurPage))) {
    int dataBand = -1;
    switch (jqModelLinks.BandType(jqCurBand)) {
      case btReportTitle:
      case btReportSummary:
      case btPageHeader:
      case btPageFooter:
      case btMasterHeader:
      case btMasterData:
      case btMasterFooter:
      case btGroupHeader:
      case btGroupFooter:
        dataBand = btMasterData;
        break;
      case btDetailData:
      case btDetailFooter:
        dataBand = btDetailData;
        break;
      case btSubDetailData:
      case btSubDetailFooter:
        dataBand = btSubDetailData;
        break;
      case btCrossData:
      case btCrossFooter:
        dataBand = btCrossData;
        break;
      default:
        break;
    }
    if (dataBand >= 0) {
      if (TjqDataset* bandData = jqModelLinks.DataBandDataset(jqCurPage, dataBand)) d = bandData;
    }
  }
  if (auto* db = dynamic_cast<TjqDBDataSet*>(d)) return db->GetDataSet();
  return nullptr;
}

namespace {

QString NotADataSetText(const QString& bandName, const QString& name) {
  return QStringLiteral("Бэнд %1: «%2» не набор данных, бэнд не может перебирать его записи")
      .arg(bandName, name);
}

// The report data set over a found component: itself, or for a platform data set (a query or
// table as the dialog page names it) the report data set that walks it; nullptr for anything
// else.
TjqDataset* WalkableDataSet(TComponent* found) {
  if (auto* dataSet = dynamic_cast<TjqDataset*>(found)) return dataSet;
  if (auto* platform = dynamic_cast<TDataSet*>(found); platform && platform->Owner()) {
    TComponent* owner = platform->Owner();
    for (int i = 0; i < owner->ComponentCount(); ++i) {
      auto* db = dynamic_cast<TjqDBDataSet*>(owner->Components(i));
      if (db && (db->DataSet() == platform ||
                 (db->DataSource() && db->DataSource()->DataSet() == platform)))
        return db;
    }
  }
  return nullptr;
}

}  // namespace

void jqGetDataSet(const QString& name, TjqDataset*& dataSet, bool& isVirtual,
                  const QString& bandName) {
  dataSet = nullptr;
  isVirtual = false;
  if (!name.isEmpty() && name[0] >= u'1' && name[0] <= u'9') {
    const int count = StrToInt(name);
    auto user = std::make_unique<TjqUserDataset>();
    user->RangeEnd = reCount;
    user->RangeEndCount = count;
    dataSet = user.release();
    isVirtual = true;
  } else {
    TComponent* owner =
        jqModelLinks.ReportOwner && jqCurReport ? jqModelLinks.ReportOwner(jqCurReport) : nullptr;
    TComponent* found = jqFindComponent(owner, name);
    if (found) {
      dataSet = WalkableDataSet(found);
      if (!dataSet) throw EInvalidCast(NotADataSetText(bandName, name) + u'.');
    }
  }
  if (dataSet) dataSet->Init();
}

TjqDataset* jqScriptDataSet(const QString& bandName, const QString& name) {
  const QString text = name.trimmed();
  if (text.isEmpty() || (text[0] >= u'1' && text[0] <= u'9')) return nullptr;
  TComponent* found = nullptr;
  try {
    found = jqFindReportComponent(text);
    // The data objects of the report's dialog pages are named without their form as well.
    if (!found && jqDialogForm && !text.contains(u'.')) found = jqDialogForm->FindComponent(text);
  } catch (const std::exception&) {
    found = nullptr;
  }
  if (!found)
    throw Exception(QStringLiteral("Бэнд %1: набора данных «%2» нет в отчете; источник данных "
                                   "бэнда не изменен.")
                        .arg(bandName, text));
  if (TjqDataset* dataSet = WalkableDataSet(found)) return dataSet;
  throw Exception(NotADataSetText(bandName, text) +
                  QStringLiteral("; источник данных бэнда не изменен."));
}

namespace {

// A text of any length fit for a message box: a line of the object's text or a parser message
// quoting a long expression shows its start only.
QString Shortened(const QString& text, qsizetype limit) {
  return text.size() <= limit ? text : text.left(limit) + QStringLiteral("…");
}

}  // namespace

QString jqScriptPageName;

void jqExprError(const std::exception& e) {
  // What failed after a logon ended the build only failed for want of that logon.
  if (jqBuildLogonEnded) return;
  constexpr qsizetype kLineLimit = 200;
  constexpr int kLinesShown = 10;
  QString message = jqLoadStr(55200);
  if (jqCurView) {
    message += QLatin1Char('\r');
    const int lines = jqCurView->Memo.Count();
    for (int i = 0; i < std::min(lines, kLinesShown); ++i)
      message += QLatin1Char('\r') + Shortened(jqCurView->Memo.Get(i), kLineLimit);
    if (lines > kLinesShown) message += QStringLiteral("\r…");
  }
  const QString reportName =
      jqModelLinks.ReportName && jqCurReport ? jqModelLinks.ReportName(jqCurReport) : QString();
  message +=
      QStringLiteral("\r\r") + jqLoadStr(55201) + QLatin1Char(' ') + reportName + QLatin1Char('\r');
  if (jqCurView)
    message += jqLoadStr(55202) + QLatin1Char(' ') + jqCurView->Name + u'\r';
  else if (!jqScriptPageName.isEmpty())
    message += jqLoadStr(55202) + QLatin1Char(' ') + jqScriptPageName + u'\r';
  jqScriptPageName.clear();
  message += QLatin1Char('\r') + Shortened(jqErrorText(e), 2 * kLineLimit);
  jqLoadError = 1;
  jqLoadErrorMessage = message;
  if (jqModelLinks.RequestStop && jqMasterReport) jqModelLinks.RequestStop(jqMasterReport);
}

bool jqEndBuildForLogon(const QString& notice) {
  if (!jqBuildRunning) return false;
  if (!jqBuildLogonEnded) {
    jqBuildLogonEnded = true;
    jqLoadError = 1;
    jqLoadErrorMessage = notice;
  }
  if (jqModelLinks.RequestStop && jqMasterReport) jqModelLinks.RequestStop(jqMasterReport);
  return true;
}

void jqEnsureProps(TjqObject* obj) {
  if (obj && obj->PropertyList().empty()) obj->DefineProperties();
}

void jqSplitObjectProp(const QString& text, TjqObject*& obj, QString& propertyName) {
  obj = jqCurView;
  propertyName = text;
  const int dot = text.indexOf(u'.');
  if (dot >= 0) {
    const QString objectName = text.left(dot);
    const QString rest = text.mid(dot + 1, 255);
    if (objectName.size() > 4 && AnsiUpperCase(objectName.left(4)) == u"PAGE" &&
        objectName[4].isDigit()) {
      const int pageNo = StrToInt(objectName.mid(4));
      const int count =
          jqModelLinks.PageCount && jqCurReport ? jqModelLinks.PageCount(jqCurReport) : 0;
      if (pageNo < 1 || pageNo > count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(pageNo - 1));
      obj = jqModelLinks.DesignPage(jqCurReport, pageNo - 1);
      propertyName = rest;
    } else {
      TjqView* found = jqModelLinks.FindObject && jqCurReport
                           ? jqModelLinks.FindObject(jqCurReport, objectName)
                           : nullptr;
      jqEnsureProps(jqCurView);
      if (!found && jqCurView && jqCurView->FindPropRec(objectName)) {
        // "Memo.Count": a dotted property of the current view itself.
        obj = jqCurView;
      } else {
        obj = found;
        propertyName = rest;
      }
    }
  }
  jqEnsureProps(obj);
}

QString jqStrToHex(const QString& text) {
  return QString::fromLatin1(EncodeCodePage(TCodePage::Cp1251, text).toHex().toUpper());
}

QString jqHexToStr(const QString& text) {
  auto digit = [](QChar c) -> int {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return 0;  // not a digit: stored passwords are always valid
  };
  QByteArray bytes;
  for (int i = 0; i + 1 < text.size(); i += 2)
    bytes.append(static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1])));
  return DecodeCodePage(TCodePage::Cp1251, bytes);
}

}  // namespace quarnel
