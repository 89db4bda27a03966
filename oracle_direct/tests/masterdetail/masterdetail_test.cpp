// Master/detail links, record search and the provider operations of the direct-access data set
// against the private server.
#include <gtest/gtest.h>

#include "oracle_direct/dataset.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/db/params.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::oradirect::test {
namespace {

class MasterDetailTest : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    Run("create table md_dept (deptno number(2) primary key, dname varchar2(14))");
    Run("create table md_emp (empno number(4) primary key, ename varchar2(10), "
        "sal number(7,2), deptno number(2), constraint md_emp_name unique (ename))");
    Run("insert into md_dept values (10, 'ACCOUNTING')");
    Run("insert into md_dept values (20, 'RESEARCH')");
    Run("insert into md_dept values (30, 'SALES')");
    Run("insert into md_emp values (7369, 'SMITH', 800, 20)");
    Run("insert into md_emp values (7499, 'ALLEN', 1600, 30)");
    Run("insert into md_emp values (7521, 'WARD', 1250, 30)");
    Run("insert into md_emp values (7782, 'CLARK', 2450, 10)");
    Run("insert into md_emp values (7788, 'SCOTT', 3000, 20)");
    session_->Commit();
    dept_ = std::make_unique<TOracleDataSet>();
    dept_->SetName("Dept");
    dept_->SetSession(session_.get());
    dept_->SetSQLText("select rowid, deptno, dname from md_dept order by deptno");
    emp_ = std::make_unique<TOracleDataSet>();
    emp_->SetName("Emp");
    emp_->SetSession(session_.get());
    emp_->SetSQLText(
        "select rowid, empno, ename, sal, deptno from md_emp where deptno = :deptno "
        "order by empno");
    emp_->DeclareVariable("deptno", 3);
  }
  void TearDown() override {
    emp_.reset();
    dept_.reset();
    LoggedOnTest::TearDown();
  }
  void Link() {
    emp_->SetMaster(dept_.get());
    emp_->SetMasterFields("DEPTNO");
    emp_->SetDetailFields("DEPTNO");
    dept_->Open();
    emp_->Open();
  }
  QString Names(TOracleDataSet* ds) {
    QStringList names;
    for (ds->First(); !ds->Eof(); ds->Next()) names << ds->FieldByName("ENAME")->AsString();
    return names.join(",");
  }
  std::unique_ptr<TOracleDataSet> dept_, emp_;
};

TEST_F(MasterDetailTest, DetailFollowsItsMaster) {
  Link();
  EXPECT_EQ(Names(emp_.get()), "CLARK");
  int queries = 0;
  emp_->BeforeQuery = [&](TOracleDataSet*) { ++queries; };
  dept_->Next();
  EXPECT_EQ(Names(emp_.get()), "SMITH,SCOTT");
  dept_->Next();
  EXPECT_EQ(Names(emp_.get()), "ALLEN,WARD");
  EXPECT_EQ(queries, 2);
  // A change of the master that stays on the same record does not query again.
  queries = 0;
  dept_->Edit();
  dept_->FieldByName("DNAME")->SetAsString("SALES 2");
  dept_->Post();
  dept_->Resync({});
  EXPECT_EQ(queries, 0);
  dept_->Prior();
  dept_->Next();
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(emp_->MasterRecordId, emp_->MasterCurrentId());
}

