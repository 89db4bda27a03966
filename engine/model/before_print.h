#pragma once
// Whether the report's before-print step would leave a view's lines as they are: no handler is
// set and the view is bound to no blob field. The report module sets it; unset, or false, means
// the step may read or change the lines, which a memo then hands it as its design text.
// lineField, when given, is the field the view's line names: a view bound to that very field
// needs no search for it.
#include <functional>

namespace quarnel {

class TField;
class TjqReport;
class TjqView;

extern std::function<bool(TjqReport* report, TjqView* view, const TField* lineField)>
    jqBeforePrintIdle;

}  // namespace quarnel
