// A logon that fails or is cancelled in a preview, as the user meets it: the main window's own
// code on a private X server (this executable run again as a child on the xcb platform), over
// the private PostgreSQL server behind both Oracle sets (and a Firebird database that asks for
// its login), and xdotool as the user, who clicks into the logon dialog, types the password
// (given to xdotool on its standard input, never on its command line) and presses keys. The
// child tells every window it shows, with the text of each message; the report's dialog page
// lists the rows of its query in a drop-down box, so that its logon comes before the page.
// Whatever the logon's end, the preview ends with one notice and nothing after it: no dialog
// page, no further logon dialog; every attempt's error shows once, the designer then opens the
// report without a word, and the program goes on answering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <functional>
#include <iostream>
#include <memory>

#include "app/main_form.h"
#include "app/startup.h"
#include "app/tests/dialog_query_report.h"
#include "designer/designer_form.h"
#include "designer/dock.h"
#include "designer/tests/x11/x11_session.h"
#include "engine/files/design_page.h"
#include "engine/preview/preview_form.h"
#include "oracle_direct/logon.h"
#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "report_data/dialog_controls/db_lookup_control.h"
#include "report_data/direct/direct_adapters.h"
#include "report_data/ibx/ibx_adapters.h"
#include "report_data/oci/oci_adapters.h"
#include "tests/common/pg_cluster.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const char* const kChildVariable = "QUARNEL_LOGON_X11_CHILD";
const char* const kReportVariable = "QUARNEL_LOGON_X11_REPORT";
const QString kPageCaption = QStringLiteral("Выбор товара");

// ---- the child: the program's main window on the report, telling what it shows

// One line per window shown: kind, window id, title, text, and the points to click (the
// password box and the Cancel button of a logon dialog, "Дизайн..." of the main window, the
// preview button of the designer).
void Tell(QWidget* w) {
  if (!w->isVisible()) return;
  QString kind = QStringLiteral("other"), text, first, second;
  if (auto* form = dynamic_cast<oci::TQKOciLoginFrm*>(w)) {
    kind = QStringLiteral("logon");
    first = Center(form->edtPassword);
    second = Center(form->btnCancel);
  } else if (auto* form = dynamic_cast<oradirect::TLogOnForm*>(w)) {
    kind = QStringLiteral("logon");
    first = Center(form->PasswordEdit);
    second = Center(form->CancelBtn);
  } else if (auto* query = qobject_cast<QInputDialog*>(w)) {
    // The Firebird set's login prompt: the user name, then the password.
    kind = QStringLiteral("logon");
    if (auto* edit = query->findChild<QLineEdit*>()) first = Center(edit);
    for (auto* button : query->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Отмена")) second = Center(button);
  } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
    kind = QStringLiteral("box");
    text = box->text();
  } else if (auto* form = dynamic_cast<oci::TQKOciErrorFrm*>(w)) {
    kind = QStringLiteral("box");
    text = form->ErrorText->text();
  } else if (dynamic_cast<TjqPreviewForm*>(w) != nullptr) {
    kind = QStringLiteral("preview");
  } else if (w == fMain) {
    kind = QStringLiteral("main");
    first = Center(fMain->bDesign);
  } else if (auto* designer = dynamic_cast<TjqDesignerForm*>(w)) {
    kind = QStringLiteral("designer");
    first = Center(designer->FileBtn4);
  } else if (w->windowTitle() == kPageCaption) {
    kind = QStringLiteral("page");
  }
  text.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
  Say(QStringList{QStringLiteral("shown"), kind, QString::number(w->winId()), w->windowTitle(),
                  text, first, second}
          .join(u'\t'));
}

class ShowWatch final : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(object);
    if (event->type() == QEvent::Show && w != nullptr && w->isWindow()) {
      // Told once it stands where it is shown.
      QPointer<QWidget> shown(w);
      QTimer::singleShot(400, qApp, [shown] {
        if (shown) Tell(shown);
      });
    }
    return false;
  }
};

void RunChild() {
  ShowWatch watch;
  qApp->installEventFilter(&watch);
  TQuarnelApplication app;
  // "quit" on the input closes the main window, as the user leaves the program.
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char line[64];
    if (::read(STDIN_FILENO, line, sizeof line) <= 0 || fMain == nullptr) return;
    QTimer::singleShot(0, fMain, [] { fMain->Close(); });
  });
  Say(QStringLiteral("ready"));
  EXPECT_EQ(app.Run(qEnvironmentVariable(kReportVariable)), 0);
}