TEST_F(MasterDetailTest, CycleRefusedAndKeysProtected) {
  Link();
  EXPECT_THROW_MESSAGE(dept_->SetMaster(emp_.get()),
                       "Circular master/detail dependency not allowed");
  EXPECT_EQ(dept_->Master(), nullptr);
  EXPECT_EQ(emp_->Master(), dept_.get());
  // The master's key is read-only while the detail has records.
  EXPECT_TRUE(dept_->FieldByName("DEPTNO")->ReadOnly());
  EXPECT_FALSE(dept_->FieldByName("DNAME")->ReadOnly());
  dept_->Append();
  EXPECT_FALSE(dept_->FieldByName("DEPTNO")->ReadOnly());
  dept_->FieldByName("DEPTNO")->SetAsInteger(40);
  dept_->FieldByName("DNAME")->SetAsString("OPERATIONS");
  dept_->Post();
  // A department without employees leaves its key writable.
  EXPECT_EQ(Names(emp_.get()), "");
  EXPECT_FALSE(dept_->FieldByName("DEPTNO")->ReadOnly());
  // A new detail takes the master's key.
  emp_->Append();
  EXPECT_EQ(emp_->FieldByName("DEPTNO")->AsInteger(), 40);
  emp_->FieldByName("EMPNO")->SetAsInteger(7900);
  emp_->FieldByName("ENAME")->SetAsString("JAMES");
  emp_->Post();
  EXPECT_TRUE(dept_->FieldByName("DEPTNO")->ReadOnly());
  emp_->Close();
  EXPECT_FALSE(dept_->FieldByName("DEPTNO")->ReadOnly());
}

TEST_F(MasterDetailTest, CharKeysArePadded) {
  Run("create table md_code (code char(5), name varchar2(10))");
  Run("insert into md_code values ('AB', 'first')");
  session_->Commit();
  TOracleDataSet codes;
  codes.SetSession(session_.get());
  codes.SetSQLText("select code from md_code");
  TOracleDataSet detail;
  detail.SetSession(session_.get());
  detail.SetSQLText("select name from md_code where code = :code");
  detail.DeclareVariable("code", 5);
  detail.SetMaster(&codes);
  detail.SetMasterFields("CODE");
  detail.SetDetailFields("code");
  codes.Open();
  detail.Open();
  EXPECT_EQ(detail.GetVariable("code").AsString(), "AB   ");
  EXPECT_EQ(detail.FieldByName("NAME")->AsString(), "first");
  detail.Close();
  codes.Close();
}

