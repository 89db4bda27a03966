// The fields editor of a call-interface detail query whose parameter takes the master's value
// and has no type chosen, opened by a double click on the dialog page and its «Добавить»
// clicked, both queries closed: the editor offers the query's fields, without an error. The
// designer runs on a real X server in a child process that starts the private PostgreSQL server
// behind ORCL; the parent clicks with xdotool.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "designer/designer.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/tests/x11/x11_session.h"
#include "engine/files/design_page.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/oci_query.h"
#include "oracle_oci/tests/database/database_support.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/settings/secret_store.h"
#include "report_data/editors/fields_editor_form.h"
#include "report_data/oci/oci_adapters.h"
#include "report_data/tests/oci/oci_report_base.h"
#include "report_data/tests/report_fixture.h"

namespace quarnel::test {
namespace {

const char* const kChildVariable = "QUARNEL_X11_OCI_FIELDS_CHILD";

class FieldsEditorChild : public OciReportBase {
 public:
  void Run() {
    if (oci::test::Server() == nullptr) {
      AnswerQuestions([](const QString&) { Say(QStringLiteral("noserver")); });
      return;
    }
    UseServerHome();
    oci::test::Server()->Exec(
        "CREATE TABLE depts (dept_id INTEGER PRIMARY KEY, dname VARCHAR(20));"
        "INSERT INTO depts VALUES (10, 'ACCOUNTING'), (20, 'RESEARCH');"
        "CREATE TABLE staff (staff_id INTEGER PRIMARY KEY, dept_id INTEGER, ename VARCHAR(20));"
        "INSERT INTO staff VALUES (1, 10, 'KING'), (2, 20, 'FORD');"
        "ALTER TABLE depts OWNER TO scott; ALTER TABLE staff OWNER TO scott;",
        "orcl");
    jqRegisterOCIAdapters();
    MakeReport();
    {
      TjqDesignerForm form(true);
      jqCurrentDesigner = &form;
      form_ = &form;
      form.setGeometry(40, 40, 900, 700);
      form.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
      form.SwitchPage(1);
      QTest::qWait(500);
      AnswerQuestions([this](const QString& question) { Answer(question); });
      jqCurrentDesigner = nullptr;
      form_ = nullptr;
    }
    report_.reset();
    jqUnRegisterOCIAdapters();
    oci::UnhookOCIError();
    oci::FreeOCILoginForm();
    path_.reset();
  }

 private:
  void TestBody() override {}

  // Departments and their staff, the staff query linked to the departments by :dept_id, which
  // keeps the preselected «Назначить из master источника» and no type.
  void MakeReport() {
    NewReport();
    const int dialog = AddDialogPage();
    PlaceDatabase(dialog);
    const struct {
      const char* name;
      const char* sql;
      int left;
    } queries[] = {{"Query1", "SELECT dept_id, dname FROM depts ORDER BY dept_id", 120},
                   {"Query2", "SELECT staff_id, ename FROM staff WHERE dept_id = :dept_id", 220}};
    for (const auto& q : queries) {
      auto* query = PlaceQuery(dialog, QString::fromLatin1(q.name), QString::fromLatin1(q.sql));
      query->SetBounds(q.left, 60, query->Width, query->Height);
    }
    Find<TjqOCIQuery>("Query2")->SetPropValue(QStringLiteral("DataSource"),
                                              QStringLiteral("Query1"));
  }

  void Answer(const QString& q) {
    if (q == u"query2") {
      const auto* query = Find<TjqOCIQuery>("Query2");
      Say(ScreenPoint(form_->Surface->mapToGlobal(
          QPoint(query->Left + query->Width / 2, query->Top + query->Height / 2))));
    } else if (q == u"add") {
      auto* editor = ShownWindow<TjqDBFieldsEditorForm>();
      Say(editor ? Center(editor->AddB) : QStringLiteral("none"));
    } else if (q == u"offered") {
      auto* list = ShownWindow<TjqDBFieldsListForm>();
      if (!list) {
        Say(QStringLiteral("none"));
        return;
      }
      QStringList items;
      for (int i = 0; i < list->FieldsLB->count(); ++i) items << list->FieldsLB->item(i)->text();
      Say(items.join(u','));
    } else if (q == u"cancel") {
      auto* list = ShownWindow<TjqDBFieldsListForm>();
      Say(list ? Center(list->CancelB) : QStringLiteral("none"));
    } else if (q == u"ok") {
      auto* editor = ShownWindow<TjqDBFieldsEditorForm>();
      Say(editor ? Center(editor->OkB) : QStringLiteral("none"));
    } else if (q == u"said") {
      QStringList said;
      for (const TUiCall& call : ui_.Calls()) said << call.Text;
      Say(said.isEmpty() ? QStringLiteral("-") : said.join(u'|'));
    } else if (q == u"state") {
      const auto* query = Find<TjqOCIQuery>("Query2");
      Say(QStringLiteral("%1 %2").arg(query->Query()->Active()).arg(int(query->ParamType(0))));
    } else {
      Say(QStringLiteral("unknown"));
    }
  }

  TSecretStoreScope secrets_{std::make_unique<TMemorySecretStore>()};
  TjqDesignerScope designer_;
  TjqDesignerForm* form_ = nullptr;
};

TEST(OciFieldsEditorChild, Run) {
  if (!qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "the X11 test's child part";
  FieldsEditorChild child;
  child.Run();
}

TEST(OciFieldsEditor, AnUntypedMasterLinkedParameterLetsTheEditorOfferTheFields) {
  X11Session x;
  ASSERT_NO_FATAL_FAILURE(x.StartServer());
  ASSERT_NO_FATAL_FAILURE(
      x.StartChild(kChildVariable, QStringLiteral("OciFieldsEditorChild.Run"), 120000));
  const QString query = x.Ask("query2");
  if (query == u"noserver") GTEST_SKIP() << "the private PostgreSQL server cannot start";
  x.ClickAt(query);
  x.MoveTo(query);
  x.Do({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
        QStringLiteral("1")});
  const QString add = x.Ask("add");
  ASSERT_NE(add, QStringLiteral("none"));
  x.ClickAt(add);
  EXPECT_EQ(x.Ask("offered"), QStringLiteral("STAFF_ID,ENAME"));
  EXPECT_EQ(x.Ask("said"), QStringLiteral("-"));
  const QString cancel = x.Ask("cancel");
  if (cancel != u"none") x.ClickAt(cancel);
  const QString ok = x.Ask("ok");
  ASSERT_NE(ok, QStringLiteral("none"));
  x.ClickAt(ok);
  // Described, not opened; the parameter keeps no type of its own.
  EXPECT_EQ(x.Ask("state"), QStringLiteral("0 %1").arg(int(ftUnknown)));
  x.Finish();
}

}  // namespace
}  // namespace quarnel::test
