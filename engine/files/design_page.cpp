#include "engine/files/design_page.h"

#include <QSet>
#include <algorithm>
#include <cmath>

#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/dialog_control.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stored_bounds.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "engine/script/interpreter.h"
#include "engine/views/band_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

// Paper sizes in 0.1 mm against the designer's pixels: 18 pixels show 5 mm.
int TenthsMmToDesignPixels(qint32 tenths) {
  return int(std::nearbyint(double(tenths) / 10 * 18 / 5));
}
qint32 DesignPixelsToTenthsMm(int pixels) {
  return qint32(std::nearbyint(double(pixels) * 10 * 5 / 18));
}

[[noreturn]] void IndexError(int index) {
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

}  // namespace

TjqPage::TjqPage(qint32 paperSize, qint32 paperWidth, qint32 paperHeight, qint32 paperBin,
                 quint8 orientation) {
  ChangePaper(paperSize, paperWidth, paperHeight, paperBin, orientation);
}

TjqPage::~TjqPage() {
  jqDesignPageGone(this);
  if (jqCurPage == this) jqCurPage = nullptr;
}

void TjqPage::ChangePaper(qint32 size, qint32 width, qint32 height, qint32 bin,
                          quint8 orientation) {
  if (!jqGlobalPrinter) {
    // Without the printer module the page keeps what it was given.
    PaperSize = size;
    PaperWidth = width;
    PaperHeight = height;
    PaperOrientation = orientation;
    PaperBin = (bin & 0xFFFF) == 0xFFFF ? 0xFFFF : bin;
    return;
  }
  TjqPrinter& printer = *jqGlobalPrinter;
  try {
    printer.ApplyPageSettings(size, width, height, bin, orientation, false);
    printer.GetPageGeometry(PageGeometry);
  } catch (const Exception&) {
    printer.ApplyPageSettings(256, width, height, -1, orientation, false);
    printer.GetPageGeometry(PageGeometry);
  }
  PaperSize = printer.CurPaper;
  PaperWidth = printer.CurWidth;
  PaperHeight = printer.CurHeight;
  PaperOrientation = printer.CurOrientation;
  PaperBin = (bin & 0xFFFF) == 0xFFFF ? 0xFFFF : printer.CurBin;
}

TjqView* TjqPage::Objects(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return ObjectList[std::size_t(index)].get();
}

void TjqPage::Add(std::unique_ptr<TjqView> view) { Insert(Count(), std::move(view)); }

void TjqPage::Insert(int index, std::unique_ptr<TjqView> view) {
  if (!view) return;
  if (index < 0 || index > Count()) IndexError(index);
  view->OwnerPage = this;
  ObjectList.insert(ObjectList.begin() + index, std::move(view));
}

std::unique_ptr<TjqView> TjqPage::Extract(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  std::unique_ptr<TjqView> view = std::move(ObjectList[std::size_t(index)]);
  ObjectList.erase(ObjectList.begin() + index);
  view->OwnerPage = nullptr;
  return view;
}

std::vector<std::unique_ptr<TjqView>> TjqPage::ExtractAll() {
  std::vector<std::unique_ptr<TjqView>> views = std::move(ObjectList);
  ObjectList.clear();
  for (const auto& view : views) view->OwnerPage = nullptr;
  return views;
}

void TjqPage::Clear() {
  // Last first, so that an object's destructor never sees a half-emptied list behind it.
  while (!ObjectList.empty()) ObjectList.pop_back();
}

void TjqPage::Delete(int index) { Extract(index).reset(); }

int TjqPage::FindObjectByID(qint32 id) const {
  for (int i = 0; i < Count(); ++i)
    if (ObjectList[std::size_t(i)]->ID == id) return i;
  return -1;
}

TjqView* TjqPage::FindObject(const QString& name) const {
  for (const auto& v : ObjectList)
    if (AnsiSameText(v->Name, name)) return v.get();
  return nullptr;
}

