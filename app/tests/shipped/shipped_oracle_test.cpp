// The program as it is shipped, started the way `make run` starts it: the real executable with
// ORACLE_HOME naming the client home of the build, a fresh home folder and settings, no registry
// keys and PATH as it is. The private PostgreSQL server is reached through an alias added to that
// home's tnsnames file, as a user would add one. With no window to show, every message of the
// program goes to its standard error; the reports print each row they read through a message,
// and the rows are compared with what psql reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "app/db_form.h"
#include "app/startup.h"
#include "app/tests/dialog_query_report.h"
#include "engine/files/design_page.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/direct/direct_adapters.h"
#include "report_data/oci/oci_adapters.h"
#include "tests/common/pg_cluster.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const QString kShippedHome = QStringLiteral(QUARNEL_ORACLE_HOME);
const QString kRowCaption = QStringLiteral("ROW");
const QString kTableSql = QStringLiteral("SELECT id || '|' || name AS line FROM goods ORDER BY id");

class ShippedOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto server = std::make_unique<PgCluster>();
    if (!server->Start()) {
      problem_ = server->Error();
      return;
    }
    try {
      // The operating-system user logs on by peer authentication, so no password is needed
      // anywhere; owning the database, it also gets the client's compatibility schema.
      server->CreateDatabase("orcl", server->OsUser());
      server->Exec(
          "CREATE TABLE goods (id INTEGER PRIMARY KEY, name VARCHAR(20));"
          "INSERT INTO goods VALUES (1, 'стол'), (2, 'стул'), (3, 'Shelf'), "
          "(4, 'Zürich 東京 Αθήνα 🙂');"
          "ALTER TABLE goods OWNER TO \"" + server->OsUser() + "\";",
          "orcl");
      // Departments and their staff, for the Oracle SQL of a report author.
      const std::string owner = " OWNER TO \"" + server->OsUser() + "\";";
      server->Exec(std::string("CREATE TABLE depts (deptno INTEGER PRIMARY KEY, dname VARCHAR(10));"
                               "INSERT INTO depts VALUES (10, 'ACC'), (20, 'RES');"
                               "CREATE TABLE staff (empno INTEGER PRIMARY KEY, deptno INTEGER, "
                               "job VARCHAR(9), sal INTEGER);"
                               "INSERT INTO staff VALUES (1, 10, 'CLERK', 1300), "
                               "(2, 10, 'MANAGER', 2450), (3, 20, 'CLERK', 800), "
                               "(4, 20, 'CLERK', 1100), (5, 20, 'MANAGER', 2975);"
                               "ALTER TABLE depts") +
                       owner + "ALTER TABLE staff" + owner,
                   "orcl");
    } catch (const std::exception& e) {
      problem_ = e.what();
      return;
    }
    alias_ = QStringLiteral("SHIPPED%1").arg(::getpid());
    QFile names(NamesFile());
    if (!names.open(QIODevice::ReadWrite | QIODevice::Append)) {
      problem_ = "the client home of the build has no tnsnames file";
      return;
    }
    names.write(QStringLiteral("\n%1 =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = %2)"
                               "(PORT = %3))\n    (CONNECT_DATA = (SERVICE_NAME = orcl)))\n")
                    .arg(alias_, QString::fromStdString(server->SocketDir()))
                    .arg(server->Port())
                    .toUtf8());
    server_ = std::move(server);
  }
  static void TearDownTestSuite() {
    if (!alias_.isEmpty()) RemoveAlias();
    server_.reset();
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << "the private PostgreSQL server cannot start: " << problem_;
    static int run = 0;
    home_ = QStringLiteral("%1/shipped_%2").arg(scratchDir()).arg(++run);
    QDir(home_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Settings()));
  }

  static QString NamesFile() { return kShippedHome + QStringLiteral("/network/admin/tnsnames.ora"); }
  // Takes this run's alias out of the home's file again, leaving every other line.
  static void RemoveAlias() {
    QFile names(NamesFile());
    if (!names.open(QIODevice::ReadOnly)) return;
    QString text = QString::fromUtf8(names.readAll());
    names.close();
    const qsizetype at = text.indexOf(u'\n' + alias_ + QStringLiteral(" ="));
    if (at < 0) return;
    const qsizetype end = text.indexOf(QStringLiteral(")))\n"), at);
    text.remove(at, (end < 0 ? text.size() : end + 4) - at);
    if (names.open(QIODevice::WriteOnly | QIODevice::Truncate)) names.write(text.toUtf8());
  }
  QString Settings() const { return home_ + QStringLiteral("/.config/quarnel"); }

  // Rows as psql prints them.
  static QStringList Psql(const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-h"), QString::fromStdString(server_->SocketDir()),
             QStringLiteral("-p"), QString::number(server_->Port()), QStringLiteral("-U"),
             QString::fromStdString(server_->OsUser()), QStringLiteral("-d"),
             QStringLiteral("orcl"), QStringLiteral("-XAt"), QStringLiteral("-c"), sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
      ADD_FAILURE() << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }

  // A report whose dialog page holds a database and a query (made by place), and whose master
  // band prints the query's one column and tells it through a message.
  template <class Place>
  QString WriteReport(const QString& name, const QString& field, Place place) {
    TScriptedUiService ui;
    TUiServiceScope scope(ui);
    TQuarnelApplication app;
    const QString value = QStringLiteral("DialogForm.Query1.\"%1\"").arg(field);
    const QString file = home_ + u'/' + name;
    WriteDialogQueryReport(file, place,
                           {u'[' + value + u']',
                            QStringLiteral("[MESSAGEBOX(%1, '%2', 0)]").arg(value, kRowCaption)});
    return file;
  }

  // A direct-access session Database1 of the alias, disconnected and without user, and its
  // query Query1 of the table.
  static TjqVEKDatabase* PlaceDirectObjects(TjqPage& page, const QString& alias,
                                            const QString& sql = kTableSql) {
    auto q = std::make_unique<TjqVEKQuery>();
    auto d = std::make_unique<TjqVEKDatabase>();
    TjqVEKQuery* query = q.get();
    TjqVEKDatabase* database = d.get();
    page.Add(std::move(q));
    page.Add(std::move(d));
    database->SetPropValue(QStringLiteral("Name"), QStringLiteral("Database1"));
    database->SetPropValue(QStringLiteral("LogonDatabase"), alias);
    query->SetPropValue(QStringLiteral("Name"), QStringLiteral("Query1"));
    query->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
    return database;
  }

  // The session saved connected, so that loading the report logs on. Here the operating-system
  // user logs on without a password and without the logon dialog.
  static void SaveConnected(TjqVEKDatabase* database) {
    const QByteArray savedHome = qgetenv("ORACLE_HOME");
    qputenv("ORACLE_HOME", kShippedHome.toLocal8Bit());
    const auto savedPrompt = jqVEKLogonPrompt;
    jqVEKLogonPrompt = nullptr;
    database->SetPropValue(QStringLiteral("Connected"), true);
    jqVEKLogonPrompt = savedPrompt;
    qputenv("ORACLE_HOME", savedHome);
  }

  // A call-interface database of the alias, without logon dialog, and its query Query1.
  static void PlaceCallInterfaceQuery(TjqPage& page, const QString& alias, const QString& sql) {
    auto q = std::make_unique<TjqOCIQuery>();
    auto d = std::make_unique<TjqOCIDatabase>();
    TjqOCIQuery* query = q.get();
    TjqOCIDatabase* database = d.get();
    page.Add(std::move(q));
    page.Add(std::move(d));
    database->SetPropValue(QStringLiteral("Name"), QStringLiteral("Database1"));
    database->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("RepDb"));
    database->SetPropValue(QStringLiteral("ServerName"), alias);
    database->SetPropValue(QStringLiteral("LoginPrompt"), false);
    query->SetPropValue(QStringLiteral("Name"), QStringLiteral("Query1"));
    query->SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
  }

  // Starts the program on the report with the environment `make run` gives it, waits until it
  // has told as many rows as psql reads (or said until, or a minute), stops it and returns its
  // messages.
  QString RunProgram(const QStringList& args, int rows, const QString& until = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fresh user has no NLS_LANG either: the program then speaks UTF-8 to the client, so
    // the row outside code page 1251 reads whole through every entry.
    for (const char* name : {"QUARNEL_CONFIG_DIR", "XDG_CONFIG_HOME", "TNS_ADMIN", "NLS_LANG"})
      env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ORACLE_HOME"), kShippedHome);
    // The tests' pinned fonts keep their cache where every test program finds it made: a fresh
    // home would have each start scan the font files again.
    env.insert(QStringLiteral("XDG_CACHE_HOME"),
               QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    env.insert(QStringLiteral("HOME"), home_);
    // No window can open here, and no desktop keyring answers a fresh user.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/bus"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(QUARNEL_EXE), args);
    EXPECT_TRUE(program.waitForStarted(30000));
    QString out;
    QElapsedTimer timer;
    timer.start();
    auto waiting = [&] {
      return until.isEmpty() ? out.count(kRowCaption + QStringLiteral(": ")) < rows
                             : !out.contains(until);
    };
    while (waiting() && timer.elapsed() < 60000 && program.state() == QProcess::Running) {
      program.waitForReadyRead(1000);
      out += QString::fromUtf8(program.readAll());
    }
    program.kill();
    program.waitForFinished(10000);
    out += QString::fromUtf8(program.readAll());
    return out;
  }

  // The rows the program told, in order.
  static QStringList ToldRows(const QString& out) {
    QStringList rows;
    const QString mark = kRowCaption + QStringLiteral(": ");
    for (const QString& line : out.split(u'\n'))
      if (line.startsWith(mark)) rows << line.mid(mark.size()).trimmed();
    return rows;
  }

  static inline std::unique_ptr<PgCluster> server_;
  static inline std::string problem_;
  static inline QString alias_;
  QString home_;
};

