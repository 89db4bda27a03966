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

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "app/db_form.h"
#include "app/main_form.h"
#include "app/startup.h"
#include "app/tests/dialog_query_report.h"
#include "designer/designer_form.h"
#include "designer/dock.h"
#include "designer/tests/x11/x11_session.h"
#include "app/tests/connections/logon_x11_session.h"
#include "engine/files/design_page.h"
#include "engine/preview/preview_form.h"
#include "oracle_direct/logon.h"
#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/oci_wrapper.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/rtl/strings.h"
#include "report_data/dialog_controls/controls.h"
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
const QString kInvoicePageCaption = QStringLiteral("Выбор заказчика");
// How long a window or file the test expects may take on a loaded machine, in ms.
constexpr int kWindowWait = 120000;

// ---- the child: the program's main window on the report, telling what it shows

// The parent asked to be told when the program waits for the user again; a window told first
// answers the question instead. The answer carries the number of the question it answers.
bool gSettledAsked = false;
QString gSettledQuestion;
// A dialog page standing open counts as waiting for the user.
bool gSettledOnPage = false;

// One line per window shown: kind, window id, title, text, and the points to click (the
// password box and the Cancel button of a logon dialog, "Дизайн..." of the main window, the
// preview button of the designer).
void Tell(QWidget* w) {
  if (!w->isVisible()) return;
  QString kind = QStringLiteral("other"), text, first, second;
  QStringList more;  // further points of a window with more than two
  if (auto* form = dynamic_cast<oci::TQKOciLoginFrm*>(w)) {
    kind = QStringLiteral("logon");
    first = Center(form->edtPassword);
    second = Center(form->btnCancel);
    // Asking for a new password: its two boxes.
    if (form->tbshtNewPassword->isVisible()) {
      kind = QStringLiteral("newpassword");
      first = Center(form->edtNewPassword);
      second = Center(form->edtVerify);
      text = form->Memo1->toPlainText();
    }
  } else if (auto* form = dynamic_cast<oradirect::TLogOnForm*>(w)) {
    kind = QStringLiteral("logon");
    first = Center(form->PasswordEdit);
    second = Center(form->CancelBtn);
    // The change of an expired password: the user name's box hides the new password.
    if (form->UsernameEdit->echoMode() == QLineEdit::Password) {
      kind = QStringLiteral("newpassword");
      first = Center(form->UsernameEdit);
      second = Center(form->PasswordEdit);
    }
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
  } else if (auto* files = qobject_cast<QFileDialog*>(w)) {
    // The file type the user picks for the export: CSV.
    kind = QStringLiteral("save");
    for (const QString& filter : files->nameFilters())
      if (filter.contains(QStringLiteral("*.csv"))) files->selectNameFilter(filter);
    if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      first = Center(edit);
  } else if (auto* preview = dynamic_cast<TjqPreviewForm*>(w)) {
    kind = QStringLiteral("preview");
    first = Center(preview->SaveBtn->Widget());
  } else if (w == fMain) {
    kind = QStringLiteral("main");
    first = Center(fMain->bDesign);
    second = Center(fMain->bDB);
  } else if (auto* list = dynamic_cast<TfDB*>(w)) {
    // The connection list: the name, the server field, then its "+" button.
    kind = QStringLiteral("connections");
    first = Center(list->eName);
    second = Center(list->eServer);
    more << Center(list->bAdd);
  } else if (auto* designer = dynamic_cast<TjqDesignerForm*>(w)) {
    kind = QStringLiteral("designer");
    first = Center(designer->FileBtn4);
  } else if (w->windowTitle() == kPageCaption || w->windowTitle() == kInvoicePageCaption) {
    // The edit box and OK of the page; the text lists what its drop-down boxes offer.
    kind = QStringLiteral("page");
    for (auto* edit : w->findChildren<QLineEdit*>())
      if (qobject_cast<QComboBox*>(edit->parentWidget()) == nullptr) first = Center(edit);
    for (auto* button : w->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("ОК")) second = Center(button);
    QStringList offered;
    for (auto* box : w->findChildren<QComboBox*>())
      for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
    text = offered.join(u'|');
  }
  text.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
  gSettledAsked = false;
  Say((QStringList{QStringLiteral("shown"), kind, QString::number(w->winId()), w->windowTitle(),
                   text, first, second} +
       more)
          .join(u'\t'));
}

// Every window shown is told once it stands where it is shown: exposed on the X server with the
// program about to wait, so that a click the parent sends lands on it.
class ShowWatch final : public QObject {
 public:
  // Whether windows shown are not yet told.
  bool Pending() const { return !pending_.isEmpty(); }

  // Tells the windows shown that stand exposed now (called as the event loop is about to wait);
  // one closed before it was told is not told. A window the X server never exposes (covered
  // whole by another) is told after a moment instead.
  void TellExposed() {
    for (qsizetype i = 0; i < pending_.size();) {
      QPointer<QWidget> w = pending_[i];
      if (w == nullptr || !w->isVisible()) {
        pending_.removeAt(i);
      } else if (w->windowHandle() != nullptr && w->windowHandle()->isExposed()) {
        pending_.removeAt(i);
        Tell(w);
      } else {
        ++i;
      }
    }
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(object);
    if (event->type() == QEvent::Show && w != nullptr && w->isWindow() &&
        !pending_.contains(w)) {
      QPointer<QWidget> shown(w);
      pending_ << shown;
      QTimer::singleShot(400, qApp, [this, shown] {
        if (!pending_.removeOne(shown)) return;
        if (shown) Tell(shown);
      });
    }
    return false;
  }

 private:
  QList<QPointer<QWidget>> pending_;
};

// Whether the program waits for the user in its main window or the designer (or on a dialog
// page when the parent asked so), its event loop about to sleep: no other modal window, no
// menu, no preview, every shown window told.
bool Settled(const ShowWatch& watch) {
  QWidget* modal = QApplication::activeModalWidget();
  if (watch.Pending() || QApplication::activePopupWidget() != nullptr ||
      (modal != nullptr && modal != fMain && dynamic_cast<TjqDesignerForm*>(modal) == nullptr &&
       !(gSettledOnPage && (modal->windowTitle() == kPageCaption ||
                            modal->windowTitle() == kInvoicePageCaption))))
    return false;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && dynamic_cast<TjqPreviewForm*>(w) != nullptr) return false;
  return true;
}

void RunChild() {
  // The program starts on an empty settings folder, as before, but in memory: it writes its
  // settings value by value, each synced to the disk, and the windows the tests open and close
  // need not wait for a loaded disk.
  QTemporaryDir settings(QStringLiteral("/dev/shm/quarnel-logon-XXXXXX"));
  std::optional<ScopedEnv> inMemory;
  if (settings.isValid()) inMemory.emplace("QUARNEL_CONFIG_DIR", settings.path().toLocal8Bit());
  ShowWatch watch;
  qApp->installEventFilter(&watch);
  TQuarnelApplication app;
  // "quit" on the input closes the main window, as the user leaves the program; "typed" asks
  // what the edit box of the page on screen holds, as the user reads it before OK; "copy"
  // puts the rest of its line on the clipboard; "settled N" asks to be told "settled N" once
  // the program waits for the user again with nothing left to answer.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   qApp, [&] {
                     watch.TellExposed();
                     if (gSettledAsked && Settled(watch)) {
                       gSettledAsked = false;
                       Say(QStringLiteral("settled ") + gSettledQuestion);
                     }
                   });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return;
    for (const QByteArray& said : QByteArray(buffer, int(n)).split('\n')) {
      // A question about what the user sees comes after the user's last keys and clicks: the
      // input the X server holds for the program is taken first.
      if (said.startsWith("typed") || said.startsWith("front") || said.startsWith("entries"))
        QGuiApplication::sync();
      if (said.startsWith("copy ")) {
        QApplication::clipboard()->setText(QString::fromUtf8(said.mid(5)));
        Say(QStringLiteral("copied"));
      } else if (said.startsWith("typed")) {
        QString text;
        if (QWidget* page = QApplication::activeModalWidget())
          for (auto* edit : page->findChildren<QLineEdit*>())
            if (qobject_cast<QComboBox*>(edit->parentWidget()) == nullptr) text = edit->text();
        Say(QStringLiteral("typed\t") + text);
      } else if (said.startsWith("front")) {
        // A message standing in front of the other windows: its window and text.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QString text = box ? box->text() : QString();
        text.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
        Say(box ? QStringLiteral("front\tbox\t%1\t%2").arg(box->winId()).arg(text)
                : QStringLiteral("front\tother"));
      } else if (said.startsWith("entries")) {
        // The connections the list holds, as its window lists them.
        Say(QStringLiteral("entries\t%1")
                .arg(fMain && fMain->DB ? fMain->DB->eDatabases->count() : -1));
      } else if (said.startsWith("settled")) {
        gSettledAsked = true;
        gSettledOnPage = said.startsWith("settled page");
        gSettledQuestion = QString::fromLatin1(said.mid(said.lastIndexOf(' ') + 1));
      } else if (said.startsWith("quit") && fMain != nullptr) {
        QTimer::singleShot(0, fMain, [] { fMain->Close(); });
      }
    }
  });
  Say(QStringLiteral("ready"));
  EXPECT_EQ(app.Run(qEnvironmentVariable(kReportVariable)), 0);
}

// ---- the parent

