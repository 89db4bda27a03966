#include "platform/rtl/exceptions.h"

namespace quarnel {

QString ExceptionMessage(const std::exception& error) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  return own != nullptr ? own->Message() : QString::fromLocal8Bit(error.what());
}

}  // namespace quarnel
