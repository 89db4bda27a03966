#include "platform/printing/pdf_job.h"

#include <QPageLayout>
#include <QPdfWriter>

#include "platform/rtl/exceptions.h"

namespace quarnel {

TPdfPrintJob::TPdfPrintJob(const QString& fileName, const TPrinterInfo& printer,
                           const QString& title, const TDeviceMode& mode)
    : fileName_(fileName), writer_(std::make_unique<QPdfWriter>(fileName)) {
  writer_->setResolution(printer.Dpi);
  writer_->setTitle(title);
  writer_->setCreator(QStringLiteral("Quarnel"));
  if (!writer_->setPageLayout(PageLayoutFor(printer, mode))) {
    throw EPrinter(QStringLiteral("The printer does not take the page settings"));
  }
}

TPdfPrintJob::~TPdfPrintJob() = default;

QPaintDevice* TPdfPrintJob::Device() { return writer_.get(); }

void TPdfPrintJob::NewPage() {
  if (!writer_->newPage()) throw EPrinter(QStringLiteral("The printer refused a new page"));
}

}  // namespace quarnel