// A report whose dialog page lists Query1's ids in a drop-down box (fill sets up the set's
// database and query, named Database1 and Query1), over the goods table.
template <class Database, class Query>
void WriteReport(const QString& file, const QString& field,
                 const std::function<void(Database&, Query&)>& fill,
                 const QString& sql = QStringLiteral("SELECT id FROM preview_goods ORDER BY id")) {
  TQuarnelApplication app;
  WriteDialogQueryReport(
      file,
      [&](TjqPage& dialog) {
        dialog.FormCaption = kPageCaption;
        PlaceDatabaseAndQuery<Database, Query>(dialog, sql, fill);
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

// The client finds the private server's home where an installed client is found: the registry.
void UseServerHome() {
  oci::test::WriteKey(QStringLiteral("\\Software\\Oracle"),
                      {{QStringLiteral("ORACLE_HOME"), oci::test::ServerHome()}});
}

// A report of one Oracle set (the direct one when direct) over sql, logging on as user to
// alias; the call-interface set asks with its login prompt. Returns file.
QString WriteSetReport(const QString& file, bool direct, const QString& alias, const QString& user,
                       const QString& sql = QStringLiteral("SELECT id FROM preview_goods ORDER BY id")) {
  if (direct) {
    WriteReport<TjqVEKDatabase, TjqVEKQuery>(
        file, QStringLiteral("ID"),
        [&](TjqVEKDatabase& database, TjqVEKQuery& query) {
          database.SetPropValue(QStringLiteral("LogonDatabase"), alias);
          database.SetPropValue(QStringLiteral("LogonUsername"), user);
          query.SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
        },
        sql);
  } else {
    WriteReport<TjqOCIDatabase, TjqOCIQuery>(
        file, QStringLiteral("id"),
        [&](TjqOCIDatabase& database, TjqOCIQuery& query) {
          database.SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("RepDb"));
          database.SetPropValue(QStringLiteral("ServerName"), alias);
          database.SetPropValue(QStringLiteral("UserName"), user);
          database.SetPropValue(QStringLiteral("LoginPrompt"), true);
          query.SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
        },
        sql);
  }
  return file;
}

// What the user saw of one preview.
struct Seen {
  int logons = 0;
  int newPasswords = 0;  // windows asking for a new password
  QStringList boxes;  // the texts of the messages, in order
  int pages = 0;
  int previews = 0;
  QStringList offered;  // what the drop-down boxes of the page list
};

// The non-empty cells of a CSV export, read back as the export writes it (the ANSI code page).
QStringList CsvCells(const QString& file) {
  EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
  TStringList lines;
  lines.LoadFromFile(file);
  QStringList cells;
  for (const QString& line : lines.ToStringList())
    for (const QString& cell : line.split(u';', Qt::SkipEmptyParts))
      if (!cell.trimmed().isEmpty()) cells << cell.trimmed();
  return cells;
}

struct BandText;

// What one Oracle set's report places on its dialog page: its databases and queries.
struct SetPlacing {
  const char* name;
  std::function<void(TjqPage&)> place;
};

class LogonPreviewX11 : public ::testing::Test {
 protected:
  // Each set's report of the bands, its page holding what the set places and an edit box with an
  // OK button: previewed in the program typing typed, exported as CSV and its cells read back
  // against expected; the logons asked for are counted where logons is not negative.
  void PreviewEachSet(const QString& stem, const std::vector<SetPlacing>& sets,
                      const std::vector<BandText>& bands, const QString& typed,
                      const QStringList& expected, int logons);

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
    names.close();
    AddAlias("STOPPED", "orcl", server.Port() + 1);
  }
  // A report of one data band over the query sql placed in each set, with the text memo,
  // previewed and exported by the program: the exported cells are cells.
  void ExpectPrintedOverEachSet(const QString& name, const QString& sql, const char* memo,
                                const QStringList& cells);
  // Adds the network alias name of the database service on the private server's socket at port
  // (where nothing may listen); TearDown takes it away.
  static void AddAlias(const char* name, const char* service, int port) {
    QFile names(oci::test::ServerHome() + QStringLiteral("/network/admin/tnsnames.ora"));
    ASSERT_TRUE(names.open(QIODevice::Append));
    names.write(QStringLiteral("\n%1 =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)"
                               "(HOST = %2)(PORT = %3))\n    (CONNECT_DATA = (SERVICE_NAME = "
                               "%4)))\n")
                    .arg(QLatin1String(name),
                         QString::fromStdString(oci::test::Server()->SocketDir()))
                    .arg(port)
                    .arg(QLatin1String(service))
                    .toUtf8());
  }
  void TearDown() override {
    if (aliases_.isEmpty()) return;
    QFile names(oci::test::ServerHome() + QStringLiteral("/network/admin/tnsnames.ora"));
    if (names.open(QIODevice::WriteOnly | QIODevice::Truncate)) names.write(aliases_);
  }

  // PATH with the private server's client home first, as the program finds its client.
  static QByteArray ServerPath() {
    return (oci::test::ServerHome() + QStringLiteral("/bin:") + qEnvironmentVariable("PATH"))
        .toLocal8Bit();
  }

  // The program's main window on the report, in a child on the private X server.
  void StartProgram(const QString& report) {
    ScopedEnv file(kReportVariable, report.toLocal8Bit());
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    ScopedEnv path("PATH", ServerPath());
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    x_.StartChild(kChildVariable, QString::fromLatin1(test->test_suite_name()) + u'.' +
                                      QString::fromLatin1(test->name()));
  }

  // Types text into the focused box through xdotool's standard input. The texts typed are of
  // the keyboard's own letters, which need no pause between the keys (others go by the
  // clipboard).
  void TypeSecret(const QString& text) {
    ASSERT_TRUE(x_.Run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"),
                        QStringLiteral("--file"), QStringLiteral("-")},
                       text.toUtf8()));
  }

  // Gives the window the keyboard; false when it is no longer there.
  bool Focus(const QString& window) {
    return x_.Run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
  }

  // The child's answer to a question: the rest of its line after the tab. Lines telling windows
  // that come first are kept for NextShown.
  QString Reply(const QByteArray& question) {
    x_.child.write(question + '\n');
    const QString prefix = u'@' + QString::fromLatin1(question) + u'\t';
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
      while (x_.child.canReadLine()) {
        QString line = QString::fromUtf8(x_.child.readLine());
        while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
        if (line.startsWith(prefix)) return line.mid(prefix.size());
        if (line.startsWith(QStringLiteral("@shown\t")) ||
            line.startsWith(QStringLiteral("@settled ")))
          pending_ << line;
      }
      x_.child.waitForReadyRead(100);
    }
    return QStringLiteral("(no answer)");
  }

  // What the edit box of the child's page holds.
  QString Typed() { return Reply("typed"); }

  // How many connections the program's connection list holds.
  int Entries() {
    bool ok = false;
    const int count = Reply("entries").toInt(&ok);
    return ok ? count : -2;
  }

  // Answers the messages standing in front of every other window (an error while a dialog page
  // fills its lists), as the user does before going on, each noted in boxes.
  void AnswerBoxesInFront(QStringList& boxes) {
    for (int guard = 0; guard < 10; ++guard) {
      const QStringList front = Reply("front").split(u'\t');
      if (front.size() < 3 || front[0] != u"box") return;
      if (answered_.contains(front[1])) {
        // Answered already and still closing.
        QThread::msleep(100);
        continue;
      }
      answered_ << front[1];
      boxes << front[2];
      if (Focus(front[1])) x_.Key(QStringLiteral("Return"));
    }
  }

  // The child's next line telling a window, or {"settled"} when the child said it waits for the
  // user again; empty when nothing came within ms (a bound only a fault reaches).
  QStringList NextShown(int ms = kWindowWait) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      while (!pending_.isEmpty() || x_.child.canReadLine()) {
        // Only the line's end goes: empty fields at its end still count.
        QString line =
            pending_.isEmpty() ? QString::fromUtf8(x_.child.readLine()) : pending_.takeFirst();
        while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
        // Only the answer to the last question: the program may have told a window before it
        // read an earlier one, which the test took for that answer, and answered it later.
        if (line.startsWith(QStringLiteral("@settled "))) {
          if (line == QStringLiteral("@settled %1").arg(settledQuestions_))
            return {QStringLiteral("settled")};
          continue;
        }
        if (!line.startsWith(QStringLiteral("@shown\t"))) continue;
        QStringList fields = line.mid(1).split(u'\t');
        while (fields.size() < 7) fields << QString();
        // A message answered while it stood in front of a page is not answered again.
        if (answered_.contains(fields[2])) continue;
        return fields;
      }
      x_.child.waitForReadyRead(100);
    }
    ADD_FAILURE() << "the program showed nothing and did not settle within " << ms << " ms";
    return {};
  }

  // The next window the program shows after the one just answered, or an end when it waits
  // for the user again with nothing to answer (on a dialog page too when onPage): the child is
  // asked to say so.
  QStringList NextAfterAnswer(bool onPage = false) {
    x_.child.write((onPage ? "settled page " : "settled ") +
                   QByteArray::number(++settledQuestions_) + '\n');
    const QStringList shown = NextShown();
    return shown.size() == 1 ? QStringList() : shown;
  }

  // Answers what the program shows until it waits for the user again: every logon dialog
  // with the next answer (a password, or "" for Cancel, clicked), every message with Enter,
  // a dialog page with Escape (which leaves it standing: the program then waits on the page)
  // and a preview with Escape.
  Seen Answer(const QStringList& answers) {
    Seen seen;
    for (QStringList shown = NextShown(); shown.size() > 1; shown = NextAfterAnswer(true)) {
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
      if (kind == u"newpassword") {
        // The new password, typed twice.
        ++seen.newPasswords;
        for (const QString& box : {shown[5], shown[6]}) {
          x_.ClickAt(box);
          x_.Key(QStringLiteral("ctrl+a"));
          TypeSecret(newPassword_);
        }
        x_.Key(QStringLiteral("Return"));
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

  // "Дизайн..." of the main window: the designer opens on the report without a word, and its
  // preview button is noted.
  void OpenDesigner() {
    ASSERT_FALSE(design_.isEmpty());
    x_.ClickAt(design_);
    for (QStringList shown = NextShown(); shown.size() > 1; shown = NextShown()) {
      ASSERT_NE(shown[1], u"box") << shown[4].toStdString();
      if (shown[1] == u"designer") {
        designerPreview_ = shown[5];
        break;
      }
    }
    ASSERT_FALSE(designerPreview_.isEmpty());
  }

  // Previews the report as the user does: logs on with scott's password, types typed into the
  // page's edit box and presses its OK, and saves the preview as CSV into exported.
  Seen PreviewAndExport(const QString& typed, const QString& exported) {
    Seen seen;
    QString previewWindow;
    for (QStringList shown = NextShown(); shown.size() > 1; shown = NextAfterAnswer()) {
      const QString& kind = shown[1];
      if (kind == u"main" || kind == u"designer") {
        (kind == u"main" ? design_ : designerPreview_) = shown[5];
      } else if (kind == u"logon") {
        ++seen.logons;
        x_.ClickAt(shown[5]);
        x_.Key(QStringLiteral("ctrl+a"));
        TypeSecret(QStringLiteral("tiger"));
        x_.Key(QStringLiteral("Return"));
      } else if (kind == u"page") {
        ++seen.pages;
        seen.offered = shown[4].split(u'|', Qt::SkipEmptyParts);
        AnswerBoxesInFront(seen.boxes);
        // xdotool loses letters outside the keyboard's layout on a loaded machine: the user
        // pastes the text, looks, and pastes again.
        x_.child.write("copy " + typed.toUtf8() + "\n");
        for (int attempt = 0; attempt < 5 && Typed() != typed; ++attempt) {
          x_.ClickAt(shown[5]);
          x_.Key(QStringLiteral("ctrl+a"));
          x_.Key(QStringLiteral("ctrl+v"));
        }
        EXPECT_EQ(Typed(), typed);
        x_.ClickAt(shown[6]);
      } else if (kind == u"preview") {
        ++seen.previews;
        previewWindow = shown[2];
        x_.ClickAt(shown[5]);
      } else if (kind == u"save") {
        x_.ClickAt(shown[5]);
        x_.Key(QStringLiteral("ctrl+a"));
        TypeSecret(exported);
        x_.Key(QStringLiteral("Return"));
      } else if (kind == u"other" && shown[3] == QStringLiteral("Экспорт в CSV")) {
        // The export's options, taken as they are; the preview closes once the file is there.
        if (Focus(shown[2])) x_.Key(QStringLiteral("Return"));
        // The export puts its file in place only once it is whole.
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(exported) && clock.elapsed() < kWindowWait) QThread::msleep(50);
        if (Focus(previewWindow)) x_.Key(QStringLiteral("Escape"));
      } else if (kind == u"box") {
        seen.boxes << shown[4];
        if (Focus(shown[2])) x_.Key(QStringLiteral("Return"));
      }
    }
    return seen;
  }

  LogonX11Session x_;
  QString newPassword_;  // what a window asking for a new password is given
  QString folder_;
  QByteArray aliases_;
  QString design_, designerPreview_;
  QStringList pending_;   // lines telling windows, read while waiting for an answer
  QStringList answered_;  // windows answered before they were told
  int settledQuestions_ = 0;  // "settled" questions asked of the program
};

constexpr int kLogonEndCases = 9;

// One case of the table below per test, so that the suite runs them side by side.
class LogonEnds : public LogonPreviewX11, public ::testing::WithParamInterface<int> {};

TEST_P(LogonEnds, AFailedOrCancelledLogonEndsThePreviewWithOneNotice) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  const auto oci = [&](const QString& alias, const QString& user) {
    return WriteSetReport(folder_ + QStringLiteral("/oci_%1_%2.jqf").arg(alias, user), false,
                          alias, user);
  };
  const auto direct = [&](const QString& alias, const QString& user) {
    return WriteSetReport(folder_ + QStringLiteral("/direct_%1_%2.jqf").arg(alias, user), true,
                          alias, user);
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
  static_assert(std::size(cases) == kLogonEndCases);
  UseServerHome();
  x_.StartServer();
  {
    const Case& c = cases[GetParam()];
    SCOPED_TRACE(c.name);
    const QString report = c.write(c.alias, c.user);
    ASSERT_NO_FATAL_FAILURE(StartProgram(report));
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

INSTANTIATE_TEST_SUITE_P(EachCase, LogonEnds, ::testing::Range(0, kLogonEndCases));

// The report of the query over each Oracle set as scott with a logon prompt, in the folder:
// the call-interface set's file and the direct set's.
std::pair<QString, QString> WriteOverBothSets(const QString& folder, const QString& name,
                                              const QString& sql) {
  const QString orcl = QStringLiteral("ORCL"), scott = QStringLiteral("scott");
  return {WriteSetReport(folder + QStringLiteral("/oci_") + name + QStringLiteral(".jqf"), false,
                         orcl, scott, sql),
          WriteSetReport(folder + QStringLiteral("/direct_") + name + QStringLiteral(".jqf"), true,
                         orcl, scott, sql)};
}

// A mistake in the report's Oracle SQL, met after a good logon: the message names Oracle's
// error and its words, in each set, not the words of the server behind the client.
TEST_F(LogonPreviewX11, AMistakeInTheQueryShowsOraclesError) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  // AS before a table's alias: Oracle's parser ends the statement there.
  const QString sql = QStringLiteral("SELECT g.id FROM preview_goods AS g ORDER BY g.id");
  const auto [oci, direct] = WriteOverBothSets(folder_, QStringLiteral("mistake"), sql);
  UseServerHome();
  x_.StartServer();
  for (const QString& report : {oci, direct}) {
    SCOPED_TRACE(report.toStdString());
    ASSERT_NO_FATAL_FAILURE(StartProgram(report));
    const Seen seen = Answer({QStringLiteral("tiger")});
    const std::string told = seen.boxes.join(u'\n').toStdString();
    EXPECT_EQ(seen.logons, 1);
    EXPECT_EQ(seen.previews, 0);
    ASSERT_FALSE(seen.boxes.isEmpty());
    EXPECT_TRUE(seen.boxes.join(u'\n').contains(
        QStringLiteral("ORA-00933: SQL command not properly ended")))
        << told;
    EXPECT_FALSE(seen.boxes.join(u'\n').contains(QStringLiteral("syntax error"))) << told;
    x_.Finish();
  }
}

// ---- an invoice report per customer, as an Oracle report author builds one

// Runs Oracle SQL as scott, or as user, through the client both sets load.
void ExecOracle(const QStringList& statements, const QString& alias = QStringLiteral("ORCL"),
                const QString& user = QStringLiteral("scott"),
                const QString& password = QStringLiteral("tiger")) {
  oci::TOCIEnvironment env(0, oci::TOCIErrorHook{}, oci::TOCIErrorHook{}, nullptr);
  oci::TOCIService service(&env);
  service.SetNonBlocking(false);
  oci::TOCIServer server(&service);
  oci::TOCISession session(&service);
  server.Attach(alias);
  session.BeginSession(user, password, oci::amDefault);
  auto* err = static_cast<OCIError*>(env.Error()->Handle);
  for (const QString& sql : statements) {
    OCIStmt* stmt = nullptr;
    oci::OCIHandleAlloc(env.Handle, reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
    const QByteArray text = oci::ToClientText(sql);
    sword status =
        oci::OCIStmtPrepare(stmt, err, reinterpret_cast<const OraText*>(text.constData()),
                            static_cast<ub4>(text.size()), OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (status == OCI_SUCCESS)
      status = oci::OCIStmtExecute(static_cast<OCISvcCtx*>(service.Handle), stmt, err, 1, 0,
                                   nullptr, nullptr, OCI_COMMIT_ON_SUCCESS);
    oci::OCIHandleFree(stmt, OCI_HTYPE_STMT);
    env.Error()->Check(nullptr, QStringLiteral("OCIStmtExecute"), status);
  }
}

// A band of a report's first page with its one memo.
struct BandText {
  TjqBandType type;
  const char* data;  // the data set of a data band
  const char* memo;
};

// A report of two pages: a dialog page (its caption kInvoicePageCaption) holding what place puts
// there, and the first page with the bands, named Band1, Band2... in order.
void WriteBandsReport(const QString& file, const std::function<void(TjqPage&)>& place,
                      const std::vector<BandText>& bands) {
  TQuarnelApplication app;
  TComponent owner;
  TjqReport report(&owner);
  report.Pages->Add();
  TjqPage& dialog = *report.Pages->Pages(report.Pages->Add());
  dialog.PageKind = ptDialog;
  dialog.FormCaption = kInvoicePageCaption;
  place(dialog);
  TjqPage& page = *report.Pages->Pages(0);
  int top = 20;
  for (size_t i = 0; i < bands.size(); ++i) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("Band%1").arg(i + 1);
    band->SetBandType(bands[i].type);
    band->SetBounds(0, top, 700, 20);
    band->FormatStr = QString::fromUtf8(bands[i].data);
    page.Add(std::move(band));
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo%1").arg(i + 1);
    memo->SetBounds(10, top + 2, 680, 16);
    memo->Memo.Add(QString::fromUtf8(bands[i].memo));
    page.Add(std::move(memo));
    top += 40;
  }
  report.SaveToFile(file);
}

// A dialog-page object of class T named name.
template <class T>
T* Placed(TjqPage& dialog, const char* name) {
  auto made = std::make_unique<T>();
  T* object = made.get();
  dialog.Add(std::move(made));
  object->SetPropValue(QStringLiteral("Name"), QString::fromLatin1(name));
  return object;
}

// The database object of a dialog page, Database1, as scott over ORCL: the call-interface
// set's (named RepDb for its queries, asking for the password) and the direct set's.
void PlaceOciDatabase(TjqPage& dialog) {
  auto* database = Placed<TjqOCIDatabase>(dialog, "Database1");
  database->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("RepDb"));
  database->SetPropValue(QStringLiteral("ServerName"), QStringLiteral("ORCL"));
  database->SetPropValue(QStringLiteral("UserName"), QStringLiteral("scott"));
  database->SetPropValue(QStringLiteral("LoginPrompt"), true);
}

void PlaceDirectDatabase(TjqPage& dialog) {
  auto* database = Placed<TjqVEKDatabase>(dialog, "Database1");
  database->SetPropValue(QStringLiteral("LogonDatabase"), QStringLiteral("ORCL"));
  database->SetPropValue(QStringLiteral("LogonUsername"), QStringLiteral("scott"));
}

// The edit box Edit1 (its text "Edit" unless emptied) and the OK button of a dialog page,
// which closes the page.
TjqButtonControl* PlaceEditAndOk(TjqPage& dialog, bool emptied = false) {
  auto* edit = Placed<TjqEditControl>(dialog, "Edit1");
  edit->SetBounds(20, 60, 200, 21);
  if (emptied) edit->SetPropValue(QStringLiteral("TEXT"), QString());
  auto* button = Placed<TjqButtonControl>(dialog, "Button1");
  button->SetBounds(20, 100, 80, 25);
  button->SetPropValue(QStringLiteral("CAPTION"), QStringLiteral("ОК"));
  button->SetPropValue(QStringLiteral("MODALRESULT"), 1);
  return button;
}

// The controls of a dialog page the user meets: a drop-down box of the query Names' field, the
// edit box Edit1 and the OK button, whose script is okScript.
void PlacePageControls(TjqPage& dialog, const QString& field, const QString& okScript) {
  auto* box = Placed<TjqDBLookupControl>(dialog, "NamesBox");
  box->SetBounds(20, 20, 200, 21);
  box->SetPropValue(QStringLiteral("LISTSOURCE"), QStringLiteral("Names"));
  box->SetPropValue(QStringLiteral("KEYFIELD"), field);
  box->SetPropValue(QStringLiteral("LISTFIELD"), field);
  PlaceEditAndOk(dialog, true)->Script.SetText(okScript);
}

// An invoice report per customer over each Oracle set, as its author checks it: the dialog page
// lists the customers from an Oracle query and takes the start of a name, found in any case
// (UPPER of Cyrillic in LIKE); each customer prints its order lines, its money total and the
// grand total, exported as CSV from the preview and read back.
TEST_F(LogonPreviewX11, AnInvoiceReportAsksForTheCustomerAndExportsItsTotals) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  // The orders set, made through the client: money of NUMBER(12,2), a line without a price,
  // dates, a CLOB, Cyrillic names in every case; "иван" starts three of the four names.
  UseServerHome();
  {
    ScopedEnv path("PATH", ServerPath());
    oci::test::Server()->Exec("DROP TABLE IF EXISTS inv_lines, inv_customers;", "orcl");
    ASSERT_NO_THROW(ExecOracle({
        QStringLiteral("CREATE TABLE inv_customers (cust_id NUMBER(6) PRIMARY KEY, "
                       "name VARCHAR2(40), region CHAR(6))"),
        QStringLiteral("CREATE TABLE inv_lines (line_id NUMBER(6) PRIMARY KEY, "
                       "cust_id NUMBER(6), item VARCHAR2(30), qty NUMBER(6), "
                       "price NUMBER(12,2), ordered DATE, shipped TIMESTAMP, note CLOB)"),
        QStringLiteral("INSERT INTO inv_customers VALUES (1, 'Иванов Пётр', 'ЮГ')"),
        QStringLiteral("INSERT INTO inv_customers VALUES (2, 'ИВАНОВА Анна', 'СЕВЕР')"),
        QStringLiteral("INSERT INTO inv_customers VALUES (3, 'Петров Иван', NULL)"),
        QStringLiteral("INSERT INTO inv_customers VALUES (4, 'иванцов', 'ЮГ')"),
        QStringLiteral("INSERT INTO inv_lines VALUES (1, 1, 'Стол', 2, 1250.50, "
                       "DATE '2026-01-05', TIMESTAMP '2026-01-06 10:00:00.25', 'срочно')"),
        QStringLiteral("INSERT INTO inv_lines VALUES (2, 1, 'Стул', 4, 333.33, "
                       "DATE '2026-01-05', NULL, NULL)"),
        QStringLiteral("INSERT INTO inv_lines VALUES (3, 2, 'Лампа', 1, 99.99, "
                       "DATE '2026-02-01', NULL, 'хрупкое')"),
        QStringLiteral("INSERT INTO inv_lines VALUES (4, 2, 'Шкаф', 3, NULL, "
                       "DATE '2026-02-01', NULL, NULL)"),
        QStringLiteral("INSERT INTO inv_lines VALUES (5, 3, 'Полка', 7, 10.10, "
                       "DATE '2026-03-01', NULL, NULL)"),
        QStringLiteral("INSERT INTO inv_lines VALUES (6, 4, 'Ковёр', 1, 12345678.91, "
                       "DATE '2026-03-02', NULL, NULL)"),
    }));
  }
  const QString names[3] = {QStringLiteral("Names"), QStringLiteral("Master"),
                            QStringLiteral("Lines")};
  const QString masterSql = QStringLiteral(
      "SELECT cust_id, name FROM inv_customers WHERE UPPER(name) LIKE UPPER(:p) || '%' "
      "ORDER BY cust_id");
  const QString sqls[3] = {
      QStringLiteral("SELECT name FROM inv_customers ORDER BY cust_id"), masterSql,
      QStringLiteral("SELECT item, qty * price amount, ordered, shipped, note FROM inv_lines "
                     "WHERE cust_id = :cust_id ORDER BY line_id")};
  const auto oci = [&](TjqPage& dialog) {
    PlaceOciDatabase(dialog);
    TjqOCIQuery* queries[3];
    for (int i = 0; i < 3; ++i) {
      queries[i] = Placed<TjqOCIQuery>(dialog, names[i].toLatin1().constData());
      queries[i]->SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
      queries[i]->SetPropValue(QStringLiteral("SQL"), sqls[i]);
    }
    // The start of the name is the edit box's text; the lines follow the master.
    queries[1]->SetParamType(0, ftString);
    queries[1]->SetParamKind(0, 1);
    queries[1]->SetParamText(0, QStringLiteral("Edit1.Text"));
    queries[2]->SetPropValue(QStringLiteral("DataSource"), QStringLiteral("Master"));
    return QString();
  };
  const auto direct = [&](TjqPage& dialog) {
    PlaceDirectDatabase(dialog);
    TjqVEKQuery* queries[3];
    for (int i = 0; i < 3; ++i) {
      queries[i] = Placed<TjqVEKQuery>(dialog, names[i].toLatin1().constData());
      queries[i]->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
      queries[i]->SetPropValue(QStringLiteral("SQL"), i == 1 ? QString() : sqls[i]);
    }
    queries[2]->Query()->DeclareVariable(QStringLiteral("cust_id"), 3);
    queries[2]->SetPropValue(QStringLiteral("Master"), QStringLiteral("Master"));
    queries[2]->SetPropValue(QStringLiteral("MasterField"), QStringLiteral("CUST_ID"));
    // The set's queries take no values from the page: the author's script on OK puts the typed
    // text into the master's SQL as a literal.
    return QStringLiteral(
        "Master.SQL := 'SELECT cust_id, name FROM inv_customers WHERE UPPER(name) LIKE "
        "UPPER(''' + Edit1.Text + ''') || ''%'' ORDER BY cust_id'");
  };
  const struct {
    const char* name;
    std::function<QString(TjqPage&)> place;
  } sets[] = {{"call-interface", oci}, {"direct", direct}};
  // Each customer, its lines (a line without a price prints 0), its total; the grand total.
  const QStringList invoices =
      QStringList{QStringLiteral("C:Иванов Пётр"),  QStringLiteral("L:Стол=2501"),
                  QStringLiteral("L:Стул=1333,32"), QStringLiteral("S:3834,32"),
                  QStringLiteral("C:ИВАНОВА Анна"), QStringLiteral("L:Лампа=99,99"),
                  QStringLiteral("L:Шкаф=0"),       QStringLiteral("S:99,99"),
                  QStringLiteral("C:иванцов"),      QStringLiteral("L:Ковёр=12345678,91"),
                  QStringLiteral("S:12345678,91"),  QStringLiteral("T:12349613,22")};
  x_.StartServer();
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    const QString report = folder_ + QStringLiteral("/invoice_%1.jqf").arg(set.name);
    const QString exported = folder_ + QStringLiteral("/invoice_%1.csv").arg(set.name);
    WriteBandsReport(report,
                     [&](TjqPage& dialog) {
                       PlacePageControls(dialog, QStringLiteral("NAME"), set.place(dialog));
                     },
                     {{btMasterData, "DialogForm._Master", "C:[DialogForm.Master.\"NAME\"]"},
                      {btDetailData, "DialogForm._Lines",
                       "L:[DialogForm.Lines.\"ITEM\"]=[DialogForm.Lines.\"AMOUNT\"]"},
                      {btDetailFooter, "", "S:[SUM([DialogForm.Lines.\"AMOUNT\"], Band2)]"},
                      {btReportSummary, "", "T:[SUM([DialogForm.Lines.\"AMOUNT\"], Band2)]"}});
    ASSERT_NO_FATAL_FAILURE(StartProgram(report));
    const auto expectInvoices = [&](const Seen& seen) {
      EXPECT_EQ(seen.pages, 1);
      EXPECT_EQ(seen.previews, 1);
      EXPECT_EQ(seen.boxes, QStringList()) << seen.boxes.join(u'\n').toStdString();
      EXPECT_EQ(seen.offered,
                (QStringList{QStringLiteral("Иванов Пётр"), QStringLiteral("ИВАНОВА Анна"),
                             QStringLiteral("Петров Иван"), QStringLiteral("иванцов")}));
      EXPECT_EQ(CsvCells(exported), invoices);
    };
    {
      SCOPED_TRACE("main window");
      const Seen seen = PreviewAndExport(QStringLiteral("иван"), exported);
      EXPECT_EQ(seen.logons, 1);
      expectInvoices(seen);
    }
    // The designer's preview of the same report, as its author checks it while building.
    ASSERT_NO_FATAL_FAILURE(OpenDesigner());
    QFile::remove(exported);
    x_.ClickAt(designerPreview_);
    {
      SCOPED_TRACE("designer");
      expectInvoices(PreviewAndExport(QStringLiteral("иван"), exported));
    }
    x_.Finish();
  }
}

