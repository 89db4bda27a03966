// The update SQL generator: the texts it writes for each kind and setting, and their execution on
// the private server.
#include <gtest/gtest.h>

#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/editing/editing_support.h"

namespace quarnel::oci::test {
namespace {

using OciUpdateSQL = EditingTest;

TEST_F(OciUpdateSQL, UpdateTextsByUpdateMode) {
  struct Row {
    const char* name;
    TUpdateMode mode;
    const char* where;
  };
  const Row rows[] = {
      {"key only", upWhereKeyOnly, "where \"ID\" = :\"OLD_ID\""},
      {"changed", upWhereChanged, "where \"ID\" = :\"OLD_ID\" and \"NAME\" = :\"OLD_NAME\""},
      {"all", upWhereAll,
       "where \"ID\" = :\"OLD_ID\" and \"NAME\" = :\"OLD_NAME\" and \"SAL\" = :\"OLD_SAL\" and "
       "\"DEPTNO\" is null and \"CITY\" is null"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto q = OpenEmployees();
    TOCIUpdateSQL* update = UpdateSQLOf(q.get());
    update->SetUpdateMode(row.mode);
    q->Last();
    q->Edit();
    const QString name = QStringLiteral("Сидоров ") + QLatin1String(row.name);
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    q->Post();
    EXPECT_EQ(
        TextOf(update, skUpdate),
        QStringLiteral("update ed_emp\nset \"NAME\" = :\"NEW_NAME\"\n") + QLatin1String(row.where));
    EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 2")), name);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), name);
  }
}

TEST_F(OciUpdateSQL, InsertAndDeleteTexts) {
  auto q = OpenEmployees();
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  q->Append();
  q->FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Ёлкин"));
  q->Post();
  EXPECT_EQ(TextOf(update, skInsert),
            QStringLiteral("insert into ed_emp\n(\"ID\", \"NAME\")\nvalues (:\"NEW_ID\", "
                           ":\"NEW_NAME\")"));
  EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 7")),
            QStringLiteral("Ёлкин"));
  EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 7);

