// The picture's field chooser, opened with the property window's "..." button, over a report
// whose data sets live on the private PostgreSQL server behind the ODBC driver: listing their
// fields connects to the server while the chooser opens. The design page must stay drawn whole
// behind the chooser and after it closes, whichever page tab it is opened from, after the
// dialog page was shown, and with the data sets closed or open. The designer runs on a real X
// server in a child process; the parent clicks and types with xdotool.
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "designer/designer.h"
#include "designer/designer_form.h"
#include "designer/expression_builder.h"
#include "designer/tests/x11/page_drawing.h"
#include "designer/tests/x11/x11_session.h"
#include "engine/files/design_page.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "platform/db/ado/ado_connection.h"
#include "platform/ui/qt_ui_service.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/odbc_config.h"

namespace quarnel::test {
namespace {

const char* const kChildVariable = "QUARNEL_X11_ADO_FIELD_CHOOSER_CHILD";
// The report's pages: two report pages alike, then the dialog page holding the data.
constexpr int kDialogPage = 2;

class FieldChooserChild : public AdapterReportTest {
 public:
  void Run() {
    OdbcSources& sources = OdbcSources::Get();
    if (!sources.PostgresUp()) {
      AnswerQuestions([](const QString&) { Say(QStringLiteral("noserver")); });
      return;
    }
    jqRegisterADOAdapters();
    MakeReport(QString::fromStdString(sources.PostgresConnection()));
    {
      TjqDesignerForm form(true);
      form_ = &form;
      ASSERT_TRUE(ShowDesigner(form));
      form.SetModified(false);
      AnswerQuestions([this](const QString& question) { Answer(question); });
      form.SetModified(false);
      form_ = nullptr;
      jqCurrentDesigner = nullptr;
    }
    report_.reset();
    jqUnRegisterADOAdapters();
  }

 private:
  void TestBody() override {}

  // On each report page a data band with two memos and a framed picture; on the dialog page the
  // server's database and two queries over it, read back from the report's form as a loaded
  // report is: nothing connected, nothing open.
  void MakeReport(const QString& connection) {
    NewReport();
    report_->Pages->Add();
    AddDialogPage();
    for (int p = 0; p < kDialogPage; ++p) {
      auto band = std::make_unique<TjqBandView>();
      band->Name = QStringLiteral("MasterData%1").arg(p + 1);
      band->SetBandType(btMasterData);
      band->SetBounds(0, 100, 700, 120);
      Page(p).Add(std::move(band));
      for (int m = 0; m < 2; ++m) {
        auto memo = std::make_unique<TjqMemoView>();
        memo->Name = QStringLiteral("Memo%1").arg(p * 2 + m + 1);
        memo->SetBounds(20 + m * 280, 110, 100, 20);
        memo->Memo.Add(QStringLiteral("[Query1.\"relname\"]"));
        Page(p).Add(std::move(memo));
      }
      auto picture = std::make_unique<TjqPictureView>();
      picture->Name = QStringLiteral("Picture%1").arg(p + 1);
      picture->SetBounds(500, 150, 80, 60);
      picture->FrameTyp = 15;
      Page(p).Add(std::move(picture));
    }
    auto* db = Place<TjqADODatabase>(kDialogPage, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), connection);
    db->SetPropValue(QStringLiteral("LoginPrompt"), false);
    const struct {
      const char* name;
      const char* sql;
    } queries[] = {{"Query1", "SELECT oid::int AS id, relname::text AS relname FROM pg_class"},
                   {"Query2", "SELECT datname::text AS datname, encoding FROM pg_database"}};
    for (const auto& q : queries) {
      auto* query = Place<TjqADOQuery>(kDialogPage, QString::fromLatin1(q.name));
      query->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
      query->SetPropValue(QStringLiteral("SQL"), QString::fromLatin1(q.sql));
    }
    ASSERT_TRUE(LoadForm(SaveForm())) << jqLoadErrorMessage.toStdString();
    connection_ = connection;
    // The logon as the user gave it this session (a form never keeps the password).
    Find<TjqADODatabase>("Database1")->SetPropValue(QStringLiteral("DatabaseName"), Logon());
  }

