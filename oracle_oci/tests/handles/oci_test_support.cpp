#include "oracle_oci/tests/handles/oci_test_support.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "oracle_oci/oci_loader.h"
#include "platform/settings/registry.h"
#include "platform/tests/oci/first_logon.h"
#include "platform/ui/application.h"
#include "tests/common/test_support.h"

namespace quarnel::oci::test {

QString MakeHome(const QString& name, const QString& library, const QString& fileName) {
  const QString home = QDir(quarnel::test::scratchDir()).filePath(name);
  QDir().mkpath(home + QStringLiteral("/bin"));
  if (!library.isEmpty()) {
    QFile::remove(home + QStringLiteral("/bin/") + fileName);
    EXPECT_TRUE(QFile::copy(library, home + QStringLiteral("/bin/") + fileName))
        << library.toStdString();
  }
  return home;
}

void WriteKey(const QString& key, const QMap<QString, QString>& values) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(key, true));
  for (auto it = values.begin(); it != values.end(); ++it) reg.WriteString(it.key(), it.value());
}

ShownErrors::ShownErrors() {
  Application().OnException = [this](const std::exception& e) {
    const auto* own = dynamic_cast<const Exception*>(&e);
    Messages << (own != nullptr ? own->Message() : QString::fromUtf8(e.what()));
  };
}

ShownErrors::~ShownErrors() { Application().OnException = nullptr; }

namespace {

std::unique_ptr<quarnel::test::PgCluster> g_server;
std::string g_problem;
QString g_home;

class ServerEnvironment final : public testing::Environment {
 public:
  void TearDown() override {
    FreeOCI();
    g_server.reset();
  }
};

testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new ServerEnvironment);

// The client finds the alias file through the home of the process.
void UseHome(const quarnel::test::PgCluster& server) {
  g_home = QString::fromStdString(server.UseOracleHome({{"ORCL", "orcl"}}));
  if (!QFile::exists(g_home + QStringLiteral("/bin/liboci.so")))
    QFile::copy(QStringLiteral(QOCI_LIB_FULL), g_home + QStringLiteral("/bin/liboci.so"));
}

// scott's database with the compatibility schema installed by his first logon, made once per
// build of the library and kept.
void Prepare(quarnel::test::PgCluster& server) {
  server.CreateRole("scott", "tiger");
  server.CreateDatabase("orcl", "scott");
  UseHome(server);
  qoci_test::LogOnOnce(QOCI_LIB_FULL, "scott", "tiger", "ORCL");
}

void StartServer() {
  auto server = std::make_unique<quarnel::test::PgCluster>();
  if (!server->Start(quarnel::test::PgCluster::FileIdentity(QOCI_LIB_FULL) +
                         "; scott tiger; orcl owned by scott",
                     Prepare)) {
    g_problem = server->Error();
    return;
  }
  UseHome(*server);
  g_server = std::move(server);
}

}  // namespace

quarnel::test::PgCluster* Server() {
  static bool started = false;
  if (!started) {
    started = true;
    (void)kEnvironment;
    StartServer();
  }
  return g_server.get();
}

const std::string& ServerProblem() { return g_problem; }
const QString& ServerHome() { return g_home; }

void OciHandlesTest::SetUp() {
  if (Server() == nullptr)
    GTEST_SKIP() << "the private PostgreSQL server cannot start: " << ServerProblem();
  WriteKey(QStringLiteral("\\Software\\Oracle"), {{QStringLiteral("ORACLE_HOME"), g_home}});
  path_ = std::make_unique<ScopedEnv>(
      "PATH",
      (g_home + QStringLiteral("/bin:") + QString::fromLocal8Bit(qgetenv("PATH"))).toLocal8Bit());
  if (OCILoaded && OCIHomePath != g_home) FreeOCI();
}

void OciHandlesTest::TearDown() {
  Disconnect();
  monitor.reset();
  fake.reset();
  runtime.reset();
  path_.reset();
}

void OciHandlesTest::MakeMonitor() {
  runtime = std::make_unique<PrivateRuntimeDir>();
  monitor = std::make_unique<TQKSQLMonitorClient>();
}

void OciHandlesTest::StartFakeMonitor(quint16 flags) {
  fake = std::make_unique<FakeMonitor>(true, flags);
}

void OciHandlesTest::Connect(TOCIDatabaseModes modes, TQKSQLMonitorClient* monitor) {
  env = std::make_unique<TOCIEnvironment>(modes, TOCIErrorHook{}, TOCIErrorHook{}, monitor);
  service = std::make_unique<TOCIService>(env.get());
  service->SetNonBlocking(false);
  server = std::make_unique<TOCIServer>(service.get());
  session = std::make_unique<TOCISession>(service.get());
  server->Detach();
  server->Attach(QStringLiteral("ORCL"));
  session->BeginSession(QStringLiteral("scott"), QStringLiteral("tiger"), amDefault);
}

void OciHandlesTest::Disconnect() {
  session.reset();
  server.reset();
  service.reset();
  env.reset();
}

sword OciHandlesTest::Exec(const QString& sql) {
  OCIStmt* stmt = nullptr;
  OCIHandleAlloc(env->Handle, reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
  const QByteArray text = ToClientText(sql);
  auto* err = static_cast<OCIError*>(env->Error()->Handle);
  sword status = OCIStmtPrepare(stmt, err, reinterpret_cast<const OraText*>(text.constData()),
                                static_cast<ub4>(text.size()), OCI_NTV_SYNTAX, OCI_DEFAULT);
  if (status == OCI_SUCCESS)
    status = OCIStmtExecute(static_cast<OCISvcCtx*>(service->Handle), stmt, err, 1, 0, nullptr,
                            nullptr, OCI_DEFAULT);
  OCIHandleFree(stmt, OCI_HTYPE_STMT);
  return status;
}

void OciHandlesTest::ExecChecked(const QString& sql) {
  env->Error()->Check(nullptr, QStringLiteral("OCIStmtExecute"), Exec(sql));
}

bool OciHandlesTest::Holds(const QString& condition) {
  return Exec(QStringLiteral("DO $$BEGIN IF NOT (") + condition +
              QStringLiteral(") THEN RAISE EXCEPTION 'no'; END IF; END$$")) == OCI_SUCCESS;
}

}  // namespace quarnel::oci::test
