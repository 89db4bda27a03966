#pragma once
// A database component connected to the private server, and queries on it, for the data set,
// query, parameter and stream tests.
#include <memory>

#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_query.h"
#include "oracle_oci/tests/handles/oci_test_support.h"

namespace quarnel::oci::test {

// The message of the first exception the call raises; empty when it raises none.
template <class F>
QString ErrorOf(F&& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

// Opens the query and reads every row: one line per row, the columns joined by "|".
QString RowsOf(TOCIQuery& q);

// Up to count bytes read from the stream.
QByteArray ReadUpTo(TStream& stream, qint64 count);

class QueryTest : public OciHandlesTest {
 protected:
  static constexpr const char* kDbName = "QDb";

  void SetUp() override;
  void TearDown() override;
  // Runs a statement on the test's database (committed).
  void Run(const QString& sql);
  // Drops the table when it exists and creates it with the column list.
  void Recreate(const QString& table, const QString& columns);
  // A database component of that name logged on to the private server as scott.
  static std::unique_ptr<TOCIDatabase> ConnectDatabase(const QString& name);
  // A query on the test's database with the SQL text (not opened).
  std::unique_ptr<TOCIQuery> MakeQuery(const QString& sql);

  std::unique_ptr<ShownErrors> shown;
  std::unique_ptr<TOCIDatabase> db;
};

}  // namespace quarnel::oci::test
