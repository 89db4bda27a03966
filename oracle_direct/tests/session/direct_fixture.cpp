#include "oracle_direct/tests/session/direct_fixture.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <vector>

#include "oracle_direct/query.h"

namespace quarnel::oradirect::test {

namespace {

std::unique_ptr<quarnel::test::PgCluster> g_server;
std::string g_problem;
QString g_home;

class ServerEnvironment final : public testing::Environment {
 public:
  void TearDown() override {
    DoneOracleDirectUnit();
    g_server.reset();
  }
};
testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new ServerEnvironment);

// The client finds the aliases and the libraries through the home of the process.
void UseHome(const quarnel::test::PgCluster& server) {
  const std::string home = server.UseOracleHome({{"ORCL", "orcl"}, {"ORCL.WORLD", "orcl"}});
  g_home = QString::fromStdString(home);
  const QString lib = QStringLiteral(QOCI_LIB_DIR);
  for (const auto& [from, to] : {std::pair{"/libquarnel_oci_full.so", "/bin/liboci.so"},
                                 std::pair{"/libquarnel_oci_v7.so", "/bin/libora73.so"},
                                 std::pair{"/libquarnel_mts.so", "/bin/liboramts.so"}}) {
    if (!QFile::exists(g_home + to)) QFile::copy(lib + from, g_home + to);
  }
}

// The roles and scott's database every program starts with, the compatibility schema installed
// by his first logon. Made once per build of the library and kept: the key names the library and
// what is made here.
const std::vector<quarnel::test::PgCluster::Role> kRoles = {
    {"scott", "tiger", "LOGIN"},
    {"grace_user", "grace_pw", "LOGIN"},
    {"odd_user", "p@ss/w@rd", "LOGIN"},
    {"pw_user", "first", "LOGIN"},
    {"sys_user", "sys_pw", "LOGIN SUPERUSER"}};
// As on the real server, a user's tables live in the user's own schema.
const char* const kOwnSchema = "CREATE SCHEMA scott AUTHORIZATION scott";
const char* const kAccounts =
    "INSERT INTO qoci.accounts VALUES ('grace_user', 'EXPIRED(GRACE)', 5)";

void Prepare(quarnel::test::PgCluster& server) {
  server.CreateRoles(kRoles);
  server.CreateDatabase("orcl", "scott");
  server.Exec(kOwnSchema, "orcl");
  UseHome(server);
  InitOracleDirectUnit();
  {
    TOracleSession session;
    session.SetLogonUsername("scott/tiger@ORCL");
    session.LogOn();
    session.LogOff();
  }
  server.Exec(kAccounts, "orcl");
}

void StartServer() {
  auto server = std::make_unique<quarnel::test::PgCluster>();
  std::string key = quarnel::test::PgCluster::FileIdentity(QOCI_LIB_DIR "/libquarnel_oci_full.so") +
                    "; orcl owned by scott";
  key += "; " + quarnel::test::PgCluster::Describe(kRoles);
  key += std::string("; ") + kOwnSchema + "; " + kAccounts;
  try {
    if (!server->Start(key, Prepare)) {
      g_problem = server->Error();
      return;
    }
    UseHome(*server);
    InitOracleDirectUnit();
  } catch (const std::exception& e) {
    g_problem = e.what();
    return;
  }
  g_server = std::move(server);
}

QStringList g_sql;

class TTestStatement final : public TSessionStatement {
 public:
  TTestStatement(TOracleSession& session, bool real) : Session_(session), Real_(real) {}
  ~TTestStatement() override { Free(); }
  void Reset() override { Free(); }
  void Execute(const QString& sql) override {
    g_sql << sql;
    if (!Real_) return;
    Free();
    Session_.Check(OCIHandleAlloc(Session_.Environment(), reinterpret_cast<dvoid**>(&Statement_),
                                  OCI_HTYPE_STMT, 0, nullptr));
    const QByteArray text = sql.toUtf8();
    Session_.Check(OCIStmtPrepare(Statement_, Session_.ErrorHandle(),
                                  reinterpret_cast<const OraText*>(text.constData()),
                                  static_cast<ub4>(text.size()), OCI_NTV_SYNTAX, OCI_DEFAULT));
    ub2 type = 0;
    Session_.Check(OCIAttrGet(Statement_, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE,
                              Session_.ErrorHandle()));
    const bool select = type == 1;
    Session_.Check(OCIStmtExecute(Session_.ServiceContext(), Statement_, Session_.ErrorHandle(),
                                  select ? 0 : 1, 0, nullptr, nullptr, OCI_DEFAULT));
    if (!select) return;
    ub4 columns = 0;
    Session_.Check(OCIAttrGet(Statement_, OCI_HTYPE_STMT, &columns, nullptr, OCI_ATTR_PARAM_COUNT,
                              Session_.ErrorHandle()));
    Values_.assign(columns, std::vector<char>(201, '\0'));
    Indicators_.assign(columns, 0);
    for (ub4 i = 0; i < columns; ++i) {
      OCIDefine* define = nullptr;
      Session_.Check(OCIDefineByPos(Statement_, &define, Session_.ErrorHandle(), i + 1,
                                    Values_[i].data(), 201, SQLT_STR, &Indicators_[i], nullptr,
                                    nullptr, OCI_DEFAULT));
    }
    Next();
  }
  bool Eof() override { return Eof_; }
  Variant Field(int index) override {
    if (Eof_ || index < 0 || index >= static_cast<int>(Values_.size()))
      throw Exception(QStringLiteral("no such field"));
    if (Indicators_[static_cast<size_t>(index)] != 0) return Variant::Null();
    return QString::fromUtf8(Values_[static_cast<size_t>(index)].data());
  }
  void Next() override {
    const sword status =
        OCIStmtFetch(Statement_, Session_.ErrorHandle(), 1, OCI_FETCH_NEXT, OCI_DEFAULT);
    Eof_ = status == OCI_NO_DATA;
    if (!Eof_) Session_.Check(status);
  }