// A block the dialog page's OK runs, over each Oracle set, that commits, rolls back and commits
// again: what it committed is seen from another session while the program still runs, and what
// its ROLLBACK undid is not.
TEST_F(LogonPreviewX11, ABlockOfTheDialogPageCommitsWhereItStands) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  UseServerHome();
  const QString block = QStringLiteral(
      "begin insert into run_log (id, note) values (1, 'kept'); commit; "
      "insert into run_log (id, note) values (2, 'undone'); rollback; "
      "insert into run_log (id, note) values (3, 'after'); commit; end;");
  const QString names = QStringLiteral("SELECT id FROM preview_goods ORDER BY id");
  const auto oci = [&](TjqPage& dialog) {
    PlaceOciDatabase(dialog);
    for (const char* name : {"Names", "Logger"}) {
      auto* query = Placed<TjqOCIQuery>(dialog, name);
      query->SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
      query->SetPropValue(QStringLiteral("SQL"), *name == 'N' ? names : block);
    }
  };
  const auto direct = [&](TjqPage& dialog) {
    PlaceDirectDatabase(dialog);
    for (const char* name : {"Names", "Logger"}) {
      auto* query = Placed<TjqVEKQuery>(dialog, name);
      query->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
      query->SetPropValue(QStringLiteral("SQL"), *name == 'N' ? names : block);
    }
  };
  const struct {
    const char* name;
    std::function<void(TjqPage&)> place;
  } sets[] = {{"call-interface", oci}, {"direct", direct}};
  x_.StartServer();
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    {
      ScopedEnv path("PATH", ServerPath());
      oci::test::Server()->Exec("DROP TABLE IF EXISTS run_log;", "orcl");
      ASSERT_NO_THROW(ExecOracle(
          {QStringLiteral("CREATE TABLE run_log (id NUMBER(6) PRIMARY KEY, note VARCHAR2(10))")}));
    }
    const QString report = folder_ + QStringLiteral("/block_%1.jqf").arg(set.name);
    const QString exported = folder_ + QStringLiteral("/block_%1.csv").arg(set.name);
    WriteBandsReport(report,
                     [&](TjqPage& dialog) {
                       set.place(dialog);
                       PlacePageControls(dialog, QStringLiteral("ID"),
                                         QStringLiteral("Logger.ExecSQL"));
                     },
                     {{btReportSummary, "", "T:ran"}});
    ASSERT_NO_FATAL_FAILURE(StartProgram(report));
    const Seen seen = PreviewAndExport(QStringLiteral("x"), exported);
    EXPECT_EQ(seen.logons, 1);
    EXPECT_EQ(seen.pages, 1);
    EXPECT_EQ(seen.previews, 1);
    EXPECT_EQ(seen.boxes, QStringList()) << seen.boxes.join(u'\n').toStdString();
    EXPECT_EQ(CsvCells(exported), QStringList{QStringLiteral("T:ran")});
    // Another session, the program still running.
    EXPECT_EQ(oci::test::Server()->Value(
                  "SELECT string_agg(id || ':' || note, ',' ORDER BY id) FROM run_log", "orcl"),
              "1:kept,3:after");
    x_.Finish();
  }
}

