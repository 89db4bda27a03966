#include "report_export/dotmatrix/text_adv_export.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/views/memo_view.h"
#include "platform/printing/printer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_service.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_export/dotmatrix/printer_init_dialog.h"
#include "report_export/dotmatrix/text_export_dialog.h"
#include "report_export/matrix/hint_room.h"
#include "report_export/matrix/view_picture.h"
#include "report_export/spreadsheet/export_file.h"

namespace quarnel {

namespace {

// Report pixels to grid cells, rounded half to even; far-away values stay far away without
// overflowing.
int Cells(double value) {
  return static_cast<int>(std::nearbyint(std::clamp(value, -1.0e8, 1.0e8)));
}

QByteArray ReadWholeFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  }
  return file.readAll();
}

// A stored value is read only when it is there and of its type; a damaged one keeps the
// property as it was.
template <class T, class Read>
void ReadValue(const TRegistry& reg, const QString& name, T& target, Read read) {
  if (!reg.ValueExists(name)) return;
  try {
    target = read(name);
  } catch (const Exception&) {
  }
}

}  // namespace

const QString TjqTextAdvExport::kSettingsKey =
    QStringLiteral("\\Software\\Quorvellans\\TxtAdvExport\\1000");

TjqTextAdvExport::TjqTextAdvExport(TComponent* owner) : TjqExportFilter(owner) {
  registered_ = jqRegisterExportFilter(this, jqLoadStr(55740), QStringLiteral("*.prn"));
  ShowDialog = true;
  PrinterTypes = jqStandardPrinterTypes();
}

TjqTextAdvExport::~TjqTextAdvExport() {
  objects_.clear();
  if (registered_) jqUnRegisterExportFilter(this);
}

TjqGridOptions TjqTextAdvExport::GridOptions() const {
  TjqGridOptions options;
  options.Borders = Borders;
  options.Oem = OEMCodepage;
  if (!CustomFrameSet.isEmpty()) {
    options.Frames =
        jqCustomFrameSet(CustomFrameSet, OEMCodepage ? TCodePage::Cp866 : TCodePage::Cp1251);
  } else if (Pseudogrpahic) {
    options.Frames = jqBoxFrameSet();
  }
  return options;
}

void TjqTextAdvExport::BuildInitString() {
  if (PrinterTypes.empty()) return;
  SelectedType = std::clamp(SelectedType, 0, int(PrinterTypes.size()) - 1);
  InitString = jqBuildInitString(PrinterTypes[size_t(SelectedType)]);
}

void TjqTextAdvExport::LoadPrinterTemplate(const QString& fileName) {
  jqApplyPrinterTemplate(ReadWholeFile(fileName), fileName, PrinterTypes, SelectedType);
  BuildInitString();
}

void TjqTextAdvExport::SavePrinterTemplate(const QString& fileName) const {
  jqWriteExportDocument(fileName, jqPrinterTemplateText(PrinterTypes, SelectedType));
}

bool TjqTextAdvExport::ReadSettings() {
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(kSettingsKey) || !reg.ValueExists(QStringLiteral("Borders"))) {
    return false;
  }
  auto boolean = [&](const QString& name) { return reg.ReadBool(name); };
  auto real = [&](const QString& name) { return reg.ReadFloat(name); };
  ReadValue(reg, QStringLiteral("Borders"), Borders, boolean);
  ReadValue(reg, QStringLiteral("BordersGraph"), Pseudogrpahic, boolean);
  ReadValue(reg, QStringLiteral("PageBreaks"), PageBreaks, boolean);
  ReadValue(reg, QStringLiteral("OEM"), OEMCodepage, boolean);
  ReadValue(reg, QStringLiteral("EmptyLines"), EmptyLines, boolean);
  ReadValue(reg, QStringLiteral("LeadSpaces"), LeadSpaces, boolean);
  ReadValue(reg, QStringLiteral("ScaleX"), ScaleWidth, real);
  ReadValue(reg, QStringLiteral("ScaleY"), ScaleHeight, real);
  ReadValue(reg, QStringLiteral("Preview"), PreviewVisible, boolean);
  ReadValue(reg, QStringLiteral("FontSize"), PreviewFontSize,
            [&](const QString& name) { return reg.ReadInteger(name); });
  ReadValue(reg, QStringLiteral("PrintAfter"), PrintAfter, boolean);
  return true;
}

