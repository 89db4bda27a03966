#pragma once
// A spooler without printers: the printers are described in code, every job becomes one PDF file
// in a folder, and every job is recorded (title, pages, sheet, copies) for tests to check.
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/printing/print_backend.h"

namespace quarnel {

// One job as the spooler took it.
struct TFilePrintJobRecord {
  int Number = 0;  // 1, 2, ... in the order the jobs were started
  QString Printer;
  QString Title;
  QString FileName;  // the PDF; removed again for a discarded job
  int Pages = 0;
  QSizeF SheetMm;  // the sheet as printed (landscape sheets are wider than high)
  TDeviceMode Mode;
  bool Raw = false;  // a raw job: FileName holds its bytes as sent
  bool Finished = false;
  bool Discarded = false;

  // What the device makes of the mode: copies only when it honours them.
  int Copies = 1;
  bool Collate = false;
};

class TFilePrintBackend final : public TPrintBackend {
 public:
  // Jobs are written into folder (which must exist).
  explicit TFilePrintBackend(QString folder);
  ~TFilePrintBackend() override;

  // A printer with a few common papers (Letter, Legal, A3, A4, A5, B5, DL envelope and a
  // custom size), four bins, 600 dpi and small unprintable margins; it makes copies itself.
  static TPrinterInfo StandardPrinter(const QString& name);

  void AddPrinter(const TPrinterInfo& printer) { printers_.push_back(printer); }
  void RemoveAll() { printers_.clear(); }
  // Empty: no default printer.
  void SetDefaultPrinter(const QString& name) { default_ = name; }
  const std::vector<TFilePrintJobRecord>& Jobs() const { return jobs_; }
  const QString& Folder() const { return folder_; }

  QStringList PrinterNames() override;
  QString DefaultPrinter() override;
  TPrinterInfo Describe(const QString& name) override;
  std::unique_ptr<TPrintJob> StartJob(const TPrinterInfo& printer, const QString& title,
                                      const TDeviceMode& mode) override;
  // Writes the bytes to job-NNN.raw; a printer named in RefuseRawJobs cannot be opened.
  std::unique_ptr<TRawPrintJob> StartRawJob(const QString& printer, const QString& title) override;
  QStringList RefuseRawJobs;

 private:
  class Job;
  class RawJob;

  QString folder_;
  std::vector<TPrinterInfo> printers_;
  QString default_;
  std::vector<TFilePrintJobRecord> jobs_;
};

}  // namespace quarnel
