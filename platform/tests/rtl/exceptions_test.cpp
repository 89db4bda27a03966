#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(Exceptions, CarryMessageAndDeriveFromTheirBase) {
  try {
    throw EReadError(QStringLiteral("Ошибка чтения потока"));
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ошибка чтения потока"));
    EXPECT_STREQ(e.what(), "Ошибка чтения потока");
  }
}

}  // namespace
}  // namespace quarnel
