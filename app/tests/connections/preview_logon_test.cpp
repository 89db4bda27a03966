// A report saved while its Oracle database was connected, previewed from the main window over
// the private PostgreSQL server: the logon dialog shows once per preview, typed into as the user
// does, the server sees one logon per preview (with either Oracle set), and a logon that fails
// says why as soon as it fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "app/tests/dialog_query_report.h"
#include "components/directory_edit.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/preview/preview_form.h"
#include "engine/views/memo_view.h"
#include "oracle_direct/logon.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/tests/database/database_support.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/settings/secret_store.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/direct/direct_adapters.h"
#include "report_data/oci/oci_adapters.h"
#include "tests/common/pg_cluster.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// Writes a report whose dialog page holds a database object and a query object of the set,
// named Database1 and Query1, set up by fill (the database connected when it is saved); its
// master band prints each id (read as field) as "G:<id>".
template <class Database, class Query>
void WriteGoodsReport(const QString& file, const QString& field,
                      const std::function<void(Database&, Query&)>& fill) {
  const auto place = [&](TjqPage& dialog) {
    PlaceDatabaseAndQuery<Database, Query>(
        dialog, QStringLiteral("SELECT id FROM preview_goods ORDER BY id"), fill);
  };
  WriteDialogQueryReport(file, place, {QStringLiteral("G:[DialogForm.Query1.\"%1\"]").arg(field)});
}

// The report over the call-interface set, its database named by the alias: saved connected
// through the alias when it answers, else connected through ORCL and saved disconnected.
void WriteReport(const QString& file, const QString& alias, bool aliasAnswers = false) {
  WriteGoodsReport<TjqOCIDatabase, TjqOCIQuery>(
      file, QStringLiteral("id"), [&](TjqOCIDatabase& database, TjqOCIQuery& query) {
        database.SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("RepDb"));
        database.SetPropValue(QStringLiteral("ServerName"),
                              aliasAnswers ? alias : QStringLiteral("ORCL"));
        database.SetPropValue(QStringLiteral("UserName"), QStringLiteral("scott"));
        database.SetPropValue(QStringLiteral("Password"), QStringLiteral("tiger"));
        database.SetPropValue(QStringLiteral("LoginPrompt"), false);
        database.SetPropValue(QStringLiteral("Connected"), true);
        database.SetPropValue(QStringLiteral("LoginPrompt"), true);
        // The alias the user's report names; connected above through the live one.
        if (!aliasAnswers && alias != QStringLiteral("ORCL")) {
          database.SetPropValue(QStringLiteral("Connected"), false);
          database.SetPropValue(QStringLiteral("ServerName"), alias);
        }
        query.SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
      });
}

// The same report over the direct-access set.
void WriteDirectReport(const QString& file) {
  WriteGoodsReport<TjqVEKDatabase, TjqVEKQuery>(
      file, QStringLiteral("ID"), [](TjqVEKDatabase& database, TjqVEKQuery& query) {
        database.SetPropValue(QStringLiteral("LogonDatabase"), QStringLiteral("ORCL"));
        database.SetPropValue(QStringLiteral("LogonUsername"), QStringLiteral("scott"));
        database.SetPropValue(QStringLiteral("LogonPassword"), QStringLiteral("tiger"));
        database.SetPropValue(QStringLiteral("Connected"), true);
        query.SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
      });
}

// Logons of scott the private server has let in, read from its log.
int ServerLogons() {
  QFile log(QString::fromStdString(oci::test::Server()->Folder()) + QStringLiteral("/server.log"));
  if (!log.open(QIODevice::ReadOnly)) return -1;
  return int(log.readAll().count("connection authorized: user=scott "));
}

// Types the password as soon as the logon dialog shows, into whatever has the focus.
void TypePasswordAtOnce(oci::TQKOciLoginFrm* form) {
  QWidget* target = form->focusWidget();
  ASSERT_EQ(target, form->edtPassword);
  QTest::keyClicks(target, QStringLiteral("tiger"));
  QTest::keyClick(target, Qt::Key_Return);
}

