#pragma once
// Puts a variable back to the value it had when the scope began, also when an exception passes:
// for engine-wide state (jqStreamVersion, jqCurView, ...) and fields that code changes for the
// duration of one operation.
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
