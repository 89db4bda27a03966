#pragma once
// The empty bases of the call-interface set's components and data sets: the database,
// transaction manager, update object and data sets derive from them, so that code can tell the
// set's components apart.
#include <memory>

#include "platform/db/dataset.h"
#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"

namespace quarnel::oci {

class TOCICustomComponent : public TComponent {
  QUARNEL_OBJECT(TOCICustomComponent, TComponent)

 public:
  using TComponent::TComponent;
};

class TOCICustomDatabase;

// What the database and the settings objects need of a data set of the set. The data set
// component overrides these; the defaults describe a data set that holds no cursor.
class TOCICustomDataSet : public TDataSet {
  QUARNEL_OBJECT(TOCICustomDataSet, TDataSet)

 public:
  using TDataSet::TDataSet;

  // The database the data set works on (looked up by name); null when there is none.
  virtual TOCICustomDatabase* GetDatabase() const { return nullptr; }
  // Whether the current description holds LOB or file columns.
  virtual bool HasLobColumns() const { return false; }
  bool Unidirectional() const { return unidirectional_; }
  virtual void SetUnidirectional(bool value) { unidirectional_ = value; }
  // May be closed to free its cursor when the database runs short of cursors.
  bool Disconnectable = false;
  // Goes up on each open and each successful execution.
  int UsageCounter = 0;
  // Closes the data set and frees its cursor (unregistering it from its database).
  virtual void ReleaseCursor() { Close(); }
  // Applies the database's cached-updates mode again.
  virtual void ReapplyCachedUpdates() {}
  // The data set's own error and warning events; a handler may replace the exception.
  virtual void DoError(std::unique_ptr<Exception>& /*error*/) {}
  virtual void DoWarning(std::unique_ptr<Exception>& /*error*/) {}

 private:
  bool unidirectional_ = false;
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
