#pragma once
// The spooler behind the platform printer: it lists the printers, describes each, and takes
// print jobs. TCupsPrintBackend serves the machine's CUPS queues, TFilePrintBackend writes one
// PDF per job for tests.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

#include "platform/printing/device_mode.h"

class QPaintDevice;

namespace quarnel {

// One print job while it is drawn. Destroying a job that was neither finished nor discarded
// discards it.
class TPrintJob {
 public:
  TPrintJob() = default;
  TPrintJob(const TPrintJob&) = delete;
  TPrintJob& operator=(const TPrintJob&) = delete;
  virtual ~TPrintJob() = default;

  // The device drawn on; its origin is the top-left corner of the printable area.
  virtual QPaintDevice* Device() = 0;
  // Starts the next sheet; raises EPrinter when the device refuses.
  virtual void NewPage() = 0;
  // The job is complete (its painter has ended): hand it to the spooler. Raises EPrinter when
  // the spooler refuses it.
  virtual void Finish(int pageCount) = 0;
  // Throws the job away; nothing is printed.
  virtual void Discard() = 0;
};

// A job of bytes that the printer takes as they are (the commands and text of a character
// printer). Destroying a job that was not finished cancels it.
class TRawPrintJob {
 public:
  TRawPrintJob() = default;
  TRawPrintJob(const TRawPrintJob&) = delete;
  TRawPrintJob& operator=(const TRawPrintJob&) = delete;
  virtual ~TRawPrintJob() = default;

  // Raises EPrinter when the spooler refuses the data.
  virtual void Write(const char* data, qint64 size) = 0;
  // The document is complete; raises EPrinter when the spooler refuses it.
  virtual void Finish() = 0;
};

class TPrintBackend {
 public:
  TPrintBackend() = default;
  TPrintBackend(const TPrintBackend&) = delete;
  TPrintBackend& operator=(const TPrintBackend&) = delete;
  virtual ~TPrintBackend() = default;

  // The installed printers, read afresh.
  virtual QStringList PrinterNames() = 0;
  // The default printer's name; empty when there is none.
  virtual QString DefaultPrinter() = 0;
  // Raises EPrinter when there is no printer of that name.
  virtual TPrinterInfo Describe(const QString& name) = 0;
  // Starts a job on printer with the settings of mode (paper, orientation, copies, collation,
  // source); title names the job in the queue.
  virtual std::unique_ptr<TPrintJob> StartJob(const TPrinterInfo& printer, const QString& title,
                                              const TDeviceMode& mode) = 0;
  // Opens a raw job on the printer named printer; title names the document. Raises EPrinter,
  // naming the printer, when it cannot be opened. A spooler without raw jobs always raises.
  virtual std::unique_ptr<TRawPrintJob> StartRawJob(const QString& printer, const QString& title);
};

}  // namespace quarnel
