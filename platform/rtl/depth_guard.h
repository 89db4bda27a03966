#pragma once
// Counts the levels of a recursive reader, parser or evaluator, so that outside input nested
// deeper than the stack allows ends in the reader's own error instead of an overflow.

namespace quarnel {

class TDepthGuard final {
 public:
  // Calls fail, which must raise, when depth already stands at limit; else counts one level
  // until the guard goes.
  template <class Fail>
  TDepthGuard(int& depth, int limit, Fail&& fail) : depth_(depth) {
    if (depth_ >= limit) fail();
    ++depth_;
  }
  ~TDepthGuard() { --depth_; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace quarnel
