#pragma once
// TjqPage: one design page of a report, either a report page (bands and objects, built into
// prepared pages) or a dialog page (a window with input controls shown before the build).
// TjqPages: the ordered page list of a report; it reads and writes the body of the report form
// stream (form_stream.cpp).
//
// Units: paper sizes in 0.1 mm; margins, columns and object geometry in engine pixels.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "engine/model/jq_object.h"
#include "engine/model/printer.h"
#include "platform/graphics/color.h"
#include "platform/rtl/strings.h"

namespace quarnel {

class TStream;
class TjqReport;
class TjqView;

enum TjqPageType : quint8 { ptReport = 0, ptDialog = 1 };

// Margins of a report page in engine pixels; 0 means the printer's unprintable margin.
// The sides of a custom paper, in 0.1 mm: from 1 mm to 3276.7 mm.
inline constexpr qint32 jqMinPaperSide = 10;
inline constexpr qint32 jqMaxPaperSide = 32767;

// A form's object records name their page in one byte: a report holds at most this many pages.
inline constexpr int jqMaxPages = 256;
// The refusal of one page more, said where a page is added.
QString jqTooManyPagesMessage();

struct TjqPageMargins {
  qint32 Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TjqPageMargins&, const TjqPageMargins&) = default;
};

class TjqPage : public TjqObject {
  QUARNEL_OBJECT(TjqPage, TjqObject)

 public:
  // Applies the paper through the printer (ChangePaper); the dialog settings get their defaults.
  TjqPage(qint32 paperSize, qint32 paperWidth, qint32 paperHeight, qint32 paperBin,
          quint8 orientation);
  ~TjqPage() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;

  // Applies the paper to the printer and takes back what the printer made of it; a paper the
  // printer rejects becomes a custom size with the default bin.
  void ChangePaper(qint32 size, qint32 width, qint32 height, qint32 bin, quint8 orientation);

  // Objects. The page owns them; Add takes ownership and sets OwnerPage.
  int Count() const { return static_cast<int>(ObjectList.size()); }
  TjqView* Objects(int index) const;
  void Add(std::unique_ptr<TjqView> view);
  void Insert(int index, std::unique_ptr<TjqView> view);
  // Gives one object up without freeing it.
  std::unique_ptr<TjqView> Extract(int index);
  // Gives every object up at once, in z-order, leaving the page empty: a rearrangement of
  // thousands of objects then takes one pass instead of a shift of the list for each.
  std::vector<std::unique_ptr<TjqView>> ExtractAll();
  void Clear();
  void Delete(int index);
  int FindObjectByID(qint32 id) const;
  // The first object of that name (case-insensitive), nullptr when none.
  TjqView* FindObject(const QString& name) const;
  std::vector<TjqView*> ObjectPointers() const;

  // Limits of the usable area in engine pixels.
  qint32 TopMargin() const;
  qint32 BottomMargin() const;
  qint32 LeftMargin() const;
  qint32 RightMargin() const;

  // Keeps the numbers of a report page to what its paper holds: margins inside the paper, at
  // most one column per pixel of the printable width and a gap that leaves every column a
  // pixel. Run after the paper is applied; returns the property names it changed.
  QStringList BoundLayout();
  // A custom paper's sides brought into [jqMinPaperSide, jqMaxPaperSide]; true when changed.
  static bool BoundCustomPaper(qint32& width, qint32& height);
  // Keeps a dialog page's window on the screen: its size at most the screen's, its place such
  // that the whole window shows. Returns the property names it changed; nothing on a report
  // page.
  QStringList BoundDialogWindow();
  // The notice that tells which of the page's window values were bounded.
  QString DialogBoundsNotice(const QStringList& bounded) const;

  // "Page" + the smallest free number 1..10000 among the pages of jqCurReport.
  void CreateUniqueName();
  void ExecScript(const TStrings& lines);
  // ExecScript(Script); a failure goes to the engine's error handler instead of propagating.
  void ExecScriptReporting();
  // The designer's memo editor on a copy of Script.
  void EditScript();

  quint8 PageKind = ptReport;
  QString Name;
  qint32 PaperSize = 0;
  qint32 PaperWidth = 0;   // 0.1 mm
  qint32 PaperHeight = 0;  // 0.1 mm
  TjqPageMargins PageMargins;
  quint8 PaperOrientation = 0;  // 0 portrait, 1 landscape
  qint32 PaperBin = 0xFFFF;     // 0xFFFF: the printer's default source
  bool PrintToPrevPage = false;
  bool WithinMargins = true;  // the property StretchToPrintable is its negation
  qint32 ColumnCount = 1;
  qint32 ColumnWidth = 0;  // computed by the build
  qint32 ColumnGap = 0;
  TjqPageGeometry PageGeometry;
  std::vector<std::unique_ptr<TjqView>> ObjectList;  // z-order, band views included

  // Dialog window. FormBorderStyle keeps the window border values (3 dialog frame,
  // 2 sizeable), FormPosition the window positions (0 as designed, 4 screen centre).
  quint8 FormBorderStyle = 3;
  QString FormCaption = QStringLiteral("Form");
  TColor FormColor = clBtnFace;
  qint32 FormLeft = 220;
  qint32 FormTop = 120;
  qint32 FormWidth = 380;
  qint32 FormHeight = 300;
  quint8 FormPosition = 4;
  bool Visible = true;
  TStringList Script;  // report page: before the build; dialog page: on activation

 private:
  // The page footer's height while a build runs (0 without one).
  int PageFooterHeight() const;
};

class TjqPages final : public TObject {
  QUARNEL_OBJECT(TjqPages, TObject)

 public:
  explicit TjqPages(TjqReport* report);
  ~TjqPages() override;

  int Count() const { return static_cast<int>(pages_.size()); }
  // Raises EListError for an index outside the list.
  TjqPage* Pages(int index) const;
  TjqPage* operator[](int index) const { return Pages(index); }
  void Clear();
  // A new report page of the default paper; returns its index.
  int Add();
  void Delete(int index);
  void Move(int curIndex, int newIndex);
  // Borrowing: the preview's page edit puts a prepared page's page into the list and takes it
  // back without freeing it.
  void Append(std::unique_ptr<TjqPage> page);
  std::unique_ptr<TjqPage> Extract(int index);
  int IndexOf(const TjqPage* page) const;
  // Exchanges the pages of two lists (a load keeps the previous pages until it has succeeded).
  void SwapPages(TjqPages& other) { pages_.swap(other.pages_); }

  // The body of the report form: printer header, pages, objects, dictionary (form_stream.cpp).
  // Reading fills an empty list; the report is cleared by its caller first.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream);
  // Every view with a band alignment draws itself once on the measuring canvas.
  void PrepareAlignment();

  TjqReport* OwnerReport = nullptr;
  // Names of the objects whose texts the last SaveToStream could not write in code page 1251.
  QStringList ReplacedTextObjects;

 private:
  std::vector<std::unique_ptr<TjqPage>> pages_;
};

}  // namespace quarnel
