#include "platform/printing/printer.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>

#include "platform/graphics/canvas.h"
#include "platform/printing/cups_backend.h"
#include "platform/printing/print_backend.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

TPrinter::TPrinter(TPrintBackend& backend) : backend_(backend) {}

TPrinter::~TPrinter() {
  if (Printing()) Abort();
}

void TPrinter::LoadList() {
  if (listed_) return;
  printers_ = backend_.PrinterNames();
  listed_ = true;
  const int def = printers_.indexOf(backend_.DefaultPrinter());
  index_ = def >= 0 ? def : (printers_.isEmpty() ? -1 : 0);
  info_.reset();
  mode_.reset();
}

const QStringList& TPrinter::Printers() {
  LoadList();
  return printers_;
}

void TPrinter::Refresh() {
  listed_ = false;
  LoadList();
}

int TPrinter::PrinterIndex() {
  LoadList();
  return index_;
}

void TPrinter::SetPrinterIndex(int index) {
  LoadList();
  if (index == -1) {
    const int def = printers_.indexOf(backend_.DefaultPrinter());
    index = def >= 0 ? def : (printers_.isEmpty() ? -1 : 0);
  } else if (index < 0 || index >= printers_.size()) {
    throw EPrinter(QStringLiteral("Printer index out of range"));
  }
  index_ = index;
  info_.reset();
  mode_.reset();
}

void TPrinter::RequirePrinter() {
  LoadList();
  if (index_ < 0) throw EPrinter(QStringLiteral("There is no default printer currently selected"));
}

const TPrinterInfo& TPrinter::Info() {
  RequirePrinter();
  if (!info_) info_ = backend_.Describe(printers_[index_]);
  return *info_;
}

TDeviceMode& TPrinter::Mode() {
  if (!mode_) mode_ = Info().Defaults;
  return *mode_;
}

void TPrinter::GetPrinter(QString& device, QString& driver, QString& port,
                          std::optional<TDeviceMode>& mode) {
  LoadList();
  if (index_ < 0) {
    device.clear();
    driver.clear();
    port.clear();
    mode.reset();
    return;
  }
  const TPrinterInfo& info = Info();
  device = info.Name;
  driver = info.Driver;
  port = info.Port;
  mode = Mode();
}

void TPrinter::SetPrinter(const QString& device, const QString& /*driver*/, const QString& /*port*/,
                          const std::optional<TDeviceMode>& mode) {
  LoadList();
  const int index = printers_.indexOf(device);
  if (index < 0) throw EPrinter(QStringLiteral("Printer \"%1\" not found").arg(device));
  if (index != index_) SetPrinterIndex(index);
  mode_ = mode;
}

TDeviceCaps TPrinter::DeviceCaps() { return DeviceCapsFor(Info(), Mode()); }

bool TPrinter::SupportsCopies() { return Info().Copies; }

int TPrinter::Copies() {
  RequirePrinter();
  return Mode().Copies;
}

void TPrinter::SetCopies(int copies) {
  RequirePrinter();
  Mode().Copies = static_cast<qint16>(qBound(1, copies, 32767));
}

void TPrinter::BeginDoc() {
  if (Printing()) throw EPrinter(QStringLiteral("Printing in progress"));
  RequirePrinter();
  aborted_ = false;
  job_ = backend_.StartJob(Info(), Title, Mode());
  canvas_ = std::make_unique<TDeviceCanvas>(job_->Device());
  if (!job_->Device()->paintingActive()) {
    canvas_.reset();
    job_.reset();
    throw EPrinter(QStringLiteral("The printer cannot start the job \"%1\"").arg(Title));
  }
  pageNumber_ = 1;
}

void TPrinter::RequirePrinting() const {
  if (!Printing()) throw EPrinter(QStringLiteral("Printer is not currently printing"));
}

void TPrinter::NewPage() {
  RequirePrinting();
  job_->NewPage();
  ++pageNumber_;
}