// An error raised in the author's own function under the report's query: the message shows
// Oracle's stack, the error first and then the unit it came from, in each set.
TEST_F(LogonPreviewX11, AnErrorOfTheAuthorsFunctionShowsItsStack) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  UseServerHome();
  {
    ScopedEnv path("PATH", ServerPath());
    ASSERT_NO_THROW(ExecOracle({QStringLiteral(
        "CREATE OR REPLACE FUNCTION preview_price(n NUMBER) RETURN NUMBER IS\n"
        "BEGIN\n  RAISE_APPLICATION_ERROR(-20001, 'no price');\nEND;")}));
  }
  const QString sql =
      QStringLiteral("SELECT id FROM preview_goods WHERE preview_price(id) > 0 ORDER BY id");
  const auto [oci, direct] = WriteOverBothSets(folder_, QStringLiteral("stack"), sql);
  x_.StartServer();
  for (const QString& report : {oci, direct}) {
    SCOPED_TRACE(report.toStdString());
    ASSERT_NO_FATAL_FAILURE(StartProgram(report));
    const Seen seen = Answer({QStringLiteral("tiger")});
    const QString told = seen.boxes.join(u'\n');
    EXPECT_EQ(seen.previews, 0);
    // The box shows the stack's lines one after the other.
    EXPECT_TRUE(told.simplified().contains(
        QStringLiteral("ORA-20001: no price ORA-06512: at \"SCOTT.PREVIEW_PRICE\", line 3")))
        << told.toStdString();
    x_.Finish();
  }
}