 private:
  void Free() {
    if (Statement_ != nullptr) OCIHandleFree(Statement_, OCI_HTYPE_STMT);
    Statement_ = nullptr;
  }
  TOracleSession& Session_;
  bool Real_;
  OCIStmt* Statement_ = nullptr;
  std::vector<std::vector<char>> Values_;
  std::vector<sb2> Indicators_;
  bool Eof_ = true;
};

}  // namespace

quarnel::test::PgCluster* Server() {
  static bool started = false;
  if (!started) {
    started = true;
    StartServer();
  }
  return g_server.get();
}

const std::string& ServerProblem() { return g_problem; }
const QString& HomeDir() { return g_home; }
QStringList& ExecutedSQL() { return g_sql; }

void InstallStatements(bool real) {
  SessionStatementFactory = [real](TOracleSession& session, const QString&) {
    return std::make_unique<TTestStatement>(session, real);
  };
}

void RunSQL(TOracleSession& session, const QString& sql) {
  if (sql.startsWith("create table ")) {
    try {
      RunSQL(session, "drop table " + sql.section(' ', 2, 2));
    } catch (const EOracleError&) {
    }
  }
  TOracleQuery q;
  q.SetSession(&session);
  q.SQL().SetText(sql);
  q.Execute();
}

QString RowsOf(TOracleQuery& q) {
  QStringList rows;
  for (q.Execute(); !q.Eof(); q.Next()) {
    QStringList columns;
    for (int c = 0; c < q.FieldCount(); ++c) columns << q.FieldText(c);
    rows << columns.join(u'|');
  }
  return rows.join(u'\n');
}

void DirectTest::SetUp() {
  (void)kEnvironment;
  if (Server() == nullptr)
    GTEST_SKIP() << "the private PostgreSQL server cannot start: " << ServerProblem();
  InstallStatements(true);
  ExecutedSQL().clear();
}

void DirectTest::TearDown() { SessionStatementFactory = nullptr; }

std::unique_ptr<TOracleSession> DirectTest::Scott() {
  auto session = std::make_unique<TOracleSession>();
  session->SetLogonUsername("scott");
  session->SetLogonPassword("tiger");
  session->SetLogonDatabase("ORCL");
  return session;
}

void LoggedOnTest::SetUp() {
  DirectTest::SetUp();
  if (IsSkipped()) return;
  InstallQueryStatements();
  session_ = Scott();
  session_->LogOn();
}

TOracleSession& LoggedOnTest::OtherSession() {
  if (!other_) {
    other_ = Scott();
    other_->LogOn();
  }
  return *other_;
}

void LoggedOnTest::TearDown() {
  if (other_) other_->LogOff();
  other_.reset();
  if (session_) session_->LogOff();
  session_.reset();
  DirectTest::TearDown();
}

}  // namespace quarnel::oradirect::test
