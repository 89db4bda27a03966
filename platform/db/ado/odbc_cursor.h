#pragma once
// A prepared ODBC statement as a row cursor: rows are fetched on demand (SQLFetch) into the
// shared row cache, each column read with SQLGetData. Parameters are always bound with their
// types (SQLBindParameter), never pasted into the text.
#include <QString>
#include <memory>

#include "platform/db/row_cursor.h"
#include "platform/db/scaled_decimal.h"

namespace quarnel {

class TADOConnection;

class TODBCCursor final : public TRowCursor {
 public:
  // Prepares sql on the connection (which must be open); raises EADOError. With enableBCD,
  // DECIMAL and NUMERIC columns are ftBCD, else ftFloat.
  TODBCCursor(TADOConnection* connection, const QString& sql, bool enableBCD);
  ~TODBCCursor() override;

  int ParamCount() const;
  // 1-based; a Null or empty value binds NULL. Type ftUnknown takes the value's own type.
  void Bind(int index, const Variant& value, TFieldType type);
  bool HasRows() const { return !columns_.empty(); }
  void Execute() override;
  // Text comes over ODBC's wide calls; the drivers in use keep it as UTF-8.
  bool TextIsUtf8() const override { return true; }
  // Runs a statement without rows; returns the number of rows it changed (-1 when unknown).
  int ExecuteNoRows();

 protected:
  bool ReadRow(std::vector<char>& out) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// How a server writes its money type, which some drivers hand over as a float that loses the
// digits of large amounts. The text follows the server's monetary locale ("$1,234.50",
// "-1.234,50 €", "(1 234,50)"), so the format is learnt from the server's own text of a known
// amount and its negative: the number of decimals and the marks only a negative shows.
struct TMoneyFormat {
  static constexpr const char* kSample = "1234567.891";
  int Scale = -1;  // below 0: no usable format
  QString NegativeMarks;

  // The format of the sample's texts; Scale -1 when they do not read back as the sample.
  static TMoneyFormat FromSamples(const QString& positive, const QString& negative);
  // The amount of a text at Scale: grouping, decimal mark and currency symbol do not count.
  TDecimalParse Parse(const QString& text, qint64& scaled) const;
};

// The field type of an ODBC column type (SQL_INTEGER and the like) of the given size and
// decimal digits. Decimals stay exact: BCD where Currency holds every value (with EnableBCD),
// float where a double keeps all their digits (without), else FMTBcd with their decimals.
TFieldType ODBCFieldType(int sqlType, qint64 columnSize, int digits, bool enableBCD);

}  // namespace quarnel
