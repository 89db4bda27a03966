#pragma once
// What the user reads of a failure: the runtime's arithmetic, conversion and memory errors in
// Russian, as every message of the program is; the messages of the report library's own
// exceptions as they are. Where a failure of the system below has no Russian text of ours, its
// own words follow a Russian lead.
#include <QString>
#include <exception>

namespace quarnel {

QString jqErrorText(const std::exception& e);

}  // namespace quarnel
