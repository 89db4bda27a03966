#pragma once
// A job drawn into a PDF file: both back ends render this way (the file back end keeps the file,
// the CUPS back end hands it to the scheduler).
#include <QString>
#include <memory>

#include "platform/printing/print_backend.h"

class QPdfWriter;

namespace quarnel {

class TPdfPrintJob : public TPrintJob {
 public:
  // The pages take the sheet and margins that mode asks of printer, at its resolution. The file
  // is written when the painter on Device() ends; the job does not own the file.
  TPdfPrintJob(const QString& fileName, const TPrinterInfo& printer, const QString& title,
               const TDeviceMode& mode);
  ~TPdfPrintJob() override;

  QPaintDevice* Device() override;
  void NewPage() override;

  const QString& FileName() const { return fileName_; }

 private:
  QString fileName_;
  std::unique_ptr<QPdfWriter> writer_;
};

}  // namespace quarnel
