#include "platform/rtl/object.h"

namespace quarnel {

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* info = this; info != nullptr; info = info->parent_) {
    if (info == &other) return true;
  }
  return false;
}

bool TClassInfo::InheritsFrom(const QString& className) const {
  for (const TClassInfo* info = this; info != nullptr; info = info->parent_) {
    if (className.compare(QLatin1String(info->name_), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

const TClassInfo& TObject::StaticClassInfo() {
  static const TClassInfo info("TObject", nullptr);
  return info;
}

bool TObject::InheritsFrom(const QString& className) const {
  return ClassNameIs(className) || ClassInfo().InheritsFrom(className);
}

bool TObject::ClassNameIs(const QString& className) const {
  return ClassName().compare(className, Qt::CaseInsensitive) == 0;
}

}  // namespace quarnel
