#pragma once
// The look-up of an edge among a sorted list of edges (a grid's column or row boundaries), with
// a hint: the objects of a page come in rows, and an object mostly starts where the one before
// it ended, so the edge found last or the next one mostly answers without a search.
#include <algorithm>
#include <cstddef>

namespace quarnel {

// Finds value among the sorted edges [first, first + count), edge(element) giving an element's
// value: the element at hint and the next are tried first, then a binary search. hint becomes
// the index of the edge found, or of the place a new one would take to keep the list sorted;
// answers whether it was found. Inline: every object brings two or four.
template <class T, class Edge>
[[gnu::always_inline]] inline bool jqFindSortedEdge(const T* first, size_t count, size_t& hint,
                                                    long double value, Edge edge) {
  if (hint < count) {
    if (edge(first[hint]) == value) return true;
    if (hint + 1 < count && edge(first[hint + 1]) == value) {
      ++hint;
      return true;
    }
  }
  const T* const end = first + count;
  const T* const at = std::lower_bound(
      first, end, value, [&edge](const T& element, long double v) { return edge(element) < v; });
  hint = size_t(at - first);
  return at != end && edge(*at) == value;
}

// The same over plain values.
[[gnu::always_inline]] inline bool jqFindSortedEdge(const long double* first, size_t count,
                                                    size_t& hint, long double value) {
  return jqFindSortedEdge(first, count, hint, value, [](long double edge) { return edge; });
}

}  // namespace quarnel
