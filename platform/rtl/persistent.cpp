#include "platform/rtl/persistent.h"

#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

[[noreturn]] void AssignError(const TPersistent* source, const TPersistent* dest) {
  const QString from = source != nullptr ? source->ClassName() : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, dest->ClassName()));
}

}  // namespace

void TPersistent::Assign(const TPersistent* source) {
  if (source == nullptr) AssignError(nullptr, this);
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const { AssignError(this, dest); }

}  // namespace quarnel