// An orders report whose query reads a TIMESTAMP WITH TIME ZONE column and an expression
// without an alias, as its author writes it over either set: the field list names the
// expression by its text, and the printed and exported time keeps its zone.
TEST_F(LogonPreviewX11, AZonedTimeAndAnUnnamedExpressionPrintAsOraclesFields) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  UseServerHome();
  {
    ScopedEnv path("PATH", ServerPath());
    oci::test::Server()->Exec("DROP TABLE IF EXISTS tz_orders;", "orcl");
    ASSERT_NO_THROW(ExecOracle({
        QStringLiteral("CREATE TABLE tz_orders (id NUMBER(4), placed TIMESTAMP WITH TIME ZONE, "
                       "amount NUMBER(10,2))"),
        QStringLiteral("INSERT INTO tz_orders VALUES (1, "
                       "TIMESTAMP '2026-03-01 10:00:00 America/Argentina/Buenos_Aires', 100.5)"),
        QStringLiteral("INSERT INTO tz_orders VALUES (2, "
                       "TIMESTAMP '2026-03-01 10:00:00.25 -05:00', 7)"),
    }));
  }
  ExpectPrintedOverEachSet(
      QStringLiteral("zoned"),
      QStringLiteral("SELECT id, placed, amount * 2 FROM tz_orders ORDER BY id"),
      "O:[DialogForm.Orders.\"ID\"] [DialogForm.Orders.\"PLACED\"] "
      "[DialogForm.Orders.\"AMOUNT*2\"]",
      {QStringLiteral("O:1 01-MAR-26 10.00.00.000000 AM America/Argentina/Buenos_Aires 201"),
       QStringLiteral("O:2 01-MAR-26 10.00.00.250000 AM -05:00 14")});
}

// An orders report whose query reads an INTERVAL DAY(3) TO SECOND(2) column and intervals made
// by a literal and NUMTODSINTERVAL: each prints and exports with its type's digits.
TEST_F(LogonPreviewX11, IntervalsPrintWithTheirTypesDigits) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  UseServerHome();
  {
    ScopedEnv path("PATH", ServerPath());
    oci::test::Server()->Exec("DROP TABLE IF EXISTS iv_orders;", "orcl");
    ASSERT_NO_THROW(ExecOracle({
        QStringLiteral("CREATE TABLE iv_orders (id NUMBER(4), took INTERVAL DAY(3) TO SECOND(2))"),
        QStringLiteral("INSERT INTO iv_orders VALUES (1, INTERVAL '1 2' DAY TO HOUR)"),
    }));
  }
  ExpectPrintedOverEachSet(
      QStringLiteral("intervals"),
      QStringLiteral("SELECT id, took, INTERVAL '5' YEAR y, NUMTODSINTERVAL(90, 'SECOND') s "
                     "FROM iv_orders"),
      "O:[DialogForm.Orders.\"ID\"] [DialogForm.Orders.\"TOOK\"] [DialogForm.Orders.\"Y\"] "
      "[DialogForm.Orders.\"S\"]",
      {QStringLiteral("O:1 +001 02:00:00.00 +05-00 +000000000 00:01:30.000000000")});
}

