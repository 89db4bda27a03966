#pragma once
// Puts a variable back to the value it had when the scope began, also when an exception passes:
// for engine-wide state (jqStreamVersion, jqCurView, ...) and fields that code changes for the
// duration of one operation.
#include <utility>

namespace quarnel {

template <class T>
class TjqScopedValue final {
 public:
  explicit TjqScopedValue(T& target) : target_(target), saved_(target) {}
  TjqScopedValue(T& target, const T& value) : target_(target), saved_(target) { target_ = value; }
  ~TjqScopedValue() { target_ = saved_; }
  TjqScopedValue(const TjqScopedValue&) = delete;
  TjqScopedValue& operator=(const TjqScopedValue&) = delete;

 private:
  T& target_;
  T saved_;
};

}  // namespace quarnel

namespace quarnel {

// Runs an action when the scope ends, also when an exception passes: for undoing a temporary
// change that is more than one variable (pages handed back and taken again, a file to remove).
// Dismiss() drops the action once the operation has made it unnecessary.
template <class F>
class TjqScopeExit final {
 public:
  explicit TjqScopeExit(F action) : action_(std::move(action)) {}
  ~TjqScopeExit() {
    if (armed_) action_();
  }
  TjqScopeExit(const TjqScopeExit&) = delete;
  TjqScopeExit& operator=(const TjqScopeExit&) = delete;

  void Dismiss() { armed_ = false; }

 private:
  F action_;
  bool armed_ = true;
};

}  // namespace quarnel
