// The SQL editor driven offscreen against the private server: logging on, running statements
// on the worker thread into the grid, errors, break, keys, files and printing.
#include "oracle_direct/sql_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "oracle_direct/logon.h"
#include "oracle_direct/query.h"
#include "oracle_direct/tests/editors/editor_support.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/printing/file_backend.h"
#include "platform/printing/printer.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel::oradirect::test {
namespace {

// Runs the editor's statement (put in as the form itself does, so that it counts as no change)
// and waits for the worker thread to finish.
void Execute(TSQLEditForm* form, const QString& sql) {
  form->SetText(sql);
  form->ExecuteBtn->click();
  EXPECT_TRUE(WaitFor([form] {
    return form->ExecuteBtn->isEnabled() && !form->SQLEditQuery->ThreadIsRunning();
  })) << "the statement did not finish";
}

// A key typed into the text, where the form sees it first.
void Key(TSQLEditForm* form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  form->SQLEdit->setFocus();
  QTest::keyClick(form->SQLEdit, key, modifiers);
}

class SQLEditorTest : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    Run("create table ed_rows (id number(5), name varchar2(20))");
    Run("insert into ed_rows select n, 'row ' || n from (select generate_series(1, 200) as n from dual) s");
  }
  QString NameOf(int id) {
    TOracleQuery read;
    read.SetSession(session_.get());
    read.SQL().SetText("select name from ed_rows where id = " + QString::number(id));
    read.Execute();
    return read.FieldText(0);
  }
  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
};

TEST_F(SQLEditorTest, ConnectedSessionFillsTheGrid) {
  TComponent owner;
  owner.SetName("Module");
  auto* query = new TOracleQuery(&owner);
  query->SetName("EmpQuery");
  query->SetSession(session_.get());
  query->SQL().SetText("select 1 from dual");
  const QString longName = "a_column_name_long_enough_to_make_its_header_wider_than_the_cap";
  bool usedCallerSession = false;
  QString caption, status;
  int rows = 0;
  std::vector<int> widths;
  int longNameWidth = 0;
  WhenModal<TSQLEditForm>([&](TSQLEditForm* form) {
    caption = form->Caption();
    usedCallerSession = !form->LogonBtn->isEnabled() &&
                        form->SQLEditQuery->Session() == session_.get() &&
                        form->StatusBar->currentMessage() == "Connected";
    Execute(form, "select id, name, rpad(name, 200, 'x') as wide, 1 as " + longName +
                      "\nfrom ed_rows order by id");
    status = form->StatusBar->currentMessage();
    rows = form->ListView->topLevelItemCount();
    for (int i = 0; i < form->ListView->columnCount(); ++i)
      widths.push_back(form->ListView->header()->sectionSize(i));
    longNameWidth =
        QFontMetrics(form->ListView->font()).horizontalAdvance(longName.toUpper() + "    ");
    if (rows == 200) {  // a short grid is reported below
      EXPECT_EQ(form->ListView->topLevelItem(199)->text(1), "row 200");
      EXPECT_EQ(form->ListView->topLevelItem(0)->text(0), "1");
    }
    form->ExitBtn->click();  // nothing changed: no question
  });
  EXPECT_FALSE(EditQuerySQL(query));
  EXPECT_EQ(caption, "Module.EmpQuery SQL Editor");
  EXPECT_TRUE(usedCallerSession);
  EXPECT_EQ(rows, 200);
  EXPECT_EQ(status, "200 rows processed");
  ASSERT_EQ(widths.size(), 4u);
  EXPECT_LT(widths[0], 300);
  EXPECT_EQ(widths[2], 300);  // values never widen a column past the cap
  EXPECT_GT(longNameWidth, 300);
  EXPECT_EQ(widths[3], longNameWidth);  // a long name does
  EXPECT_TRUE(ui_.Calls().empty());
  EXPECT_EQ(query->SQL().Text(), "select 1 from dual\r\n");
}

