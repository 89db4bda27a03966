#pragma once
// Puts a variable back to the value it had when the scope began, also when an exception passes:
// for engine-wide state (jqStreamVersion, jqCurView, ...) and fields that code changes for the
// duration of one operation.
#include <exception>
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

// Like TjqScopedValue, except that an exception passing leaves the variable as the failing code
// left it: the build's error names the object that was current where it failed (jqCurView),
// not the one an enclosing scope had.
template <class T>
class TjqScopedValueKeptOnFailure final {
 public:
  explicit TjqScopedValueKeptOnFailure(T& target)
      : target_(target), saved_(target), exceptions_(std::uncaught_exceptions()) {}
  TjqScopedValueKeptOnFailure(T& target, const T& value)
      : TjqScopedValueKeptOnFailure(target) {
    target_ = value;
  }
  ~TjqScopedValueKeptOnFailure() {
    if (std::uncaught_exceptions() == exceptions_) target_ = saved_;
  }
  TjqScopedValueKeptOnFailure(const TjqScopedValueKeptOnFailure&) = delete;
  TjqScopedValueKeptOnFailure& operator=(const TjqScopedValueKeptOnFailure&) = delete;

 private:
  T& target_;
  T saved_;
  int exceptions_;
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
