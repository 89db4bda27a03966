#include "tests/common/pg_cluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace quarnel::test {

namespace {

namespace fs = std::filesystem;

const char* kAdmin = "quarnel_admin";

std::string UserName(uid_t uid) {
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr) return found->pw_name;
  return {};
}

std::string RandomSecret() {
  std::random_device rd;
  static const char* chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s;
  for (int i = 0; i < 32; ++i) s += chars[rd() % 62];
  return s;
}

std::string BinDir() {
  QProcess p;
  p.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
  if (p.waitForFinished(10000) && p.exitCode() == 0) {
    const std::string dir = p.readAllStandardOutput().trimmed().toStdString();
    if (fs::exists(dir + "/initdb")) return dir;
  }
  if (fs::exists("/usr/lib/postgresql/15/bin/initdb")) return "/usr/lib/postgresql/15/bin";
  return {};
}

}  // namespace

PgCluster::~PgCluster() {
  Stop();
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
}

bool PgCluster::Run(const std::string& what, const std::string& program, const std::string& args,
                    bool asServerUser) {
  QStringList argv = QProcess::splitCommand(QString::fromStdString(args));
  QString exe = QString::fromStdString(program);
  if (asServerUser && !serverUser_.empty()) {
    argv.prepend(exe);
    argv.prepend(QStringLiteral("--"));
    argv.prepend(QString::fromStdString(serverUser_));
    argv.prepend(QStringLiteral("-u"));
    exe = QStringLiteral("runuser");
  }
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(exe, argv);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error_ = what + " failed: " + p.readAll().toStdString();
    std::ifstream log(folder_ + "/server.log");
    if (log) error_ += "\n" + std::string(std::istreambuf_iterator<char>(log), {});
    return false;
  }
  return true;
}

namespace {

const char* kInitdbOptions = " -A scram-sha-256 -E UTF8 --no-locale --no-sync";

// initdb takes seconds and makes the same cluster every time for the same server binaries, user
// and options: the first cluster leaves a copy of its fresh data folder here (one folder per
// user and server build), and later clusters copy that instead of running initdb again.
std::string InitialisedClusterFolder(const std::string& bindir, const std::string& serverUser) {
  const std::size_t key =
      std::hash<std::string>{}(bindir + '\n' + serverUser + '\n' + kAdmin + kInitdbOptions);
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016zx", key);
  return "/tmp/quarnel-pg-initdb-" + std::to_string(geteuid()) + "-" + hex;
}

// The server's user owns the kept folder and nobody else may enter it; anything else in its
// place (another user's folder, a link) is not used.
bool TrustedFolder(const std::string& folder, const std::string& serverUser) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 077) != 0)
    return false;
  uid_t owner = geteuid();
  if (!serverUser.empty()) {
    const struct passwd* pw = getpwnam(serverUser.c_str());
    if (pw == nullptr) return false;
    owner = pw->pw_uid;
  }
  return st.st_uid == owner;
}

}  // namespace