std::vector<TjqView*> TjqPage::ObjectPointers() const {
  std::vector<TjqView*> result;
  result.reserve(ObjectList.size());
  for (const auto& v : ObjectList) result.push_back(v.get());
  return result;
}

int TjqPage::PageFooterHeight() const {
  for (const auto& v : ObjectList) {
    const auto* band = dynamic_cast<const TjqBandView*>(v.get());
    if (band && band->GetBandType() == btPageFooter) return band->Height;
  }
  return 0;
}

qint32 TjqPage::TopMargin() const {
  if (!WithinMargins) return 0;
  return PageMargins.Top != 0 ? PageMargins.Top : PageGeometry.OffsetY;
}

qint32 TjqPage::LeftMargin() const {
  if (!WithinMargins) return 0;
  return PageMargins.Left != 0 ? PageMargins.Left : PageGeometry.OffsetX;
}

qint32 TjqPage::RightMargin() const {
  const TjqPageGeometry& g = PageGeometry;
  if (!WithinMargins) return g.PageWidth;
  return PageMargins.Right != 0 ? g.PageWidth - PageMargins.Right : g.OffsetX + g.PrintWidth;
}

qint32 TjqPage::BottomMargin() const {
  const TjqPageGeometry& g = PageGeometry;
  qint32 result;
  if (!WithinMargins)
    result = g.PageHeight;
  else
    result =
        PageMargins.Bottom != 0 ? g.PageHeight - PageMargins.Bottom : g.OffsetY + g.PrintHeight;
  if (jqDocMode == 1) result -= PageFooterHeight();
  return result;
}

namespace {

// The screen a dialog window shows on; a size no screen exceeds when none is known.
QSize DialogScreen() {
  const int width = Screen().Width();
  const int height = Screen().Height();
  if (width <= 0 || height <= 0) return QSize(8192, 8192);
  return QSize(width, height);
}

}  // namespace

QStringList TjqPage::BoundDialogWindow() {
  QStringList bounded;
  if (PageKind != ptDialog) return bounded;
  // A window of the size a form may claim would take gigabytes and show off the screen.
  const QSize screen = DialogScreen();
  jqBoundStored(FormWidth, 1, screen.width(), "Width", bounded);
  jqBoundStored(FormHeight, 1, screen.height(), "Height", bounded);
  jqBoundStored(FormLeft, 0, screen.width() - FormWidth, "Left", bounded);
  jqBoundStored(FormTop, 0, screen.height() - FormHeight, "Top", bounded);
  return bounded;
}

QString TjqPage::DialogBoundsNotice(const QStringList& bounded) const {
  const QSize screen = DialogScreen();
  return QStringLiteral("%1: значения %2 ограничены размерами экрана (%3 × %4)")
      .arg(Name, bounded.join(QStringLiteral(", ")))
      .arg(screen.width())
      .arg(screen.height());
}

QStringList TjqPage::BoundLayout() {
  QStringList changed;
  const TjqPageGeometry& g = PageGeometry;
  // Without a paper applied there is nothing to measure against.
  if (PageKind != ptReport || g.PageWidth <= 0 || g.PageHeight <= 0) return changed;
  const auto bound = [&changed](qint32& value, qint32 low, qint32 high, const char* name) {
    const qint32 bounded = std::clamp(value, low, std::max(low, high));
    if (bounded == value) return;
    value = bounded;
    changed << QLatin1String(name);
  };
  bound(PageMargins.Left, 0, g.PageWidth - 1, "LeftMargin");
  bound(PageMargins.Right, 0, g.PageWidth - 1 - PageMargins.Left, "RightMargin");
  bound(PageMargins.Top, 0, g.PageHeight - 1, "TopMargin");
  bound(PageMargins.Bottom, 0, g.PageHeight - 1 - PageMargins.Top, "BottomMargin");
  const qint32 printable = std::max(1, RightMargin() - LeftMargin());
  bound(ColumnCount, 0, printable, "Columns");
  const qint32 columns = std::max(1, ColumnCount);
  bound(ColumnGap, 0, columns > 1 ? (printable - columns) / (columns - 1) : printable, "ColumnGap");
  return changed;
}