class PreviewLogon : public ::testing::Test {
 protected:
  void SetUp() override {
    if (oci::test::Server() == nullptr)
      GTEST_SKIP() << "the private server cannot start: " << oci::test::ServerProblem();
    oci::test::WriteKey(QStringLiteral("\\Software\\Oracle"),
                        {{QStringLiteral("ORACLE_HOME"), oci::test::ServerHome()}});
    path_ = std::make_unique<ScopedEnv>(
        "PATH", (oci::test::ServerHome() + QStringLiteral("/bin:") +
                 QString::fromLocal8Bit(qgetenv("PATH")))
                    .toLocal8Bit());
    oci::test::Server()->Exec(
        "DROP TABLE IF EXISTS preview_goods; CREATE TABLE preview_goods (id INTEGER);"
        "INSERT INTO preview_goods VALUES (1), (2), (3);"
        "ALTER TABLE preview_goods OWNER TO scott;",
        "orcl");
    folder_ = scratchDir() + QStringLiteral("/preview_logon");
    QDir(folder_).removeRecursively();
    QDir().mkpath(folder_);
    app_ = std::make_unique<TQuarnelApplication>();
    app_->CreateForms({});
    fMain->Show();
    QApplication::processEvents();
  }
  void TearDown() override {
    if (app_) app_->FreeForms();
    app_.reset();
    oci::FreeOCILoginForm();
    oci::UnhookOCIError();
  }

  // The server logs every logon from now on (taken up by the connections that start after the
  // server has read its settings again).
  static void LogConnections() {
    PgCluster& server = *oci::test::Server();
    if (server.Value("SHOW log_connections") == "on") return;
    server.Exec("ALTER SYSTEM SET log_connections = on");
    server.Exec("SELECT pg_reload_conf()");
    for (int i = 0; i < 500 && server.Value("SHOW log_connections") != "on"; ++i) QTest::qWait(10);
    ASSERT_EQ(server.Value("SHOW log_connections"), "on");
  }

  // Previews the report from the main window, as a click on "Просмотр..." does; the texts the
  // preview showed (the window is closed as soon as it stands).
  QStringList PreviewFromTheMainWindow(const QString& name) {
    fMain->eDir->SetText(folder_);
    fMain->RefreshList();
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < fMain->eFile->topLevelItemCount(); ++i)
      if (fMain->eFile->topLevelItem(i)->text(0) == name) item = fMain->eFile->topLevelItem(i);
    if (item == nullptr) {
      ADD_FAILURE() << "not listed: " << name.toStdString();
      return {};
    }
    fMain->eFile->setCurrentItem(item);
    item->setSelected(true);
    QStringList shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TjqPreviewForm*>(w); form && form->isVisible()) {
          poll.stop();
          for (int page = 0; page < form->HeldPages->Count(); ++page) {
            form->HeldPages->RebuildPage(page);
            for (const auto& v : form->HeldPages->Pages(page).Page->ObjectList)
              if (auto* memo = dynamic_cast<TjqMemoView*>(v.get()))
                shown << memo->Memo.Text().trimmed();
          }
          form->Close();
        }
    });
    poll.start(20);
    fMain->bPreview->click();
    return shown.filter(QStringLiteral("G:"));
  }

  TSecretStoreScope noStore_{std::make_unique<TNoSecretStore>()};
  TScriptedUiService ui_;
  TUiServiceScope uiScope_{ui_};
  ScopedEnv noBus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"};
  std::unique_ptr<ScopedEnv> path_;
  std::unique_ptr<TQuarnelApplication> app_;
  QString folder_;
};