// The logon dialog appears for an unconnected query; the editor's own logon never changes data.
TEST_F(SQLEditorTest, OwnLogonRollsBackAndAcceptWritesBack) {
  TOracleSession other;
  other.SetLogonUsername("scott");
  other.SetLogonDatabase("ORCL");
  TOracleQuery query;
  query.SetName("Upd");
  query.SetSession(&other);
  query.SQL().SetText("select 1 from dual");
  int logonForms = 0;
  auto* logonTimer = new QTimer;
  QObject::connect(logonTimer, &QTimer::timeout, [&logonForms] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* form = dynamic_cast<TLogOnForm*>(widget);
      if (form == nullptr || !form->IsModal() || form->ModalResult() != mrNone) continue;
      ++logonForms;
      form->PasswordEdit->setText("tiger");
      form->OKBtn->click();
    }
  });
  logonTimer->start(10);
  QString before, status, commitStatus;
  int rows = -1;
  WhenModal<TSQLEditForm>([&](TSQLEditForm* form) {
    before = form->StatusBar->currentMessage();
    Execute(form, "update ed_rows set name = 'changed' where id = 7");
    status = form->StatusBar->currentMessage();
    rows = form->ListView->topLevelItemCount();
    // A COMMIT after it says there was nothing left to commit, not "OK".
    Execute(form, "commit");
    commitStatus = form->StatusBar->currentMessage();
    form->SQLEditSession->Commit();  // nothing is left to commit
    form->SQLEdit->setPlainText("select name from ed_rows where id = :id");
    form->SQLEditQuery->DeclareVariable("id", 3);
    form->SQLEditQuery->SetVariable("id", 7);
    // Ctrl+Enter accepts once there is a change.
    Key(form, Qt::Key_Return, Qt::ControlModifier);
  });
  EXPECT_TRUE(EditQuerySQL(&query));
  delete logonTimer;
  EXPECT_EQ(before, "Not connected");
  EXPECT_EQ(logonForms, 1);
  // The change is undone and the author is told so, with why.
  EXPECT_EQ(status,
            "Изменение данных отменено (ROLLBACK): окно SQL не сохраняет изменений, оно только "
            "проверяет команды.");
  EXPECT_TRUE(commitStatus.startsWith("COMMIT: фиксировать нечего")) << commitStatus.toStdString();
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(NameOf(7), "row 7");
  EXPECT_EQ(query.SQL().Text(), "select name from ed_rows where id = :id\r\n");
  EXPECT_EQ(query.GetVariable("id").AsInteger(), 7);
  EXPECT_FALSE(other.Connected());
}

