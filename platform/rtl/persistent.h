#pragma once
// TPersistent: an object whose value another object of a suitable class can take over. Assign
// asks the source to assign itself (AssignTo); a pair that neither side knows raises
// EConvertError "Cannot assign a <source class> to a <target class>" ("nil" for no source).
#include "platform/rtl/object.h"

namespace quarnel {

class TPersistent : public TObject {
  QUARNEL_OBJECT(TPersistent, TObject)

 public:
  TPersistent() = default;

  virtual void Assign(const TPersistent* source);

 protected:
  virtual void AssignTo(TPersistent* dest) const;
};

}  // namespace quarnel