void TjqTextAdvExport::WriteSettings() const {
  TRegistry reg;
  if (!reg.OpenKey(kSettingsKey, true)) {
    throw Exception(QStringLiteral("The settings key \"%1\" cannot be created").arg(kSettingsKey));
  }
  reg.WriteBool(QStringLiteral("Borders"), Borders);
  reg.WriteBool(QStringLiteral("BordersGraph"), Pseudogrpahic);
  reg.WriteBool(QStringLiteral("PageBreaks"), PageBreaks);
  reg.WriteBool(QStringLiteral("OEM"), OEMCodepage);
  reg.WriteBool(QStringLiteral("EmptyLines"), EmptyLines);
  reg.WriteBool(QStringLiteral("LeadSpaces"), LeadSpaces);
  reg.WriteFloat(QStringLiteral("ScaleX"), ScaleWidth);
  reg.WriteFloat(QStringLiteral("ScaleY"), ScaleHeight);
  reg.WriteBool(QStringLiteral("Preview"), PreviewVisible);
  reg.WriteInteger(QStringLiteral("FontSize"), PreviewFontSize);
  reg.WriteBool(QStringLiteral("PrintAfter"), PrintAfter);
}

int TjqTextAdvExport::ShowModal() {
  if (!ShowDialog) return mrOk;
  TjqTEXTExprSet dialog(this);
  if (UseSavedProps && ReadSettings()) {
    dialog.PreviewWasOpen = PreviewVisible;
    dialog.SetFontSize(PreviewFontSize);
  }
  dialog.RB_Graph->setChecked(Pseudogrpahic);
  dialog.RB_NoneFrames->setChecked(!Borders);
  dialog.RB_Simple->setChecked(Borders && !Pseudogrpahic);
  dialog.CB_PageBreaks->setChecked(PageBreaks);
  dialog.CB_OEM->setChecked(OEMCodepage);
  dialog.CB_EmptyLines->setChecked(EmptyLines);
  dialog.CB_LeadSpaces->setChecked(LeadSpaces);
  dialog.CB_PrintAfter->setChecked(PrintAfter);
  dialog.UpDown1->setValue(Cells(ScaleWidth * 100));
  dialog.UpDown2->setValue(Cells(ScaleHeight * 100));
  dialog.E_ScaleX->setText(IntToStr(Cells(ScaleWidth * 100)));
  dialog.E_ScaleY->setText(IntToStr(Cells(ScaleHeight * 100)));
  dialog.E_Range->setText(PageRange);
  jqGiveTextRoom(&dialog);
  const int result = dialog.ShowModal();
  if (result == mrOk) {
    PageRange = dialog.E_Range->text();
    Borders = !dialog.RB_NoneFrames->isChecked();
    Pseudogrpahic = dialog.RB_Graph->isChecked();
    PageBreaks = dialog.CB_PageBreaks->isChecked();
    OEMCodepage = dialog.CB_OEM->isChecked();
    EmptyLines = dialog.CB_EmptyLines->isChecked();
    LeadSpaces = dialog.CB_LeadSpaces->isChecked();
    PrintAfter = dialog.CB_PrintAfter->isChecked();
    ScaleWidth = StrToInt(dialog.E_ScaleX->text()) / 100.0;
    ScaleHeight = StrToInt(dialog.E_ScaleY->text()) / 100.0;
    PreviewVisible = dialog.BtnPreview->isChecked();
    PreviewFontSize = dialog.FontSize();
    if (dialog.CB_Save->isChecked()) WriteSettings();
  }
  return result;
}

