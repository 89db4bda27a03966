#include "oracle_oci/tests/query/query_support.h"

namespace quarnel::oci::test {

void QueryTest::SetUp() {
  OciHandlesTest::SetUp();
  if (IsSkipped()) return;
  shown = std::make_unique<ShownErrors>();
  db = ConnectDatabase(QLatin1String(kDbName));
}

std::unique_ptr<TOCIDatabase> QueryTest::ConnectDatabase(const QString& name) {
  auto database = std::make_unique<TOCIDatabase>();
  database->SetDatabaseName(name);
  database->SetServerName(QStringLiteral("ORCL"));
  database->SetUserName(QStringLiteral("scott"));
  database->SetPassword(QStringLiteral("tiger"));
  database->SetLoginPrompt(false);
  database->SilentMode = true;
  database->Open();
  return database;
}

QString RowsOf(TOCIQuery& q) {
  QStringList rows;
  for (q.Open(); !q.Eof(); q.Next()) {
    QStringList columns;
    for (int c = 0; c < q.FieldCount(); ++c) columns << q.Fields()[c]->AsString();
    rows << columns.join(u'|');
  }
  return rows.join(u'\n');
}

QByteArray ReadUpTo(TStream& stream, qint64 count) {
  QByteArray bytes(count, '\0');
  bytes.resize(stream.Read(bytes.data(), count));
  return bytes;
}

void QueryTest::TearDown() {
  db.reset();
  // Nothing is shown to the user unless a test asks for it.
  if (shown) {
    EXPECT_EQ(shown->Messages, QStringList());
  }
  shown.reset();
  OciHandlesTest::TearDown();
}

void QueryTest::Run(const QString& sql) { db->ExecuteSQL(sql, true); }

void QueryTest::Recreate(const QString& table, const QString& columns) {
  try {
    Run(QStringLiteral("drop table ") + table);
  } catch (const Exception&) {
  }
  Run(QStringLiteral("create table ") + table + u' ' + columns);
}

std::unique_ptr<TOCIQuery> QueryTest::MakeQuery(const QString& sql) {
  auto q = std::make_unique<TOCIQuery>();
  q->SetDatabaseName(QLatin1String(kDbName));
  q->SQL().SetText(sql);
  return q;
}

}  // namespace quarnel::oci::test