TEST_F(MasterDetailTest, LocateAndLookup) {
  emp_->SetSQLText("select rowid, empno, ename, sal, deptno from md_emp order by empno");
  emp_->DeleteVariables();
  emp_->SetReadBuffer(1);
  emp_->SetQueryAllRecords(false);
  emp_->Open();
  struct Case {
    const char* value;
    TLocateOptions options;
    const char* found;  // "" when nothing is found
  };
  const Case cases[] = {
      {"SM", TLocateOptions(loPartialKey), "SMITH"},
      {"sm", TLocateOptions(loPartialKey), ""},
      {"sm", TLocateOptions(loPartialKey) | loCaseInsensitive, "SMITH"},
      {"scott", TLocateOptions(loCaseInsensitive), "SCOTT"},
      {"SCOT", TLocateOptions(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    emp_->First();
    const bool found = emp_->Locate("ENAME", Variant(QString::fromUtf8(c.value)), c.options);
    EXPECT_EQ(found, *c.found != '\0');
    EXPECT_EQ(emp_->FieldByName("ENAME")->AsString(), found ? c.found : "SMITH");
  }
  // Several fields at once.
  EXPECT_TRUE(emp_->Locate("DEPTNO;SAL", VarArrayOf({Variant(30), Variant(1250)}), {}));
  EXPECT_EQ(emp_->FieldByName("ENAME")->AsString(), "WARD");

  emp_->First();
  EXPECT_EQ(emp_->Lookup("EMPNO", Variant(7782), "ENAME").AsString(), "CLARK");
  EXPECT_TRUE(emp_->Lookup("EMPNO", Variant(1), "ENAME").IsNull());
  EXPECT_EQ(emp_->FieldByName("ENAME")->AsString(), "SMITH");
}

TEST_F(MasterDetailTest, SearchRecordOptions) {
  emp_->SetSQLText("select rowid, empno, ename, sal, deptno from md_emp order by empno");
  emp_->DeleteVariables();
  emp_->SetReadBuffer(1);
  emp_->SetQueryAllRecords(false);
  emp_->Open();
  EXPECT_LT(emp_->RecordList()->Count(), 5);
  // From the end everything is fetched and the search runs backwards.
  EXPECT_TRUE(emp_->SearchRecord("DEPTNO", Variant(20), TOracleDataSet::soFromEnd));
  EXPECT_EQ(emp_->RecordList()->Count(), 5);
  EXPECT_EQ(emp_->FieldByName("ENAME")->AsString(), "SCOTT");
  EXPECT_TRUE(emp_->SearchRecord("DEPTNO", Variant(20), TOracleDataSet::soBackward));
  EXPECT_EQ(emp_->FieldByName("ENAME")->AsString(), "SMITH");
  EXPECT_TRUE(emp_->SearchRecord("ENAME", Variant("?A*"),
                                 TOracleDataSet::soFromBeginning | TOracleDataSet::soWildcards));
  EXPECT_EQ(emp_->FieldByName("ENAME")->AsString(), "WARD");
  const QString rowId = emp_->RowId();
  emp_->First();
  EXPECT_TRUE(emp_->SearchRecord("rowid", Variant(rowId), TOracleDataSet::soFromBeginning));
  EXPECT_EQ(emp_->FieldByName("ENAME")->AsString(), "WARD");

  const int invalid[] = {
      TOracleDataSet::soFromBeginning | TOracleDataSet::soFromEnd,
      TOracleDataSet::soFromBeginning | TOracleDataSet::soFromCurrent,
      TOracleDataSet::soFromEnd | TOracleDataSet::soFromCurrent,
      TOracleDataSet::soForward | TOracleDataSet::soBackward,
      TOracleDataSet::soForward | TOracleDataSet::soFromEnd,
      TOracleDataSet::soBackward | TOracleDataSet::soFromBeginning,
  };
  for (int options : invalid)
    EXPECT_THROW_MESSAGE(emp_->SearchRecord("ENAME", Variant("X"), options),
                         "Emp.SearchRecord options invalid");
  EXPECT_THROW_MESSAGE(emp_->SearchRecord("ENAME;SAL", Variant("X"), 0),
                       "Emp.SearchRecord: number of fields and values do not match");
}

TEST_F(MasterDetailTest, ProviderStatements) {
  emp_->SetSQLText("select rowid, empno, ename, sal from md_emp order by upper(ename) desc, 2");
  emp_->DeleteVariables();
  emp_->Open();
  TParams params;
  params.CreateParam(ftFloat, "SAL", ptInput)->SetValue(Variant(999.0));
  params.CreateParam(ftInteger, "EMPNO", ptInput)->SetValue(Variant(7369));
  EXPECT_EQ(emp_->PSExecuteStatement("update md_emp set sal = ? where empno = ?", &params), 1);
  EXPECT_EQ(emp_->DMLQuery()->SQLText().trimmed(), "update md_emp set sal = :V0 where empno = :V1");
  // A "?" inside a literal or a comment is no parameter.
  TParams one;
  one.CreateParam(ftInteger, "EMPNO", ptInput)->SetValue(Variant(7499));
  std::unique_ptr<TOracleDataSet> result;
  EXPECT_EQ(emp_->PSExecuteStatement("select ename || '?' as e from md_emp /* ? */ where empno = ?",
                                     &one, &result),
            1);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->FieldByName("E")->AsString(), "ALLEN?");
  TParams two;
  two.CreateParam(ftInteger, "A", ptInput)->SetValue(Variant(1));
  two.CreateParam(ftInteger, "B", ptInput)->SetValue(Variant(2));
  EXPECT_THROW_MESSAGE(emp_->PSExecuteStatement("select '?' from dual where 1 = ?", &two),
                       "No variable for parameter 1");

  const std::unique_ptr<TIndexDef> order = emp_->PSGetDefaultOrder();
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->Fields(), "ENAME;EMPNO");
  EXPECT_EQ(order->DescFields(), "ENAME");
  EXPECT_EQ(order->CaseInsFields(), "ENAME");

  EXPECT_EQ(emp_->PSGetKeyFields(), "EMPNO");
  TIndexDefs* indexes = emp_->PSGetIndexDefs(TIndexOptions(ixPrimary) | ixUnique);
  ASSERT_EQ(indexes->Count(), 2);
  EXPECT_EQ(indexes->Items(0)->Fields(), "EMPNO");
  EXPECT_EQ(indexes->Items(0)->Options(), TIndexOptions(ixPrimary) | ixUnique);
  EXPECT_EQ(indexes->Items(1)->Name(), "MD_EMP_NAME");
  EXPECT_EQ(indexes->Items(1)->Fields(), "ENAME");
  EXPECT_EQ(emp_->PSGetIndexDefs(TIndexOptions(ixPrimary))->Count(), 1);
}

