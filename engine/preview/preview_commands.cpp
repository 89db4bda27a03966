// The preview window's commands: page moves, zoom, open, save, print, page setup, search, page
// editing, keys, the wheel and the popup menu.
#include "engine/preview/preview_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "engine/build/progress_form.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "engine/preview/export_filter.h"
#include "engine/preview/preview_internal.h"
#include "engine/preview/preview_layout.h"
#include "engine/print/print_dialog.h"
#include "engine/model/printer.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/heap_trim.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

using namespace preview_detail;

void TjqPreviewForm::PgUpClick() {
  if (!HeldPages) return;
  if (CurPageNo > 1) --CurPageNo;
  ShowPageNum();
  SetToCurPage();
}

void TjqPreviewForm::PgDownClick() {
  if (!HeldPages) return;
  if (CurPageNo < HeldPages->Count()) ++CurPageNo;
  ShowPageNum();
  SetToCurPage();
}

void TjqPreviewForm::ZoomBtnClick() {
  if (!HeldPages) return;
  N4->setVisible(false);
  N5->setVisible(false);
  N6->setVisible(false);
  N7->setVisible(false);
  QWidget* button = ZoomBtn->Widget();
  ProcMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TjqPreviewForm::ZoomItemClick(QAction* item) {
  if (!HeldPages) return;
  ScrollX = 0;
  const int tag = item->data().toInt();
  if (tag >= 1 && tag <= 3) {
    ZoomMode = quint8(tag);
  } else {
    ZoomMode = jqzmFixed;
    Scale = tag / 100.0;
  }
  item->setChecked(true);
  HScrollBar->setValue(0);
  FormResize();
  jqLastZoomScale = Scale;
  jqLastZoomMode = ZoomMode;
  PageBox->Invalidate();
}

namespace {

// The folder the report was opened from: saves and loads start there, not wherever the
// program was started. Empty for a report that has no file.
QString ReportFolder(const TjqReport& report) {
  if (report.ReportFileName.isEmpty()) return {};
  return QFileInfo(report.ReportFileName).absolutePath();
}

// The name with the format's extension, unless the user typed a spelling of that extension
// (".html" for ".htm", ".jpeg" for ".jpg"): then as typed.
QString WithExtension(const QString& fileName, const QString& extension) {
  const QString typed = ExtractFileExt(QFileInfo(fileName).fileName()).toLower();
  const QString wanted = extension.toLower();
  const bool spelling =
      !typed.isEmpty() && (typed.startsWith(wanted) || (typed == u".jpeg" && wanted == u".jpg"));
  return spelling ? fileName : ChangeFileExt(fileName, extension);
}

}  // namespace

void TjqPreviewForm::LoadBtnClick() {
  if (!HeldPages || !ShownReport) return;
  TFileDialogRequest request;
  request.Filter = jqLoadStr(55211) + QStringLiteral(" (*.jqp)|*.jqp");
  request.Options = ofHideReadOnly | ofFileMustExist;
  request.InitialDir = ReportFolder(*ShownReport);
  if (!UiService().OpenFileDialog(request)) return;
  // The report reads into its own (empty) list: a file that fails to load, or a load the user
  // cancels, leaves the pages shown as they were.
  TjqReport& report = *ShownReport;
  const QString fileName = request.FileName;
  const bool loaded = jqRunWithProgress(
      &report, QStringLiteral("Открытие отчета"), QStringLiteral("Читается страница:"),
      [&](const TjqProgressTick& tick) {
        report.LoadPreparedReport(fileName, [&tick](int done, int total) { return tick(done, total); });
      });
  if (!loaded) return;
  PaintEnabled = false;
  TjqScopeExit paintAgain([this] { PaintEnabled = true; });
  HeldPages.reset();
  jqReturnFreedMemory();
  Search.Reset();
  TakePages(ShownReport);
  if (!BaseCaption.isEmpty()) SetCaption(BaseCaption);
  CurPageNo = 1;
  FormResize();
  ShowPageNum();
  SetToCurPage();
  N7->setEnabled(PageCount() > 1);
  PaintEnabled = true;
  PageBox->Invalidate();
}

void TjqPreviewForm::SaveBtnClick() {
  if (!HeldPages || !ShownReport) return;
  TFileDialogRequest request;
  request.Filter = jqLoadStr(55211) + QStringLiteral(" (*.jqp)|*.jqp");
  request.FilterIndex = 1;
  bool defaultFound = false;
  for (int i = 0; i < jqFiltersCount; ++i) {
    const TjqExportFilterInfo& info = jqFilters[size_t(i)];
    request.Filter += QLatin1Char('|') + info.Description + QLatin1Char('|') + info.FileMask;
    if (!defaultFound && info.FilterObject && info.FilterObject->Default) {
      request.FilterIndex = i + 2;
      defaultFound = true;
    }
  }
  request.Options = ofHideReadOnly | ofOverwritePrompt;
  request.InitialDir = ReportFolder(*ShownReport);
  if (!UiService().SaveFileDialog(request)) return;
  const int index = request.FilterIndex;
  if (index <= 1) {
    const QString fileName = WithExtension(request.FileName, QStringLiteral(".jqp"));
    // The pages stay with the window, which goes on painting them while they are written.
    TjqEMFPages& pages = *HeldPages;
    jqRunWithProgress(ShownReport, QStringLiteral("Сохранение отчета"),
                      QStringLiteral("Сохраняется страница:"), [&](const TjqProgressTick& tick) {
                        jqSavePreparedPages(pages, fileName,
                                            [&tick](int done, int total) { return tick(done, total); });
                      });
    return;
  }
  if (index - 2 >= jqFiltersCount) return;
  const TjqExportFilterInfo& info = jqFilters[size_t(index - 2)];
  // A mask "*.txt" gives ".txt"; of several masks the first one counts.
  const QString mask = info.FileMask.section(u';', 0, 0).trimmed();
  const QString fileName = WithExtension(request.FileName, mask.mid(1));
  {
    TPagesLent lent(*this);
    ShownReport->ExportTo(info.FilterObject, fileName);
  }
  ResetView(false);
}

namespace {

// Builds the report again and shows the new pages; a build that fails or gives no pages keeps
// the pages that were shown.
bool Rebuild(TjqPreviewForm& form) {
  TjqReport& report = *form.ShownReport;
  if (!report.PrepareReport() || report.PreparedPages->Count() == 0) {
    report.PreparedPages->Clear();
    return false;
  }
  form.HeldPages.reset();
  form.Search.Reset();
  form.TakePages(&report);
  return true;
}

}  // namespace

void TjqPreviewForm::PrintBtnClick() {
  if (!HeldPages || !ShownReport || !PrintersListed()) return;
  TjqReport& report = *ShownReport;
  auto dialog = std::make_unique<TjqPrintForm>(nullptr, this);
  dialog->E1->setText(QString::number(report.DefaultCopies));
  dialog->CollateCB->setChecked(report.DefaultCollate);
  const int oldIndex = jqGlobalPrinter->SelectedIndex;
  if (report.ShowPrintDialog && dialog->ShowModal() != mrOk) return;
  const int newIndex = jqGlobalPrinter->SelectedIndex;
  if (report.RebuildPrinter && newIndex != oldIndex && report.Rebuildable) {
    if (!report.ChangePrinter(oldIndex, newIndex)) return;
    Rebuild(*this);
  }
  QString range;
  if (dialog->RB2->isChecked())
    range = QString::number(CurPageNo);
  else if (dialog->RB3->isChecked())
    range = dialog->E2->text();
  const int copies = StrToInt(dialog->E1->text());
  const bool collate = dialog->CollateCB->isChecked();
  const auto oddEven = TjqPrintPages(std::clamp(dialog->CB2->currentIndex(), 0, 2));
  dialog.reset();
  {
    TPagesLent lent(*this);
    report.RunPrint(range, copies, collate, oddEven);
  }
  ResetView(false);
}

void TjqPreviewForm::PageSetupBtnClick() {
  if (!HeldPages || !ShownReport || HeldPages->Count() == 0 || !ShownReport->Rebuildable ||
      !PrintersListed())
    return;
  TjqReport& report = *ShownReport;
  TjqPrinter& printer = *jqGlobalPrinter;
  const TjqPreparedPageRec& first = HeldPages->Pages(0);
  // Margins are engine pixels on the designer's scale (18 pixels = 5 mm); the dialog speaks
  // hundredths of a millimetre. Both ways round to nearest, so an unchanged value comes back
  // as it was.
  const auto toDialog = [](int margin) { return jqRoundPx(margin * 500.0 / 18.0); };
  const auto fromDialog = [](int value) { return jqRoundPx(value * 18.0 / 500.0); };
  TPageSetupRequest offered;
  offered.Printer.PrinterName = printer.PrinterNames.Get(printer.SelectedIndex);
  offered.Printer.Orientation = printer.CurOrientation == 0 ? 1 : 2;
  offered.Printer.PaperSize = printer.CurPaper;
  offered.Printer.PaperWidth = printer.CurWidth;
  offered.Printer.PaperHeight = printer.CurHeight;
  offered.MarginLeft = toDialog(first.Margins.Left);
  offered.MarginTop = toDialog(first.Margins.Top);
  offered.MarginRight = toDialog(first.Margins.Right);
  offered.MarginBottom = toDialog(first.Margins.Bottom);
  TPageSetupRequest answer = offered;
  if (!UiService().PageSetupDialog(answer)) return;

  const TPrinterSetupRequest& a = answer.Printer;
  const TPrinterSetupRequest& o = offered.Printer;
  const bool printerChanged = a.PrinterName != o.PrinterName;
  const bool paperChanged = a.Orientation != o.Orientation || a.PaperSize != o.PaperSize ||
                            a.PaperWidth != o.PaperWidth || a.PaperHeight != o.PaperHeight;
  const bool marginsChanged =
      answer.MarginLeft != offered.MarginLeft || answer.MarginTop != offered.MarginTop ||
      answer.MarginRight != offered.MarginRight || answer.MarginBottom != offered.MarginBottom;
  if (!printerChanged && !paperChanged && !marginsChanged) return;

  if (printerChanged) {
    const int index = printer.PrinterNames.IndexOf(a.PrinterName);
    if (index >= 0) printer.SelectPrinter(index);
  }
  printer.Refresh();
  const quint8 orientation = a.Orientation == 2 ? 1 : 0;
  for (int i = 0; i < report.Pages->Count(); ++i) {
    TjqPage* page = report.Pages->Pages(i);
    if (page->PageKind != ptReport) continue;
    if (answer.MarginLeft != offered.MarginLeft)
      page->PageMargins.Left = fromDialog(answer.MarginLeft);
    if (answer.MarginTop != offered.MarginTop) page->PageMargins.Top = fromDialog(answer.MarginTop);
    if (answer.MarginRight != offered.MarginRight)
      page->PageMargins.Right = fromDialog(answer.MarginRight);
    if (answer.MarginBottom != offered.MarginBottom)
      page->PageMargins.Bottom = fromDialog(answer.MarginBottom);
    if (paperChanged || printerChanged) {
      const bool custom = a.PaperSize == jqCustomPaper;
      page->ChangePaper(a.PaperSize, custom ? a.PaperWidth : 0, custom ? a.PaperHeight : 0,
                        page->PaperBin, paperChanged ? orientation : page->PaperOrientation);
    }
  }
  if (Rebuild(*this)) ResetView(true);
}

void TjqPreviewForm::FindBtnClick() {
  if (!HeldPages || !ShownReport) return;
  TjqPreviewSearchForm dialog(nullptr, this);
  if (dialog.ShowModal() != mrOk) return;
  dialog.Remember();
  Search.Start(dialog.Edit1->text(), dialog.CB1->isChecked(), dialog.RB1->isChecked(), CurPageNo);
  FindNext();
}

void TjqPreviewForm::FindNextClick() {
  if (!HeldPages || Search.SearchText.isEmpty()) return;
  Search.Continue(CurPageNo);
  FindNext();
}

void TjqPreviewForm::FindNext() {
  PaintEnabled = false;
  TjqScopeExit paintAgain([this] { PaintEnabled = true; });
  bool found = false;
  // A search through many pages shows its progress and can be cancelled; the page shown and
  // where the next search starts then stay as they were.
  const TjqTextSearch before = Search;
  const bool finished = jqRunWithProgress(
      ShownReport, jqLoadStr(53000), QStringLiteral("Просматривается страница:"),
      [&](const TjqProgressTick& tick) {
        const int total = HeldPages->Count();
        found = Search.FindNext(*HeldPages, [&tick, total](int page) { return tick(page, total); });
      });
  if (!finished) {
    Search = before;
    return;
  }
  if (!found) {
    paintAgain.Dismiss();
    PaintEnabled = true;
    UiService().MessageBox(Search.NotFoundText(), jqLoadStr(53000), MB_OK | MB_ICONINFORMATION);
    return;
  }
  const int page = Search.SearchPage + 1;
  CurPageNo = page;
  ShowPageNum();
  const TRect pageRect = HeldPages->Pages(page - 1).PageRect;
  const TPoint position =
      jqPreviewHitScroll(pageRect, Search.HitBounds, Scale, PageBox->width(), PageBox->height());
  VScrollBar->setValue(position.y());
  HScrollBar->setValue(position.x());
  // The hit's page stays current whatever page the scroll puts at the top of the view.
  CurPageNo = page;
  ShowPageNum();
  ProcessMessages();
  PaintEnabled = true;
  PageBox->Invalidate();
  PageBox->PaintNow();
  const TRect hit = jqPreviewHitRect(Search.HitBounds, Scale);
  const TRect screen = pageRect.Offset(ScrollX, ScrollY);
  PageBox->MarkRect(
      Bounds(screen.Left + hit.Left, screen.Top + hit.Top, hit.Width(), hit.Height() + 1));
}

void TjqPreviewForm::EditBtnClick() {
  if (!HeldPages || !ShownReport || !ShownReport->ModifyPrepared) return;
  {
    TPagesLent lent(*this);
    ShownReport->EditPreparedReport(CurPageNo - 1);
  }
  ResetView(false);
}

void TjqPreviewForm::NewPageBtnClick() {
  if (!HeldPages || !ShownReport) return;
  TjqReport& report = *ShownReport;
  const int index = std::clamp(CurPageNo - 1, 0, HeldPages->Count());
  if (report.Pages->Count() > 0) {
    HeldPages->Insert(index, *report.Pages->Pages(0));
  } else {
    // A report holding only a loaded prepared report has no design page: the new page takes
    // the paper of the current one.
    const TjqPreparedPageRec& current = HeldPages->Pages(std::min(index, HeldPages->Count() - 1));
    TjqPage page(current.PaperSize, current.PaperWidth, current.PaperHeight, current.Bin,
                 current.Orientation);
    page.PageMargins = current.Margins;
    page.WithinMargins = current.WithinMargins != 0;
    HeldPages->Insert(index, page);
  }
  ResetView(false);
}

void TjqPreviewForm::DelPageBtnClick() {
  if (!HeldPages || HeldPages->Count() <= 1) return;
  if (UiService().MessageBox(jqLoadStr(55005), jqLoadStr(55006), MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  HeldPages->Delete(CurPageNo - 1);
  ResetView(true);
}

void TjqPreviewForm::ExitBtnClick() {
  if (ShownReport && ShownReport->ModalPreview)
    SetModalResult(mrOk);
  else
    Close();
}

void TjqPreviewForm::HelpBtnClick() {
  HelpBtn->SetDown(true);
  Screen().SetCursor(crHelp);
  helpMode_ = true;
  grabMouse();
}

void TjqPreviewForm::mousePressEvent(QMouseEvent* event) {
  if (!helpMode_) {
    TForm::mousePressEvent(event);
    return;
  }
  helpMode_ = false;
  releaseMouse();
  HelpBtn->SetDown(false);
  Screen().SetCursor(crDefault);
  QWidget* control = childAt(event->position().toPoint());
  while (control && control != this && !control->property(kTagProperty).isValid())
    control = control->parentWidget();
  if (!control || control == this || control == HelpBtn->Widget()) return;
  const int topic = control->property(kTagProperty).toInt();
  if (jqPreviewToolKit.ShowHelpTopic) HandleEvent([&] { jqPreviewToolKit.ShowHelpTopic(topic); });
}

void TjqPreviewForm::FormKeyDown(quint16& key, TShiftState shift) {
  const auto consume = [&key] { key = 0; };
  // F1: the window's own help topic, with or without pages.
  if (key == VK_F1 && !(shift & (ssShift | ssCtrl | ssAlt))) {
    consume();
    if (jqPreviewToolKit.ShowHelpTopic)
      Guarded([] { jqPreviewToolKit.ShowHelpTopic(jqPreviewHelpTopic); });
    return;
  }
  if (!HeldPages) return;
  const bool ctrl = shift.testFlag(ssCtrl);
  switch (key) {
    case VK_UP:
      VScrollBar->setValue(VScrollBar->value() - 10);
      return consume();
    case VK_DOWN:
      VScrollBar->setValue(VScrollBar->value() + 10);
      return consume();
    case VK_LEFT:
      HScrollBar->setValue(HScrollBar->value() - 10);
      return consume();
    case VK_RIGHT:
      HScrollBar->setValue(HScrollBar->value() + 10);
      return consume();
    case VK_PRIOR:
      consume();
      if (ctrl)
        Guarded([this] { PgUpClick(); });
      else
        VScrollBar->setValue(VScrollBar->value() - 200);
      return;
    case VK_NEXT:
      consume();
      if (ctrl)
        Guarded([this] { PgDownClick(); });
      else
        VScrollBar->setValue(VScrollBar->value() + 200);
      return;
    case VK_SPACE:
      consume();
      return Guarded([this] { ZoomBtnClick(); });
    case VK_ESCAPE:
      consume();
      return Guarded([this] { ExitBtnClick(); });
    case VK_HOME:
      if (!ctrl) return;
      consume();
      VScrollBar->setValue(0);
      return;
    case VK_END:
      if (!ctrl) return;
      consume();
      CurPageNo = HeldPages->Count();
      ShowPageNum();
      SetToCurPage();
      return;
    case VK_F3:
      consume();
      if (!ctrl) Guarded([this] { FindNextClick(); });
      return;
    default:
      break;
  }
  if (!ctrl) return;
  const quint16 pressed = key;
  consume();
  switch (pressed) {
    case 'O':
      return Guarded([this] { LoadBtnClick(); });
    case 'S':
      return Guarded([this] { SaveBtnClick(); });
    case 'P':
      if (PrintBtn->Widget()->isEnabled()) Guarded([this] { PrintBtnClick(); });
      return;
    case 'F':
      return Guarded([this] { FindBtnClick(); });
    case 'E':
      if (N5->isVisible()) Guarded([this] { EditBtnClick(); });
      return;
    default:
      return;
  }
}

void TjqPreviewForm::MouseWheel(bool down) {
  VScrollBar->setValue(VScrollBar->value() + (down ? 10 : -10) * WheelFactor);
}

void TjqPreviewForm::PopupAt(TPoint globalPos) {
  if (jqDesignerClass && ShownReport && ShownReport->ModifyPrepared) {
    N4->setVisible(true);
    N5->setVisible(true);
    N6->setVisible(true);
    N7->setVisible(true);
  }
  QMenu* menu = PopupMenu ? PopupMenu.data() : ProcMenu;
  menu->popup(globalPos);
}

bool TjqPreviewForm::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == ScrollBox1 || watched == PageBox) && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const int delta = wheel->angleDelta().y();
    if (delta != 0) HandleEvent([&] { MouseWheel(delta < 0); });
    return true;
  }
  if ((watched == RPanel || watched == BPanel) && event->type() == QEvent::Resize) {
    HandleEvent([this] { FormResize(); });
    return false;
  }
  return TForm::eventFilter(watched, event);
}

// Tab and the arrow keys do not move the focus between the window's controls.
bool TjqPreviewForm::focusNextPrevChild(bool) { return true; }

void TjqPreviewForm::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  HandleEvent([this] { FormResize(); });
}

}  // namespace quarnel