void TjqTextAdvExport::Write(const QByteArray& bytes) {
  if (OutputStream && !bytes.isEmpty()) OutputStream->Write(bytes.constData(), bytes.size());
}

void TjqTextAdvExport::OnBeginDoc() {
  pages_ = jqExportPageList(PageRange, jqTotalPages);
  if (jqCurReport) jqCurReport->StopRequested = false;
  TakeOverAfterExport([this](const QString& fileName) { PrintAfterExport(fileName); });
  pageNo_ = 0;
  objects_.clear();
  writtenInit_.clear();
  if (!PreviewMode) {
    writtenInit_ = InitString;
    Write(InitString);
  }
}

void TjqTextAdvExport::OnEndDoc() {
  if (!PageBreaks && !PreviewMode) Write(QByteArrayLiteral("\x0C"));
}

void TjqTextAdvExport::OnBeginPage() {
  ++pageNo_;
  maxRight_ = maxBottom_ = 0;
  MaxLineWidth = LineCount = 0;
  objects_.clear();
  textView_ = nullptr;
}

bool TjqTextAdvExport::PageSelected() const { return pages_.Contains(pageNo_); }

void TjqTextAdvExport::OnData(int x, int y, TjqView* view) {
  if (!view || (jqCurReport && jqCurReport->StopRequested) || !PageSelected()) return;
  auto* memo = dynamic_cast<TjqMemoView*>(view);
  const bool box = dynamic_cast<TjqCheckBoxView*>(view);
  const std::optional<QStringList> rich = jqRichViewParagraphs(view);
  if (box || rich || (memo && (memo->Memo.Count() > 0 || (memo->FrameTyp & 15) != 0))) {
    TjqGridObject object;
    object.X = x;
    object.Y = y;
    object.W = qMax(view->Width, 1);
    object.H = qMax(view->Height, 1);
    object.FrameTyp = view->FrameTyp;
    if (box) {
      // A check box is text here: "X" when checked, as every text export writes its mark.
      if (TjqCheckBoxView::IsChecked(view->Memo)) object.Text = QStringLiteral("X");
    } else if (rich) {
      // A rich text's words, a line a paragraph.
      object.Text = rich->join(QStringLiteral("\r\n"));
    } else {
      object.Alignment = memo->Alignment;
      QString text = memo->Memo.Text();
      text.remove(QChar(1));
      if (text.endsWith(QLatin1String("\r\n"))) {
        text.chop(2);
      } else if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
      }
      object.Text = text;
    }
    maxRight_ = qMax(maxRight_, x + object.W);
    maxBottom_ = qMax(maxBottom_, y + object.H);
    objects_.push_back(std::move(object));
    textView_ = memo;
    textLines_.clear();
  } else {
    // Pictures, lines and the like are not written but widen the page.
    maxRight_ = qMax(maxRight_, x);
    maxBottom_ = qMax(maxBottom_, y);
  }
}

void TjqTextAdvExport::OnText(const TRect&, int, TjqView* view, int, const QString& text, int) {
  if (!view || view != textView_ || objects_.empty()) return;
  textLines_ << text;
  QString joined = textLines_.join(QStringLiteral("\r\n"));
  joined.remove(QChar(1));
  objects_.back().Text = joined;
}

