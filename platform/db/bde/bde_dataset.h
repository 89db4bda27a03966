#pragma once
// The BDE-style data sets: TBDEDataSet runs a TSQLiteCursor under the shared record buffers;
// TDBDataSet adds the database it reads from. TTable and TQuery say which statement runs and
// how edits go back.
#include <memory>

#include "platform/db/bde/sqlite_cursor.h"
#include "platform/db/cursor_dataset.h"

namespace quarnel {

class TDatabase;

class TBDEDataSet : public TCursorDataSet {
  QUARNEL_OBJECT(TBDEDataSet, TCursorDataSet)

 public:
  explicit TBDEDataSet(TComponent* owner = nullptr) : TCursorDataSet(owner) {}

 protected:
  // The statement to walk, executed; raises for bad SQL or a missing table. With describeOnly
  // the cursor only serves the field definitions (a query need not have its parameters).
  virtual std::unique_ptr<TSQLiteCursor> CreateSQLiteCursor(bool describeOnly) = 0;
  std::unique_ptr<TRowCursor> CreateCursor(bool describeOnly) final {
    return CreateSQLiteCursor(describeOnly);
  }
  TSQLiteCursor* Cursor() const { return static_cast<TSQLiteCursor*>(TCursorDataSet::Cursor()); }
  // Puts the row a statement is positioned on into the cache (see TCursorDataSet).
  void StoreWrittenRow(int row, sqlite3_stmt* source) {
    std::vector<char> encoded;
    Cursor()->EncodeRow(source, encoded);
    TCursorDataSet::StoreWrittenRow(row, encoded);
  }
};

// A data set reading from a database found by name through the session.
class TDBDataSet : public TBDEDataSet {
  QUARNEL_OBJECT(TDBDataSet, TBDEDataSet)

 public:
  explicit TDBDataSet(TComponent* owner = nullptr) : TBDEDataSet(owner) {}
  ~TDBDataSet() override;

  const QString& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const QString& value);
  // The database while the data set is open (else nullptr).
  TDatabase* Database() const { return database_; }
  void DataEvent(TDataEvent event, qintptr info) override;

 protected:
  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;
  // The database, opening it when needed.
  TDatabase* OpenDatabase();
  void CloseDatabase();

 private:
  QString databaseName_;
  TDatabase* database_ = nullptr;
};

}  // namespace quarnel