void LogonPreviewX11::ExpectPrintedOverEachSet(const QString& name, const QString& sql,
                                               const char* memo, const QStringList& cells) {
  const auto oci = [&](TjqPage& dialog) {
    PlaceOciDatabase(dialog);
    auto* query = Placed<TjqOCIQuery>(dialog, "Orders");
    query->SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
  };
  const auto direct = [&](TjqPage& dialog) {
    PlaceDirectDatabase(dialog);
    auto* query = Placed<TjqVEKQuery>(dialog, "Orders");
    query->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
  };
  const struct {
    const char* name;
    std::function<void(TjqPage&)> place;
  } sets[] = {{"call-interface", oci}, {"direct", direct}};
  x_.StartServer();
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    const QString report = folder_ + QStringLiteral("/%1_%2.jqf").arg(name, set.name);
    const QString exported = folder_ + QStringLiteral("/%1_%2.csv").arg(name, set.name);
    WriteBandsReport(report,
                     [&](TjqPage& dialog) {
                       set.place(dialog);
                       PlaceEditAndOk(dialog);
                     },
                     {{btMasterData, "DialogForm._Orders", memo}});
    ASSERT_NO_FATAL_FAILURE(StartProgram(report));
    const Seen seen = PreviewAndExport(QStringLiteral("x"), exported);
    EXPECT_EQ(seen.logons, 1);
    EXPECT_EQ(seen.pages, 1);
    EXPECT_EQ(seen.previews, 1);
    EXPECT_EQ(seen.boxes, QStringList()) << seen.boxes.join(u'\n').toStdString();
    EXPECT_EQ(CsvCells(exported), cells);
    x_.Finish();
  }
}

// The error of Oracle SQL run as user; empty when it ran.
std::string OracleError(const QString& sql, const QString& user, const QString& password) {
  try {
    ExecOracle({sql}, QStringLiteral("ORCL"), user, password);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// An account locked and a password expired by ALTER USER, as the administrator does it, then a
// logon with that password in each set: the set says so and asks for a new password twice, and
// the preview goes on to the report's dialog page with the new one.
TEST_F(LogonPreviewX11, AnExpiredPasswordIsChangedAndThePreviewGoesOn) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  PgCluster& server = *oci::test::Server();
  const QString oci = WriteSetReport(folder_ + QStringLiteral("/oci_expired.jqf"), false,
                                     QStringLiteral("ORCL"), QStringLiteral("payroll"));
  const QString direct = WriteSetReport(folder_ + QStringLiteral("/direct_expired.jqf"), true,
                                        QStringLiteral("ORCL"), QStringLiteral("payroll"));
  UseServerHome();
  // The administrator, who may change accounts.
  server.Exec(
      "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'sysman') THEN "
      "CREATE ROLE sysman LOGIN CREATEROLE PASSWORD 'manager'; END IF; END$$;");
  {
    // The compatibility schema, where the account's state is kept, is there after a logon.
    ScopedEnv path("PATH", ServerPath());
    ASSERT_NO_THROW(ExecOracle({}));
  }
  x_.StartServer();
  const struct {
    const char* report;
    QStringList boxes;  // the call-interface set tells the server's error first
  } sets[] = {{"oci", {QStringLiteral("ORA-28001")}}, {"direct", {}}};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.report);
    server.Exec(
        "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'payroll') THEN "
        "CREATE ROLE payroll; END IF; END$$; ALTER ROLE payroll LOGIN PASSWORD 'oldpw';"
        "GRANT SELECT ON preview_goods TO payroll;"
        "DELETE FROM qoci.accounts WHERE role_name = 'payroll';",
        "orcl");
    // What ALTER USER allows and refuses, tried once.
    if (&set == &sets[0]) {
      ScopedEnv path("PATH", ServerPath());
      const QString admin = QStringLiteral("sysman"), secret = QStringLiteral("manager");
      // Only an account that may change accounts does.
      EXPECT_NE(OracleError(QStringLiteral("ALTER USER payroll ACCOUNT LOCK"),
                            QStringLiteral("scott"), QStringLiteral("tiger"))
                    .find("ORA-01031: insufficient privileges"),
                std::string::npos);
      EXPECT_NE(OracleError(QStringLiteral("ALTER USER payroll PASSWORD EXPIRE"),
                            QStringLiteral("scott"), QStringLiteral("tiger"))
                    .find("ORA-01031: insufficient privileges"),
                std::string::npos);
      EXPECT_EQ(OracleError(QStringLiteral("ALTER USER payroll ACCOUNT LOCK"), admin, secret), "");
      EXPECT_EQ(server.Value("SELECT rolcanlogin::text FROM pg_roles WHERE rolname = 'payroll'"),
                "false");
      EXPECT_EQ(OracleError(QStringLiteral("ALTER USER payroll ACCOUNT UNLOCK"), admin, secret),
                "");
      const std::string missing =
          OracleError(QStringLiteral("ALTER USER nobody PASSWORD EXPIRE"), admin, secret);
      EXPECT_NE(missing.find("ORA-01918: user 'NOBODY' does not exist"), std::string::npos)
          << missing;
      // A form the server's roles do not give is named.
      EXPECT_NE(OracleError(QStringLiteral("CREATE USER hr IDENTIFIED BY hr"), admin, secret)
                    .find("ORA-03001: unimplemented feature: CREATE USER"),
                std::string::npos);
    }
    {
      ScopedEnv path("PATH", ServerPath());
      const QString admin = QStringLiteral("sysman"), secret = QStringLiteral("manager");
      EXPECT_EQ(OracleError(QStringLiteral("alter user PAYROLL password expire"), admin, secret),
                "");
    }
    newPassword_ = QStringLiteral("Salary7");
    ASSERT_NO_FATAL_FAILURE(StartProgram(set.report == std::string("oci") ? oci : direct));
    const Seen seen = Answer({QStringLiteral("oldpw")});
    const std::string told = seen.boxes.join(u'\n').toStdString();
    EXPECT_EQ(seen.logons, 1);
    EXPECT_EQ(seen.newPasswords, 1);
    ASSERT_EQ(seen.boxes.size(), set.boxes.size()) << told;
    for (qsizetype i = 0; i < set.boxes.size(); ++i)
      EXPECT_TRUE(seen.boxes[i].contains(set.boxes[i])) << told;
    EXPECT_EQ(seen.pages, 1) << told;
    EXPECT_EQ(server.Value("SELECT state FROM qoci.accounts WHERE role_name = 'payroll'", "orcl"),
              "OPEN");
    x_.Finish();
  }
}

void LogonPreviewX11::PreviewEachSet(const QString& stem, const std::vector<SetPlacing>& sets,
                                     const std::vector<BandText>& bands, const QString& typed,
                                     const QStringList& expected, int logons) {
  x_.StartServer();
  for (const SetPlacing& set : sets) {
    SCOPED_TRACE(set.name);
    const QString report = folder_ + QStringLiteral("/%1_%2.jqf").arg(stem, set.name);
    const QString exported = folder_ + QStringLiteral("/%1_%2.csv").arg(stem, set.name);
    QFile::remove(exported);
    WriteBandsReport(
        report,
        [&](TjqPage& dialog) {
          set.place(dialog);
          PlaceEditAndOk(dialog);
        },
        bands);
    ASSERT_NO_FATAL_FAILURE(StartProgram(report));
    const Seen seen = PreviewAndExport(typed, exported);
    if (logons >= 0) {
      EXPECT_EQ(seen.logons, logons);
    }
    EXPECT_EQ(seen.boxes, QStringList()) << seen.boxes.join(u'\n').toStdString();
    EXPECT_EQ(seen.previews, 1);
    EXPECT_EQ(CsvCells(exported), expected);
    x_.Finish();
  }
}