bool TjqPage::BoundCustomPaper(qint32& width, qint32& height) {
  const qint32 w = std::clamp(width, jqMinPaperSide, jqMaxPaperSide);
  const qint32 h = std::clamp(height, jqMinPaperSide, jqMaxPaperSide);
  const bool changed = w != width || h != height;
  width = w;
  height = h;
  return changed;
}

QString jqTooManyPagesMessage() {
  return QStringLiteral("Отчет может содержать не более %1 страниц.").arg(jqMaxPages);
}

void TjqPage::CreateUniqueName() {
  TjqPages* pages = jqCurReport ? jqCurReport->Pages.get() : nullptr;
  // The other pages' names are gathered once: "PageN" is then tried in constant time.
  QSet<QString> used;
  for (int i = 0; pages && i < pages->Count(); ++i)
    if (pages->Pages(i) != this) used.insert(pages->Pages(i)->Name.toCaseFolded());
  for (qint64 n = 1;; ++n) {
    const QString candidate = QStringLiteral("Page") + QString::number(n);
    if (!used.contains(candidate.toCaseFolded())) {
      Name = candidate;
      return;
    }
  }
}

void TjqPage::ExecScript(const TStrings& lines) {
  if (lines.Count() == 0 || !jqInterpreter) return;
  jqCurView = nullptr;
  const TjqScopedValueKeptOnFailure<QString> naming(jqScriptPageName, Name);
  TStringList compiled;
  jqInterpreter->PrepareToRun(lines, compiled, Name);
  jqInterpreter->DoScript(compiled);
}

void TjqPage::ExecScriptReporting() {
  try {
    ExecScript(Script);
  } catch (const std::exception& e) {
    jqExprError(e);
  }
}

void TjqPage::EditScript() {
  if (!jqMemoEditor) return;
  TjqControl carrier;
  carrier.Memo.Assign(Script);
  jqMemoEditor(&carrier);
  Script.Assign(carrier.Memo);
}

void TjqPage::DefineProperties() {
  TjqObject::DefineProperties();
  AddEnumProperty(QStringLiteral("Type"), QStringLiteral("ptReport;ptDialog"), {0, 1});
  AddProperty(QStringLiteral("Visible"), 0);
  const TjqEditorHook editScript = [this](TObject*) { EditScript(); };
  if (PageKind == ptDialog) {
    AddEnumProperty(QStringLiteral("BorderStyle"), QStringLiteral("bsDialog;bsSizeable"), {3, 2});
    AddProperty(QStringLiteral("Caption"), pkText);
    AddProperty(QStringLiteral("Color"), pkColor);
    AddProperty(QStringLiteral("Left"), pkPixels);
    AddProperty(QStringLiteral("Top"), pkPixels);
    AddProperty(QStringLiteral("Width"), pkInteger);
    AddProperty(QStringLiteral("Height"), pkInteger);
    AddEnumProperty(QStringLiteral("Position"), QStringLiteral("poDesigned;poScreenCenter"),
                    {0, 4});
    AddProperty(QStringLiteral("OnActivate"), pkEditor | pkSingleSelection, editScript);
    return;
  }
  QString names;
  QList<Variant> values;
  const TjqPrinter* printer = jqGlobalPrinter;
  for (int i = 0; printer && i < printer->PaperCount && i < printer->PaperNameList.Count(); ++i) {
    names += (i > 0 ? QStringLiteral(";") : QString()) + printer->PaperNameList.Get(i);
    values.append(Variant(int(qint16(printer->PaperCodes[std::size_t(i)]))));
  }
  if (values.isEmpty()) {
    names = QStringLiteral("No data");
    values.append(Variant(0));
  }
  AddEnumProperty(QStringLiteral("Size"), names, values);
  AddProperty(QStringLiteral("Width"), pkPixels);
  AddProperty(QStringLiteral("Height"), pkPixels);
  AddProperty(QStringLiteral("LeftMargin"), pkPixels);
  AddProperty(QStringLiteral("TopMargin"), pkPixels);
  AddProperty(QStringLiteral("RightMargin"), pkPixels);
  AddProperty(QStringLiteral("BottomMargin"), pkPixels);
  AddEnumProperty(QStringLiteral("Orientation"), QStringLiteral("poPortrait;poLandscape"), {0, 1});
  AddProperty(QStringLiteral("PrintToPrevPage"), pkBoolean);
  AddProperty(QStringLiteral("StretchToPrintable"), pkBoolean);
  AddProperty(QStringLiteral("Columns"), pkInteger);
  AddProperty(QStringLiteral("ColumnWidth"), 0);
  AddProperty(QStringLiteral("ColumnGap"), pkPixels);
  AddProperty(QStringLiteral("OnBeforePrint"), pkEditor | pkSingleSelection, editScript);
}

