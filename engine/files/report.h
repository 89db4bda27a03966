#pragma once
// TjqReport: the component an application places on a form to hold one report. It owns the
// design pages, the data dictionary and the prepared pages and is the entry point for loading
// and saving report forms (.jqf), templates (.jqt), prepared reports (.jqp) and the successor
// XML (.jq3), for designing, building, previewing, printing and exporting.
//
// Loading is all-or-nothing: a form is read into an emptied page list and dictionary while the
// previous content is kept aside; it is put back when the read fails, so a failed load leaves
// the report, its file name and its dictionary as they were.
//
// The open password is kept only as a salted verifier (password_hash.h); it guards opening a
// form through this component and does not encrypt the file.
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>

#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "platform/rtl/component.h"
#include "platform/rtl/types.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TBitmap;
class TDataSet;
class TField;
class TMemoryStream;
class TPicture;
class TStream;
class TStringList;
class TStrings;
class TjqBand;
class TjqDataset;
class TjqExportFilter;
class TjqView;
struct TRect;

enum TjqReportType : quint8 { rtSimple, rtMultiple };
enum TjqPreviewZoom : quint8 { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };
// Bits of TjqPreviewButtons.
enum : quint8 {
  pbZoom = 0x01,
  pbLoad = 0x02,
  pbSave = 0x04,
  pbPrint = 0x08,
  pbFind = 0x10,
  pbHelp = 0x20,
  pbExit = 0x40,
  pbPageSetup = 0x80,
};
using TjqPreviewButtons = quint8;
enum TjqPrintPages : quint8 { ppAll = 0, ppOdd = 1, ppEven = 2 };

// Where a form being loaded comes from. Only the engine's own copies (the build's save and
// restore of the report, the page edit from the preview) skip the open-password question.
enum class TjqLoadOrigin { External, InternalCopy };

inline constexpr quint8 jqGeneratorVersion = 88;

using TjqBandEvent = std::function<void(TjqBand* band)>;
using TjqPageNoEvent = std::function<void(int pgNo)>;
using TjqDetailEvent = std::function<void(const QString& parName, Variant& parValue)>;
using TjqEnterRectEvent = std::function<void(TStrings& memo, TjqView* view)>;
using TjqFunctionEventR = std::function<void(const QString& name, const Variant& p1,
                                             const Variant& p2, const Variant& p3, Variant& val)>;
using TjqProgressEvent = std::function<void(int n)>;
using TjqPrintColumnEvent = std::function<void(int colNo, int& width)>;
using TjqManualBuildEvent = std::function<void(TjqPage* page)>;
using TjqObjectClickEvent = std::function<void(TjqView* view)>;
using TjqMouseOverObjectEvent = std::function<void(TjqView* view, int& cursor)>;
using TjqSimpleEvent = std::function<void()>;

class TjqReport : public TComponent {
  QUARNEL_OBJECT(TjqReport, TComponent)

 public:
  explicit TjqReport(TComponent* owner = nullptr);
  ~TjqReport() override;

  // A successful load replaces the pages and objects these hold (the list and the dictionary
  // objects themselves stay); never keep the address of a page or an object across one.
  std::unique_ptr<TjqPages> Pages;
  std::unique_ptr<TjqEMFPages> PreparedPages;
  std::unique_ptr<TjqDataDictionary> Dictionary;

  // Published properties.
  TjqDataset* Dataset() const { return dataset_; }
  void SetDataset(TjqDataset* value);
  int DefaultCopies = 1;
  bool DefaultCollate = true;
  bool GrayedButtons = false;
  TjqPreviewZoom InitialZoom = pzDefault;
  bool MDIPreview = false;
  bool ModalPreview = true;
  bool ModifyPrepared = true;
  // The preview panel (a TjqPreview) that shows prepared pages instead of a preview window.
  TComponent* Preview() const { return preview_; }
  void SetPreview(TComponent* value);
  TjqPreviewButtons PreviewButtons = 127;
  bool PrintIfEmpty = true;
  TjqReportType ReportType = rtSimple;
  bool ShowPrintDialog = true;
  bool ShowProgress = true;
  bool StoreInDFM = false;
  QString Title;
  bool RebuildPrinter = false;
  bool UseDefaultDataSetName = false;

