// The data dictionary behind the direct-access data set against the private server: table
// names, client-side constraint checks on entry and at post, column defaults, sequence fields
// and the field settings taken from column descriptions.
#include "oracle_direct/dictionary.h"

#include <gtest/gtest.h>

#include <QThread>

#include "oracle_direct/dataset.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/db/fields.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::oradirect::test {
namespace {

TEST(DictionaryTextTest, CheckConditionColumnsBecomeBindVariables) {
  struct Case {
    const char* condition;
    QStringList columns;
    const char* expected;
  };
  const Case cases[] = {
      {"SAL > 0", {"SAL"}, ":SAL > 0"},
      {"sal > 0 and sal < 10", {"SAL"}, ":sal > 0 and :sal < 10"},
      {"SALARY > SAL", {"SAL"}, "SALARY > :SAL"},
      {"\"SAL\" > 0", {"SAL"}, ":SAL > 0"},
      {"LO < HI", {"LO", "HI"}, ":LO < :HI"},
      {"STATUS in ('SAL', 'X')", {"SAL", "STATUS"}, ":STATUS in ('SAL', 'X')"},
      {"(SAL)>0", {"SAL"}, "(:SAL)>0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BindConditionColumns(c.condition, c.columns), c.expected) << c.condition;
}

TEST(DictionaryTextTest, NumberFormatsFromPrecisionAndScale) {
  struct Case {
    int precision, scale;
    const char* display;
    const char* edit;
  };
  const Case cases[] = {{7, 2, "##,##0.00", "####0.00"}, {10, 2, "##,###,##0.00", "#######0.00"},
                        {4, 1, "##0.0", "##0.0"},        {5, 1, "#,##0.0", "###0.0"},
                        {3, 2, "0.00", "0.00"},          {2, 2, "0.00", "0.00"}};
  for (const Case& c : cases) {
    QString display, edit;
    NumberFormats(c.precision, c.scale, display, edit);
    EXPECT_EQ(display, c.display) << c.precision << "," << c.scale;
    EXPECT_EQ(edit, c.edit) << c.precision << "," << c.scale;
  }
}

class DictionaryTest : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    ds_ = std::make_unique<TOracleDataSet>();
    ds_->SetSession(session_.get());
  }
  void TearDown() override {
    ds_.reset();
    LoggedOnTest::TearDown();
  }
  void Emp() {
    try {
      Run("drop table dc_emp");  // it refers to the department table made again below
    } catch (const EOracleError&) {
    }
    Run("create table dc_dept (deptno number(2) constraint dc_dept_pk primary key, "
        "dname varchar2(14))");
    Run("insert into dc_dept values (10, 'ACCOUNTING')");
    Run("create table dc_emp (empno number(4) constraint dc_emp_pk primary key, "
        "ename varchar2(10) constraint dc_emp_uk unique, "
        "sal number(7,2) constraint dc_emp_sal_ck check (sal > 0), "
        "deptno number(2) constraint dc_emp_fk references dc_dept (deptno))");
    Run("insert into dc_emp values (1, 'SMITH', 800, 10)");
    Run("insert into dc_emp values (2, 'ALLEN', 1600, null)");
    session_->Commit();
  }
  void OpenOn(const QString& sql) {
    ds_->SetSQLText(sql);
    ds_->Open();
  }
  int ServerCount(const QString& sql) {
    TOracleQuery query;
    query.SetSession(session_.get());
    query.SQL().SetText(sql);
    query.Execute();
    return query.FieldInteger(0);
  }
  std::unique_ptr<TOracleDataSet> ds_;
};

TEST_F(DictionaryTest, TableNamesResolveToOwnerAndTable) {
  Emp();
  Run("create view dc_emp_view as select empno, ename from dc_emp");
  struct Case {
    const char* name;
    bool found;
    const char* owner;
    const char* table;
  };
  const Case cases[] = {{"dc_emp", true, "SCOTT", "DC_EMP"},
                        {"scott.dc_emp", true, "SCOTT", "DC_EMP"},
                        {"dc_emp_view", true, "SCOTT", "DC_EMP_VIEW"},
                        {"dc_missing", false, "", ""},
                        {"", false, "", ""}};
  TOracleQuery query;
  query.SetSession(session_.get());
  for (const Case& c : cases) {
    QString owner, table;
    EXPECT_EQ(ResolveTableName(&query, c.name, owner, table), c.found) << c.name;
    EXPECT_EQ(owner, c.owner) << c.name;
    EXPECT_EQ(table, c.table) << c.name;
  }

  // The session keeps one entry per table text, whatever its case; logoff drops them.
  OpenOn("select rowid, empno, ename from dc_emp");
  TOracleTableInfo* info = ds_->TableInfo();
  EXPECT_EQ(info->Owner, "SCOTT");
  EXPECT_EQ(info->TableName, "DC_EMP");
  TOracleDataSet other;
  other.SetSession(session_.get());
  other.SetUpdatingTable("Dc_Emp");
  other.SetSQLText("select rowid, empno from dc_emp");
  EXPECT_EQ(other.TableInfo(), info);
  info->LoadConstraints();
  QStringList names;
  for (int i = 0; i < info->Constraints.Count(); ++i) names << info->Constraint(i)->Name;
  EXPECT_EQ(names, (QStringList{"DC_EMP_FK", "DC_EMP_PK", "DC_EMP_SAL_CK", "DC_EMP_UK"}));
  info->Constraint(2)->Load(ds_.get());
  EXPECT_EQ(info->Constraint(2)->Kind, ckCheck);
  EXPECT_EQ(info->Constraint(2)->Condition.simplified().remove(' ').toUpper(), ":SAL>0");
  info->Constraint(0)->Load(ds_.get());
  EXPECT_EQ(info->Constraint(0)->Kind, ckForeignKey);
  EXPECT_EQ(info->Constraint(0)->RefTable, "DC_DEPT");
  EXPECT_EQ(info->Constraint(0)->RefColumns, QStringList{"DEPTNO"});

  Run("drop view dc_emp_view");
  TOracleDataSet lonely;
  EXPECT_THROW_MESSAGE(lonely.TableInfo(), "Session undefined");
  session_->LogOff();
  EXPECT_EQ(session_->TableInfoCache, nullptr);
}

TEST_F(DictionaryTest, ConstraintsCheckedWhileEntering) {
  Emp();
  ds_->OracleDictionary().EnforceConstraints = true;
  OpenOn("select rowid, empno, ename, sal, deptno from dc_emp order by empno");
  ds_->Append();
  struct Case {
    const char* field;
    Variant value;
    const char* message;
  };
  const Case cases[] = {
      {"EMPNO", Variant(1), "ORA-00001: unique constraint (SCOTT.DC_EMP_PK) violated"},
      {"ENAME", Variant(QStringLiteral("SMITH")),
       "ORA-00001: unique constraint (SCOTT.DC_EMP_UK) violated"},
      {"SAL", Variant(-5), "ORA-02290: check constraint (SCOTT.DC_EMP_SAL_CK) violated"},
      {"DEPTNO", Variant(99),
       "ORA-02291: integrity constraint (SCOTT.DC_EMP_FK) violated - parent key not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    try {
      ds_->FieldByName(c.field)->SetValue(c.value);
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    ds_->FieldByName(c.field)->Clear();
  }
  // Good values pass, and a disabled constraint is not checked.
  ds_->FieldByName("EMPNO")->SetAsInteger(3);
  ds_->FieldByName("SAL")->SetAsFloat(100);
  ds_->FieldByName("DEPTNO")->SetAsInteger(10);
  ds_->OracleDictionary().DisabledConstraints.Add("DC_EMP_UK");
  ds_->FieldByName("ENAME")->SetAsString("SMITH");
  ds_->FieldByName("ENAME")->SetAsString("WARD");
  ds_->Post();
  EXPECT_EQ(ServerCount("select count(*) from dc_emp where ename = 'WARD'"), 1);

  // In edit state the record itself does not count as a duplicate of itself.
  ds_->First();
  ds_->Edit();
  ds_->FieldByName("ENAME")->SetAsString("SMITH");
  ds_->OracleDictionary().DisabledConstraints.Clear();
  ds_->FieldByName("ENAME")->SetAsString("SMITH");
  EXPECT_THROW(ds_->FieldByName("ENAME")->SetAsString("ALLEN"), EDatabaseError);
  ds_->Cancel();

  // Without EnforceConstraints the server's own error names the constraint.
  ds_->OracleDictionary().EnforceConstraints = false;
  ds_->Append();
  ds_->FieldByName("EMPNO")->SetAsInteger(1);
  try {
    ds_->Post();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("(SCOTT.DC_EMP_PK)")) << e.Message().toStdString();
  }
  ds_->Cancel();
}

TEST_F(DictionaryTest, RecordLevelCheckAtPostUnderCachedUpdates) {
  Run("create table dc_pair (id number(4), a number(4), b number(4), "
      "constraint dc_pair_uk unique (a, b), constraint dc_pair_ck check (a < b))");
  Run("insert into dc_pair values (1, 1, 2)");
  session_->Commit();
  ds_->OracleDictionary().EnforceConstraints = true;
  ds_->CachedUpdates = true;
  OpenOn("select rowid, id, a, b from dc_pair");
  // Two editable columns: entering either alone checks nothing.
  ds_->Append();
  ds_->FieldByName("ID")->SetAsInteger(2);
  ds_->FieldByName("A")->SetAsInteger(1);
  ds_->FieldByName("B")->SetAsInteger(2);
  EXPECT_THROW_MESSAGE(ds_->Post(), "ORA-00001: unique constraint (SCOTT.DC_PAIR_UK) violated");
  ds_->FieldByName("B")->SetAsInteger(0);
  EXPECT_THROW_MESSAGE(ds_->Post(), "ORA-02290: check constraint (SCOTT.DC_PAIR_CK) violated");
  ds_->FieldByName("B")->SetAsInteger(3);
  ds_->Post();
  EXPECT_EQ(ds_->RecordCount(), 2);

  // An edit is checked against the other rows, and a disabled constraint not at all.
  ds_->First();
  ds_->Edit();
  ds_->FieldByName("B")->SetAsInteger(3);
  ds_->FieldByName("A")->SetAsInteger(1);
  ds_->Post();  // the new row is only in the log: the server has no (1, 3) yet
  ds_->Edit();
  ds_->FieldByName("A")->SetAsInteger(5);
  ds_->OracleDictionary().DisabledConstraints.Add("DC_PAIR_CK");
  ds_->Post();
  ds_->CancelUpdates();
}

TEST_F(DictionaryTest, DefaultsOnNewRecords) {
  Run("create table dc_def (id number(4), created date default sysdate, "
      "status varchar2(10) default 'NEW', note varchar2(10))");
  session_->Commit();
  for (bool dynamic : {false, true}) {
    SCOPED_TRACE(dynamic);
    ds_->Close();
    session_->LogOff();
    session_->LogOn();
    ds_->OracleDictionary().DefaultValues = true;
    ds_->OracleDictionary().DynamicDefaults = dynamic;
    OpenOn("select rowid, id, created, status, note from dc_def");
    ds_->Append();
    EXPECT_EQ(ds_->FieldByName("STATUS")->AsString(), "NEW");
    EXPECT_TRUE(ds_->FieldByName("NOTE")->IsNull());
    const double first = ds_->FieldByName("CREATED")->AsDateTime();
    EXPECT_GT(first, 0);
    ds_->Cancel();
    QThread::msleep(1100);
    ds_->Append();
    const double second = ds_->FieldByName("CREATED")->AsDateTime();
    if (dynamic)
      EXPECT_GT(second, first);
    else
      EXPECT_EQ(second, first);
    ds_->Cancel();
  }
}

TEST_F(DictionaryTest, SequenceFieldAtEachMoment) {
  Run("create table dc_seq_t (id number(6), name varchar2(10))");
  Run("create sequence dc_seq");
  session_->Commit();
  ds_->SequenceField().Field = "ID";
  ds_->SequenceField().Sequence = "dc_seq";
  OpenOn("select rowid, id, name from dc_seq_t order by id");

  ds_->SequenceField().ApplyMoment = amOnNewRecord;
  ds_->Append();
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 1);
  ds_->FieldByName("NAME")->SetAsString("first");
  ds_->Post();