TEST_F(SQLEditorTest, ErrorsBreakAndKeys) {
  TOracleQuery query;
  query.SetSession(session_.get());
  QString message;
  int line = -1, column = -1;
  bool brokeOff = false, ctrlEnterIgnored = false;
  WhenModal<TSQLEditForm>([&](TSQLEditForm* form) {
    Execute(form, "select id\nfrom ed_rows\nwhere = 1");
    line = form->SQLEdit->textCursor().blockNumber() + 1;
    column = form->SQLEdit->textCursor().positionInBlock() + 1;
    message = form->StatusBar->currentMessage();

    // Describe tells queries from other statements.
    form->SQLEdit->setPlainText("delete from ed_rows");
    form->DescribeBtn->click();
    EXPECT_EQ(form->StatusBar->currentMessage(), "Cannot parse this SQL statement");
    form->SQLEdit->setPlainText("select id from ed_rows");
    Key(form, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(form->StatusBar->currentMessage(), "OK");

    form->SQLEdit->setPlainText("select pg_sleep(20) from dual");
    QElapsedTimer clock;
    clock.start();
    form->ExecuteBtn->click();
    EXPECT_TRUE(form->BreakBtn->isEnabled());
    EXPECT_FALSE(form->ExecuteBtn->isEnabled());
    EXPECT_EQ(form->StatusBar->currentMessage(), "Executing...");
    WaitFor([form] { return form->SQLEditQuery->ExecState() == 1; });
    QTest::qWait(200);
    Key(form, Qt::Key_Escape);
    WaitFor([form] { return form->ExecuteBtn->isEnabled(); });
    brokeOff = clock.elapsed() < 15000 && !form->SQLEditQuery->ThreadIsRunning() &&
               form->ModalResult() == mrNone;

    form->OkayBtn->setEnabled(false);
    const QString text = form->SQLEdit->toPlainText();
    Key(form, Qt::Key_Return, Qt::ControlModifier);
    ctrlEnterIgnored = form->ModalResult() == mrNone && form->SQLEdit->toPlainText() == text;
    form->ExitBtn->click();
  });
  EXPECT_FALSE(EditQuerySQL(&query));
  EXPECT_EQ(line, 3);
  EXPECT_EQ(column, 7);
  EXPECT_FALSE(message.isEmpty());
  ASSERT_FALSE(ui_.Calls().empty());
  EXPECT_EQ(ui_.Calls()[0].Text, message);  // the message box repeats the status
  EXPECT_TRUE(brokeOff);
  EXPECT_TRUE(ctrlEnterIgnored);
}

TEST_F(SQLEditorTest, DescribeOfATableReadsTheDictionary) {
  Run("create table ed_desc (id number(5) not null, name varchar2(20), amount number(7,2), "
      "born date, note clob)");
  TOracleQuery query;
  query.SetSession(session_.get());
  struct Row {
    const char* text;
    QStringList grid;  // the grid's rows, cells joined by "|"
    const char* status;
  };
  const QStringList columns{"ID|NOT NULL|NUMBER(5)", "NAME||VARCHAR2(20)", "AMOUNT||NUMBER(7,2)",
                            "BORN||DATE", "NOTE||CLOB"};
  const Row rows[] = {
      {"desc ed_desc", columns, "OK"},
      {"ed_desc", columns, "OK"},
      {"DESCRIBE scott.\"ED_DESC\";", columns, "OK"},
      {"desc no_such_table", {}, "ORA-04043: object NO_SUCH_TABLE does not exist"},
      // A lone word that names no table is a statement to describe.
      {"commit", {}, "Cannot parse this SQL statement"},
  };
  std::vector<QStringList> grids;
  std::vector<QString> statuses;
  WhenModal<TSQLEditForm>([&](TSQLEditForm* form) {
    for (const Row& row : rows) {
      form->ListView->clear();
      form->SQLEdit->setPlainText(row.text);
      form->DescribeBtn->click();
      QStringList grid;
      for (int r = 0; r < form->ListView->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < form->ListView->columnCount(); ++c)
          cells << form->ListView->topLevelItem(r)->text(c);
        grid << cells.join(u'|');
      }
      grids.push_back(grid);
      statuses.push_back(form->StatusBar->currentMessage());
    }
    ui_.Queue(TUiAnswer::Button(mrNo));
    form->ExitBtn->click();
  });
  EditQuerySQL(&query);
  ASSERT_EQ(grids.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].text);
    EXPECT_EQ(grids[i], rows[i].grid);
    EXPECT_EQ(statuses[i], rows[i].status);
  }
}

// A change made on the caller's session waits for the author: the status says how many rows
// changed and that COMMIT or ROLLBACK is wanted, another session still reads the old row, and
// every way out of the editor asks which; Cancel stays with the change pending.
TEST_F(SQLEditorTest, PendingChangeIsToldAndSettledOnLeaving) {
  struct Row {
    const char* name;
    int answer;
    const char* after;
  };
  const Row rows[] = {{"Yes commits", mrYes, "changed"}, {"No rolls back", mrNo, "row 7"}};
  const QString question =
      "Изменения данных, сделанные в окне SQL, не зафиксированы.\n"
      "Зафиксировать их (COMMIT)? «Нет» отменит их (ROLLBACK).";
  auto otherReads = [this] {
    TOracleQuery read;
    read.SetSession(&OtherSession());
    read.SQL().SetText("select name from ed_rows where id = 7");
    read.Execute();
    return read.FieldText(0);
  };
  session_->Commit();  // the rows the fixture made, for the other session to read
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSQLEditForm form;
    form.SQLEditQuery->SetSession(session_.get());
    Execute(&form, "update ed_rows set name = 'changed' where id = 7");
    EXPECT_EQ(form.StatusBar->currentMessage(),
              "Изменено строк: 1. Изменение не зафиксировано: оно ждет COMMIT или ROLLBACK.");
    EXPECT_EQ(otherReads(), "row 7");
    const size_t asked = ui_.Calls().size();
    ui_.Queue(TUiAnswer::Button(mrCancel));
    EXPECT_FALSE(form.CloseQuery());
    ui_.Queue(TUiAnswer::Button(row.answer));
    EXPECT_TRUE(form.CloseQuery());
    ASSERT_EQ(ui_.Calls().size(), asked + 2);
    EXPECT_EQ(ui_.Calls().back().Text, question);
    EXPECT_EQ(otherReads(), row.after);
    if (row.answer == mrYes) {
      Run("update ed_rows set name = 'row 7' where id = 7");
      session_->Commit();
    }
    // Settled: leaving again asks nothing.
    EXPECT_TRUE(form.CloseQuery());
    EXPECT_EQ(ui_.Calls().size(), asked + 2);
  }
  // A COMMIT typed in the editor settles the change too.
  TSQLEditForm form;
  form.SQLEditQuery->SetSession(session_.get());
  Execute(&form, "update ed_rows set name = 'row 7' where id = 7");
  Execute(&form, "commit");
  const size_t asked = ui_.Calls().size();
  EXPECT_TRUE(form.CloseQuery());
  EXPECT_EQ(ui_.Calls().size(), asked);
  EXPECT_EQ(otherReads(), "row 7");
}

