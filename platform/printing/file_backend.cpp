#include "platform/printing/file_backend.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QRectF>

#include "platform/printing/pdf_job.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

class TFilePrintBackend::Job final : public TPdfPrintJob {
 public:
  Job(TFilePrintBackend& owner, std::size_t record, const TPrinterInfo& printer,
      const QString& title, const TDeviceMode& mode)
      : TPdfPrintJob(owner.jobs_[record].FileName, printer, title, mode),
        owner_(owner),
        record_(record) {}

  ~Job() override {
    if (!done_) Discard();
  }

  void Finish(int pageCount) override {
    done_ = true;
    TFilePrintJobRecord& record = owner_.jobs_[record_];
    record.Pages = pageCount;
    record.Finished = true;
  }

  void Discard() override {
    done_ = true;
    TFilePrintJobRecord& record = owner_.jobs_[record_];
    record.Discarded = true;
    QFile::remove(record.FileName);
  }

 private:
  TFilePrintBackend& owner_;
  std::size_t record_;
  bool done_ = false;
};

class TFilePrintBackend::RawJob final : public TRawPrintJob {
 public:
  RawJob(TFilePrintBackend& owner, std::size_t record)
      : owner_(owner), record_(record), file_(owner.jobs_[record].FileName) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      owner.jobs_[record].Discarded = true;
      throw EPrinter(QStringLiteral("The printer \"%1\" cannot be opened: %2")
                         .arg(owner.jobs_[record].Printer, file_.errorString()));
    }
  }

  ~RawJob() override {
    if (owner_.jobs_[record_].Finished) return;
    file_.remove();
    owner_.jobs_[record_].Discarded = true;
  }

  void Write(const char* data, qint64 size) override {
    if (file_.write(data, size) != size) {
      throw EPrinter(QStringLiteral("The printer \"%1\" refused the data: %2")
                         .arg(owner_.jobs_[record_].Printer, file_.errorString()));
    }
  }

  void Finish() override {
    file_.close();
    owner_.jobs_[record_].Finished = true;
  }

 private:
  TFilePrintBackend& owner_;
  std::size_t record_;
  QFile file_;
};

TFilePrintBackend::TFilePrintBackend(QString folder) : folder_(std::move(folder)) {}

TFilePrintBackend::~TFilePrintBackend() = default;

TPrinterInfo TFilePrintBackend::StandardPrinter(const QString& name) {
  TPrinterInfo printer;
  printer.Name = name;
  printer.Driver = QStringLiteral("Quarnel PDF");
  printer.Port = QStringLiteral("FILE:");
  printer.Dpi = 600;
  printer.Copies = true;
  // Margins differ on every side, so that a turned or mirrored sheet shows.
  auto paper = [](quint16 code, const char* key, const char* shown, int width, int height) {
    return TPrinterPaper{code, QString::fromLatin1(shown), width, height, 42, 51, 63,
                         84,   QString::fromLatin1(key)};
  };
  printer.Papers = {
      paper(1, "Letter", "Letter", 2159, 2794),   paper(5, "Legal", "Legal", 2159, 3556),
      paper(8, "A3", "A3", 2970, 4200),           paper(9, "A4", "A4", 2100, 2970),
      paper(11, "A5", "A5", 1480, 2100),          paper(13, "B5", "B5 (JIS)", 1820, 2570),
      paper(27, "DL", "Envelope DL", 1100, 2200), paper(256, "Custom", "Custom size", 0, 0),
  };
  printer.Bins = {
      {DMBIN_AUTO, QStringLiteral("Automatic"), QStringLiteral("auto")},
      {DMBIN_UPPER, QStringLiteral("Tray 1"), QStringLiteral("tray-1")},
      {DMBIN_LOWER, QStringLiteral("Tray 2"), QStringLiteral("tray-2")},
      {DMBIN_MANUAL, QStringLiteral("Manual feed"), QStringLiteral("manual")},
  };
  TDeviceMode& mode = printer.Defaults;
  mode.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_COLLATE;
  mode.Orientation = DMORIENT_PORTRAIT;
  mode.PaperSize = 9;
  mode.Copies = 1;
  mode.DefaultSource = DMBIN_AUTO;
  return printer;
}

QStringList TFilePrintBackend::PrinterNames() {
  QStringList names;
  for (const TPrinterInfo& printer : printers_) names.append(printer.Name);
  return names;
}

QString TFilePrintBackend::DefaultPrinter() {
  for (const TPrinterInfo& printer : printers_) {
    if (printer.Name == default_) return default_;
  }
  return QString();
}

TPrinterInfo TFilePrintBackend::Describe(const QString& name) {
  for (const TPrinterInfo& printer : printers_) {
    if (printer.Name == name) return printer;
  }
  throw EPrinter(QStringLiteral("Printer \"%1\" not found").arg(name));
}

std::unique_ptr<TPrintJob> TFilePrintBackend::StartJob(const TPrinterInfo& printer,
                                                       const QString& title,
                                                       const TDeviceMode& mode) {
  TFilePrintJobRecord record;
  record.Number = static_cast<int>(jobs_.size()) + 1;
  record.Printer = printer.Name;
  record.Title = title;
  record.FileName = QDir(folder_).filePath(
      QStringLiteral("job-%1.pdf").arg(record.Number, 3, 10, QLatin1Char('0')));
  record.SheetMm = PageLayoutFor(printer, mode).fullRect(QPageLayout::Millimeter).size();
  record.Mode = mode;
  if (printer.Copies && (mode.Fields & DM_COPIES)) record.Copies = qMax<int>(1, mode.Copies);
  record.Collate = (mode.Fields & DM_COLLATE) && mode.Collate == 1;
  jobs_.push_back(record);
  return std::make_unique<Job>(*this, jobs_.size() - 1, printer, title, mode);
}

std::unique_ptr<TRawPrintJob> TFilePrintBackend::StartRawJob(const QString& printer,
                                                             const QString& title) {
  Describe(printer);
  if (RefuseRawJobs.contains(printer)) {
    throw EPrinter(QStringLiteral("The printer \"%1\" cannot be opened").arg(printer));
  }
  TFilePrintJobRecord record;
  record.Number = static_cast<int>(jobs_.size()) + 1;
  record.Printer = printer;
  record.Title = title;
  record.Raw = true;
  record.FileName = QDir(folder_).filePath(
      QStringLiteral("job-%1.raw").arg(record.Number, 3, 10, QLatin1Char('0')));
  jobs_.push_back(record);
  return std::make_unique<RawJob>(*this, jobs_.size() - 1);
}

}  // namespace quarnel
