#pragma once
// The machine's CUPS queues as the spooler: printers and papers through Qt's printer
// information, paper sources (media-source) and job submission through libcups. A job is drawn
// into a temporary PDF and handed to the scheduler when it ends.
#include <QHash>

#include "platform/printing/print_backend.h"

namespace quarnel {

class TCupsPrintBackend final : public TPrintBackend {
 public:
  TCupsPrintBackend();
  ~TCupsPrintBackend() override;

  // Re-reads the queues and forgets the printers described so far.
  QStringList PrinterNames() override;
  QString DefaultPrinter() override;
  TPrinterInfo Describe(const QString& name) override;
  std::unique_ptr<TPrintJob> StartJob(const TPrinterInfo& printer, const QString& title,
                                      const TDeviceMode& mode) override;
  // A job of the queue's raw document format, sent while it is written.
  std::unique_ptr<TRawPrintJob> StartRawJob(const QString& printer, const QString& title) override;

  // The scheduler's id of the last job handed over; 0 before the first.
  int LastJobId() const { return lastJobId_; }

 private:
  class Job;
  class RawJob;

  QHash<QString, TPrinterInfo> described_;
  int lastJobId_ = 0;
};

}  // namespace quarnel