  TjqSimpleEvent OnBeginDoc;
  TjqSimpleEvent OnEndDoc;
  TjqPageNoEvent OnBeginPage;
  TjqPageNoEvent OnEndPage;
  TjqBandEvent OnBeginBand;
  TjqBandEvent OnEndBand;
  TjqDetailEvent OnGetValue;
  TjqEnterRectEvent OnBeforePrint;
  TjqFunctionEventR OnUserFunction;
  TjqProgressEvent OnProgress;
  TjqBandEvent OnBeginColumn;
  TjqPrintColumnEvent OnPrintColumn;
  TjqManualBuildEvent OnManualBuild;
  TjqObjectClickEvent OnObjectClick;
  TjqMouseOverObjectEvent OnMouseOverObject;
  TjqSimpleEvent OnPrintReport;
  TNotifyEvent OnCustomizeObject;

  // Fields that are not published.
  TjqExportFilter* ActiveExportFilter = nullptr;
  QString PrintPageRange;
  int PrintCopies = 1;
  bool PrintCollate = true;
  TjqPrintPages PrintOddEven = ppAll;
  TjqPage* CurrentPage = nullptr;
  quint8 SavedBuildInTwoPasses = 0;
  QString PrinterName;  // the printer the report was designed for
  std::unique_ptr<TMemoryStream> FormCopy;
  // Called by every build after the dialog pages and before the report pages (cross-tabs chain
  // their preparation here).
  TjqSimpleEvent OnBeforeBuildPages;
  bool Rebuildable = false;
  bool StopRequested = false;
  // The prepared pages are those of a build the user stopped: the report is not whole.
  bool PagesIncomplete = false;
  bool StayOnDefaultPrinter = false;
  bool BuildInTwoPasses = false;
  bool FinalPass = false;
  QString ReportFileName;
  // Changes made in the designer that are not saved yet.
  bool Modified = false;
  bool SuccessorMode = false;

  // Report information.
  QString InfoComment;
  QString InfoName;
  QString InfoAuthor;
  QString InfoVersionMajor;
  QString InfoVersionMinor;
  QString InfoVersionRelease;
  QString InfoVersionBuild;
  TDateTime InfoCreated = 0;
  TDateTime InfoChanged = 0;
  quint8 InfoProtected = 0;
  // The stored form of the open password: empty for none, else a salted verifier
  // (password_hash.h). Never the password itself.
  QString InfoPassword;
  quint8 InfoGeneratorVersion = jqGeneratorVersion;

  // Sets InfoPassword to a fresh verifier of password (empty text: no password).
  void SetOpenPassword(const QString& password);
  // True when password opens the report (an empty stored password takes the empty text).
  bool CheckOpenPassword(const QString& password) const;

  // Life cycle.
  void Clear();
  void ClearInfo();
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The "ReportForm" property of the owner's form resource: int32 25, and with StoreInDFM the
  // form's length and the form. Reading keeps the form in FormCopy until Loaded.
  void WriteReportForm(TStream& stream);
  void ReadReportForm(TStream& stream);

