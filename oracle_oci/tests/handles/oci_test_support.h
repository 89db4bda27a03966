#pragma once
// Scratch Oracle homes for the loader (a client library variant copied under the names the
// loader looks for, home keys in the registry stand-in of the test's own settings folder, PATH
// set per case) and one private PostgreSQL server with a database "orcl" behind the alias ORCL.
#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "oracle_oci/oci_wrapper.h"
#include "oracle_oci/tests/handles/fake_monitor.h"
#include "tests/common/pg_cluster.h"
#include "tests/common/test_support.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quarnel::oci::test {

// A folder <scratch>/<name> with bin/<fileName> copied from the library; returns the home.
QString MakeHome(const QString& name, const QString& library,
                 const QString& fileName = QStringLiteral("liboci.so"));
// Writes the values into HKEY_LOCAL_MACHINE\<key>.
void WriteKey(const QString& key, const QMap<QString, QString>& values);

using quarnel::test::ScopedEnv;

// Collects what the application's exception handler is shown while it lives.
class ShownErrors final {
 public:
  ShownErrors();
  ~ShownErrors();
  QStringList Messages;
};

// The server, started once per program; null when it cannot start (Problem() says why).
quarnel::test::PgCluster* Server();
const std::string& ServerProblem();
// The home with the full client and the alias file of the server.
const QString& ServerHome();

// Loads the full client from the server's home (PATH and home key set for the test), and gives
// the test an environment with a service, server and session logged on as scott.
class OciHandlesTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Connects in the order of the database component: environment, service (blocking), server,
  // session.
  void Connect(TOCIDatabaseModes modes = 0, TQKSQLMonitorClient* monitor = nullptr);
  void Disconnect();
  // Prepares and executes a statement through the client; the status of the execute.
  sword Exec(const QString& sql);
  // Exec, with a failure translated by the error handle.
  void ExecChecked(const QString& sql);
  // True when the condition holds in the session.
  bool Holds(const QString& condition);

  // A stand-in monitor on a private runtime folder (started now or later) and a client of it;
  // both outlive the wrappers.
  void MakeMonitor();
  void StartFakeMonitor(quint16 flags);

  std::unique_ptr<ScopedEnv> path_;
  std::unique_ptr<PrivateRuntimeDir> runtime;
  std::unique_ptr<FakeMonitor> fake;
  std::unique_ptr<TQKSQLMonitorClient> monitor;
  std::unique_ptr<TOCIEnvironment> env;
  std::unique_ptr<TOCIService> service;
  std::unique_ptr<TOCIServer> server;
  std::unique_ptr<TOCISession> session;
};

}  // namespace quarnel::oci::test