  ds_->SequenceField().ApplyMoment = amOnPost;
  ds_->Append();
  EXPECT_TRUE(ds_->FieldByName("ID")->IsNull());
  ds_->FieldByName("NAME")->SetAsString("second");
  ds_->Post();
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 2);

  // On the server the insert takes the value; the row is read back.
  ds_->SequenceField().ApplyMoment = amOnServer;
  ds_->Append();
  ds_->FieldByName("NAME")->SetAsString("third");
  ds_->Post();
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 3);
  // A value entered by the user is kept at every moment.
  ds_->SequenceField().ApplyMoment = amOnPost;
  ds_->Append();
  ds_->FieldByName("ID")->SetAsInteger(50);
  ds_->Post();
  ds_->SequenceField().ApplyMoment = amOnServer;
  ds_->Append();
  ds_->FieldByName("ID")->SetAsInteger(60);
  ds_->Post();
  EXPECT_EQ(ServerCount("select count(*) from dc_seq_t where id in (1, 2, 3, 50, 60)"), 5);

  ds_->SequenceField().Field = "MISSING";
  ds_->SequenceField().ApplyMoment = amOnPost;
  ds_->Append();
  EXPECT_THROW(ds_->Post(), Exception);
  ds_->Cancel();
}

TEST_F(DictionaryTest, FieldSettingsFromColumnDescriptions) {
  Run("create table dc_num (amount number(7,2), qty number(5,0) not null, name varchar2(10))");
  session_->Commit();
  ds_->OracleDictionary().DisplayFormats = true;
  ds_->OracleDictionary().RangeValues = true;
  ds_->OracleDictionary().FieldKinds = true;
  OpenOn("select rowid, amount, qty, name, amount * 2 twice from dc_num");
  auto* amount = dynamic_cast<TFloatField*>(ds_->FieldByName("AMOUNT"));
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->DisplayFormat(), "##,##0.00");
  EXPECT_EQ(amount->EditFormat(), "####0.00");
  EXPECT_EQ(amount->DisplayWidth(), 10);
  EXPECT_DOUBLE_EQ(amount->MinValue(), -99999.99);
  EXPECT_DOUBLE_EQ(amount->MaxValue(), 99999.99);
  auto* qty = dynamic_cast<TNumericField*>(ds_->FieldByName("QTY"));
  ASSERT_NE(qty, nullptr);
  EXPECT_EQ(qty->DisplayFormat(), "");
  EXPECT_EQ(qty->DisplayWidth(), 6);
  EXPECT_TRUE(qty->Required());
  EXPECT_FALSE(ds_->FieldByName("NAME")->Required());
  if (auto* integer = dynamic_cast<TIntegerField*>(qty)) {
    EXPECT_EQ(integer->MinValue(), -99999);
    EXPECT_EQ(integer->MaxValue(), 99999);
  }
  // A column that is not one of the table's is calculated here and cannot be edited.
  TField* twice = ds_->FieldByName("TWICE");
  EXPECT_EQ(twice->FieldKind(), fkInternalCalc);
  EXPECT_TRUE(twice->ReadOnly());
  EXPECT_EQ(ds_->FieldByName("NAME")->FieldKind(), fkData);

  // Without the dictionary NOT NULL columns are not required.
  ds_->Close();
  ds_->OracleDictionary().RequiredFields = false;
  ds_->OracleDictionary().FieldKinds = false;
  ds_->Open();
  EXPECT_FALSE(ds_->FieldByName("QTY")->Required());
  EXPECT_EQ(ds_->FieldByName("TWICE")->FieldKind(), fkData);
}