TEST_F(ShippedOracle, CallInterfaceEntryOfTheConnectionListConnectsByItsCheckMark) {
  // The list as the program left it: one call-interface entry, checked, connected at start.
  {
    // Written into the program's settings folder, not the tests' own.
    ScopedEnv settings("QUARNEL_CONFIG_DIR", Settings().toLocal8Bit());
    TRegIniFile list(TfDB::RegistryKey);
    list.WriteString(QStringLiteral("0"), QStringLiteral("Name"), QStringLiteral("Shipped"));
    list.WriteInteger(QStringLiteral("0"), QStringLiteral("IDType"), dkOracleOCI);
    list.WriteString(QStringLiteral("0"), QStringLiteral("Server"), alias_);
    list.WriteInteger(QStringLiteral("0"), QStringLiteral("Connected"), 1);
    TRegIniFile main(QStringLiteral("Software\\Halvick"));
    main.WriteInteger(QStringLiteral("Quarnel"), QStringLiteral("cbLoadDBs"), 1);
  }
  // The report reads through the list's database, by its name.
  const QString report = WriteReport(QStringLiteral("list.jqf"), QStringLiteral("line"),
                                     [](TjqPage& page) {
                                       auto q = std::make_unique<TjqOCIQuery>();
                                       TjqOCIQuery* query = q.get();
                                       page.Add(std::move(q));
                                       query->SetPropValue(QStringLiteral("Name"),
                                                           QStringLiteral("Query1"));
                                       query->SetPropValue(QStringLiteral("Database"),
                                                           QStringLiteral("Shipped"));
                                       query->SetPropValue(QStringLiteral("SQL"), kTableSql);
                                     });
  const QStringList expected = Psql(kTableSql);
  ASSERT_EQ(expected.size(), 4);
  const QString out = RunProgram({report}, int(expected.size()));
  EXPECT_FALSE(out.contains(QStringLiteral("Невозможно выполнить соединение"))) << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("NOE"))) << out.toStdString();
  EXPECT_EQ(ToldRows(out), expected) << out.toStdString();
}

