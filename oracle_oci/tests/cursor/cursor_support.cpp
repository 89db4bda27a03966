#include "oracle_oci/tests/cursor/cursor_support.h"

namespace quarnel::oci::test {

void OciCursorTest::SetUp() {
  OciHandlesTest::SetUp();
  if (IsSkipped()) return;
  Connect();
}

void OciCursorTest::Reconnect(TQKSQLMonitorClient* monitor) {
  Disconnect();
  Connect(0, monitor);
}

void OciCursorTest::Recreate(const QString& table, const QString& columns) {
  Exec(QStringLiteral("drop table ") + table);
  ExecChecked(QStringLiteral("create table ") + table + u' ' + columns);
}

std::unique_ptr<TOCIVariable> OciCursorTest::Define(TOCIStatement& statement, sb4 position,
                                                    TOCIVarDataType type, sb4 arrayLen) {
  auto v = std::make_unique<TOCIVariable>(&statement);
  v->Position = position;
  v->SetVarType(odDefine);
  v->SetDataType(type);
  v->SetArrayLen(arrayLen);
  v->Bind();
  return v;
}

}  // namespace quarnel::oci::test
