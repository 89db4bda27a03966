#include "oracle_oci/tests/editing/editing_support.h"

namespace quarnel::oci::test {

void EditingTest::SetUp() {
  QueryTest::SetUp();
  if (IsSkipped()) return;
  for (const char* table : {"ed_emp", "ed_dept", "ed_free", "ed_long"}) {
    try {
      Run(QStringLiteral("drop table ") + QLatin1String(table));
    } catch (const Exception&) {
    }
  }
  try {
    Run(QStringLiteral("drop sequence ed_seq"));
  } catch (const Exception&) {
  }
  Run(QStringLiteral("create sequence ed_seq start with 100"));
  Run(QStringLiteral("create table ed_dept (deptno number(4,0) primary key, dname varchar2(20))"));
  Run(QStringLiteral("insert into ed_dept values (10, 'Бухгалтерия')"));
  Run(QStringLiteral(
      "create table ed_emp (id number(9,0) default nextval('ed_seq') primary key, "
      "name varchar2(40) not null, sal number(10,2) check (sal >= 0), "
      "deptno number(4,0) references ed_dept(deptno), city varchar2(40), notes clob, "
      "hired date)"));
  Run(
      QStringLiteral("insert into ed_emp (id, name, sal, deptno, city) values "
                     "(1, 'Иванов', 100, 10, 'Москва')"));
  Run(
      QStringLiteral("insert into ed_emp (id, name, sal, deptno, city) values "
                     "(2, 'Petrov', 200, null, null)"));
  other = std::make_unique<TOCIDatabase>();
  other->SetDatabaseName(QStringLiteral("OtherDb"));
  other->SetServerName(QStringLiteral("ORCL"));
  other->SetUserName(QStringLiteral("scott"));
  other->SetPassword(QStringLiteral("tiger"));
  other->SetLoginPrompt(false);
  other->SilentMode = true;
  other->Open();
}

void EditingTest::TearDown() {
  other.reset();
  QueryTest::TearDown();
}

std::unique_ptr<TOCIQuery> EditingTest::OpenEmployees(const QString& columns) {
  auto q =
      MakeQuery(QStringLiteral("select ") + columns + QStringLiteral(" from ed_emp order by id"));
  q->Open();
  if (TField* id = q->FindField(QStringLiteral("ID")))
    id->SetProviderFlags(id->ProviderFlags() | pfInKey);
  return q;
}

TOCIUpdateSQL* EditingTest::UpdateSQLOf(TOCIQuery* query) {
  return dynamic_cast<TOCIUpdateSQL*>(query->GetActualUpdateObject());
}

QString EditingTest::ReadBack(const QString& sql) {
  TOCIQuery q;
  q.SetDatabaseName(QStringLiteral("OtherDb"));
  q.SQL().SetText(sql);
  q.Open();
  if (q.IsEmpty()) return QStringLiteral("<no row>");
  return q.Fields()[0]->AsString();
}

QString EditingTest::TextOf(TOCIUpdateSQL* update, TOCISQLKind kind) {
  TStrings& lines = update->GetSQL(kind);
  QStringList out;
  for (int i = 0; i < lines.Count(); ++i) out << lines[i];
  return out.join(u'\n');
}

void EditingTest::RunOther(const QString& sql) {
  if (!other->InTransaction()) other->StartTransaction();
  other->ExecuteSQL(sql, false);
}

void EditingTest::CommitOther() { other->Commit(); }

void EditingTest::RollbackOther() { other->Rollback(); }

}  // namespace quarnel::oci::test