// A query's declared variable is bound only into statements that name it: COMMIT and other
// statements run beside it instead of failing with ORA-01036.
TEST_F(SQLEditorTest, StatementsWithoutTheDeclaredVariableRun) {
  TSQLEditForm form;
  form.SQLEditQuery->SetSession(session_.get());
  form.SQLEditQuery->DeclareVariable("id", 3);
  form.SQLEditQuery->SetVariable("id", 9);
  const size_t asked = ui_.Calls().size();
  Execute(&form, "select count(*) from ed_rows");
  EXPECT_EQ(form.ListView->topLevelItemCount(), 1);
  Execute(&form, "commit");
  EXPECT_EQ(form.StatusBar->currentMessage(), "OK");
  Execute(&form, "select name from ed_rows where id = :id");
  ASSERT_EQ(form.ListView->topLevelItemCount(), 1);
  EXPECT_EQ(form.ListView->topLevelItem(0)->text(0), "row 9");
  EXPECT_EQ(ui_.Calls().size(), asked);  // no error box
}

TEST_F(SQLEditorTest, ExitAsksOnlyAfterChanges) {
  struct Row {
    const char* name;
    int answer;
    int result;
  };
  const Row rows[] = {{"Yes accepts", mrYes, mrOk},
                      {"No leaves", mrNo, mrCancel},
                      {"Cancel stays", mrCancel, mrNone}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSQLEditForm form;
    TSQLEditForm::ShownName() = "EmpQuery";
    form.OkayBtn->setEnabled(false);
    form.SQLEdit->setPlainText("select 2 from dual");
    EXPECT_TRUE(form.OkayBtn->isEnabled());
    const size_t asked = ui_.Calls().size();
    ui_.Queue(TUiAnswer::Button(row.answer));
    form.ExitBtnClick();
    ASSERT_EQ(ui_.Calls().size(), asked + 1);
    EXPECT_EQ(ui_.Calls().back().Text, "Save changes to EmpQuery?");
    EXPECT_EQ(form.ModalResult(), row.result);
  }
}

