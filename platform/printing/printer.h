#pragma once
// TPrinter: the platform's printer object. It keeps the list of installed printers, the selected
// one with its device mode, and the running job with its canvas. One object serves the process
// (Printer()); tests put their own in its place with TPrinterScope.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/printing/device_mode.h"

namespace quarnel {

class TCanvas;
class TDeviceCanvas;
class TPrintBackend;
class TPrintJob;

class TPrinter final {
 public:
  // The printer asks backend (not owned; it must outlive the printer).
  explicit TPrinter(TPrintBackend& backend);
  // A running job is aborted.
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  TPrintBackend& Backend() const { return backend_; }

  // The installed printers, read when first asked and again after Refresh.
  const QStringList& Printers();
  // Reads the list again; the default printer becomes the selected one.
  void Refresh();

  // The selected printer's index in Printers(): the default printer (else the first) until
  // another is chosen; -1 when there is none.
  int PrinterIndex();
  // -1 selects the default printer. The device mode starts from the new printer's defaults.
  // Raises EPrinter "Printer index out of range" for an index that names no printer.
  void SetPrinterIndex(int index);

  // The selected printer's device, driver and port names and its device mode. With no printer
  // installed the names are empty and mode stays empty.
  void GetPrinter(QString& device, QString& driver, QString& port,
                  std::optional<TDeviceMode>& mode);
  // Selects the printer named device (when it is another one) and makes mode its device mode;
  // an empty mode returns the printer to its defaults.
  void SetPrinter(const QString& device, const QString& driver, const QString& port,
                  const std::optional<TDeviceMode>& mode);

  // The selected printer's description. Raises EPrinter when no printer is installed.
  const TPrinterInfo& Info();
  // The page capabilities under the current device mode.
  TDeviceCaps DeviceCaps();
  // The printer makes copies of a job itself.
  bool SupportsCopies();
  // The device mode's copy count; setting it changes the device mode.
  int Copies();
  void SetCopies(int copies);

  // The name of the next job in the queue.
  QString Title;

  // A job on the selected printer with its current device mode. Raises EPrinter "Printing in
  // progress" while a job runs.
  void BeginDoc();
  // The next sheet of the running job.
  void NewPage();
  // Hands the job to the spooler.
  void EndDoc();
  // Throws the running job away.
  void Abort();
  bool Printing() const { return job_ != nullptr; }
  bool Aborted() const { return aborted_; }
  // The running job's canvas; nullptr when no job runs.
  TCanvas* Canvas() const;
  // The sheet being drawn (1-based); 0 when no job runs.
  int PageNumber() const { return pageNumber_; }
  // Sends the file's bytes as they are to the selected printer as one raw job named title, in
  // blocks of 1024 bytes. Raises EPrinter when there is no printer, when the printer cannot be
  // opened or refuses the job, and EFOpenError when the file cannot be read.
  void PrintRaw(const QString& fileName, const QString& title);
  // The printable area in device pixels.
  int PageWidth() { return DeviceCaps().HorzRes; }
  int PageHeight() { return DeviceCaps().VertRes; }

 private:
  void LoadList();
  void RequirePrinter();
  TDeviceMode& Mode();
  void RequirePrinting() const;
  void EndJob();

  TPrintBackend& backend_;
  bool listed_ = false;
  QStringList printers_;
  int index_ = -1;
  std::optional<TPrinterInfo> info_;
  std::optional<TDeviceMode> mode_;
  std::unique_ptr<TPrintJob> job_;
  std::unique_ptr<TDeviceCanvas> canvas_;
  int pageNumber_ = 0;
  bool aborted_ = false;
};

// The process's printer: the one installed last by a TPrinterScope, else one over the machine's
// CUPS queues.
TPrinter& Printer();

// Puts printer in place of the process's printer for its lifetime.
class TPrinterScope final {
 public:
  explicit TPrinterScope(TPrinter& printer);
  ~TPrinterScope();
  TPrinterScope(const TPrinterScope&) = delete;
  TPrinterScope& operator=(const TPrinterScope&) = delete;

 private:
  TPrinter* previous_;
};

// The driver's document-properties dialog for the selected printer of printer, shown on mode:
// the user may change the paper and the orientation. Returns 1 when confirmed (mode then holds
// the answer) and 0 when cancelled (mode unchanged).
int DocumentProperties(TPrinter& printer, TDeviceMode& mode);

}  // namespace quarnel