  ASSERT_TRUE(q->Locate(QStringLiteral("ID"), Variant(1), {}));
  q->Delete();
  EXPECT_EQ(TextOf(update, skDelete),
            QStringLiteral("delete from ed_emp\nwhere \"ID\" = :\"OLD_ID\""));
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from ed_emp")), QStringLiteral("2"));
  EXPECT_FALSE(q->Locate(QStringLiteral("ID"), Variant(1), {}));
}

TEST_F(OciUpdateSQL, NothingChangedRunsNoUpdate) {
  auto q = OpenEmployees();
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  int updates = 0;
  update->OnApply = [&](TOCIUpdateObject*, TOCISQLKind kind, bool&) {
    if (kind == skUpdate) ++updates;
  };
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Иванов"));
  q->Post();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(TextOf(update, skUpdate), QString());
  // Without UpdateChangedFields every updatable field is set.
  update->UpdateChangedFields = false;
  q->Edit();
  q->Post();
  EXPECT_EQ(TextOf(update, skUpdate),
            QStringLiteral("update ed_emp\nset \"ID\" = :\"NEW_ID\", \"NAME\" = :\"NEW_NAME\", "
                           "\"SAL\" = :\"NEW_SAL\", \"DEPTNO\" = :\"NEW_DEPTNO\", "
                           "\"CITY\" = :\"NEW_CITY\"\nwhere \"ID\" = :\"OLD_ID\""));
  EXPECT_EQ(ReadBack(QStringLiteral("select city from ed_emp where id = 1")),
            QStringLiteral("Москва"));
}

TEST_F(OciUpdateSQL, EmptyInsertReturnsTheDefaultedKey) {
  Recreate(QStringLiteral("ed_free"),
           QStringLiteral("(a number(9,0) default nextval('ed_seq') not null, b varchar2(10), "
                          "c varchar2(10))"));
  auto q = MakeQuery(QStringLiteral("select a, b, c from ed_free"));
  q->Open();
  TField* a = q->FieldByName(QStringLiteral("A"));
  a->SetAutoGenerateValue(arDefault);
  a->SetReadOnly(true);
  a->SetProviderFlags(a->ProviderFlags() | pfInKey);
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  q->Append();
  q->Post();
  EXPECT_EQ(TextOf(update, skInsert),
            QStringLiteral("insert into ed_free\n(\"B\")\nvalues (NULL)\nreturning \"A\" into "
                           ":\"NEW_A\""));
  EXPECT_EQ(a->AsInteger(), 100);
  EXPECT_EQ(ReadBack(QStringLiteral("select a from ed_free")), QStringLiteral("100"));
  // The returned key identifies the new row for later changes.
  q->Edit();
  q->FieldByName(QStringLiteral("C"))->SetAsString(QStringLiteral("ц"));
  q->Post();
  EXPECT_EQ(ReadBack(QStringLiteral("select c from ed_free where a = 100")), QStringLiteral("ц"));
}

TEST_F(OciUpdateSQL, LongNamesNullsAndReturnedFields) {
  const QString longName = QStringLiteral("LONG_COLUMN_NAME_FOR_PARAMETER_TEST");
  ASSERT_EQ(longName.size(), 35);
  Recreate(QStringLiteral("ed_long"), QStringLiteral("(id number(9,0) primary key, ") + longName +
                                          QStringLiteral(" varchar2(10), city varchar2(10))"));
  Run(QStringLiteral("insert into ed_long values (1, 'x', null)"));
  auto q = MakeQuery(QStringLiteral("select * from ed_long"));
  q->Open();
  TField* id = q->FieldByName(QStringLiteral("ID"));
  id->SetProviderFlags(id->ProviderFlags() | pfInKey);
  TField* city = q->FieldByName(QStringLiteral("CITY"));
  city->SetAutoGenerateValue(arAutoInc);
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  update->SetUpdateMode(upWhereAll);
  q->Edit();
  q->FieldByName(longName)->SetAsString(QStringLiteral("y"));
  city->SetAsString(QStringLiteral("Тула"));
  q->Post();
  // OLD_ and the 35 characters make 39: the name keeps 27 of them, "_$" and the field index 1.
  const QString oldRef = QStringLiteral("OLD_LONG_COLUMN_NAME_FOR_PA_$1");
  const QString newRef = QStringLiteral("NEW_LONG_COLUMN_NAME_FOR_PA_$1");
  EXPECT_EQ(TextOf(update, skUpdate),
            QStringLiteral("update ed_long\nset \"") + longName + QStringLiteral("\" = :\"") +
                newRef +
                QStringLiteral("\", \"CITY\" = :\"NEW_CITY\"\nwhere \"ID\" = :\"OLD_ID\" and \"") +
                longName + QStringLiteral("\" = :\"") + oldRef +
                QStringLiteral("\" and \"CITY\" is null\nreturning \"CITY\" into :\"NEW_CITY\""));
  TOciParams& params = update->GetParams(skUpdate);
  EXPECT_EQ(params.FindParam(oldRef)->Name().size(), 30);
  EXPECT_EQ(params.FindParam(QStringLiteral("OLD_CITY")), nullptr);
  EXPECT_EQ(params.FindParam(QStringLiteral("NEW_CITY"))->OParamType(), odInOut);
  EXPECT_EQ(ReadBack(QStringLiteral("select ") + longName +
                     QStringLiteral(" || city from ed_long where id = 1")),
            QStringLiteral("yТула"));
}

TEST_F(OciUpdateSQL, TextsThatCannotBeMade) {
  auto q = OpenEmployees();
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  // No key field: the table's primary key, read from the catalog, stands in (a table without
  // one gives NOE129, see the StandInValues tests).
  TField* id = q->FieldByName(QStringLiteral("ID"));
  id->SetProviderFlags(id->ProviderFlags() & ~TProviderFlags(pfInKey));
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
  q->Post();
  EXPECT_TRUE(id->ProviderFlags().testFlag(pfInKey));
  EXPECT_TRUE(TextOf(update, skUpdate).contains(QStringLiteral("where \"ID\" = :\"OLD_ID\"")))
      << TextOf(update, skUpdate).toStdString();
  EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 1")), QStringLiteral("x"));
  // A handler that takes generation over and writes nothing.
  update->OnSQLGenerate = [](TOCIUpdateObject*, TOCISQLKind kind, bool& byDefault) {
    byDefault = kind != skDelete;
  };
  EXPECT_EQ(ErrorOf([&] { q->Delete(); }),
            QStringLiteral("NOE170/UPS - Нельзя сгенерировать команду Delete для набора данных"));
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from ed_emp")), QStringLiteral("2"));
  // In the designer nothing is generated.
  update->OnSQLGenerate = nullptr;
  update->SetDesigning(true);
  EXPECT_EQ(TextOf(update, skDelete), QString());
  update->SetDesigning(false);
  // Fields without an origin take part in nothing.
  update->OnSQLGenerate = nullptr;
  q->FieldByName(QStringLiteral("CITY"))->SetOrigin(QString());
  update->SetUpdateMode(upWhereAll);
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Ильин"));
  q->FieldByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("Омск"));
  q->Post();
  EXPECT_FALSE(TextOf(update, skUpdate).contains(QStringLiteral("CITY")));
  EXPECT_EQ(ReadBack(QStringLiteral("select name || city from ed_emp where id = 1")),
            QStringLiteral("ИльинМосква"));
}

TEST_F(OciUpdateSQL, RefreshReadsTheRowAgain) {
  auto q = OpenEmployees(QStringLiteral("id, name, sal, notes"));
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  Run(QStringLiteral("update ed_emp set name = 'Новое', sal = 150.5 where id = 1"));
  q->RefreshRecord();
  EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Новое"));
  EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("SAL"))->AsFloat(), 150.5);
  // rmSelect reads the row after an update instead of returning values.
  update->RefreshMode = rmSelect;
  Run(QStringLiteral("update ed_emp set sal = 1 where id = 1"));
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("После"));
  q->Post();
  EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("После"));
  EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("SAL"))->AsFloat(), 1.0);
}

}  // namespace
}  // namespace quarnel::oci::test
