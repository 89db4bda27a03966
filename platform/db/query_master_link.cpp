#include "platform/db/query_master_link.h"

namespace quarnel {

void TQueryMasterLink::CheckBrowseMode() {
  if (query_->Active()) query_->CheckBrowseMode();
}

void TQueryMasterLink::Refresh() {
  if (!query_->Active()) return;
  TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!master || !master->Active() || master->State() == dsSetKey) return;
  ReopenWithControlsDisabled(*query_);
}

void ReopenWithControlsDisabled(TDataSet& dataSet) {
  dataSet.DisableControls();
  try {
    dataSet.Close();
    dataSet.Open();
  } catch (...) {
    dataSet.EnableControls();
    throw;
  }
  dataSet.EnableControls();
}

}  // namespace quarnel