// A salary report over two servers, as an Oracle author writes one: a hierarchy of a join by
// CONNECT BY, a PIVOT, a recursive WITH, a NATURAL JOIN, a CHAR column's padding, MEDIAN and
// intervals from the first server, the bonuses from the second; each set logs on to both,
// previews and exports, and every figure reads back as Oracle gives it.
TEST_F(LogonPreviewX11, ASalaryReportOverTwoServersGivesOraclesFigures) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  PgCluster& server = *oci::test::Server();
  UseServerHome();
  // The second server's alias, beside the first.
  if (server.Value("SELECT count(*) FROM pg_database WHERE datname = 'hr'") == "0")
    server.CreateDatabase("hr", "scott");
  ASSERT_NO_FATAL_FAILURE(AddAlias("HR", "hr", server.Port()));
  {
    ScopedEnv path("PATH", ServerPath());
    server.Exec("DROP TABLE IF EXISTS sal_emp, sal_dept;", "orcl");
    server.Exec("DROP TABLE IF EXISTS sal_bonus;", "hr");
    ASSERT_NO_THROW(ExecOracle({
        QStringLiteral("CREATE TABLE sal_dept (deptno NUMBER(2) PRIMARY KEY, "
                       "dname VARCHAR2(14), region CHAR(5))"),
        QStringLiteral("CREATE TABLE sal_emp (empno NUMBER(4) PRIMARY KEY, ename VARCHAR2(10), "
                       "mgr NUMBER(4), sal NUMBER(7,2), deptno NUMBER(2), hired DATE)"),
        QStringLiteral("INSERT INTO sal_dept VALUES (10, 'ACCOUNTING', 'WEST')"),
        QStringLiteral("INSERT INTO sal_dept VALUES (20, 'RESEARCH', 'EAST')"),
        QStringLiteral("INSERT INTO sal_dept VALUES (30, 'SALES', 'WEST')"),
        QStringLiteral("INSERT INTO sal_emp VALUES (7839, 'KING', NULL, 5000, 10, "
                       "DATE '1981-11-17')"),
        QStringLiteral("INSERT INTO sal_emp VALUES (7566, 'JONES', 7839, 2975, 20, "
                       "DATE '1981-04-02')"),
        QStringLiteral("INSERT INTO sal_emp VALUES (7698, 'BLAKE', 7839, 2850, 30, "
                       "DATE '1981-05-01')"),
        QStringLiteral("INSERT INTO sal_emp VALUES (7788, 'SCOTT', 7566, 3000, 20, "
                       "DATE '1987-04-19')"),
        QStringLiteral("INSERT INTO sal_emp VALUES (7369, 'SMITH', 7788, 800, 20, "
                       "DATE '1980-12-17')"),
        QStringLiteral("INSERT INTO sal_emp VALUES (7499, 'ALLEN', 7698, 1600, 30, "
                       "DATE '1981-02-20')"),
    }));
    ASSERT_NO_THROW(ExecOracle(
        {
            QStringLiteral("CREATE TABLE sal_bonus (empno NUMBER(4), bonus NUMBER(7,2))"),
            QStringLiteral("INSERT INTO sal_bonus VALUES (7839, 500.25)"),
            QStringLiteral("INSERT INTO sal_bonus VALUES (7788, 300.5)"),
        },
        QStringLiteral("HR")));
  }
  // Each query of the report with the band's line; the second server's query comes last.
  const struct {
    const char* name;
    const char* sql;
    const char* memo;
  } queries[] = {
      {"Tree",
       "SELECT e.ename, d.dname, LEVEL lvl FROM sal_emp e JOIN sal_dept d ON d.deptno = "
       "e.deptno START WITH e.mgr IS NULL CONNECT BY PRIOR e.empno = e.mgr ORDER SIBLINGS BY "
       "e.ename",
       "H:[DialogForm.Tree.\"LVL\"]:[DialogForm.Tree.\"ENAME\"]:[DialogForm.Tree.\"DNAME\"]"},
      {"Pivot",
       "SELECT * FROM (SELECT deptno, sal FROM sal_emp) PIVOT (SUM(sal) FOR deptno IN "
       "(10 AS d10, 20 AS d20, 30 AS d30))",
       "P:[DialogForm.Pivot.\"D10\"]/[DialogForm.Pivot.\"D20\"]/[DialogForm.Pivot.\"D30\"]"},
      {"Chain",
       "WITH chain (empno, depth) AS (SELECT empno, 1 FROM sal_emp WHERE mgr IS NULL UNION ALL "
       "SELECT e.empno, c.depth + 1 FROM sal_emp e JOIN chain c ON e.mgr = c.empno) "
       "SELECT MAX(depth) depth, COUNT(*) cnt FROM chain",
       "W:[DialogForm.Chain.\"DEPTH\"]/[DialogForm.Chain.\"CNT\"]"},
      {"Natural", "SELECT COUNT(*) n FROM sal_emp NATURAL JOIN sal_dept",
       "N:[DialogForm.Natural.\"N\"]"},
      {"Padded",
       "SELECT region || '#' r, LENGTH(region) l FROM sal_dept WHERE deptno = 10",
       "C:[DialogForm.Padded.\"R\"]/[DialogForm.Padded.\"L\"]"},
      {"Middle", "SELECT MEDIAN(sal) m FROM sal_emp", "M:[DialogForm.Middle.\"M\"]"},
      {"Span",
       "SELECT EXTRACT(DAY FROM CAST(MAX(hired) AS TIMESTAMP) - CAST(MIN(hired) AS TIMESTAMP)) "
       "days, INTERVAL '1-6' YEAR TO MONTH iv FROM sal_emp WHERE deptno = 20",
       "I:[DialogForm.Span.\"DAYS\"]/[DialogForm.Span.\"IV\"]"},
      {"Bonus", "SELECT SUM(bonus) total FROM sal_bonus", "B:[DialogForm.Bonus.\"TOTAL\"]"},
  };
  const QStringList expected = {
      QStringLiteral("H:1:KING:ACCOUNTING"), QStringLiteral("H:2:BLAKE:SALES"),
      QStringLiteral("H:3:ALLEN:SALES"),     QStringLiteral("H:2:JONES:RESEARCH"),
      QStringLiteral("H:3:SCOTT:RESEARCH"),  QStringLiteral("H:4:SMITH:RESEARCH"),
      QStringLiteral("P:5000/6775/4450"),    QStringLiteral("W:4/6"),
      QStringLiteral("N:6"),                 QStringLiteral("C:WEST #/5"),
      QStringLiteral("M:2912,5"),            QStringLiteral("I:2314/+01-06"),
      QStringLiteral("B:800,75")};
  const auto oci = [&](TjqPage& dialog) {
    for (const char* server : {"ORCL", "HR"}) {
      const bool second = std::string(server) == "HR";
      auto* database = Placed<TjqOCIDatabase>(dialog, second ? "Database2" : "Database1");
      database->SetPropValue(QStringLiteral("DatabaseName"),
                             second ? QStringLiteral("HrDb") : QStringLiteral("RepDb"));
      database->SetPropValue(QStringLiteral("ServerName"), QString::fromLatin1(server));
      database->SetPropValue(QStringLiteral("UserName"), QStringLiteral("scott"));
      database->SetPropValue(QStringLiteral("LoginPrompt"), true);
    }
    for (const auto& q : queries) {
      auto* query = Placed<TjqOCIQuery>(dialog, q.name);
      query->SetPropValue(QStringLiteral("Database"), std::string(q.name) == "Bonus"
                                                          ? QStringLiteral("HrDb")
                                                          : QStringLiteral("RepDb"));
      query->SetPropValue(QStringLiteral("SQL"), QString::fromUtf8(q.sql));
    }
  };
  const auto direct = [&](TjqPage& dialog) {
    for (const char* server : {"ORCL", "HR"}) {
      const bool second = std::string(server) == "HR";
      auto* database = Placed<TjqVEKDatabase>(dialog, second ? "Database2" : "Database1");
      database->SetPropValue(QStringLiteral("LogonDatabase"), QString::fromLatin1(server));
      database->SetPropValue(QStringLiteral("LogonUsername"), QStringLiteral("scott"));
    }
    for (const auto& q : queries) {
      auto* query = Placed<TjqVEKQuery>(dialog, q.name);
      query->SetPropValue(QStringLiteral("Session"), std::string(q.name) == "Bonus"
                                                         ? QStringLiteral("Database2")
                                                         : QStringLiteral("Database1"));
      query->SetPropValue(QStringLiteral("SQL"), QString::fromUtf8(q.sql));
    }
  };
  std::vector<BandText> bands;
  std::vector<std::string> sources;
  for (const auto& q : queries) sources.push_back(std::string("DialogForm._") + q.name);
  for (size_t i = 0; i < std::size(queries); ++i)
    bands.push_back({btMasterData, sources[i].c_str(), queries[i].memo});
  // one logon for each server
  PreviewEachSet(QStringLiteral("salary"), {{"call-interface", oci}, {"direct", direct}}, bands,
                 QStringLiteral("x"), expected, 2);
}

// A report over a CHAR(5) column filtered by a text parameter, as Oracle compares them: the
// parameter goes as VARCHAR2, which a CHAR's blanks keep from matching, so only RTRIM of the
// column finds its rows; a literal compares blank-padded. The call-interface set takes the
// parameter from the page's edit box, the direct set from the variable the report keeps.
TEST_F(LogonPreviewX11, ATextParameterAgainstACharColumnFindsWhatOracleFinds) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  UseServerHome();
  {
    ScopedEnv path("PATH", ServerPath());
    oci::test::Server()->Exec("DROP TABLE IF EXISTS reg_dept;", "orcl");
    ASSERT_NO_THROW(ExecOracle({
        QStringLiteral("CREATE TABLE reg_dept (deptno NUMBER(2) PRIMARY KEY, "
                       "dname VARCHAR2(14), region CHAR(5))"),
        QStringLiteral("INSERT INTO reg_dept VALUES (10, 'ACCOUNTING', 'WEST')"),
        QStringLiteral("INSERT INTO reg_dept VALUES (20, 'RESEARCH', 'EAST')"),
        QStringLiteral("INSERT INTO reg_dept VALUES (30, 'SALES', 'WEST')"),
    }));
  }
  const struct {
    const char* name;
    const char* sql;
    const char* memo;
  } queries[] = {
      {"Bound", "SELECT dname FROM reg_dept WHERE region = :r ORDER BY deptno",
       "B:[DialogForm.Bound.\"DNAME\"]"},
      {"Trimmed", "SELECT dname FROM reg_dept WHERE RTRIM(region) = :r ORDER BY deptno",
       "T:[DialogForm.Trimmed.\"DNAME\"]"},
      {"Literal", "SELECT dname FROM reg_dept WHERE region = 'WEST' ORDER BY deptno",
       "L:[DialogForm.Literal.\"DNAME\"]"},
  };
  const QStringList expected = {QStringLiteral("T:ACCOUNTING"), QStringLiteral("T:SALES"),
                                QStringLiteral("L:ACCOUNTING"), QStringLiteral("L:SALES")};
  const auto oci = [&](TjqPage& dialog) {
    PlaceOciDatabase(dialog);
    for (const auto& q : queries) {
      auto* query = Placed<TjqOCIQuery>(dialog, q.name);
      query->SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
      query->SetPropValue(QStringLiteral("SQL"), QString::fromUtf8(q.sql));
      if (std::string(q.name) == "Literal") continue;
      query->SetParamType(0, ftString);
      query->SetParamKind(0, 1);
      query->SetParamText(0, QStringLiteral("Edit1.Text"));
    }
  };
  const auto direct = [&](TjqPage& dialog) {
    PlaceDirectDatabase(dialog);
    for (const auto& q : queries) {
      auto* query = Placed<TjqVEKQuery>(dialog, q.name);
      query->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
      query->SetPropValue(QStringLiteral("SQL"), QString::fromUtf8(q.sql));
      if (std::string(q.name) == "Literal") continue;
      query->Query()->DeclareVariable(QStringLiteral("r"), 5);
      query->Query()->SetVariable(QStringLiteral("r"), Variant(QStringLiteral("WEST")));
    }
  };
  std::vector<BandText> bands;
  std::vector<std::string> sources;
  for (const auto& q : queries) sources.push_back(std::string("DialogForm._") + q.name);
  for (size_t i = 0; i < std::size(queries); ++i)
    bands.push_back({btMasterData, sources[i].c_str(), queries[i].memo});
  PreviewEachSet(QStringLiteral("region"), {{"call-interface", oci}, {"direct", direct}}, bands,
                 QStringLiteral("WEST"), expected, -1);
}

