#pragma once
// The writer of the successor XML report form (.jq3), write-only: one TjqxReport element with
// the scripts of all objects converted to the successor's script syntax, the data sets and
// dictionary variables as a hexadecimal property block, the report information and one element
// per design page holding one element per object. The output is well-formed UTF-8 XML; the open
// password is never written.
#include <QByteArray>
#include <QString>

#include "platform/graphics/color.h"

namespace quarnel {

class TStream;
class TjqReport;

void jqWriteSuccessorXML(TjqReport& report, TStream& stream);

// The property block ("Propdata") of the report: data sets and dictionary variables in the
// value encoding of the classic component streaming.
QByteArray jqSuccessorPropData(TjqReport& report);

// "#rrggbb" with lower-case digits; system colours resolved.
QString jqColorToHTML(TColor color);

}  // namespace quarnel
