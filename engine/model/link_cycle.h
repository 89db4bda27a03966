#pragma once
// Cycles in the links between a form's parts (child bands, sub-report pages): such a link
// followed while a report is built never ends, so the build and the designer refuse it first.
#include <QString>
#include <QStringList>
#include <vector>

namespace quarnel {

// links[i]: the nodes node i leads to. Returns the nodes of one cycle in link order with its
// first node repeated at the end, or an empty list when the links hold none. With from >= 0
// only the links reachable from that node are searched. Linear in nodes and links.
std::vector<int> jqFindLinkCycle(const std::vector<std::vector<int>>& links, int from = -1);

// The refusal of a cycle of child bands or sub-reports, naming its parts in link order.
QString jqBandCycleMessage(const QStringList& names);
QString jqSubReportCycleMessage(const QStringList& names);

}  // namespace quarnel
