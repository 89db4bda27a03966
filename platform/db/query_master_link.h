#pragma once
// The link of a query to the data source that gives its parameters their values: when the
// master opens or moves to another record, the open query runs again with the new values.
#include "platform/db/dataset.h"

namespace quarnel {

class TQueryMasterLink final : public TDataLink {
 public:
  // The query keeps the link and outlives it.
  explicit TQueryMasterLink(TDataSet* query) : query_(query) {}

 protected:
  void ActiveChanged() override { Refresh(); }
  void RecordChanged(TField* field) override {
    if (field == nullptr) Refresh();
  }
  void CheckBrowseMode() override;

 private:
  void Refresh();
  TDataSet* query_;
};

// Closes and opens the data set again with its controls held still, for a new master record.
void ReopenWithControlsDisabled(TDataSet& dataSet);

}  // namespace quarnel