// A copy of the kept cluster, with a new password for the administrator set in single-user mode
// (the statement goes in on the standard input, never on a command line). False, with nothing
// left in data, when there is no kept cluster or the copy does not take.
bool PgCluster::CopyInitialisedCluster(const std::string& data) {
  const std::string kept = InitialisedClusterFolder(bindir_, serverUser_);
  if (!TrustedFolder(kept, serverUser_)) return false;
  bool copied = Run("copying the initialised cluster", "cp", "-a " + kept + "/data " + data, true);
  if (copied) {
    QStringList argv{QStringLiteral("--single"),
                     QStringLiteral("-D"),
                     QString::fromStdString(data),
                     QStringLiteral("-c"),
                     QStringLiteral("log_min_error_statement=panic"),
                     QStringLiteral("postgres")};
    QString exe = QString::fromStdString(bindir_ + "/postgres");
    if (!serverUser_.empty()) {
      argv = QStringList{QStringLiteral("-u"), QString::fromStdString(serverUser_),
                         QStringLiteral("--"), exe} +
             argv;
      exe = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, argv);
    p.write(QByteArray("ALTER ROLE ") + kAdmin + " PASSWORD '" + adminPassword_.c_str() + "'\n");
    p.closeWriteChannel();
    // The output is not kept: nothing of the statement may reach a log.
    copied = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
             p.exitCode() == 0 && !p.readAll().contains("ERROR");
  }
  if (!copied) {
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  return copied;
}

// initdb, and a copy of its fresh data folder kept for the clusters that follow. Two programs
// that start at once may both keep one: the first to rename its copy into place wins.
bool PgCluster::Initialise(const std::string& data) {
  const std::string pwfile = folder_ + "/admin.pw";
  {
    std::ofstream out(pwfile);
    out << adminPassword_ << "\n";
  }
  fs::permissions(pwfile, fs::perms::owner_read | fs::perms::owner_write);
  const struct passwd* pw = serverUser_.empty() ? nullptr : getpwnam(serverUser_.c_str());
  if (pw != nullptr) {
    [[maybe_unused]] int rc = chown(pwfile.c_str(), pw->pw_uid, pw->pw_gid);
  }
  const bool initialised =
      Run("initdb", bindir_ + "/initdb",
          "-D " + data + " -U " + kAdmin + " --pwfile=" + pwfile + kInitdbOptions, true);
  fs::remove(pwfile);
  if (!initialised) return false;
  const std::string kept = InitialisedClusterFolder(bindir_, serverUser_);
  if (!fs::exists(kept)) {
    char tmpl[] = "/tmp/quarnel-pg-initdb-XXXXXX";
    if (mkdtemp(tmpl) != nullptr) {
      const std::string copy = tmpl;
      const bool handed = pw == nullptr || chown(copy.c_str(), pw->pw_uid, pw->pw_gid) == 0;
      const std::string error = error_;
      if (!handed ||
          !Run("keeping the initialised cluster", "cp", "-a " + data + " " + copy + "/data",
               true) ||
          rename(copy.c_str(), kept.c_str()) != 0) {
        std::error_code ec;
        fs::remove_all(copy, ec);
      }
      error_ = error;
    }
  }
  return true;
}

bool PgCluster::Start() {
  bindir_ = BinDir();
  if (bindir_.empty()) {
    error_ = "PostgreSQL 15 server binaries (package postgresql-15) are not installed";
    return false;
  }
  osUser_ = UserName(geteuid());
  if (geteuid() == 0) {
    // The server refuses to run as root.
    for (const char* candidate : {"postgres", "nobody"})
      if (getpwnam(candidate) != nullptr) {
        serverUser_ = candidate;
        break;
      }
    if (serverUser_.empty()) {
      error_ = "running as root and no unprivileged user (postgres, nobody) to run the server";
      return false;
    }
  }
  char tmpl[] = "/tmp/quarnel-pg-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    error_ = "cannot make a scratch folder";
    return false;
  }
  folder_ = tmpl;
  if (!serverUser_.empty()) {
    const struct passwd* pw = getpwnam(serverUser_.c_str());
    if (chown(folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      error_ = "cannot hand the scratch folder to " + serverUser_;
      return false;
    }
  }
  adminPassword_ = RandomSecret();
  const std::string data = folder_ + "/data";
  if (!CopyInitialisedCluster(data) && !Initialise(data)) return false;
  {
    std::ofstream conf(data + "/postgresql.conf", std::ios::app);
    conf << "listen_addresses = ''\n"
         << "unix_socket_directories = '" << folder_ << "'\n"
         << "port = " << port_ << "\n"
         << "max_prepared_transactions = 20\n"
         << "max_connections = 60\n"
         << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
         << "shared_buffers = 16MB\n";
    std::ofstream hba(data + "/pg_hba.conf", std::ios::trunc);
    hba << "local all " << osUser_ << " peer\n"
        << "local all all scram-sha-256\n";
  }
  if (!Run("pg_ctl start", bindir_ + "/pg_ctl",
           "-D " + data + " -l " + folder_ + "/server.log -w -t 60 start", true))
    return false;
  running_ = true;
  StartWatchdog();
  try {
    // The tests' own user logs on by peer authentication (external credentials).
    if (osUser_ != kAdmin) Exec("CREATE ROLE \"" + osUser_ + "\" LOGIN SUPERUSER");
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
  return true;
}

bool PgCluster::Restart() {
  if (!running_) return false;
  return Run("pg_ctl restart", bindir_ + "/pg_ctl",
             "-D " + folder_ + "/data -l " + folder_ + "/server.log -m immediate -w -t 60 restart",
             true);
}

void PgCluster::Stop() {
  if (!running_) return;
  running_ = false;
  Run("pg_ctl stop", bindir_ + "/pg_ctl", "-D " + folder_ + "/data -m immediate -w stop", true);
  if (watchdogFd_ >= 0) close(watchdogFd_);  // the watchdog finds nothing left to do
  watchdogFd_ = -1;
}

// A test program killed by a time-out never runs its destructors. A child process waits on a pipe
// whose only writer is this program; when the program ends in any way, the pipe closes and the
// child stops the server and removes the folder.
void PgCluster::StartWatchdog() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  std::string stop = "'" + bindir_ + "/pg_ctl' -D '" + folder_ + "/data' -m immediate -w stop";
  if (!serverUser_.empty()) stop = "runuser -u " + serverUser_ + " -- " + stop;
  // The folder comes from mkdtemp and the binary folder from pg_config: no quotes in either.
  const std::string script = stop + " >/dev/null 2>&1; rm -rf '" + folder_ + "'";
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    // Only async-signal-safe calls until exec: this process was forked from threads.
    close(fds[1]);
    char byte;
    while (read(fds[0], &byte, 1) != 0) {
    }
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[0]);
  watchdogFd_ = fds[1];
}

