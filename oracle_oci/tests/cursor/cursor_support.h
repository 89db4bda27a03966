#pragma once
// A connected session for the statement and row-cache tests.
#include <memory>

#include "oracle_oci/oci_statement.h"
#include "oracle_oci/oci_variable.h"
#include "oracle_oci/tests/handles/oci_test_support.h"

namespace quarnel::oci::test {

class OciCursorTest : public OciHandlesTest {
 protected:
  void SetUp() override;
  // Connects again with a monitor.
  void Reconnect(TQKSQLMonitorClient* monitor);
  // Drops the table when it exists and creates it with the column list.
  void Recreate(const QString& table, const QString& columns);
  // A define of the column for arrayLen rows, bound to the statement.
  std::unique_ptr<TOCIVariable> Define(TOCIStatement& statement, sb4 position, TOCIVarDataType type,
                                       sb4 arrayLen);
};

}  // namespace quarnel::oci::test