TEST_F(ShippedOracle, ReportWithCallInterfaceDatabaseAndQueryReadsTheTable) {
  const QString alias = alias_;
  const QString report =
      WriteReport(QStringLiteral("oci.jqf"), QStringLiteral("line"),
                  [alias](TjqPage& page) { PlaceCallInterfaceQuery(page, alias, kTableSql); });
  const QStringList expected = Psql(kTableSql);
  const QString out = RunProgram({report}, int(expected.size()));
  EXPECT_FALSE(out.contains(QStringLiteral("NOE"))) << out.toStdString();
  EXPECT_EQ(ToldRows(out), expected) << out.toStdString();
}

TEST_F(ShippedOracle, ReportWithDirectAccessObjectsReadsTheTable) {
  const QString alias = alias_;
  const QString report = WriteReport(
      QStringLiteral("direct.jqf"), QStringLiteral("LINE"), [alias](TjqPage& page) {
        SaveConnected(PlaceDirectObjects(page, alias));
      });
  const QStringList expected = Psql(kTableSql);
  // The user logs on as the operating-system user (no password) through the logon dialog's
  // command-line parameter, which fills and confirms it without showing it.
  const QString user =
      QStringLiteral("UserId=%1@%2").arg(QString::fromStdString(server_->OsUser()), alias);
  const QString out = RunProgram({report, user}, int(expected.size()));
  EXPECT_FALSE(out.contains(QStringLiteral("Initialization error"))) << out.toStdString();
  EXPECT_EQ(ToldRows(out), expected) << out.toStdString();
}