  // Files and streams. LoadFromStream never raises: failures end in a message box and a false
  // result with the report unchanged (a wrong open password leaves an empty untitled report).
  bool LoadFromStream(TStream& stream, TjqLoadOrigin origin = TjqLoadOrigin::External);
  void SaveToStream(TStream& stream);
  // False when the file does not exist (silently) or the load failed (with a message naming the
  // file: not a regular file, empty, damaged); ReportFileName only on success.
  bool LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName);
  void SaveToJq3File(const QString& fileName);
  // Reads the whole file before the prepared pages are replaced: a file that is no prepared
  // report, or a damaged one, raises EReadError naming the file in Russian and changes nothing.
  // progress (see TjqEMFPages) may stop the load with EAbort, also changing nothing.
  void LoadPreparedReport(const QString& fileName, const TjqPagesProgress& progress = {});
  // Writes through a temporary file beside fileName, which takes its place only when all went
  // well: a failed or stopped save leaves the old file as it was.
  void SavePreparedReport(const QString& fileName, const TjqPagesProgress& progress = {});
  // loadPages false only fills description and picture. The caller clears the report before
  // loading pages; a failed read leaves the pages as they were and raises.
  void LoadTemplate(const QString& fileName, TStrings& description, bool loadPages,
                    TPicture* picture);
  void SaveTemplate(const QString& fileName, const TStrings& description, TPicture* picture);
  // Runs an export filter over the prepared pages (export protocol).
  void ExportTo(TjqExportFilter* filter, const QString& fileName);

  // Designer and preview.
  int DesignReport();
  bool PrepareReport();  // the build
  void ShowReport();
  void ShowPreparedReport();  // the preview
  void EditPreparedReport(int pageIndex);
  void RunPrint(const QString& pageRange, int copies, bool collate, TjqPrintPages oddEven);
  virtual void PrintPreparedReport(const QString& pageRange, int copies, bool collate,
                                   TjqPrintPages oddEven);
  virtual void DoBuildReport();

  // Printer selection.
  void SelectPrinter(const QString& name);
  bool ChangePrinter(int oldIndex, int newIndex);

  // Services for objects, bands and the build.
  void DoBeforePrint(TStrings& memo, TjqView* view);
  void ExportData(TjqView* view);
  void ExportTextLine(const TRect& drawRect, int pos1, TjqView* view, int lineFrameTyp,
                      const QString& text, int pos2);
  void FireBeginColumn(TjqBand* band);
  void FirePrintColumn(int colNo, int& width);
  TjqView* FindObject(const QString& name) const;
  QString EvaluateBracket(const QString& inner);
  // A group naming a text or integer field that the data dictionary found lately, shown with
  // the text format: its text straight from the field, as EvaluateBracket gives it. False where
  // the general way must run.
  bool RecentFieldText(const QString& inner, QString& text);
  // RecentFieldText in two steps: the field (nothing read), then its text.
  TField* RecentGroupField(const QString& inner);
  bool RecentGroupFieldText(TField& field, QString& text);
  QString FormatValue(const Variant& value, qint32 code, const QString& pattern);
  void ResolveVariable(const QString& name, Variant& value);
  void CallFunction(const QString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& value);
  void DoCommand(const QString& command, const Variant& p1, const Variant& p2, const Variant& p3,
                 Variant& value);
  void ShowBuildProgress(int n);

 private:
  struct Content;
  Content TakeContent();
  void PutContent(Content&& content);
  // Reads the form after its version byte into the report's (fresh) content.
  void ReadForm(TStream& stream, TjqLoadOrigin origin);
  bool AskOpenPassword();
  void ResetToEmptyPage();

  TjqDataset* dataset_ = nullptr;
  TComponent* preview_ = nullptr;
  // The file a load reads, named by its refusals; empty for a stream of no file.
  QString loadingFile_;

  // The field a memo names as its blob source, asked for row after row: found again by its
  // place in the data set's field list (jqFindFieldAt).
  TField* FindBlobField(TDataSet& dataSet, const QString& name);
  struct BlobFieldPlace {
    const TDataSet* DataSet = nullptr;  // only compared, never followed
    QString Name;
    int Index = -1;
  };
  std::array<BlobFieldPlace, 8> blobPlaces_;
  int nextBlobPlace_ = 0;
};

// Fills the engine's links to the report model (model_links.h). Called once at start-up, in
// the engine's registration order.
void jqRegisterReportModel();

// Saves pages as a prepared-report file the way TjqReport::SavePreparedReport does; for pages a
// report has lent to its preview.
void jqSavePreparedPages(TjqEMFPages& pages, const QString& fileName,
                         const TjqPagesProgress& progress = {});

}  // namespace quarnel