void TPrinter::EndJob() {
  canvas_.reset();  // ends the painter, which completes the document
  job_.reset();
  pageNumber_ = 0;
}

void TPrinter::EndDoc() {
  RequirePrinting();
  canvas_->EndDoc();
  const int pages = pageNumber_;
  std::unique_ptr<TPrintJob> job = std::move(job_);
  EndJob();
  job->Finish(pages);
}

void TPrinter::Abort() {
  RequirePrinting();
  canvas_->EndDoc();
  std::unique_ptr<TPrintJob> job = std::move(job_);
  EndJob();
  job->Discard();
  aborted_ = true;
}

void TPrinter::PrintRaw(const QString& fileName, const QString& title) {
  RequirePrinter();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  }
  std::unique_ptr<TRawPrintJob> job = backend_.StartRawJob(printers_[index_], title);
  char block[1024];
  for (;;) {
    const qint64 got = file.read(block, sizeof block);
    if (got < 0) {
      throw EReadError(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString()));
    }
    if (got == 0) break;
    job->Write(block, got);
  }
  job->Finish();
}

TCanvas* TPrinter::Canvas() const { return canvas_.get(); }

namespace {

TPrinter*& CurrentPrinter() {
  static TPrinter* current = nullptr;
  return current;
}

}  // namespace

TPrinter& Printer() {
  TPrinter*& current = CurrentPrinter();
  if (current == nullptr) {
    static TCupsPrintBackend backend;
    static TPrinter machinePrinter(backend);
    current = &machinePrinter;
  }
  return *current;
}

TPrinterScope::TPrinterScope(TPrinter& printer) : previous_(CurrentPrinter()) {
  CurrentPrinter() = &printer;
}

TPrinterScope::~TPrinterScope() { CurrentPrinter() = previous_; }

int DocumentProperties(TPrinter& printer, TDeviceMode& mode) {
  const TPrinterInfo& info = printer.Info();
  TPrinterSetupRequest request;
  request.PrinterName = info.Name;
  request.Orientation = mode.Orientation == DMORIENT_LANDSCAPE ? 2 : 1;
  const QSizeF sheet = PageLayoutFor(info, mode).pageSize().size(QPageSize::Millimeter);
  request.PaperWidth = qRound(sheet.width() * 10);
  request.PaperHeight = qRound(sheet.height() * 10);
  // The dialog knows the classic codes only; for others it goes by the size.
  const bool classic = mode.PaperSize > 0 && mode.PaperSize < DMPAPER_USER &&
                       QPageSize::id(mode.PaperSize) != QPageSize::Custom;
  request.PaperSize = classic ? mode.PaperSize : 0;
  if (!UiService().PrinterSetupDialog(request)) return 0;

  TDeviceMode answer = mode;
  answer.Orientation = request.Orientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  const TPrinterPaper* chosen = nullptr;
  if (request.PaperSize > 0) chosen = info.FindPaper(request.PaperSize);
  if (chosen == nullptr || chosen->Width <= 0) {
    chosen = nullptr;
    for (const TPrinterPaper& paper : info.Papers) {
      if (paper.Width > 0 && qAbs(paper.Width - request.PaperWidth) <= 1 &&
          qAbs(paper.Height - request.PaperHeight) <= 1) {
        chosen = &paper;
        break;
      }
    }
  }
  if (chosen != nullptr) {
    answer.PaperSize = static_cast<qint16>(chosen->Code);
    answer.Fields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
  } else if (info.SupportsCustomSize() && request.PaperWidth > 0 && request.PaperHeight > 0) {
    answer.PaperSize = DMPAPER_USER;
    answer.Fields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    answer.PaperWidth = static_cast<qint16>(request.PaperWidth);
    answer.PaperLength = static_cast<qint16>(request.PaperHeight);
  }
  mode = answer;
  return 1;
}

}  // namespace quarnel