void TjqTextAdvExport::LayoutPage() {
  std::stable_sort(objects_.begin(), objects_.end(),
                   [](const TjqGridObject& a, const TjqGridObject& b) {
                     if (a.Y != b.Y) return a.Y < b.Y;
                     if (a.X != b.X) return a.X < b.X;
                     return a.Text.size() > b.Text.size();
                   });
  const double kx = ScaleWidth / 7.0, ky = ScaleHeight / 10.0;
  // Of two objects at one place only the one with the longer text is written.
  std::vector<const TjqGridObject*> shown;
  for (size_t i = 0; i < objects_.size(); ++i) {
    const TjqGridObject& o = objects_[i];
    if (i > 0 && objects_[i - 1].X == o.X && objects_[i - 1].Y == o.Y) continue;
    shown.push_back(&o);
  }
  // The columns and lines of the grid give every text the room it has on the page: a line of
  // text sits between its object's left and right edge, its lines between the top and bottom
  // one, and where the scale leaves too few cells for it the grid widens there.
  std::vector<TjqGridSpan> across, down;
  for (const TjqGridObject* o : shown) {
    int widest = 0, lines = 0;
    if (!o->Text.isEmpty()) {
      for (const QString& line : o->Text.split(QStringLiteral("\r\n"))) {
        widest = std::max(widest, int(line.size()));
        ++lines;
      }
    }
    across.push_back({o->X, o->X + o->W, widest > 0 ? widest + 1 : 0});
    down.push_back({o->Y, o->Y + o->H, lines > 0 ? lines + 1 : 0});
  }
  const std::map<int, int> columns = jqGridEdges(std::move(across), kx);
  const std::map<int, int> rows = jqGridEdges(std::move(down), ky);
  const int right = std::max(Cells(maxRight_ * kx), columns.empty() ? 0 : columns.rbegin()->second);
  const int bottom = std::max(Cells(maxBottom_ * ky), rows.empty() ? 0 : rows.rbegin()->second);
  TjqTextGrid grid(right + 10, bottom + 2);
  const TjqGridOptions options = GridOptions();
  // Every frame first, then every text: where rows of the page come closer than the grid's
  // lines, a frame line falls onto a neighbour's text line, and the text must stay whole.
  std::vector<TjqGridObject> placed;
  placed.reserve(shown.size());
  for (const TjqGridObject* o : shown) {
    TjqGridObject cells = *o;
    cells.X = columns.at(o->X);
    cells.Y = rows.at(o->Y);
    cells.W = columns.at(o->X + o->W) - cells.X;
    cells.H = rows.at(o->Y + o->H) - cells.Y;
    placed.push_back(jqDrawObjectFrame(grid, cells, options));
  }
  for (const TjqGridObject& cells : placed) jqDrawObjectText(grid, cells, options, true);
  if (Borders) jqFixJunctions(grid, options.Frames);
  Write(jqPageLines(grid, LeadSpaces, EmptyLines, MaxLineWidth, LineCount));
}

void TjqTextAdvExport::OnEndPage() {
  if (PageSelected()) {
    LayoutPage();
    if (PageBreaks) Write(QByteArrayLiteral("\x0C"));
    objects_.clear();
    if (PreviewMode && jqCurReport) jqCurReport->StopRequested = true;
  }
  objects_.clear();
}

void TjqTextAdvExport::PrintAfterExport(const QString& fileName) {
  if (!PrintAfter || PreviewMode) return;
  TPrinter* device = jqGlobalPrinter ? jqGlobalPrinter->PlatformPrinter : nullptr;
  if (!device || jqGlobalPrinter->VirtualSelected() || device->Printers().isEmpty()) {
    ShowMessage(QStringLiteral("Файл \"%1\" сохранён, но не напечатан: принтер не установлен.")
                    .arg(QDir::toNativeSeparators(fileName)));
    return;
  }
  if (PrinterDialog) {
    TjqPrnInit dialog(this);
    if (dialog.ShowModal() != mrOk) return;
    Copies = dialog.UpDown1->value();
  }
  BuildInitString();

  // The file begins with the init string written at the start of the export; the printed file
  // begins with the one chosen now instead. It is replaced whole, so a failed write keeps the
  // exported file.
  QByteArray body = ReadWholeFile(fileName);
  if (body.startsWith(writtenInit_)) body.remove(0, writtenInit_.size());
  jqWriteExportDocument(fileName, InitString + body);
  writtenInit_ = InitString;

  const QString title = QFileInfo(fileName).fileName();
  for (int i = 0; i < qMax(Copies, 1); ++i) {
    try {
      device->PrintRaw(fileName, title);
    } catch (const EPrinter& error) {
      // The remaining copies would fail the same way.
      Application().ShowException(error);
      return;
    }
  }
}

}  // namespace quarnel