TEST_F(DictionaryTest, SettingsCopyAndTheirSideEffects) {
  Run("create table dc_set (amount number(7,2))");
  OpenOn("select rowid, amount from dc_set");
  TOracleDictionary& dictionary = ds_->OracleDictionary();
  int opens = 0;
  ds_->AfterOpen = [&](TDataSet*) { ++opens; };
  dictionary.SetDisplayFormats(true);  // reopens with the formats
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(dynamic_cast<TNumericField*>(ds_->FieldByName("AMOUNT"))->DisplayFormat(),
            "##,##0.00");
  dictionary.SetDisplayFormats(true);
  EXPECT_EQ(opens, 1);

  TStringList disabled;
  disabled.Add("A_CK");
  dictionary.SetDisabledConstraints(disabled);
  dictionary.EnforceConstraints = dictionary.UseMessageTable = dictionary.DefaultValues = true;
  dictionary.DynamicDefaults = dictionary.FieldKinds = dictionary.RangeValues = true;
  dictionary.SetRequiredFields(false);
  TOracleDataSet copy;
  copy.OracleDictionary().Assign(&dictionary);
  const TOracleDictionary& c = copy.OracleDictionary();
  EXPECT_TRUE(c.EnforceConstraints && c.UseMessageTable && c.DefaultValues && c.DynamicDefaults &&
              c.FieldKinds && c.DisplayFormats && c.RangeValues && !c.RequiredFields);
  EXPECT_EQ(c.DisabledConstraints.Text(), "A_CK\r\n");
  EXPECT_EQ(c.DataSet(), &copy);

  ds_->SequenceField().Field = "Amount";
  ds_->SequenceField().Sequence = "s";
  ds_->SequenceField().ApplyMoment = amOnServer;
  copy.SequenceField().Assign(&ds_->SequenceField());
  EXPECT_TRUE(copy.SequenceField().IsServerSide("AMOUNT"));
  EXPECT_FALSE(copy.SequenceField().IsServerSide("OTHER"));
  copy.SequenceField().Sequence.clear();
  EXPECT_FALSE(copy.SequenceField().Active());
  EXPECT_FALSE(copy.SequenceField().IsServerSide("AMOUNT"));
}

TEST_F(DictionaryTest, UndescribableTableIsReportedInAMessageBox) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ds_->OracleDictionary().FieldKinds = true;
  ds_->SetUpdatingTable("dc_nowhere");
  Run("create table dc_real (id number(4))");
  OpenOn("select rowid, id from dc_real");
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_TRUE(ui.Calls()[0].Text.contains("DC_NOWHERE", Qt::CaseInsensitive))
      << ui.Calls()[0].Text.toStdString();
  EXPECT_EQ(ds_->FieldByName("ID")->FieldKind(), fkData);
}

}  // namespace
}  // namespace quarnel::oradirect::test