TEST_F(SQLEditorTest, LoadSaveAndPrint) {
  const QString folder = quarnel::test::scratchDir();
  const QString saved = QDir(folder).filePath("saved.sql");
  TSQLEditForm form;
  form.SQLEdit->setPlainText("select id, name\nfrom ed_rows");
  ui_.Queue(TUiAnswer::File(saved));
  form.SaveBtnClick();
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("select id, name\r\nfrom ed_rows\r\n"));
  file.close();

  const QString other = QDir(folder).filePath("other.sql");
  QFile write(other);
  ASSERT_TRUE(write.open(QIODevice::WriteOnly));
  write.write("select name from ed_rows where id < 4 order by id\r\n");
  write.close();
  ui_.Queue(TUiAnswer::File(other));
  form.LoadBtnClick();
  EXPECT_EQ(ui_.Calls().back().File.InitialDir, folder);  // the folder is remembered
  EXPECT_EQ(ui_.Calls().back().File.FileName, "saved.sql");
  EXPECT_EQ(form.SQLEdit->toPlainText(), "select name from ed_rows where id < 4 order by id\n");

  form.SQLEditQuery->SetSession(session_.get());
  form.SQLEdit->setPlainText("select name from ed_rows where id < 4 order by id");
  Execute(&form, form.SQLEdit->toPlainText());
  ASSERT_EQ(form.ListView->topLevelItemCount(), 3);

  TFilePrintBackend backend(folder);
  backend.AddPrinter(TFilePrintBackend::StandardPrinter("Office"));
  backend.AddPrinter(TFilePrintBackend::StandardPrinter("Archive"));
  backend.SetDefaultPrinter("Office");
  TPrinter printer(backend);
  TPrinterScope printerScope(printer);
  // Printer setup shows the current printer and applies the one chosen.
  TPageSetupRequest chosen;
  chosen.Printer.PrinterName = "Archive";
  chosen.Printer.PaperSize = 11;  // A5
  ui_.Queue(TUiAnswer::ChosenPage(chosen));
  form.PrinterSetupClick();
  EXPECT_EQ(ui_.Calls().back().Page.Printer.PrinterName, "Office");
  form.PrintBtn2->click();
  ASSERT_EQ(backend.Jobs().size(), 1u);
  const TFilePrintJobRecord& job = backend.Jobs()[0];
  EXPECT_EQ(job.Printer, "Archive");
  EXPECT_EQ(job.Mode.PaperSize, 11);
  EXPECT_EQ(job.Title, "SQL Editor");
  EXPECT_TRUE(job.Finished);
  EXPECT_GT(job.SheetMm.width(), job.SheetMm.height());  // landscape
  QProcess text;
  text.start("pdftotext", {"-layout", job.FileName, "-"});
  ASSERT_TRUE(text.waitForFinished(20000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(printed.contains("select name from ed_rows where id < 4 order by id"))
      << printed.toStdString();
  EXPECT_TRUE(printed.contains("NAME")) << printed.toStdString();
  EXPECT_LT(printed.indexOf("order by id"), printed.indexOf("row 1"));
  EXPECT_TRUE(printed.contains("row 3"));
  form.SQLEditQuery->SetSession(form.SQLEditSession);
}

TEST_F(SQLEditorTest, HelpLooksUpTheWordAtTheCaret) {
  TSQLEditForm form;
  form.SQLEdit->setPlainText("select emp.ename$1 from emp");
  QTextCursor cursor = form.SQLEdit->textCursor();
  cursor.setPosition(10);
  form.SQLEdit->setTextCursor(cursor);
  EXPECT_EQ(form.WordAtCaret(), "emp.ename$1");
  const QString help = QDir(quarnel::test::scratchDir()).filePath("sql.hlp");
  // The Oracle key's "EXECUTE_SQL" names the value that holds the help folder.
  {
    TRegistry oracle;
    oracle.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(oracle.OpenKey("\\SOFTWARE\\Oracle", true));
    oracle.WriteString("EXECUTE_SQL", "ORACLE_HELP");
    oracle.WriteString("ORACLE_HELP", "/opt/oracle/help");
  }
  ui_.Queue(TUiAnswer::Button(IDOK));
  ui_.Queue(TUiAnswer::File(help));
  form.HelpBtnClick();
  ASSERT_EQ(ui_.Calls().size(), 3u);
  EXPECT_EQ(ui_.Calls()[1].File.InitialDir, "/opt/oracle/help");
  EXPECT_EQ(ui_.Calls()[0].Text,
            "This is the first time you use SQL help.\r\nYou must now select the helpfile you "
            "want to use...");
  EXPECT_EQ(ui_.Calls()[1].File.Title, "Find SQL helpfile");
  EXPECT_EQ(ui_.Calls()[2].Kind, ucShowHelp);
  EXPECT_EQ(ui_.Calls()[2].Value, help);
  EXPECT_EQ(ui_.Calls()[2].Text, "emp.ename$1");
  // Known from now on: no question the second time.
  form.HelpBtnClick();
  EXPECT_EQ(ui_.Calls().size(), 4u);
}

}  // namespace
}  // namespace quarnel::oradirect::test