// A logon the server refuses for a reason of its own, in each set: the message names Oracle's
// error for that reason (an account without the right to connect, one at its limit of
// sessions), never a listener that is not there.
TEST_F(LogonPreviewX11, ALogonTheServerRefusesNamesItsReason) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  PgCluster& server = *oci::test::Server();
  if (server.Value("SELECT count(*) FROM pg_database WHERE datname = 'closed'") == "0")
    server.CreateDatabase("closed");
  server.Exec(
      "REVOKE CONNECT ON DATABASE closed FROM PUBLIC;"
      "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'busy') THEN "
      "CREATE ROLE busy LOGIN PASSWORD 'tiger'; END IF; END$$; ALTER ROLE busy CONNECTION LIMIT 0;");
  ASSERT_NO_FATAL_FAILURE(AddAlias("CLOSED", "closed", server.Port()));
  UseServerHome();
  const auto oci = [&](const QString& alias, const QString& user) {
    return WriteSetReport(folder_ + QStringLiteral("/oci_refused_%1.jqf").arg(user), false, alias,
                          user);
  };
  const auto direct = [&](const QString& alias, const QString& user) {
    return WriteSetReport(folder_ + QStringLiteral("/direct_refused_%1.jqf").arg(user), true,
                          alias, user);
  };
  const QString noSession =
      QStringLiteral("ORA-01045: user SCOTT lacks CREATE SESSION privilege; logon denied");
  const QString sessions = QStringLiteral("ORA-02391: exceeded simultaneous SESSIONS_PER_USER limit");
  const struct {
    const char* name;
    std::function<QString(const QString&, const QString&)> write;
    QString alias, user, error;
    int logons;  // the call-interface set tells once, the direct set at each of its attempts
  } cases[] = {
      {"call-interface, no right to connect", oci, "CLOSED", "scott", noSession, 1},
      {"call-interface, sessions at their limit", oci, "ORCL", "busy", sessions, 1},
      {"direct, no right to connect", direct, "CLOSED", "scott", noSession, 3},
      {"direct, sessions at their limit", direct, "ORCL", "busy", sessions, 3},
  };
  x_.StartServer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartProgram(c.write(c.alias, c.user)));
    const Seen seen = Answer({QStringLiteral("tiger")});
    const std::string told = seen.boxes.join(u'\n').toStdString();
    EXPECT_EQ(seen.logons, c.logons);
    EXPECT_EQ(seen.pages + seen.previews, 0);
    ASSERT_EQ(seen.boxes.size(), c.logons) << told;
    for (const QString& box : seen.boxes) EXPECT_TRUE(box.contains(c.error)) << told;
    EXPECT_FALSE(seen.boxes.join(u'\n').contains(QStringLiteral("ORA-12541"))) << told;
    x_.Finish();
  }
}

// A server restarted while the designer holds a report over the direct set: the author's next
// preview either logs on again by itself or tells the lost connection once, as Oracle's
// ORA-03113 with what to do in Russian, and never names the page's OK button that did not cause
// it; the preview after that shows the rows.
TEST_F(LogonPreviewX11, AServerRestartUnderTheDesignersPreviewIsRecovered) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  UseServerHome();
  const QString report = folder_ + QStringLiteral("/restart_direct.jqf");
  const QString exported = folder_ + QStringLiteral("/restart_direct.csv");
  // Saved connected, as the author leaves a session while building: the designer holds it.
  ScopedEnv path("PATH", ServerPath());
  WriteBandsReport(
      report,
      [&](TjqPage& dialog) {
        PlaceDirectDatabase(dialog);
        auto* database =
            dynamic_cast<TjqVEKDatabase*>(dialog.FindObject(QStringLiteral("Database1")));
        ASSERT_NE(database, nullptr);
        database->SetPropValue(QStringLiteral("LogonPassword"), QStringLiteral("tiger"));
        database->SetPropValue(QStringLiteral("Connected"), true);
        auto* names = Placed<TjqVEKQuery>(dialog, "Names");
        names->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
        names->SetPropValue(QStringLiteral("SQL"),
                            QStringLiteral("SELECT id FROM preview_goods ORDER BY id"));
        PlacePageControls(dialog, QStringLiteral("ID"), QString());
      },
      {{btMasterData, "DialogForm._Names", "G:[DialogForm.Names.\"ID\"]"}});
  const QStringList goods{QStringLiteral("G:1"), QStringLiteral("G:2"), QStringLiteral("G:3")};
  x_.StartServer();
  ASSERT_NO_FATAL_FAILURE(StartProgram(report));
  {
    SCOPED_TRACE("main window");
    const Seen seen = PreviewAndExport(QStringLiteral("x"), exported);
    EXPECT_EQ(seen.previews, 1);
    EXPECT_EQ(seen.boxes, QStringList()) << seen.boxes.join(u'\n').toStdString();
    EXPECT_EQ(CsvCells(exported), goods);
  }
  ASSERT_NO_FATAL_FAILURE(OpenDesigner());
  const auto designerPreview = [&] {
    QFile::remove(exported);
    x_.ClickAt(designerPreview_);
    return PreviewAndExport(QStringLiteral("x"), exported);
  };
  {
    SCOPED_TRACE("designer, before the restart");
    const Seen seen = designerPreview();
    EXPECT_EQ(seen.previews, 1);
    EXPECT_EQ(seen.boxes, QStringList()) << seen.boxes.join(u'\n').toStdString();
    EXPECT_EQ(CsvCells(exported), goods);
  }
  ASSERT_TRUE(oci::test::Server()->Restart()) << oci::test::Server()->Error();
  {
    SCOPED_TRACE("designer, after the restart");
    const Seen seen = designerPreview();
    const std::string told = seen.boxes.join(u'\n').toStdString();
    ASSERT_LE(seen.boxes.size(), 1) << told;
    if (seen.boxes.isEmpty()) {
      EXPECT_EQ(seen.previews, 1) << "dialog pages " << seen.pages << ", logons " << seen.logons;
      EXPECT_EQ(CsvCells(exported), goods);
    } else {
      const QString& box = seen.boxes.first();
      EXPECT_TRUE(box.contains(QStringLiteral("ORA-03113"))) << told;
      EXPECT_TRUE(box.contains(QStringLiteral("Связь с сервером потеряна"))) << told;
      EXPECT_FALSE(box.contains(QStringLiteral("Button1"))) << told;
      EXPECT_FALSE(box.contains(QStringLiteral("ORA-20000"))) << told;
      SCOPED_TRACE("the preview after the one that told");
      const Seen again = designerPreview();
      EXPECT_EQ(again.previews, 1);
      EXPECT_EQ(again.boxes, QStringList()) << again.boxes.join(u'\n').toStdString();
      EXPECT_EQ(CsvCells(exported), goods);
    }
  }
  x_.Finish();
}

// A connection of the wrong kind typed into the connection list: "+" refuses it in Russian,
// saying what the field wants, and the list stays as it was.
TEST_F(LogonPreviewX11, TheConnectionListRefusesAWrongKindInRussian) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) return RunChild();
  x_.StartServer();
  ASSERT_NO_FATAL_FAILURE(StartProgram(QString()));
  QStringList shown = NextShown();
  while (shown.size() > 1 && shown[1] != u"main") shown = NextShown();
  ASSERT_GE(shown.size(), 7);
  const int before = Entries();
  ASSERT_GE(before, 0);
  x_.ClickAt(shown[6]);
  shown = NextShown();
  ASSERT_GE(shown.size(), 8);
  ASSERT_EQ(shown[1], u"connections") << shown.join(u' ').toStdString();
  const QString list = shown[2], add = shown[7];
  // The name, then Tab to the kind, End for the last kind (ADO), Tab to the server field.
  x_.ClickAt(shown[5]);
  x_.Type(QStringLiteral("Sales"));
  x_.Key(QStringLiteral("Tab"));
  x_.Key(QStringLiteral("End"));
  x_.ClickAt(shown[6]);
  x_.Type(QStringLiteral("/home/user/sales.db"));
  x_.ClickAt(add);
  shown = NextShown();
  ASSERT_GE(shown.size(), 7);
  ASSERT_EQ(shown[1], u"box") << shown.join(u' ').toStdString();
  EXPECT_TRUE(
      shown[4].startsWith(QStringLiteral("Соединение Sales не добавлено: для типа доступа "
                                         "«ADO» поле «Сервер, база» должно содержать "
                                         "строку соединения ODBC")))
      << shown[4].toStdString();
  EXPECT_TRUE(shown[4].contains(QStringLiteral("«/home/user/sales.db»"))) << shown[4].toStdString();
  if (Focus(shown[2])) x_.Key(QStringLiteral("Return"));
  EXPECT_EQ(Entries(), before);
  if (Focus(list)) x_.Key(QStringLiteral("Escape"));
  x_.Finish();
}

}  // namespace
}  // namespace quarnel::test