namespace {

PGconn* AdminConnect(const std::string& socket, int port, const std::string& password,
                     const std::string& database) {
  const std::string portText = std::to_string(port);
  const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
  const char* values[] = {socket.c_str(),   portText.c_str(), kAdmin,
                          password.c_str(), database.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (PQstatus(conn) != CONNECTION_OK) {
    const std::string message = PQerrorMessage(conn);
    PQfinish(conn);
    throw std::runtime_error("cannot connect to the test server: " + message);
  }
  return conn;
}

void Check(PGconn* conn, PGresult* res, const std::string& what) {
  const ExecStatusType st = PQresultStatus(res);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    const std::string message = PQresultErrorMessage(res);
    PQclear(res);
    PQfinish(conn);
    throw std::runtime_error(what + ": " + message);
  }
  PQclear(res);
}

// The first column of the first row of a successful result (UTF-8), empty for NULL or no row.
std::string FirstValue(PGresult* res) {
  return PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0 && PQnfields(res) > 0 &&
                 !PQgetisnull(res, 0, 0)
             ? PQgetvalue(res, 0, 0)
             : "";
}

}  // namespace

void PgCluster::Exec(const std::string& sql, const std::string& database) const {
  PGconn* conn = AdminConnect(folder_, port_, adminPassword_, database);
  Check(conn, PQexec(conn, sql.c_str()), sql);
  PQfinish(conn);
}

std::string PgCluster::Value(const std::string& sql, const std::string& database) const {
  PGconn* conn = AdminConnect(folder_, port_, adminPassword_, database);
  PGresult* res = PQexec(conn, sql.c_str());
  const std::string value = FirstValue(res);
  Check(conn, res, sql);
  PQfinish(conn);
  return value;
}

PgCluster::Session::Session(const PgCluster& server, const std::string& database)
    : conn_(AdminConnect(server.folder_, server.port_, server.adminPassword_, database)) {}

PgCluster::Session::~Session() { PQfinish(conn_); }

void PgCluster::Session::Discard() {
  if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
  PQclear(PQexec(conn_, "DISCARD ALL"));
}

void PgCluster::Session::Exec(const std::string& sql) { Value(sql); }

std::string PgCluster::Session::Value(const std::string& sql) {
  PGresult* res = PQexec(conn_, sql.c_str());
  const ExecStatusType st = PQresultStatus(res);
  const std::string value = FirstValue(res);
  const std::string message = PQresultErrorMessage(res);
  PQclear(res);
  Discard();
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
    throw std::runtime_error(sql + ": " + message);
  return value;
}

void PgCluster::CreateRole(const std::string& name, const std::string& password,
                           const std::string& options) const {
  PGconn* conn = AdminConnect(folder_, port_, adminPassword_, "postgres");
  // CREATE ROLE takes no parameters: the values go in bound and the server quotes them. The
  // options are the test's own keywords.
  const char* params[] = {name.c_str(), password.c_str(), options.c_str()};
  Check(conn,
        PQexecParams(
            conn,
            "SELECT set_config('quarnel.role', $1, false), "
            "set_config('quarnel.secret', $2, false), set_config('quarnel.options', $3, false)",
            3, nullptr, params, nullptr, nullptr, 0),
        "CreateRole");
  Check(conn,
        PQexec(conn,
               "DO $$BEGIN EXECUTE format('CREATE ROLE %I %s PASSWORD %L', "
               "current_setting('quarnel.role'), current_setting('quarnel.options'), "
               "current_setting('quarnel.secret')); END$$"),
        "CreateRole " + name);
  PQfinish(conn);
}

void PgCluster::CreateDatabase(const std::string& name, const std::string& owner) const {
  std::string sql = "CREATE DATABASE \"" + name + "\"";
  if (!owner.empty()) sql += " OWNER \"" + owner + "\"";
  Exec(sql);
}

std::string PgCluster::WriteOracleHome(const std::map<std::string, std::string>& aliases) const {
  const std::string home = folder_ + "/oracle_home";
  fs::create_directories(home + "/network/admin");
  fs::create_directories(home + "/bin");
  std::ofstream out(home + "/network/admin/tnsnames.ora");
  for (const auto& [alias, db] : aliases)
    out << alias << " =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = " << folder_
        << ")(PORT = " << port_ << "))\n    (CONNECT_DATA = (SERVICE_NAME = " << db << ")))\n";
  return home;
}

}  // namespace quarnel::test
