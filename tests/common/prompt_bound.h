#pragma once
// Wall-clock room for tests that wait for something to end promptly.
#include <QtGlobal>

namespace quarnel::test {

// Milliseconds for a wait that must end promptly (a stop, a break, a refusal): the sanitizers'
// build on a loaded machine of two cores runs several times slower and is given five times the
// room. Keep the bound well under what the wait would take had it not ended early.
constexpr qint64 PromptBound(qint64 ms) {
#if defined(__SANITIZE_ADDRESS__)
  return 5 * ms;
#else
  return ms;
#endif
}

}  // namespace quarnel::test
