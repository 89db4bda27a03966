#include "tests/common/pg_cluster.h"

#include <fcntl.h>
#include <signal.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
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

// A copy of the kept cluster. False, with nothing left in data, when there is no kept cluster or
// the copy does not take.
bool PgCluster::CopyInitialisedCluster(const std::string& data) {
  const std::string kept = InitialisedClusterFolder(bindir_, serverUser_);
  if (!TrustedFolder(kept, serverUser_)) return false;
  if (Run("copying the initialised cluster", "cp", "-a " + kept + "/data " + data, true))
    return true;
  std::error_code ec;
  fs::remove_all(data, ec);
  return false;
}

// initdb, and a copy of its fresh data folder kept for the clusters that follow. Two programs
// that start at once may both keep one: the first to rename its copy into place wins.
bool PgCluster::Initialise(const std::string& data) {
  // initdb wants a password for password logons; nobody logs on with it (see Start).
  const std::string pwfile = folder_ + "/admin.pw";
  {
    std::ofstream out(pwfile);
    out << RandomSecret() << "\n";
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
         << "shared_buffers = 16MB\n"
         // A throw-away cluster: no WAL kept for archives or standbys, and no background
         // process that a test does not need (each costs the machine a process).
         << "wal_level = minimal\nmax_wal_senders = 0\n"
         << "autovacuum = off\nmax_logical_replication_workers = 0\n"
         << "max_parallel_workers_per_gather = 0\n";
    // The tests' own user also logs on as the administrator, by peer authentication through a
    // user map: the administrator has no password anyone knows.
    std::ofstream hba(data + "/pg_hba.conf", std::ios::trunc);
    hba << "local all " << osUser_ << " peer\n"
        << "local all " << kAdmin << " peer map=quarnel\n"
        << "local all all scram-sha-256\n";
    std::ofstream ident(data + "/pg_ident.conf", std::ios::trunc);
    ident << "quarnel " << osUser_ << " " << kAdmin << "\n";
  }
  if (!StartServer(data)) return false;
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

// The server itself, without pg_ctl and its shell (each a process more), its output in
// server.log. Ready when its pid file says so, read every 10 ms.
bool PgCluster::StartServer(const std::string& data) {
  const std::string log = folder_ + "/server.log";
  {
    std::ofstream create(log, std::ios::app);
  }
  const struct passwd* pw = serverUser_.empty() ? nullptr : getpwnam(serverUser_.c_str());
  // A restart through pg_ctl writes to the log as the server's user.
  if (pw != nullptr && chown(log.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
    error_ = "cannot hand the server's log to " + serverUser_;
    return false;
  }
  QString exe = QString::fromStdString(bindir_ + "/postgres");
  QStringList argv{QStringLiteral("-D"), QString::fromStdString(data)};
  if (pw != nullptr) {
    argv = QStringList{QStringLiteral("-u"), QString::fromStdString(serverUser_),
                       QStringLiteral("--"), exe} +
           argv;
    exe = QStringLiteral("runuser");
  }
  QProcess p;
  p.setProgram(exe);
  p.setArguments(argv);
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QString::fromStdString(log), QIODevice::Append);
  p.setStandardErrorFile(QString::fromStdString(log), QIODevice::Append);
  qint64 pid = 0;
  if (!p.startDetached(&pid)) {
    error_ = "the server did not start: " + p.errorString().toStdString();
    return false;
  }
  const auto readLog = [&] {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // As pg_ctl does: the eighth line of the pid file is the server's state.
  for (int i = 0; i < 6000; ++i) {
    std::ifstream pidFile(data + "/postmaster.pid");
    std::string line;
    for (int n = 0; n < 8 && std::getline(pidFile, line); ++n) {
    }
    if (line.rfind("ready", 0) == 0) return true;
    if (kill(static_cast<pid_t>(pid), 0) != 0) {
      error_ = "the server did not start:\n" + readLog();
      return false;
    }
    usleep(10000);
  }
  error_ = "the server was not ready within a minute:\n" + readLog();
  return false;
}

// An immediate stop, as pg_ctl -m immediate does: SIGQUIT to the server, then its pid file's
// going is awaited every 10 ms (the server removes it last).
bool PgCluster::StopServer() {
  const std::string pidPath = folder_ + "/data/postmaster.pid";
  pid_t pid = 0;
  {
    std::ifstream pidFile(pidPath);
    long value = 0;
    if (pidFile >> value) pid = static_cast<pid_t>(value);
  }
  if (pid <= 0 || kill(pid, SIGQUIT) != 0) return false;
  for (int i = 0; i < 6000; ++i) {
    struct stat st {};
    if (stat(pidPath.c_str(), &st) != 0 && kill(pid, 0) != 0) return true;
    usleep(10000);
  }
  return false;
}

bool PgCluster::Restart() {
  if (!running_) return false;
  CloseAdminSessions();
  return Run("pg_ctl restart", bindir_ + "/pg_ctl",
             "-D " + folder_ + "/data -l " + folder_ + "/server.log -m immediate -w -t 60 restart",
             true);
}

void PgCluster::Stop() {
  CloseAdminSessions();
  if (!running_) return;
  running_ = false;
  if (!StopServer())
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

PGconn* AdminConnect(const std::string& socket, int port, const std::string& database) {
  const std::string portText = std::to_string(port);
  const char* keys[] = {"host", "port", "user", "dbname", nullptr};
  const char* values[] = {socket.c_str(), portText.c_str(), kAdmin, database.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (PQstatus(conn) != CONNECTION_OK) {
    const std::string message = PQerrorMessage(conn);
    PQfinish(conn);
    throw std::runtime_error("cannot connect to the test server: " + message);
  }
  return conn;
}

// The first column of the first row of a successful result (UTF-8), empty for NULL or no row.
std::string FirstValue(PGresult* res) {
  return PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0 && PQnfields(res) > 0 &&
                 !PQgetisnull(res, 0, 0)
             ? PQgetvalue(res, 0, 0)
             : "";
}

// Leaves a kept session as a new logon would find it: no transaction, role, setting, temporary
// table, prepared statement or lock.
void Discard(PGconn* conn) {
  if (PQtransactionStatus(conn) != PQTRANS_IDLE) PQclear(PQexec(conn, "ROLLBACK"));
  PQclear(PQexec(conn, "DISCARD ALL"));
}

bool Mentions(const std::string& sql, const char* words) {
  std::string lower = sql;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(words) != std::string::npos;
}

}  // namespace

void PgCluster::CloseAdminSessions(const std::string& except) const {
  std::lock_guard guard(adminLock_);
  for (auto it = admin_.begin(); it != admin_.end();) {
    if (it->first == except) {
      ++it;
      continue;
    }
    PQfinish(it->second);
    it = admin_.erase(it);
  }
}

std::string PgCluster::Admin(const std::string& sql, const std::string& database,
                             const std::vector<std::string>& params,
                             const std::string& then) const {
  // A database cannot be dropped, renamed or copied while a kept session is in it.
  if (Mentions(sql, "database")) CloseAdminSessions(database);
  std::lock_guard guard(adminLock_);
  static const std::regex kLogonSettings(
      R"(pg_reload_conf|alter\s+system|alter\s+(role|user|database)\b[^;]*\sset\s)",
      std::regex::icase);
  if (!freshLogons_ && std::regex_search(sql, kLogonSettings)) freshLogons_ = true;
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  const auto run = [&](PGconn* conn) {
    return params.empty() ? PQexec(conn, sql.c_str())
                          : PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()),
                                         nullptr, values.data(), nullptr, nullptr, 0);
  };
  PGconn*& kept = admin_[database];
  // A session the server ended (a restart, a test's kill) is noticed before it is used.
  if (kept != nullptr && (PQconsumeInput(kept) == 0 || PQstatus(kept) != CONNECTION_OK)) {
    PQfinish(kept);
    kept = nullptr;
  }
  PGresult* res = nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (kept == nullptr) {
      try {
        kept = AdminConnect(folder_, port_, database);
      } catch (...) {
        admin_.erase(database);
        throw;
      }
    }
    res = run(kept);
    // Ended while idle: the statement never ran, so it runs once more on a new session.
    if (PQstatus(kept) == CONNECTION_OK) break;
    PQclear(res);
    res = nullptr;
    PQfinish(kept);
    kept = nullptr;
  }
  if (res == nullptr) {
    admin_.erase(database);
    throw std::runtime_error(sql + ": the test server ended the session");
  }
  ExecStatusType st = PQresultStatus(res);
  std::string value = FirstValue(res);
  std::string message = PQresultErrorMessage(res);
  PQclear(res);
  if (!then.empty() && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)) {
    res = PQexec(kept, then.c_str());
    st = PQresultStatus(res);
    value = FirstValue(res);
    message = PQresultErrorMessage(res);
    PQclear(res);
  }
  if (freshLogons_) {
    PQfinish(kept);
    admin_.erase(database);
  } else {
    Discard(kept);
  }
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
    throw std::runtime_error(sql + ": " + message);
  return value;
}

void PgCluster::Exec(const std::string& sql, const std::string& database) const {
  Admin(sql, database);
}

std::string PgCluster::Value(const std::string& sql, const std::string& database) const {
  return Admin(sql, database);
}

PgCluster::Session::Session(const PgCluster& server, const std::string& database)
    : conn_(AdminConnect(server.folder_, server.port_, database)) {}

PgCluster::Session::~Session() { PQfinish(conn_); }

void PgCluster::Session::Discard() { quarnel::test::Discard(conn_); }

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
  // CREATE ROLE takes no parameters: the values go in bound and the server quotes them. The
  // options are the test's own keywords.
  Admin(
      "SELECT set_config('quarnel.role', $1, false), set_config('quarnel.secret', $2, false), "
      "set_config('quarnel.options', $3, false)",
      "postgres", {name, password, options},
      "DO $$BEGIN EXECUTE format('CREATE ROLE %I %s PASSWORD %L', "
      "current_setting('quarnel.role'), current_setting('quarnel.options'), "
      "current_setting('quarnel.secret')); END$$");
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
