#include "platform/graphics/font.h"

#include <gtest/gtest.h>

#include <limits>

namespace quarnel {
namespace {

// A damaged report can carry any 32-bit size; converting it must stay defined.
TEST(FontSize, ExtremeValuesDoNotOverflow) {
  TFont font;
  font.SetPixelsPerInch(72);
  font.SetSize(std::numeric_limits<int>::min());
  EXPECT_EQ(font.Height(), std::numeric_limits<int>::max());
  font.SetHeight(std::numeric_limits<int>::min());
  EXPECT_EQ(font.Size(), std::numeric_limits<int>::max());
  font.SetSize(10);
  EXPECT_EQ(font.Size(), 10);
}

}  // namespace
}  // namespace quarnel
