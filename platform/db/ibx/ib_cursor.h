#pragma once
// A prepared Firebird statement as a row cursor: rows are fetched on demand (isc_dsql_fetch)
// into the shared row cache; blobs are read whole while the row is fetched. Parameters are
// always bound through the statement's input descriptors, never pasted into the text.
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/row_cursor.h"

namespace quarnel {

class TIBDatabase;
class TIBTransaction;

class TIBCursor final : public TRowCursor {
 public:
  // Prepares sql in the transaction (which must be active); raises EIBInterBaseError.
  TIBCursor(TIBDatabase* database, TIBTransaction* transaction, const QString& sql);
  ~TIBCursor() override;

  int ParamCount() const;
  // 1-based; a Null or empty value binds NULL. type ftUnknown takes the value's own type.
  void Bind(int index, const Variant& value, TFieldType type);
  // The type parameter index (from 1) was described with, when value lies beyond it; empty
  // when it fits or the type has no bound to check.
  QString ParamMisfit(int index, const Variant& value) const;
  // True when the statement returns rows.
  bool HasRows() const { return !columns_.empty(); }
  void Execute() override;
  // True for a UTF8 or UNICODE_FSS connection.
  bool TextIsUtf8() const override;
  // Runs a statement without rows; returns the number of rows it changed.
  int ExecuteNoRows();

 protected:
  bool ReadRow(std::vector<char>& out) override;

 private:
  struct Impl;
  void Close();
  std::unique_ptr<Impl> d_;
};

}  // namespace quarnel