// ---- the parent

// A report whose dialog page lists Query1's ids in a drop-down box (fill sets up the set's
// database and query, named Database1 and Query1), over the goods table.
template <class Database, class Query>
void WriteReport(const QString& file, const QString& field,
                 const std::function<void(Database&, Query&)>& fill) {
  TQuarnelApplication app;
  WriteDialogQueryReport(
      file,
      [&](TjqPage& dialog) {
        dialog.FormCaption = kPageCaption;
        PlaceDatabaseAndQuery<Database, Query>(
            dialog, QStringLiteral("SELECT id FROM preview_goods ORDER BY id"), fill);
        auto lookup = std::make_unique<TjqDBLookupControl>();
        TjqDBLookupControl* box = lookup.get();
        dialog.Add(std::move(lookup));
        box->SetPropValue(QStringLiteral("Name"), QStringLiteral("GoodsBox"));
        box->SetBounds(20, 20, 160, 21);
        box->SetPropValue(QStringLiteral("LISTSOURCE"), QStringLiteral("Query1"));
        box->SetPropValue(QStringLiteral("KEYFIELD"), field);
        box->SetPropValue(QStringLiteral("LISTFIELD"), field);
      },
      {QStringLiteral("G:[DialogForm.Query1.\"%1\"]").arg(field)});
}

// What the user saw of one preview.
struct Seen {
  int logons = 0;
  QStringList boxes;  // the texts of the messages, in order
  int pages = 0;
  int previews = 0;
};

class LogonPreviewX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsEmpty(kChildVariable)) return;
    if (oci::test::Server() == nullptr)
      GTEST_SKIP() << "the private server cannot start: " << oci::test::ServerProblem();
    PgCluster& server = *oci::test::Server();
    server.Exec(
        "DROP TABLE IF EXISTS preview_goods; CREATE TABLE preview_goods (id INTEGER);"
        "INSERT INTO preview_goods VALUES (1), (2), (3);"
        "ALTER TABLE preview_goods OWNER TO scott;",
        "orcl");
    // An account the server refuses to let in: locked.
    server.Exec(
        "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'clerk') THEN "
        "CREATE ROLE clerk PASSWORD 'tiger'; END IF; END$$; ALTER ROLE clerk NOLOGIN;");
    folder_ = scratchDir() + QStringLiteral("/logon_x11");
    QDir(folder_).removeRecursively();
    QDir().mkpath(folder_);
    // An alias whose server does not listen.
    QFile names(oci::test::ServerHome() + QStringLiteral("/network/admin/tnsnames.ora"));
    ASSERT_TRUE(names.open(QIODevice::ReadOnly));
    aliases_ = names.readAll();
    names.close();
    ASSERT_TRUE(names.open(QIODevice::WriteOnly | QIODevice::Truncate));
    names.write(aliases_);
    names.write(QStringLiteral("\nSTOPPED =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)"
                               "(HOST = %1)(PORT = %2))\n    (CONNECT_DATA = (SERVICE_NAME = "
                               "orcl)))\n")
                    .arg(QString::fromStdString(server.SocketDir()))
                    .arg(server.Port() + 1)
                    .toUtf8());
  }
  void TearDown() override {
    if (aliases_.isEmpty()) return;
    QFile names(oci::test::ServerHome() + QStringLiteral("/network/admin/tnsnames.ora"));
    if (names.open(QIODevice::WriteOnly | QIODevice::Truncate)) names.write(aliases_);
  }

  // Types text into the focused box through xdotool's standard input.
  void TypeSecret(const QString& text) {
    ASSERT_TRUE(x_.Run({QStringLiteral("type"), QStringLiteral("--file"), QStringLiteral("-")},
                       text.toUtf8()));
  }

  // Gives the window the keyboard; false when it is no longer there.
  bool Focus(const QString& window) {
    return x_.Run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
  }

  // The child's next line telling a window; empty when none came within ms.
  QStringList NextShown(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      while (x_.child.canReadLine()) {
        // Only the line's end goes: empty fields at its end still count.
        QString line = QString::fromUtf8(x_.child.readLine());
        while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
        if (!line.startsWith(QStringLiteral("@shown\t"))) continue;
        QStringList fields = line.mid(1).split(u'\t');
        while (fields.size() < 7) fields << QString();
        return fields;
      }
      x_.child.waitForReadyRead(100);
    }
    return {};
  }

  // Answers what the program shows until it stays quiet for a moment: every logon dialog
  // with the next answer (a password, or "" for Cancel, clicked), every message with Enter,
  // a dialog page with Escape and a preview with Escape.
  Seen Answer(const QStringList& answers) {
    Seen seen;
    for (QStringList shown = NextShown(30000); !shown.isEmpty(); shown = NextShown(1500)) {
      const QString& kind = shown[1];
      const QString& window = shown[2];
      // The buttons the user goes on with: "Дизайн..." and the designer's preview.
      if (kind == u"main" || kind == u"designer") {
        (kind == u"main" ? design_ : designerPreview_) = shown[5];
        continue;
      }
      if (kind == u"logon") {
        // With no answers given, a logon dialog is cancelled.
        const QString answer = answers.isEmpty()
                                   ? QString()
                                   : answers[std::min<qsizetype>(seen.logons, answers.size() - 1)];
        ++seen.logons;
        if (answer.isEmpty()) {
          x_.ClickAt(shown[6]);
        } else {
          x_.ClickAt(shown[5]);
          x_.Key(QStringLiteral("ctrl+a"));
          TypeSecret(answer);
          x_.Key(QStringLiteral("Return"));
        }
        continue;
      }
      if (kind == u"box") seen.boxes << shown[4];
      if (kind == u"page") ++seen.pages;
      if (kind == u"preview") ++seen.previews;
      // A window told as shown may have closed by now (a message the program took back):
      // then there is nothing to answer.
      if (Focus(window)) x_.Key(kind == u"box" ? QStringLiteral("Return") : QStringLiteral("Escape"));
    }
    return seen;
  }

  X11Session x_;
  QString folder_;
  QByteArray aliases_;
  QString design_, designerPreview_;
};

