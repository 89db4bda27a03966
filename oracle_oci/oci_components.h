#pragma once
// The empty bases of the call-interface set's components and data sets: the database,
// transaction manager, update object and data sets derive from them, so that code can tell the
// set's components apart.
#include "platform/db/dataset.h"
#include "platform/rtl/component.h"

namespace quarnel::oci {

class TOCICustomComponent : public TComponent {
  QUARNEL_OBJECT(TOCICustomComponent, TComponent)

 public:
  using TComponent::TComponent;
};

class TOCICustomDataSet : public TDataSet {
  QUARNEL_OBJECT(TOCICustomDataSet, TDataSet)

 public:
  using TDataSet::TDataSet;
};

class TOCICustomWrappedComponent : public TOCICustomComponent {
  QUARNEL_OBJECT(TOCICustomWrappedComponent, TOCICustomComponent)

 public:
  using TOCICustomComponent::TOCICustomComponent;
};

class TOCICustomWrappedDataSet : public TOCICustomDataSet {
  QUARNEL_OBJECT(TOCICustomWrappedDataSet, TOCICustomDataSet)

 public:
  using TOCICustomDataSet::TOCICustomDataSet;
};

}  // namespace quarnel::oci