// The Oracle SQL a report author writes, a PIVOT of a NATURAL JOIN beside a time mask with ":"
// and a comment naming a variable, printed by the program over the direct set: Oracle's rows.
TEST_F(ShippedOracle, ReportWithDirectAccessObjectsPrintsOraclesRowsOfItsSql) {
  const QString alias = alias_;
  const QString sql = QStringLiteral(
      "select dname || ':' || clerk || '/' || manager || ' ' || "
      "to_char(timestamp '2024-02-29 13:30:00', 'HH24:MI') as line -- per :dept\n"
      "from (select dname, job, sal from staff natural join depts)\n"
      "pivot (sum(sal) for job in ('CLERK' as clerk, 'MANAGER' as manager))\norder by dname");
  const QString report = WriteReport(
      QStringLiteral("pivot.jqf"), QStringLiteral("LINE"), [alias, sql](TjqPage& page) {
        SaveConnected(PlaceDirectObjects(page, alias, sql));
      });
  const QStringList expected{QStringLiteral("ACC:1300/2450 13:30"),
                             QStringLiteral("RES:1900/2975 13:30")};
  const QString user =
      QStringLiteral("UserId=%1@%2").arg(QString::fromStdString(server_->OsUser()), alias);
  const QString out = RunProgram({report, user}, int(expected.size()));
  EXPECT_EQ(ToldRows(out), expected) << out.toStdString();
}

// A report whose direct-access session was saved disconnected logs on when its query opens, by
// the logon dialog's command-line parameter; when that logon fails the user reads the server's
// reason, never a bare "Not logged on", and no rows.
TEST_F(ShippedOracle, ReportSavedDisconnectedLogsOnOrSaysWhyNot) {
  const QString alias = alias_;
  const QString report = WriteReport(
      QStringLiteral("disconnected.jqf"), QStringLiteral("LINE"),
      [alias](TjqPage& page) { PlaceDirectObjects(page, alias); });
  const QString user = QString::fromStdString(server_->OsUser());
  const QString reason = QStringLiteral("ORA-12154");
  const QString out = RunProgram({report, QStringLiteral("UserId=%1@NOSUCH").arg(user)}, 0, reason);
  EXPECT_TRUE(out.contains(reason)) << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("Not logged on"))) << out.toStdString();
  EXPECT_TRUE(ToldRows(out).isEmpty());

  const QStringList expected = Psql(kTableSql);
  const QString read =
      RunProgram({report, QStringLiteral("UserId=%1@%2").arg(user, alias)}, int(expected.size()));
  EXPECT_FALSE(read.contains(QStringLiteral("Not logged on"))) << read.toStdString();
  EXPECT_EQ(ToldRows(read), expected) << read.toStdString();
}

// A query nested deeper than any statement a person writes ends in the server's refusal, shown
// to the user, and the program lives on; it never overflows the stack.
TEST_F(ShippedOracle, ReportWithDeeplyNestedQueryShowsTheRefusal) {
  const QString alias = alias_;
  // In lines, as a report keeps no single line longer than its stream strings hold.
  QStringList lines{QStringLiteral("SELECT")};
  for (int k = 0; k < 4; ++k) lines << QString(25000, u'(');
  lines << QStringLiteral("1");
  for (int k = 0; k < 4; ++k) lines << QString(25000, u')');
  lines << QStringLiteral("AS line FROM dual");
  const QString sql = lines.join(u'\n');
  const QString report =
      WriteReport(QStringLiteral("deep.jqf"), QStringLiteral("line"),
                  [alias, sql](TjqPage& page) { PlaceCallInterfaceQuery(page, alias, sql); });
  const QString refusal = QStringLiteral("the statement is nested too deeply");
  const QString out = RunProgram({report}, 0, refusal);
  EXPECT_TRUE(out.contains(refusal)) << out.left(2000).toStdString();
  EXPECT_TRUE(ToldRows(out).isEmpty());
}

}  // namespace
}  // namespace quarnel::test
