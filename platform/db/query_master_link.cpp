#include "platform/db/query_master_link.h"

namespace quarnel {

void TQueryMasterLink::CheckBrowseMode() {
  if (query_->Active()) query_->CheckBrowseMode();
}

void TQueryMasterLink::Refresh() {
  if (!query_->Active()) return;
  TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!master || !master->Active() || master->State() == dsSetKey) return;
  query_->DisableControls();
  try {
    query_->Close();
    query_->Open();
  } catch (...) {
    query_->EnableControls();
    throw;
  }
  query_->EnableControls();
}

}  // namespace quarnel