  QString Logon() const {
    return connection_ + QStringLiteral(";UID=%1;PWD=%2")
                             .arg(QLatin1String(OdbcSources::kUser),
                                  BracedValue(QString::fromLatin1(OdbcSources::kPassword)));
  }

  QString At(int x, int y) const { return ScreenPoint(form_->Surface->mapToGlobal(QPoint(x, y))); }

  void Answer(const QString& q) {
    if (q.startsWith(QStringLiteral("tab "))) {
      // Where the page's tab stands.
      const QRect tab = form_->Tab1->tabRect(q.mid(4).toInt());
      Say(ScreenPoint(form_->Tab1->mapToGlobal(tab.center())));
    } else if (q == u"current") {
      Say(QString::number(form_->Tab1->currentIndex()) + u' ' +
          QString::number(
              int(form_->EditedPage != nullptr && form_->EditedPage->PageKind == ptDialog)));
    } else if (q.startsWith(QStringLiteral("open "))) {
      // Opens or closes both queries, as the dialog page's data sets are before or after a run.
      const bool open = q.mid(5) == u"1";
      for (const char* name : {"Query1", "Query2"})
        Find<TjqADOQuery>(name)->SetPropValue(QStringLiteral("Active"), open);
      Say(QString::number(
          Find<TjqADOQuery>("Query1")->GetPropValue(QStringLiteral("Active")).AsBoolean()));
    } else if (q.startsWith(QStringLiteral("logon "))) {
      // The database disconnected; "logon 1": it asks the user for the logon when it connects,
      // as a report loaded this session does, "logon 0": it holds this session's logon.
      auto* db = Find<TjqADODatabase>("Database1");
      db->SetPropValue(QStringLiteral("Connected"), false);
      const bool ask = q.mid(6) == u"1";
      db->SetPropValue(QStringLiteral("DatabaseName"), ask ? connection_ : Logon());
      db->SetPropValue(QStringLiteral("LoginPrompt"), ask);
      Say(QString::number(int(ask)));
    } else if (q == u"picture") {
      Say(At(540, 180));
    } else if (q == u"ink") {
      Say(QString::number(PageInk(*form_)));
    } else if (q == u"datafieldrow") {
      Say(DataFieldButton(*form_));
    } else if (q == u"fieldchooser") {
      // Moved clear of the band; says the fields listed for the chosen data set.
      auto* chooser = ShownWindow<TjqFieldsForm>();
      if (!chooser) {
        Say(QStringLiteral("none"));
        return;
      }
      chooser->move(form_->x() + 650, form_->y() + 420);
      QStringList fields;
      for (int i = 0; i < chooser->FieldsLB->count(); ++i)
        fields << chooser->FieldsLB->item(i)->text();
      Say(fields.join(u','));
    } else if (q == u"choosefirst") {
      auto* chooser = ShownWindow<TjqFieldsForm>();
      if (!chooser || chooser->FieldsLB->count() == 0) {
        Say(QStringLiteral("none"));
        return;
      }
      chooser->FieldsLB->setCurrentRow(0);
      Say(Center(chooser->Button1));
    } else if (q == u"datafield") {
      TjqView* picture = form_->EditedPage->FindObject(
          QStringLiteral("Picture%1").arg(form_->Tab1->currentIndex() + 1));
      Say(picture ? picture->GetPropValue(QStringLiteral("DataField")).AsString()
                  : QStringLiteral("none"));
    } else {
      Say(QStringLiteral("unknown"));
    }
  }

