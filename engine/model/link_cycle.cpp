#include "engine/model/link_cycle.h"

#include <utility>

namespace quarnel {

std::vector<int> jqFindLinkCycle(const std::vector<std::vector<int>>& links, int from) {
  const int count = int(links.size());
  // 0: not reached, 1: on the current path, 2: finished without a cycle.
  std::vector<char> state(size_t(count), 0);
  std::vector<std::pair<int, size_t>> path;  // node and its next link to follow
  auto search = [&](int start) -> std::vector<int> {
    state[size_t(start)] = 1;
    path.emplace_back(start, 0);
    while (!path.empty()) {
      auto& [node, next] = path.back();
      const std::vector<int>& out = links[size_t(node)];
      if (next == out.size()) {
        state[size_t(node)] = 2;
        path.pop_back();
        continue;
      }
      const int to = out[next++];
      if (to < 0 || to >= count || state[size_t(to)] == 2) continue;
      if (state[size_t(to)] == 1) {
        std::vector<int> cycle;
        size_t i = path.size();
        while (path[i - 1].first != to) --i;
        for (--i; i < path.size(); ++i) cycle.push_back(path[i].first);
        cycle.push_back(to);
        return cycle;
      }
      state[size_t(to)] = 1;
      path.emplace_back(to, 0);
    }
    return {};
  };
  if (from >= 0) return from < count ? search(from) : std::vector<int>{};
  for (int i = 0; i < count; ++i) {
    if (state[size_t(i)] != 0) continue;
    std::vector<int> cycle = search(i);
    if (!cycle.empty()) return cycle;
  }
  return {};
}

QString jqBandCycleMessage(const QStringList& names) {
  return QStringLiteral("Бэнды ссылаются друг на друга по кругу: %1. Цикл дочерних бэндов "
                        "недопустим.")
      .arg(names.join(QStringLiteral(" → ")));
}

QString jqSubReportCycleMessage(const QStringList& names) {
  return QStringLiteral("Вложенные отчеты ссылаются друг на друга по кругу: %1. Страница не "
                        "может содержать саму себя.")
      .arg(names.join(QStringLiteral(" → ")));
}

}  // namespace quarnel
