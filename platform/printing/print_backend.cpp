#include "platform/printing/print_backend.h"

#include "platform/rtl/exceptions.h"

namespace quarnel {

std::unique_ptr<TRawPrintJob> TPrintBackend::StartRawJob(const QString& printer,
                                                         const QString& /*title*/) {
  throw EPrinter(QStringLiteral("The printer \"%1\" does not take raw jobs").arg(printer));
}

}  // namespace quarnel