TEST_F(MasterDetailTest, ProviderTransactionRolledBack) {
  emp_->SetSQLText("select rowid, empno, ename, sal from md_emp order by empno");
  emp_->DeleteVariables();
  emp_->Open();
  emp_->PSStartTransaction();
  EXPECT_TRUE(emp_->PSInTransaction());
  emp_->Edit();
  emp_->FieldByName("ENAME")->SetAsString("SMYTHE");
  emp_->Post();
  emp_->Last();
  emp_->Delete();
  EXPECT_EQ(Names(emp_.get()), "SMYTHE,ALLEN,WARD,CLARK");
  emp_->PSEndTransaction(false);
  EXPECT_FALSE(emp_->PSInTransaction());
  EXPECT_EQ(Names(emp_.get()), "SMITH,ALLEN,WARD,CLARK,SCOTT");
  TOracleQuery check;
  check.SetSession(session_.get());
  check.SQL().SetText("select count(*) from md_emp where ename in ('SMITH', 'SCOTT')");
  check.Execute();
  EXPECT_EQ(check.FieldInteger(0), 2);
}

// In the designer, linking a detail configures the key fields from the foreign key and, when
// confirmed, rewrites the detail's WHERE clause.
TEST_F(MasterDetailTest, DesignerConfiguresTheLinkFromTheForeignKey) {
  Run("create table md_fk_dept (deptno number(2) constraint md_fk_dept_pk primary key, "
      "loc varchar2(10))");
  Run("create table md_fk_emp (empno number(4), deptno number(2) constraint md_fk_emp_fk "
      "references md_fk_dept (deptno), ename varchar2(10))");
  Run("insert into md_fk_dept values (10, 'NEW YORK')");
  Run("insert into md_fk_emp values (1, 10, 'KING')");
  session_->Commit();
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  struct Case {
    const char* detailSQL;
    int answer;
    const char* message;  // empty: configured
    const char* newSQL;
  };
  const Case cases[] = {
      {"select * from md_fk_emp where ename = 'X' order by empno", mrYes, "",
       "select * from md_fk_emp where deptno = :deptno\r\norder by empno"},
      {"select * from md_fk_emp", mrYes, "",
       "select * from md_fk_emp\r\nwhere deptno = :deptno\r\n"},
      {"select * from md_fk_emp where ename = 'X'", mrNo, "",
       "select * from md_fk_emp where ename = 'X'"},
      {"select * from md_emp", 0,
       "Automatic Master/Detail configuration is only\r\npossible if a foreign key constraint "
       "exists\r\nbetween the Master and Detail table.",
       "select * from md_emp"},
      {"select * from md_nowhere", 0,
       "Automatic Master/Detail configuraion is only\r\npossible if the Detail SQL text is set "
       "correctly.",
       "select * from md_nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detailSQL);
    TOracleDataSet master, detail;
    master.SetSession(session_.get());
    master.SetSQLText("select * from md_fk_dept");
    detail.SetSession(session_.get());
    detail.SetSQLText(c.detailSQL);
    detail.DeclareVariable("old", 5);
    master.SetDesigning(true);
    detail.SetDesigning(true);
    const size_t before = ui.Calls().size();
    if (c.answer != 0) ui.Queue(TUiAnswer::Button(c.answer));
    detail.SetMaster(&master);
    ASSERT_EQ(ui.Calls().size(), before + 1);
    const TUiCall& call = ui.Calls().back();
    if (*c.message != 0) {
      EXPECT_EQ(call.Text, c.message);
      EXPECT_EQ(detail.MasterFields(), "");
    } else {
      EXPECT_TRUE(call.Text.startsWith("Modify query to add variables to WHERE clause?"));
      EXPECT_EQ(detail.MasterFields(), "DEPTNO");
      EXPECT_EQ(detail.DetailFields(), "DEPTNO");
    }
    EXPECT_EQ(detail.SQL().Text().simplified(), QString(c.newSQL).simplified());
    if (c.answer == mrYes) {
      ASSERT_EQ(detail.VariableCount(), 1);
      EXPECT_EQ(detail.VariableName(0).toUpper().remove(':'), "DEPTNO");
    }
  }

  // Outside the designer nothing is asked; without a connection the designer is told so.
  TOracleDataSet master, detail;
  master.SetSQLText("select * from md_fk_dept");
  detail.SetSQLText("select * from md_fk_emp");
  const size_t before = ui.Calls().size();
  detail.SetMaster(&master);
  EXPECT_EQ(ui.Calls().size(), before);
  detail.SetMaster(nullptr);
  master.SetDesigning(true);
  detail.SetDesigning(true);
  detail.SetMaster(&master);
  ASSERT_EQ(ui.Calls().size(), before + 1);
  EXPECT_EQ(ui.Calls().back().Text,
            "Automatic Master/Detail configuration is only\r\npossible if the Session is "
            "connected.");
}

TEST_F(MasterDetailTest, ProviderParametersFollowTheVariables) {
  emp_->DeleteVariables();
  emp_->DeclareVariable("deptno", 3);
  emp_->DeclareVariable("name_pattern", 5);
  emp_->SetVariable("deptno", 30);
  emp_->SetVariable("name_pattern", "A%");
  TParams* params = emp_->PSGetParams();
  ASSERT_EQ(params->Count(), 2);
  EXPECT_EQ(params->Items(0)->Name().toUpper(), "DEPTNO");
  EXPECT_EQ(params->Items(0)->DataType(), ftInteger);
  EXPECT_EQ(params->Items(0)->AsInteger(), 30);
  EXPECT_EQ(params->Items(1)->DataType(), ftString);
  EXPECT_EQ(params->Items(1)->AsString(), "A%");
  emp_->SetVariable("deptno", 20);
  EXPECT_EQ(emp_->PSGetParams(), params);
  EXPECT_EQ(params->Items(0)->AsInteger(), 20);

  // Parameters set by a provider become the variables; the new statement runs with them.
  TParams given;
  given.CreateParam(ftInteger, "deptno", ptInput)->SetValue(30);
  given.CreateParam(ftUnknown, "skipped", ptInput);
  emp_->PSSetParams(given);
  EXPECT_EQ(emp_->VariableCount(), 1);
  emp_->PSSetCommandText(
      "select rowid, empno, ename from md_emp where deptno = :deptno order by 1");
  EXPECT_FALSE(emp_->Active());
  emp_->PSExecute();
  EXPECT_EQ(emp_->RecordCount(), 2);
  EXPECT_EQ(emp_->PSGetParams()->Count(), 2);
  EXPECT_EQ(emp_->PSGetTableName(), "MD_EMP");
  emp_->PSReset();
  EXPECT_FALSE(emp_->Active());
}

}  // namespace
}  // namespace quarnel::oradirect::test
