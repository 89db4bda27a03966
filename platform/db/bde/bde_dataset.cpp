#include "platform/db/bde/bde_dataset.h"

#include "platform/db/bde/database.h"

namespace quarnel {

using namespace DBMessages;

// ---------------------------------------------------------------------------------------------
// TDBDataSet

TDBDataSet::~TDBDataSet() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
}

void TDBDataSet::SetDatabaseName(const QString& value) {
  if (value == databaseName_) return;
  CheckInactive();
  databaseName_ = value;
  DataEvent(dePropertyChange, 0);
}

TDatabase* TDBDataSet::OpenDatabase() {
  if (!database_) {
    if (databaseName_.isEmpty()) DatabaseError(Msg(SDatabaseNameMissing), this);
    database_ = Session().OpenDatabase(databaseName_);
    database_->RegisterClient(this);
  }
  return database_;
}

void TDBDataSet::CloseDatabase() {
  if (!database_) return;
  TDatabase* db = database_;
  database_ = nullptr;
  db->UnRegisterClient(this);
  Session().CloseDatabase(db);
}

void TDBDataSet::OpenCursor(bool infoQuery) {
  OpenDatabase();
  try {
    TCursorDataSet::OpenCursor(infoQuery);
  } catch (...) {
    if (infoQuery) CloseDatabase();
    throw;
  }
}

void TDBDataSet::CloseCursor() {
  TCursorDataSet::CloseCursor();
  CloseDatabase();
}

void TDBDataSet::DataEvent(TDataEvent event, qintptr info) {
  if (event == deConnectChange && info == 0 && Active()) {
    Close();
    return;
  }
  TCursorDataSet::DataEvent(event, info);
}

}  // namespace quarnel
