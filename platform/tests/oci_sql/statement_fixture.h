#pragma once
// Statements through the client library with binds and defines, and psql as the outside judge
// of what a query returns.
#include <map>
#include <string>
#include <vector>

#include "platform/tests/oci/oci_fixture.h"

namespace qoci_test {

#define QOCI_SQL_CALLS(X)                                                               \
  X(OCIBindByName)                                                                      \
  X(OCIBindByPos)                                                                       \
  X(OCIDefineByPos)                                                                     \
  X(OCIStmtFetch)                                                                       \
  X(OCIParamGet)                                                                        \
  X(OCIBindArrayOfStruct)                                                               \
  X(OCIDefineArrayOfStruct) X(OCIStmtGetPieceInfo) X(OCIStmtSetPieceInfo) X(OCILobRead) \
      X(OCILobWrite) X(OCILobGetLength) X(OCILobTrim) X(OCILobAssign) X(OCILobIsEqual)  \
          X(OCILobLocatorIsInit) X(OCIResultSetToStmt) X(OCIDateTimeToText)                \
              X(OCIDateTimeGetTimeZoneName) X(OCIDateTimeGetTimeZoneOffset)

struct SqlApi {
#define QOCI_SQL_MEMBER(name) name##_fn* name = nullptr;
  QOCI_SQL_CALLS(QOCI_SQL_MEMBER)
#undef QOCI_SQL_MEMBER
};
const SqlApi& OciSql();

using Rows = std::vector<std::string>;  // one line per row, values joined by "|", NULL empty

class OciSqlTest : public OciTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  OCIStmt* Prepare(const std::string& sql);
  // Binds every value as text (code page 1251) by name; an empty value is NULL.
  void BindText(OCIStmt* st, const std::map<std::string, std::string>& values);
  // Runs a query and reads every row as text, two rows per fetch.
  Rows Query(const std::string& sql, const std::map<std::string, std::string>& binds = {});
  // What psql prints for the text (unaligned, tuples only, "|" between values).
  Rows Psql(const std::string& sql);
  // The same for several texts from one psql run, in order: one list of rows per text.
  std::vector<Rows> Psql(const std::vector<std::string>& texts);
  sword Run(const std::string& sql) { return Exec(c, sql); }

  const SqlApi& sql = OciSql();
  Conn c;
  std::vector<OCIStmt*> statements;
  std::vector<std::string> bound;  // keeps bound text alive until the statement runs
};

}  // namespace qoci_test
