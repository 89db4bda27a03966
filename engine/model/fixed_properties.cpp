#include "engine/model/fixed_properties.h"

#include <algorithm>
#include <vector>

#include "engine/model/jq_object.h"

namespace quarnel {

namespace {

// Few classes, registered once at start-up on the UI thread.
std::vector<const TClassInfo*>& FixedClasses() {
  static std::vector<const TClassInfo*> classes;
  return classes;
}

}  // namespace

void jqRegisterFixedProperties(const TClassInfo& info) {
  std::vector<const TClassInfo*>& classes = FixedClasses();
  if (std::find(classes.begin(), classes.end(), &info) == classes.end()) classes.push_back(&info);
}

bool jqHasFixedProperties(const TjqObject& object) {
  const std::vector<const TClassInfo*>& classes = FixedClasses();
  return std::find(classes.begin(), classes.end(), &object.ClassInfo()) != classes.end();
}

}  // namespace quarnel
