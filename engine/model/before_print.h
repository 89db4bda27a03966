#pragma once
// Whether the report's before-print step would leave a view's lines as they are: no handler is
// set and the view is bound to no blob field. The report module sets it; unset, or false, means
// the step may read or change the lines, which a memo then hands it as its design text.
#include <functional>

namespace quarnel {

class TjqReport;
class TjqView;

extern std::function<bool(TjqReport* report, TjqView* view)> jqBeforePrintIdle;

}  // namespace quarnel