void TjqPage::SetPropValue(const QString& propertyName, const Variant& value) {
  const QString name = AnsiUpperCase(propertyName);
  const bool dialog = PageKind == ptDialog;
  if (name == u"LEFT")
    FormLeft = value.AsInteger();
  else if (name == u"TOP")
    FormTop = value.AsInteger();
  else if (name == u"WIDTH") {
    if (dialog)
      FormWidth = value.AsInteger();
    else
      PaperWidth = DesignPixelsToTenthsMm(value.AsInteger());
  } else if (name == u"HEIGHT") {
    if (dialog)
      FormHeight = value.AsInteger();
    else
      PaperHeight = DesignPixelsToTenthsMm(value.AsInteger());
  } else if (name == u"TYPE")
    PageKind = quint8(value.AsInteger());
  else if (name == u"BORDERSTYLE")
    FormBorderStyle = quint8(value.AsInteger());
  else if (name == u"CAPTION")
    FormCaption = value.AsString();
  else if (name == u"NAME")
    Name = value.AsString();
  else if (name == u"COLOR")
    FormColor = value.AsInteger();
  else if (name == u"POSITION")
    FormPosition = quint8(value.AsInteger());
  else if (name == u"SIZE")
    PaperSize = value.AsInteger();
  else if (name == u"LEFTMARGIN")
    PageMargins.Left = value.AsInteger();
  else if (name == u"TOPMARGIN")
    PageMargins.Top = value.AsInteger();
  else if (name == u"RIGHTMARGIN")
    PageMargins.Right = value.AsInteger();
  else if (name == u"BOTTOMMARGIN")
    PageMargins.Bottom = value.AsInteger();
  else if (name == u"ORIENTATION")
    PaperOrientation = quint8(value.AsInteger());
  else if (name == u"PRINTTOPREVPAGE")
    PrintToPrevPage = value.AsBoolean();
  else if (name == u"STRETCHTOPRINTABLE")
    WithinMargins = !value.AsBoolean();
  else if (name == u"COLUMNS")
    ColumnCount = value.AsInteger();
  else if (name == u"COLUMNGAP")
    ColumnGap = value.AsInteger();
  else if (name == u"VISIBLE")
    Visible = value.AsBoolean();
  else if (name == u"COLUMNWIDTH")
    ColumnWidth = value.AsInteger();
  else
    TjqObject::SetPropValue(propertyName, value);
  // Whatever the inspector or a script gives, the window stays on the screen.
  if (dialog && (name == u"LEFT" || name == u"TOP" || name == u"WIDTH" || name == u"HEIGHT")) {
    const QStringList bounded = BoundDialogWindow();
    if (!bounded.isEmpty())
      UiService().MessageBox(DialogBoundsNotice(bounded), jqLoadStr(55206),
                             MB_OK | MB_ICONWARNING);
  }
}