// Each preview from the main window is one logon of the server, whichever Oracle set the report
// uses: the session its load logged on with serves the build and goes on through the report's
// reload after the build; the password is asked at the first preview of the run only. A report
// already loaded, as in the designer, builds with no logon.
TEST_F(PreviewLogon, EachPreviewIsOneLogonOfTheServerWithEitherSet) {
  LogConnections();
  const struct {
    const char* set;
    std::function<void(const QString&)> write;
  } cases[] = {
      {"oracle_oci", [](const QString& file) { WriteReport(file, QStringLiteral("ORCL")); }},
      {"oracle_direct", WriteDirectReport},
  };
  // Written before any is loaded: the main window's report keeps its objects' names.
  for (const auto& c : cases) c.write(folder_ + u'/' + QString::fromLatin1(c.set) + ".jqf");
  const QStringList rows{"G:1", "G:2", "G:3"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    const QString name = QString::fromLatin1(c.set) + QStringLiteral(".jqf");
    // Both logon dialogs are typed into as soon as they show.
    int dialogs = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        QWidget* password = nullptr;
        if (auto* form = dynamic_cast<oci::TQKOciLoginFrm*>(w)) password = form->edtPassword;
        if (auto* form = dynamic_cast<oradirect::TLogOnForm*>(w)) password = form->PasswordEdit;
        if (password == nullptr) continue;
        ++dialogs;
        EXPECT_EQ(w->focusWidget(), password);
        QTest::keyClicks(w->focusWidget(), QStringLiteral("tiger"));
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        return;
      }
    });
    typist.start(20);
    for (int preview = 1; preview <= 2; ++preview) {
      SCOPED_TRACE(preview);
      const int before = ServerLogons();
      EXPECT_EQ(PreviewFromTheMainWindow(name), rows);
      EXPECT_EQ(ServerLogons() - before, 1);
      // Asked at the first; the next renews the session with what this run was told.
      EXPECT_EQ(dialogs, 1);
    }
    const int before = ServerLogons();
    TjqReport* report = fMain->Reports->jqReport1;
    for (int build = 0; build < 2; ++build) EXPECT_TRUE(report->PrepareReport());
    EXPECT_EQ(report->PreparedPages->Count(), 1);
    EXPECT_EQ(ServerLogons() - before, 0);
    EXPECT_EQ(dialogs, 1);
  }
  QStringList said;
  for (const TUiCall& call : ui_.Calls()) said << call.Text;
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

