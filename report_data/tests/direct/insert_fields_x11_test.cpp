// The designer's «Вставка поля БД» window over a report whose direct-access queries are closed
// and whose session waits for its logon, as a report is after it was loaded: a click on a query
// lists its fields, read by describing the query without fetching. The designer runs on a real
// X server in a child process that starts the private PostgreSQL server behind ORCL; the parent
// clicks with xdotool.
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "designer/designer.h"
#include "designer/designer_form.h"
#include "designer/ins_fields_form.h"
#include "designer/tests/x11/x11_session.h"
#include "engine/files/design_page.h"
#include "oracle_direct/query.h"
#include "oracle_direct/session.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/settings/secret_store.h"
#include "report_data/direct/direct_adapters.h"
#include "report_data/tests/report_fixture.h"

namespace quarnel::test {
namespace {

const char* const kChildVariable = "QUARNEL_X11_DIRECT_FIELDS_CHILD";

class InsertFieldsChild : public AdapterReportTest {
 public:
  void Run() {
    if (oradirect::test::Server() == nullptr) {
      AnswerQuestions([](const QString&) { Say(QStringLiteral("noserver")); });
      return;
    }
    oradirect::test::InstallStatements(true);
    oradirect::InstallQueryStatements();
    jqVEKLogonPrompt = nullptr;
    jqRegisterVEKAdapters();
    MakeReport();
    loaded_ = State();
    {
      TjqDesignerForm form(true);
      jqCurrentDesigner = &form;
      form.setGeometry(40, 40, 900, 700);
      form.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
      QTest::qWait(300);
      window_ = jqInsFieldsForm;
      ASSERT_NE(window_, nullptr);
      window_->move(1100, 80);
      QTest::qWait(300);
      AnswerQuestions([this](const QString& question) { Answer(question); });
      jqCurrentDesigner = nullptr;
    }
    report_.reset();
    jqUnRegisterVEKAdapters();
    oradirect::SessionStatementFactory = nullptr;
  }

 private:
  void TestBody() override {}

  // Two queries over the session, made with the session logged on and read back from the
  // report's form: the session then waits for its logon, its password kept aside.
  void MakeReport() {
    NewReport();
    const int dialog = AddDialogPage();
    auto* db = Place<TjqVEKDatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("LogonDatabase"), QStringLiteral("ORCL"));
    db->SetPropValue(QStringLiteral("LogonUsername"), QStringLiteral("scott"));
    db->SetPropValue(QStringLiteral("LogonPassword"), QStringLiteral("tiger"));
    db->SetPropValue(QStringLiteral("Connected"), true);
    const struct {
      const char* name;
      const char* sql;
    } queries[] = {{"Query1", "select 10 as deptno, 'ACCOUNTING' as dname from dual"},
                   {"Query2", "select 7839 as empno, 'KING' as ename, 5000 as sal from dual"}};
    for (const auto& q : queries) {
      auto* query = Place<TjqVEKQuery>(dialog, QString::fromLatin1(q.name));
      query->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
      query->SetPropValue(QStringLiteral("SQL"), QString::fromLatin1(q.sql));
    }
    db->SetPropValue(QStringLiteral("Connected"), false);
    ASSERT_TRUE(LoadForm(SaveForm())) << jqLoadErrorMessage.toStdString();
  }

  // Whether the session is logged on and whether a query is open.
  QString State() {
    auto* db = Find<TjqVEKDatabase>("Database1");
    bool open = false;
    for (const char* name : {"Query1", "Query2"}) open |= Find<TjqVEKQuery>(name)->Query()->Active();
    return QStringLiteral("%1 %2")
        .arg(db->GetPropValue(QStringLiteral("Connected")).AsBoolean())
        .arg(open);
  }

  static QString Items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts.join(u',');
  }

  void Answer(const QString& q) {
    if (q == u"datasets") {
      Say(Items(window_->DatasetsLB));
    } else if (q == u"fields") {
      Say(Items(window_->FieldsLB));
    } else if (q.startsWith(QStringLiteral("item "))) {
      QListWidget* list = window_->DatasetsLB;
      const QList<QListWidgetItem*> found = list->findItems(q.mid(5), Qt::MatchExactly);
      if (found.isEmpty()) {
        Say(QStringLiteral("none"));
        return;
      }
      list->scrollToItem(found[0]);
      Say(ScreenPoint(list->viewport()->mapToGlobal(list->visualItemRect(found[0]).center())));
    } else if (q == u"loaded") {
      Say(loaded_);
    } else if (q == u"state") {
      Say(State());
    } else {
      Say(QStringLiteral("unknown"));
    }
  }

  TSecretStoreScope secrets_{std::make_unique<TMemorySecretStore>()};
  TjqDesignerScope designer_;
  TjqInsFieldsForm* window_ = nullptr;
  QString loaded_;
};

TEST(DirectInsertFieldsChild, Run) {
  if (!qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "the X11 test's child part";
  InsertFieldsChild child;
  child.Run();
}

TEST(DirectInsertFields, AClickOnAClosedQueryListsItsFields) {
  X11Session x;
  ASSERT_NO_FATAL_FAILURE(x.StartServer());
  ASSERT_NO_FATAL_FAILURE(
      x.StartChild(kChildVariable, QStringLiteral("DirectInsertFieldsChild.Run"), 120000));
  const QString loaded = x.Ask("loaded");
  if (loaded == u"noserver") GTEST_SKIP() << "the private PostgreSQL server cannot start";
  // As the report was loaded: the session not logged on, no query open.
  EXPECT_EQ(loaded, QStringLiteral("0 0"));
  EXPECT_EQ(x.Ask("datasets"), QStringLiteral("DialogForm.Query1,DialogForm.Query2"));
  const struct {
    const char* dataSet;
    const char* fields;
  } cases[] = {{"DialogForm.Query2", "EMPNO,ENAME,SAL"}, {"DialogForm.Query1", "DEPTNO,DNAME"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataSet);
    const QString item = x.Ask(QStringLiteral("item ") + QString::fromLatin1(c.dataSet));
    ASSERT_NE(item, QStringLiteral("none"));
    x.ClickAt(item);
    EXPECT_EQ(x.Ask("fields"), QString::fromLatin1(c.fields));
  }
  // The session logged on with its kept password to describe the queries; none was opened.
  EXPECT_EQ(x.Ask("state"), QStringLiteral("1 0"));
  x.Finish();
}

}  // namespace
}  // namespace quarnel::test