  TjqDesignerScope designer_;
  // The program's own dialogs (the logon's questions), not the fixture's scripted answers.
  QtUiService realUi_;
  TUiServiceScope realScope_{realUi_};
  TjqDesignerForm* form_ = nullptr;
  QString connection_;
};

TEST(AdoFieldChooserChild, Run) {
  if (!qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "the X11 test's child part";
  FieldChooserChild child;
  child.Run();
}

// Opens the chooser from the picture of the page shown and closes it with key (Escape: Отмена)
// or with OK on the first field; the page's ink before, while it is open and after.
struct Drawn {
  int before = 0, during = 0, after = 0;
  QString fields;
};

Drawn OpenAndClose(X11Session& x, bool ok) {
  Drawn d;
  d.before = x.Ask("ink").toInt();
  x.ClickAt(x.Ask("picture"));
  const QString button = x.AskUntil("datafieldrow", [](const QString& a) { return a != u"none"; });
  if (button == u"none") return d;
  x.ClickAt(button);
  d.fields = x.AskUntil("fieldchooser", [](const QString& a) { return a != u"none"; });
  x.Ask("fieldchooser");
  if (!x.Sync()) return d;
  d.during = x.Ask("ink").toInt();
  if (ok) {
    x.ClickAt(x.Ask("choosefirst"));
  } else {
    x.Key(QStringLiteral("Escape"));
  }
  x.AskUntil("fieldchooser", [](const QString& a) { return a == u"none"; });
  if (!x.Sync()) return d;
  d.after = x.Ask("ink").toInt();
  return d;
}

TEST(AdoFieldChooser, ThePageStaysDrawnWhileTheChooserConnectsToTheServer) {
  X11Session x;
  ASSERT_NO_FATAL_FAILURE(x.StartServer());
  ASSERT_NO_FATAL_FAILURE(
      x.StartChild(kChildVariable, QStringLiteral("AdoFieldChooserChild.Run"), 120000));
  const QString first = x.Ask("ink");
  if (first == u"noserver") GTEST_SKIP() << "the private PostgreSQL server cannot start";
  const struct {
    const char* name;
    int page;
    bool dialogFirst;  // the dialog page shown just before
    bool open;         // the data sets open
    bool ok;           // closed with OK on a field, else Отмена
    bool logon;        // the database waits for the user's logon
  } cases[] = {
      {"first tab, closed, Отмена", 0, false, false, false, false},
      {"first tab after the dialog page, closed, Отмена", 0, true, false, false, false},
      {"second tab after the dialog page, closed, Отмена", 1, true, false, false, false},
      {"first tab, open, Отмена", 0, false, true, false, false},
      {"second tab, open, OK", 1, true, true, true, false},
      {"first tab, closed, OK", 0, false, false, true, false},
      {"first tab, logon asked, Отмена", 0, false, false, false, true},
      {"second tab after the dialog page, logon asked, Отмена", 1, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(x.Ask(QStringLiteral("logon %1").arg(int(c.logon))), QString::number(int(c.logon)));
    ASSERT_EQ(x.Ask(QStringLiteral("open %1").arg(int(c.open))), QString::number(int(c.open)));
    // The pages are chosen with their tabs.
    if (c.dialogFirst) {
      x.ClickAt(x.Ask(QStringLiteral("tab %1").arg(kDialogPage)));
      ASSERT_EQ(x.Ask("current"), QStringLiteral("2 1"));
    }
    x.ClickAt(x.Ask(QStringLiteral("tab %1").arg(c.page)));
    ASSERT_EQ(x.Ask("current"), QStringLiteral("%1 0").arg(c.page));
    ASSERT_TRUE(x.Sync());
    const Drawn d = OpenAndClose(x, c.ok);
    ASSERT_GT(d.before, 200) << "the band and the objects are drawn";
    // The fields come from the server, the chooser's first data set's columns; a database
    // waiting for its logon asks nobody while the chooser lists, so it lists none.
    EXPECT_EQ(d.fields, c.logon ? QString() : QStringLiteral("id,relname"));
    EXPECT_GE(d.during, d.before * 3 / 4) << d.before;
    EXPECT_GE(d.after, d.before * 3 / 4) << d.before;
    if (c.ok) EXPECT_TRUE(x.Ask("datafield").endsWith(QStringLiteral("\"]"))) << "a field chosen";
  }
  x.Finish();
}

}  // namespace
}  // namespace quarnel::test
