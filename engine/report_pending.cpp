// Entry points of the report whose bodies belong to the printing module (RunPrint and
// PrintPreparedReport); it deletes these placeholders when it defines the members.
#include "engine/report.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

void TjqReport::RunPrint(const QString&, int, bool, TjqPrintPages) {
  throw EInvalidOperation(QStringLiteral("Printing is not available yet"));
}

void TjqReport::PrintPreparedReport(const QString&, int, bool, TjqPrintPages) {
  throw EInvalidOperation(QStringLiteral("Printing is not available yet"));
}

}  // namespace quarnel