TEST_F(PreviewLogon, AReportSavedConnectedAsksForItsLogonOncePerPreview) {
  WriteReport(folder_ + QStringLiteral("/goods.jqf"), QStringLiteral("ORCL"));
  const QStringList rows{"G:1", "G:2", "G:3"};
  oci::test::ModalAnswerer user;
  user.Login(TypePasswordAtOnce);
  EXPECT_EQ(PreviewFromTheMainWindow(QStringLiteral("goods.jqf")), rows);
  EXPECT_EQ(user.LoginsShown, 1);
  // The next preview of the run logs on with what this run was told.
  EXPECT_EQ(PreviewFromTheMainWindow(QStringLiteral("goods.jqf")), rows);
  EXPECT_LE(user.LoginsShown, 2);
  EXPECT_TRUE(user.ErrorsShown.isEmpty()) << user.ErrorsShown.join(u'\n').toStdString();
  QStringList said;
  for (const TUiCall& call : ui_.Calls()) said << call.Text;
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

// No server listens behind the alias: the first OK of the logon says why (ORA-12541) and ends
// the preview, with no second logon dialog. A report saved while connected logs on as it loads:
// that logon too says why, and the preview ends there.
TEST_F(PreviewLogon, ALogonThatFailsSaysWhyAtOnce) {
  QFile names(oci::test::ServerHome() + QStringLiteral("/network/admin/tnsnames.ora"));
  ASSERT_TRUE(names.open(QIODevice::ReadOnly));
  const QByteArray aliases = names.readAll();
  names.close();
  const auto aliasOnPort = [&](int port) {
    ASSERT_TRUE(names.open(QIODevice::WriteOnly | QIODevice::Truncate));
    names.write(aliases);
    names.write(QStringLiteral("\nDOWNPV =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)"
                               "(HOST = %1)(PORT = %2))\n    (CONNECT_DATA = (SERVICE_NAME = "
                               "orcl)))\n")
                    .arg(QString::fromStdString(oci::test::Server()->SocketDir()))
                    .arg(port)
                    .toUtf8());
    names.close();
  };
  // Saved connected while the server behind the alias answered; then it no longer does.
  aliasOnPort(oci::test::Server()->Port());
  WriteReport(folder_ + QStringLiteral("/connected.jqf"), QStringLiteral("DOWNPV"), true);
  aliasOnPort(oci::test::Server()->Port() + 1);
  WriteReport(folder_ + QStringLiteral("/down.jqf"), QStringLiteral("DOWNPV"));

  QStringList said;
  Application().OnException = [&](const std::exception& e) {
    const auto* own = dynamic_cast<const Exception*>(&e);
    said << (own != nullptr ? own->Message() : QString::fromUtf8(e.what()));
  };
  // What the user was told since the preview of the case began.
  size_t callsBefore = 0;
  const auto toldSince = [&](const oci::test::ModalAnswerer& user) {
    QStringList all = said + user.ErrorsShown;
    for (size_t i = callsBefore; i < ui_.Calls().size(); ++i) all << ui_.Calls()[i].Text;
    return all.join(u'\n');
  };
  const auto expectToldOnceAndQuietCancel = [&](const oci::test::ModalAnswerer& user) {
    const QString all = toldSince(user);
    EXPECT_EQ(all.count(QStringLiteral("ORA-12541")), 1) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Operation aborted"))) << all.toStdString();
  };
  for (const char* report : {"down.jqf", "connected.jqf"}) {
    SCOPED_TRACE(report);
    said.clear();
    callsBefore = ui_.Calls().size();
    oci::test::ModalAnswerer user;
    user.Login(TypePasswordAtOnce);
    // Whatever shows next, the reason was given before it.
    QString beforeSecond = QStringLiteral("<no second dialog>");
    user.Login([&](oci::TQKOciLoginFrm* form) {
      beforeSecond = toldSince(user);
      form->btnCancel->click();
    });
    EXPECT_TRUE(PreviewFromTheMainWindow(QString::fromLatin1(report)).isEmpty());
    expectToldOnceAndQuietCancel(user);
    if (user.LoginsShown > 1) {
      EXPECT_TRUE(beforeSecond.contains(QStringLiteral("ORA-12541")));
    }
    // The failed logon ended the preview: the build asked no more.
    EXPECT_EQ(user.LoginsShown, 1);
  }

  // Previewed while the server answered, the report's next preview renews its session without
  // asking; the server gone by then, the renewal says why before the build asks.
  aliasOnPort(oci::test::Server()->Port());
  {
    oci::test::ModalAnswerer user;
    user.Login(TypePasswordAtOnce);
    EXPECT_EQ(PreviewFromTheMainWindow(QStringLiteral("connected.jqf")),
              (QStringList{"G:1", "G:2", "G:3"}));
    EXPECT_EQ(user.LoginsShown, 1);
  }
  aliasOnPort(oci::test::Server()->Port() + 1);
  said.clear();
  callsBefore = ui_.Calls().size();
  oci::test::ModalAnswerer user;
  QString beforeDialog = QStringLiteral("<no dialog>");
  user.Login([&](oci::TQKOciLoginFrm* form) {
    beforeDialog = toldSince(user);
    form->btnCancel->click();
  });
  EXPECT_TRUE(PreviewFromTheMainWindow(QStringLiteral("connected.jqf")).isEmpty());
  expectToldOnceAndQuietCancel(user);
  if (user.LoginsShown > 0) {
    EXPECT_TRUE(beforeDialog.contains(QStringLiteral("ORA-12541")));
  }
  EXPECT_EQ(user.LoginsShown, 0);
  Application().OnException = nullptr;
  ASSERT_TRUE(names.open(QIODevice::WriteOnly | QIODevice::Truncate));
  names.write(aliases);
  names.close();
}

}  // namespace
}  // namespace quarnel::test
