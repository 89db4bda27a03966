#pragma once
// A login prompt the user cancelled. The error keeps its library's class and text; a caller that
// ends its work on a cancel tells it from a failure by IsLoginCancel.
#include <QString>
#include <exception>
#include <utility>

namespace quarnel {

class TLoginCancel {
 protected:
  TLoginCancel() = default;
  ~TLoginCancel() = default;
};

template <class Error>
class ELoginCancelled final : public Error, public TLoginCancel {
 public:
  explicit ELoginCancelled(QString message) : Error(std::move(message)) {}
};

inline bool IsLoginCancel(const std::exception& error) {
  return dynamic_cast<const TLoginCancel*>(&error) != nullptr;
}

}  // namespace quarnel