TEST_F(LogonPreviewX11, AFailedOrCancelledLogonEndsThePreviewWithOneNotice) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  const auto oci = [&](const QString& alias, const QString& user) {
    const QString file = folder_ + QStringLiteral("/oci_%1_%2.jqf").arg(alias, user);
    WriteReport<TjqOCIDatabase, TjqOCIQuery>(
        file, QStringLiteral("id"), [&](TjqOCIDatabase& database, TjqOCIQuery& query) {
          database.SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("RepDb"));
          database.SetPropValue(QStringLiteral("ServerName"), alias);
          database.SetPropValue(QStringLiteral("UserName"), user);
          database.SetPropValue(QStringLiteral("LoginPrompt"), true);
          query.SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
        });
    return file;
  };
  const auto direct = [&](const QString& alias, const QString& user) {
    const QString file = folder_ + QStringLiteral("/direct_%1_%2.jqf").arg(alias, user);
    WriteReport<TjqVEKDatabase, TjqVEKQuery>(
        file, QStringLiteral("ID"), [&](TjqVEKDatabase& database, TjqVEKQuery& query) {
          database.SetPropValue(QStringLiteral("LogonDatabase"), alias);
          database.SetPropValue(QStringLiteral("LogonUsername"), user);
          query.SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
        });
    return file;
  };
  // A Firebird database that asks for the login (the cancel comes before any attachment).
  const auto firebird = [&](const QString&, const QString&) {
    const QString file = folder_ + QStringLiteral("/firebird.jqf");
    WriteReport<TjqIBXDatabase, TjqIBXQuery>(
        file, QStringLiteral("ID"), [&](TjqIBXDatabase& database, TjqIBXQuery& query) {
          database.SetPropValue(QStringLiteral("DatabaseName"),
                                folder_ + QStringLiteral("/goods.fdb"));
          database.SetPropValue(QStringLiteral("Params"), QStringLiteral("user_name=SYSDBA"));
          database.SetPropValue(QStringLiteral("LoginPrompt"), true);
          query.SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
        });
    return file;
  };
  const QString cancelled = QStringLiteral("Соединение с сервером отменено.");
  const QString noLogon = QStringLiteral("Нет соединения с сервером.");
  const QString refused = QStringLiteral("ORA-01017"), locked = QStringLiteral("ORA-28000"),
                stopped = QStringLiteral("ORA-12541");
  const struct Case {
    const char* name;
    std::function<QString(const QString&, const QString&)> write;
    QString alias, user;
    QStringList answers;  // at each logon dialog: a password, or "" to cancel
    int logons;           // dialogs the logon shows before it ends
    QStringList boxes;    // what each message says, in order: the last is the notice
  } cases[] = {
      // The call-interface set asks three times, then gives up with its own words.
      {"call-interface, wrong password", oci, "ORCL", "scott", {"wrong"}, 3,
       {refused, refused, refused, QStringLiteral("NOE102")}},
      {"call-interface, locked account", oci, "ORCL", "clerk", {"tiger"}, 1, {locked}},
      {"call-interface, Cancel", oci, "ORCL", "scott", {""}, 1, {cancelled}},
      {"call-interface, no listener", oci, "STOPPED", "scott", {"tiger"}, 1, {stopped}},
      // The direct set asks three times, each refusal told once, the last by the notice.
      {"direct, wrong password", direct, "ORCL", "scott", {"wrong"}, 3,
       {refused, refused, refused}},
      {"direct, locked account", direct, "ORCL", "clerk", {"tiger"}, 3, {locked, locked, locked}},
      {"direct, Cancel after a refusal", direct, "ORCL", "scott", {"wrong", ""}, 2,
       {refused, cancelled}},
      {"direct, no listener", direct, "STOPPED", "scott", {"tiger"}, 3,
       {stopped, stopped, stopped}},
      // The Firebird set's prompt, cancelled, says so in the same words.
      {"Firebird, Cancel", firebird, "", "", {""}, 1, {cancelled}},
  };
  oci::test::WriteKey(QStringLiteral("\\Software\\Oracle"),
                      {{QStringLiteral("ORACLE_HOME"), oci::test::ServerHome()}});
  x_.StartServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString report = c.write(c.alias, c.user);
    {
      ScopedEnv file(kReportVariable, report.toLocal8Bit());
      ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
      ScopedEnv path("PATH", (oci::test::ServerHome() + QStringLiteral("/bin:") +
                              qEnvironmentVariable("PATH"))
                                 .toLocal8Bit());
      x_.StartChild(kChildVariable, QStringLiteral("LogonPreviewX11.") +
                                        QString::fromLatin1(::testing::UnitTest::GetInstance()
                                                                ->current_test_info()
                                                                ->name()));
    }
    // The preview the program starts with, from the main window, then the designer's preview
    // of the same report: no page, no preview, each message as expected and the notice last,
    // with the server's reason where the logon failed.
    const auto expectEnded = [&](const Seen& seen) {
      EXPECT_EQ(seen.logons, c.logons);
      EXPECT_EQ(seen.pages, 0);
      EXPECT_EQ(seen.previews, 0);
      const std::string told = seen.boxes.join(u'\n').toStdString();
      ASSERT_EQ(seen.boxes.size(), c.boxes.size()) << told;
      for (qsizetype i = 0; i < c.boxes.size(); ++i)
        EXPECT_TRUE(seen.boxes[i].contains(c.boxes[i])) << i << ": " << told;
      if (c.boxes.last() != cancelled) {
        EXPECT_TRUE(seen.boxes.last().startsWith(noLogon)) << told;
      }
    };
    {
      SCOPED_TRACE("main window");
      expectEnded(Answer(c.answers));
    }
    // The designer opens the report without asking for the logon the user just cancelled or
    // that failed, and says nothing: its data is asked for when a preview needs it.
    ASSERT_FALSE(design_.isEmpty());
    x_.ClickAt(design_);
    {
      SCOPED_TRACE("opening the designer");
      const Seen opened = Answer({});
      EXPECT_EQ(opened.logons, 0);
      EXPECT_EQ(opened.boxes, QStringList()) << opened.boxes.join(u'\n').toStdString();
    }
    ASSERT_FALSE(designerPreview_.isEmpty());
    {
      SCOPED_TRACE("designer");
      x_.ClickAt(designerPreview_);
      expectEnded(Answer(c.answers));
    }
    // The program answers: the preview asks for the logon again, and a Cancel there ends that
    // preview with its one notice.
    x_.ClickAt(designerPreview_);
    const Seen again = Answer({QString()});
    EXPECT_EQ(again.logons, 1);
    EXPECT_EQ(again.boxes, QStringList{cancelled});
    EXPECT_EQ(again.pages + again.previews, 0);
    x_.Finish();
  }
}

}  // namespace
}  // namespace quarnel::test
