#include <gtest/gtest.h>

#include "platform/rtl/class_registry.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/component.h"
#include "platform/rtl/object.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {
namespace {

class TTestClass : public TObject {
  QUARNEL_OBJECT(TTestClass, TObject)
};

TEST(Object, KnowsItsClass) {
  TTestClass obj;
  EXPECT_EQ(obj.ClassName(), QStringLiteral("TTestClass"));
  EXPECT_TRUE(obj.InheritsFrom(QStringLiteral("tobject")));
  EXPECT_FALSE(obj.InheritsFrom(QStringLiteral("TComponent")));
}

}  // namespace
}  // namespace quarnel