Variant TjqPage::GetPropValue(const QString& propertyName) {
  const QString name = AnsiUpperCase(propertyName);
  const bool dialog = PageKind == ptDialog;
  const bool building = jqDocMode == 1;
  if (name == u"LEFT") return FormLeft;
  if (name == u"TOP") return FormTop;
  if (name == u"WIDTH") return dialog ? FormWidth : TenthsMmToDesignPixels(PaperWidth);
  if (name == u"HEIGHT") return dialog ? FormHeight : TenthsMmToDesignPixels(PaperHeight);
  if (name == u"TYPE") return int(PageKind);
  if (name == u"BORDERSTYLE") return int(FormBorderStyle);
  if (name == u"CAPTION") return FormCaption;
  if (name == u"NAME") return Name;
  if (name == u"COLOR") return FormColor;
  if (name == u"POSITION") return int(FormPosition);
  if (name == u"SIZE") return PaperSize;
  if (name == u"LEFTMARGIN") return building ? LeftMargin() : PageMargins.Left;
  if (name == u"TOPMARGIN") return building ? TopMargin() : PageMargins.Top;
  if (name == u"RIGHTMARGIN") return building ? RightMargin() : PageMargins.Right;
  if (name == u"BOTTOMMARGIN") return building ? BottomMargin() : PageMargins.Bottom;
  if (name == u"ORIENTATION") return int(PaperOrientation);
  if (name == u"PRINTTOPREVPAGE") return PrintToPrevPage;
  if (name == u"STRETCHTOPRINTABLE") return !WithinMargins;
  if (name == u"COLUMNS") return ColumnCount;
  if (name == u"COLUMNGAP") return ColumnGap;
  if (name == u"VISIBLE") return Visible;
  if (name == u"COLUMNWIDTH") return ColumnWidth;
  return TjqObject::GetPropValue(propertyName);
}

TjqPages::TjqPages(TjqReport* report) : OwnerReport(report) {}

TjqPages::~TjqPages() { Clear(); }

TjqPage* TjqPages::Pages(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return pages_[std::size_t(index)].get();
}

void TjqPages::Clear() {
  while (!pages_.empty()) pages_.pop_back();
}

int TjqPages::Add() {
  // Without a paper from the printer a new page gets A4.
  auto page =
      std::make_unique<TjqPage>(jqDefaultPaperSize > 0 ? jqDefaultPaperSize : 9, 0, 0, -1, 0);
  pages_.push_back(std::move(page));
  // The name is chosen once the page is in the list, against the report's other pages.
  TjqReport* saved = jqCurReport;
  if (OwnerReport) jqCurReport = OwnerReport;
  pages_.back()->CreateUniqueName();
  jqCurReport = saved;
  return Count() - 1;
}

void TjqPages::Delete(int index) { Extract(index).reset(); }

void TjqPages::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  std::unique_ptr<TjqPage> page = Extract(curIndex);
  if (newIndex < 0 || newIndex > Count()) {
    pages_.insert(pages_.begin() + curIndex, std::move(page));
    IndexError(newIndex);
  }
  pages_.insert(pages_.begin() + newIndex, std::move(page));
}

void TjqPages::Append(std::unique_ptr<TjqPage> page) {
  if (page) pages_.push_back(std::move(page));
}

std::unique_ptr<TjqPage> TjqPages::Extract(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  std::unique_ptr<TjqPage> page = std::move(pages_[std::size_t(index)]);
  pages_.erase(pages_.begin() + index);
  return page;
}

int TjqPages::IndexOf(const TjqPage* page) const {
  for (int i = 0; i < Count(); ++i)
    if (pages_[std::size_t(i)].get() == page) return i;
  return -1;
}

void TjqPages::PrepareAlignment() {
  if (!jqMeasureBitmap) return;
  for (const auto& page : pages_) {
    jqCurPage = page.get();
    for (const auto& view : page->ObjectList)
      if (view->BandAlign != baNone) view->Draw(&jqMeasureBitmap->Canvas());
  }
}

}  // namespace quarnel
