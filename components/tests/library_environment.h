#pragma once
// Starts the utility library once for a test executable, after the shared main made the
// application object, and stops it at the end. Included by exactly one source of each area.
#include <gtest/gtest.h>

#include "components/library.h"

namespace quarnel::test {

class ComponentsEnvironment final : public testing::Environment {
 public:
  void SetUp() override { InitComponentsLibrary(); }
  void TearDown() override { DoneComponentsLibrary(); }
};

inline testing::Environment* const componentsEnvironment =
    testing::AddGlobalTestEnvironment(new ComponentsEnvironment);

}  // namespace quarnel::test
