// The script runner: splitting a script into commands, substitution, line commands, and runs
// against the private server with the output checked line by line.
#include "oracle_direct/script.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "oracle_direct/logon.h"
#include "oracle_direct/query.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::oradirect::test {
namespace {

struct Command {
  TScriptCommandKind kind;
  QString text;
  bool operator==(const Command& other) const { return kind == other.kind && text == other.text; }
};

}  // namespace
}  // namespace quarnel::oradirect::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace quarnel::oradirect::test {
namespace {

void PrintTo(const Command& c, std::ostream* os) {
  *os << "{" << int(c.kind) << ", \"" << c.text.toStdString() << "\"}";
}

std::vector<Command> CommandsOf(TOracleScript& script) {
  std::vector<Command> commands;
  for (int i = 0; i < script.Commands().Count(); ++i)
    commands.push_back({script.Commands().Items(i)->Kind(), script.Commands().Items(i)->Text()});
  return commands;
}

TEST(ScriptSplit, LinesBecomeCommands) {
  struct Row {
    const char* name;
    QStringList lines;
    std::vector<Command> commands;
  } rows[] = {
      {"SQL then PL/SQL",
       {"select * from dual;", "begin null; end;", "/"},
       {{ckSQL, "select * from dual"}, {ckPLSQL, "begin null; end;"}}},
      {"stored procedure across lines ending with ;",
       {"create or replace procedure p is", "begin", "  null;", "end;", "/ -- run it",
        "create table t (x number);"},
       {{ckPLSQL, "create or replace procedure p is\r\nbegin\r\n  null;\r\nend;"},
        {ckSQL, "create table t (x number)"}}},
      {"plain type ends at ;, type body at /",
       {"create type tp as object (x number);", "CREATE OR REPLACE TYPE BODY tp IS", "END;", "/"},
       {{ckSQL, "create type tp as object (x number)"},
        {ckPLSQL, "CREATE OR REPLACE TYPE BODY tp IS\r\nEND;"}}},
      {"line commands end with their line; a last statement needs no terminator",
       {"prompt Hello", "set role all;", "set serveroutput on", "", "select 1", "from dual"},
       {{ckNonSQL, "prompt Hello"},
        {ckSQL, "set role all"},
        {ckNonSQL, "set serveroutput on"},
        {ckSQL, "select 1\r\nfrom dual"}}},
      {"comments go with the next command; a trailing one is kept as a remainder",
       {"-- NAME = 'Load data'", "insert into t", "  values (1);", "", "/* lone */"},
       {{ckSQL, "-- NAME = 'Load data'\r\ninsert into t\r\n  values (1)"},
        {ckNonSQL, "/* lone */"}}},
      {"declare block and a slash after plain SQL",
       {"declare", "  x number;", "begin", "  x := 1;", "end;", "/", "delete from t", "/"},
       {{ckPLSQL, "declare\r\n  x number;\r\nbegin\r\n  x := 1;\r\nend;"},
        {ckSQL, "delete from t"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TOracleScript script;
    script.SetLines(row.lines.join("\r\n"));
    EXPECT_EQ(CommandsOf(script), row.commands);
  }
}

TEST(ScriptSplit, NamesLinesAndRebuilding) {
  TOracleScript script;
  script.SetLines(
      "-- NAME = 'Load data'\r\ninsert into t values (1);\r\n--name=\"Second\"\r\nbegin\r\n"
      "  null;\r\nend;\r\n/\r\nprompt done");
  ASSERT_EQ(script.Commands().Count(), 3);
  EXPECT_EQ(script.Commands().Items(0)->Name(), "Load data");
  EXPECT_EQ(script.Commands().Items(1)->Name(), "Second");
  EXPECT_EQ(script.Commands().Items(2)->Name(), "");
  EXPECT_EQ(script.Commands().Items(1)->Line, 2);
  // A changed command rebuilds Lines; a new text is classified again.
  script.Commands().Items(2)->SetText("select 2 from dual");
  EXPECT_EQ(script.Commands().Items(2)->Kind(), ckSQL);
  TOracleCommand* added = script.Commands().Add();
  added->SetText("begin null; end;");
  EXPECT_EQ(added->Kind(), ckPLSQL);
  EXPECT_EQ(script.Lines().ToStringList(),
            QStringList({"-- NAME = 'Load data'", "insert into t values (1);", "",
                         "--name=\"Second\"", "begin", "  null;", "end;", "/", "",
                         "select 2 from dual;", "begin null; end;", "/"}));
  // Re-split, the same commands come back.
  const std::vector<Command> before = CommandsOf(script);
  script.SetLines(script.Lines().Text());
  EXPECT_EQ(CommandsOf(script), before);
  script.Commands().Delete(0);
  EXPECT_EQ(script.Lines().Count(), 9);
}

TEST(ScriptSubstitution, AmpersandForms) {
  TOracleScript script;
  script.Defines().Add("DEPT=10");
  script.Defines().Add("NAME=Smith");
  struct Row {
    const char* text;
    const char* result;
  } rows[] = {
      {"select * from emp where deptno = &dept", "select * from emp where deptno = 10"},
      {"select '&dept.5' from dual", "select '105' from dual"},
      {"select &Name..txt", "select Smith.txt"},
      {"select \\&dept from dual", "select &dept from dual"},
      {"select &x, &&dept from dual", "select , 10 from dual"},
      {"-- &dept stays\r\nselect /* &dept */ &dept", "-- &dept stays\r\nselect /* &dept */ 10"},
  };
  for (const Row& row : rows) EXPECT_EQ(script.Substitute(row.text), row.result) << row.text;
}

TEST(ScriptLineCommands, AbbreviationsDefinesAndHandled) {
  TOracleScript script;
  script.OutputOptions = 0;
  QList<bool> handled;
  script.AfterCommand = [&](TOracleScript*, bool& h) { handled << h; };
  script.SetLines(
      "prompt Hello\r\npro 'Hello'\r\npr Hello\r\nrem x\r\nremark x\r\nremarks x\r\n"
      "def dept = '20'\r\ndefi who=scott\r\nprompt &dept-&who\r\nundef dept\r\n"
      "prompt [&dept]\r\nexit\r\nprompt never");
  script.Execute();
  EXPECT_EQ(script.Output().ToStringList(), QStringList({"Hello", "Hello", "20-scott", "[]"}));
  // EXIT moves CurrentCommand, so AfterCommand is not told of it.
  EXPECT_EQ(handled,
            QList<bool>({true, true, false, true, true, false, true, true, true, true, true}));
  EXPECT_EQ(script.Defines().Values("WHO"), "scott");
  // An empty script runs nothing and raises nothing.
  TOracleScript empty;
  EXPECT_NO_THROW(empty.Execute());
  EXPECT_EQ(empty.Output().Count(), 0);
}

TEST(ScriptLineCommands, EventsJumpAndSkip) {
  TOracleScript script;
  script.OutputOptions = 0;
  script.SetLines("prompt one\r\nprompt two\r\nprompt three\r\nprompt four");
  QStringList after;
  script.OnCommand = [](TOracleScript* s, bool& handled) {
    if (s->CurrentCommand == 0) s->CurrentCommand = 2;  // jump: "one" is not run
    if (s->CurrentCommand == 3) handled = true;         // skipped, AfterCommand still told
  };
  script.AfterCommand = [&](TOracleScript* s, bool& handled) {
    after << QString::number(s->CurrentCommand) + (handled ? "h" : "");
  };
  QStringList outputs;
  script.OnOutput = [&](TOracleScript*, const QString& msg) { outputs << msg; };
  script.Execute();
  EXPECT_EQ(script.Output().ToStringList(), QStringList({"three"}));
  EXPECT_EQ(outputs, QStringList({"three"}));
  EXPECT_EQ(after, QStringList({"2h", "3h"}));
}

TEST(ScriptSession, ScriptAndLogonForgetADestroyedSession) {
  auto session = std::make_unique<TOracleSession>();
  TOracleScript script;
  TOracleLogon logon;
  script.SetSession(session.get());
  logon.SetSession(session.get());
  EXPECT_EQ(session->Scripts.Count(), 1);
  session.reset();
  EXPECT_EQ(script.Session(), nullptr);
  EXPECT_EQ(logon.Session(), nullptr);
  EXPECT_FALSE(logon.Execute());
  auto other = std::make_unique<TOracleSession>();
  script.SetSession(other.get());
  script.SetSession(nullptr);
  EXPECT_EQ(other->Scripts.Count(), 0);
}

// ---------------------------------------------------------------------------------------------

class ScriptRunTest : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    script_.SetSession(session_.get());
    for (const char* table : {"s_emp", "s_log"}) {
      try {
        Run(QStringLiteral("drop table ") + table);
      } catch (const EOracleError&) {
      }
    }
  }
  TOracleScript script_;
};

TEST_F(ScriptRunTest, RowsAndFeedbackAreWrittenLineByLine) {
  script_.OutputOptions = ooData | ooFeedback | ooError;
  script_.SetLines(
      "create table s_emp (id number(4), name varchar2(10), pay number(7,2));\r\n"
      "insert into s_emp values (1, 'Ann', 1200.5);\r\n"
      "insert into s_emp values (12, 'Bob', null);\r\n"
      "select id, name, pay from s_emp order by id;\r\n"
      "update s_emp set pay = 1 where id > 0;\r\n"
      "create or replace procedure s_bad is\r\nbegin\r\n  if then;\r\nend;\r\n/\r\n"
      "begin\r\n  null;\r\nend;\r\n/\r\ndrop table s_emp;");
  int rows = 0;
  script_.OnData = [&](TOracleScript*) { ++rows; };
  script_.Execute();
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(script_.Output().ToStringList(),
            QStringList({"Table created",
                         "",
                         "1 row inserted",
                         "",
                         "1 row inserted",
                         "",
                         "ID    NAME       PAY      ",
                         "----- ---------- ---------",
                         "    1 Ann          1200,50",
                         "   12 Bob                 ",
                         "",
                         "2 rows selected",
                         "",
                         "2 rows updated",
                         "",
                         "Warning: Procedure created with compilation errors",
                         "",
                         "PL/SQL procedure successfully completed",
                         "",
                         "Table dropped",
                         ""}));
  EXPECT_EQ(script_.Commands().Items(3)->FunctionCode, 4);
  EXPECT_EQ(script_.Commands().Items(4)->RowsProcessed, 2);
}

TEST_F(ScriptRunTest, EchoesAndErrorsWithAndWithoutExitOnError) {
  for (bool exitOnError : {false, true}) {
    SCOPED_TRACE(exitOnError ? "exit on error" : "go on");
    script_.Output().Clear();
    script_.ExitOnError = exitOnError;
    int errors = 0;
    script_.OnError = [&](TOracleScript*) { ++errors; };
    script_.SetLines("select * from no_such_table;\r\nprompt after");
    script_.Execute();
    const QStringList out = script_.Output().ToStringList();
    ASSERT_GE(out.size(), 4);
    EXPECT_EQ(out[0], "select * from no_such_table");
    EXPECT_EQ(out[1], "");
    EXPECT_TRUE(out[2].startsWith("ORA-00942")) << out[2].toStdString();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(script_.Commands().Items(0)->ErrorCode, 942);
    EXPECT_EQ(out.contains("after"), !exitOnError);
  }
}

// A block whose handler takes a failed statement's error keeps what it did before the failure,
// as the author's script on Oracle shows it.
TEST_F(ScriptRunTest, HandledErrorKeepsTheBlocksEarlierRows) {
  script_.OutputOptions = ooData | ooError;
  script_.SetLines(
      "create table s_log (id number(4) primary key);\r\n"
      "begin\r\n  insert into s_log values (1);\r\n  insert into s_log values (2);\r\n"
      "  insert into s_log values (1);\r\nexception\r\n  when dup_val_on_index then null;\r\n"
      "end;\r\n/\r\nselect count(*) from s_log;\r\ndrop table s_log;");
  script_.Execute();
  const QStringList out = script_.Output().ToStringList();
  ASSERT_GE(out.size(), 3) << out.join('|').toStdString();
  qsizetype count = 0;
  while (count < out.size() && out[count].trimmed() != u"COUNT(*)") ++count;
  ASSERT_LT(count + 2, out.size()) << out.join('|').toStdString();
  EXPECT_EQ(out[count + 2].trimmed(), QStringLiteral("2")) << out.join('|').toStdString();
}

TEST_F(ScriptRunTest, AutoCommitMakesRowsVisibleToOtherSessions) {
  Run("create table s_log (id number(4))");
  auto other = Scott();
  other->LogOn();
  for (bool autoCommit : {false, true}) {
    SCOPED_TRACE(autoCommit ? "auto commit" : "no commit");
    script_.AutoCommit = autoCommit;
    script_.SetLines("insert into s_log values (1);");
    script_.Execute();
    TOracleQuery q;
    q.SetSession(other.get());
    q.SQL().SetText("select count(*) from s_log");
    q.Execute();
    EXPECT_EQ(q.FieldInteger(0), autoCommit ? 2 : 0);
  }
  other->LogOff();
}

TEST_F(ScriptRunTest, ConnectNeverShowsThePassword) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  // A logon dialog that comes up after a failed connect is cancelled.
  QTimer cancel;
  QObject::connect(&cancel, &QTimer::timeout, [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* form = dynamic_cast<TLogOnForm*>(widget);
          form != nullptr && form->IsModal() && form->ModalResult() == mrNone)
        form->CancelBtn->click();
  });
  cancel.start(10);
  script_.Debug = true;
  QStringList outputs;
  script_.OnOutput = [&](TOracleScript*, const QString& msg) { outputs << msg; };
  script_.SetLines(
      "connect odd_user/p@ss/w@rd@ORCL\r\nselect user from dual;\r\n"
      "conn sys_user/sys_pw@ORCL as sysdba\r\ndisc\r\nconnect scott/lion@ORCL");
  script_.Execute();
  const QString all = outputs.join("\n");
  for (const char* secret : {"p@ss", "w@rd", "sys_pw", "lion"}) {
    EXPECT_FALSE(all.contains(secret)) << secret;
    for (const TUiCall& call : ui.Calls()) EXPECT_FALSE(call.Text.contains(secret)) << secret;
  }
  EXPECT_TRUE(all.contains("connect odd_user@ORCL\n\nConnecting as odd_user@ORCL\n\n"))
      << all.toStdString();
  EXPECT_TRUE(std::any_of(outputs.begin(), outputs.end(), [](const QString& line) {
    return line.trimmed().compare("odd_user", Qt::CaseInsensitive) == 0;
  })) << all.toStdString();
  EXPECT_TRUE(all.contains("Connecting as sys_user@ORCL as SYSDBA"));
  EXPECT_TRUE(all.contains("Disonnected"));
  EXPECT_TRUE(all.contains("Connecting as scott@ORCL\nConnection failed, not logged on"));
  EXPECT_EQ(script_.Output().ToStringList(), outputs);
  EXPECT_FALSE(session_->Connected());
}

}  // namespace
}  // namespace quarnel::oradirect::test
