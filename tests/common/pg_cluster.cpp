#include "tests/common/pg_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <stdexcept>
#include <vector>

#include "tests/common/program_bound.h"

namespace quarnel::test {

namespace {

namespace fs = std::filesystem;

const char* kAdmin = "quarnel_admin";

// Makes the child of p take the server's user between its fork and exec, as runuser would but
// without its session and its process in between (a program of many servers ran it often).
void AsUser(QProcess& p, const struct passwd* pw) {
  if (pw == nullptr) return;
  const uid_t uid = pw->pw_uid;
  const gid_t gid = pw->pw_gid;
  p.setChildProcessModifier([uid, gid] {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(127);
  });
}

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

std::string FindBinDir() {
  if (const std::string built = QUARNEL_PG_BINDIR; !built.empty() && fs::exists(built + "/initdb"))
    return built;
  QProcess p;
  p.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
  if (p.waitForFinished(10000) && p.exitCode() == 0) {
    const std::string dir = p.readAllStandardOutput().trimmed().toStdString();
    if (fs::exists(dir + "/initdb")) return dir;
  }
  if (fs::exists("/usr/lib/postgresql/15/bin/initdb")) return "/usr/lib/postgresql/15/bin";
  return {};
}

// Asked once per program: a program may start several servers.
std::string BinDir() {
  static const std::string dir = FindBinDir();
  return dir;
}

}  // namespace

PgCluster::~PgCluster() {
  Stop();
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  if (watchdogFd_ >= 0) close(watchdogFd_);  // the watchdog finds the folder gone and ends
}

bool PgCluster::Run(const std::string& what, const std::string& program, const std::string& args,
                    bool asServerUser) {
  QProcess p;
  if (asServerUser && !serverUser_.empty()) {
    const struct passwd* pw = getpwnam(serverUser_.c_str());
    if (pw == nullptr) {
      error_ = what + " failed: no user " + serverUser_;
      return false;
    }
    AsUser(p, pw);
  }
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QString::fromStdString(program),
          QProcess::splitCommand(QString::fromStdString(args)));
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error_ = what + " failed: " + p.readAll().toStdString();
    std::ifstream log(folder_ + "/server.log");
    if (log) error_ += "\n" + std::string(std::istreambuf_iterator<char>(log), {});
    return false;
  }
  return true;
}

namespace {

// WAL in segments of 1 MB: a cluster copied per program carries one segment, and a new one is
// filled with zeros before use.
const char* kInitdbOptions = " -A scram-sha-256 -E UTF8 --no-locale --no-sync --wal-segsize=1";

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

bool PgCluster::Start() { return Start({}, nullptr); }

bool PgCluster::Start(const std::string& key, const std::function<void(PgCluster&)>& prepare) {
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
  // Before anything runs in the folder: a program killed while the server starts leaves no
  // server and no folder either.
  StartWatchdog();
  if (prepare) return Prepare(key, prepare);
  return StartFresh();
}

// A cluster as initdb makes it, the tests' own user's role added.
bool PgCluster::StartFresh() {
  const std::string data = folder_ + "/data";
  if (!CopyInitialisedCluster(data) && !Initialise(data)) return false;
  if (!Configure(data) || !StartServer(data)) return false;
  running_ = true;
  try {
    // The tests' own user logs on by peer authentication (external credentials).
    if (osUser_ != kAdmin) Exec("CREATE ROLE \"" + osUser_ + "\" LOGIN SUPERUSER");
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
  return true;
}

namespace {

// A kept prepared cluster is not used for longer than this: it goes when another is kept.
constexpr auto kKeptClusterLife = std::chrono::hours(1);

std::string KeptClusterPrefix() { return "quarnel-pg-kept-" + std::to_string(geteuid()) + "-"; }

// What a prepared cluster gets before it is kept, in every database: the planner's statistics of
// what prepare made (a server's autovacuum would have gathered them; the test servers run none),
// and its rows frozen, so that no copy rewrites pages to mark them visible.
const char* kKeptClusterVacuum = "VACUUM (FREEZE, ANALYZE)";

std::string KeptClusterFolder(const std::string& bindir, const std::string& serverUser,
                              const std::string& osUser, const std::string& key) {
  const std::size_t hash =
      std::hash<std::string>{}(bindir + '\n' + serverUser + '\n' + osUser + '\n' + kAdmin +
                               kInitdbOptions + '\n' + kKeptClusterVacuum + '\n' + key);
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016zx", hash);
  return "/tmp/" + KeptClusterPrefix() + hex;
}

// Programs wait on the lock of a kept cluster while another makes or removes it. The lock file's
// time says when the cluster was last used. -1 when there is no lock to be had.
int LockKeptCluster(const std::string& folder, int how) {
  const int fd = open((folder + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  int rc;
  while ((rc = flock(fd, how)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Also for the copies a forked process holds: the lock belongs to the open file.
void UnlockKeptCluster(int& fd) {
  if (fd < 0) return;
  flock(fd, LOCK_UN);
  close(fd);
  fd = -1;
}

}  // namespace

// Kept clusters of earlier builds that nobody used for a while go, each under its lock.
void PgCluster::RemoveStaleKeptClusters(const std::string& current) {
  std::error_code ec;
  const std::string prefix = KeptClusterPrefix();
  for (const fs::directory_entry& entry : fs::directory_iterator("/tmp", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || name.size() < 5 ||
        name.compare(name.size() - 5, 5, ".lock") != 0)
      continue;
    const std::string folder = "/tmp/" + name.substr(0, name.size() - 5);
    if (folder == current) continue;
    std::error_code timeError;
    const auto used = fs::last_write_time(entry.path(), timeError);
    if (timeError || fs::file_time_type::clock::now() - used < kKeptClusterLife) continue;
    int lock = LockKeptCluster(folder, LOCK_EX | LOCK_NB);
    if (lock < 0) continue;
    if (TrustedFolder(folder, serverUser_)) fs::remove_all(folder, ec);
    if (!fs::exists(folder)) fs::remove(entry.path(), ec);
    UnlockKeptCluster(lock);
  }
}

bool PgCluster::Prepare(const std::string& key, const std::function<void(PgCluster&)>& prepare) {
  const std::string data = folder_ + "/data";
  const std::string kept = KeptClusterFolder(bindir_, serverUser_, osUser_, key);
  // One program makes the cluster while those that ask for it at the same time wait.
  int lock = LockKeptCluster(kept, LOCK_EX);
  if (TrustedFolder(kept, serverUser_)) {
    if (Run("copying the prepared cluster", "cp", "-a " + kept + "/data " + data, true)) {
      if (lock >= 0) futimens(lock, nullptr);
      UnlockKeptCluster(lock);
      if (!Configure(data) || !StartServer(data)) return false;
      running_ = true;
      return true;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  const bool made = [&] {
    if (!StartFresh()) return false;
    try {
      prepare(*this);
      for (const std::string& database :
           Rows("SELECT datname FROM pg_catalog.pg_database WHERE datallowconn"))
        Exec(kKeptClusterVacuum, database);
    } catch (const std::exception& e) {
      error_ = e.what();
      return false;
    }
    return true;
  }();
  if (!made) {
    UnlockKeptCluster(lock);
    return false;
  }
  // A clean stop, so that the copies start without recovery.
  CloseAdminSessions();
  running_ = false;
  if (!StopServer(SIGINT)) {
    UnlockKeptCluster(lock);
    error_ = "the prepared cluster did not stop";
    return false;
  }
  char tmpl[] = "/tmp/quarnel-pg-kept-XXXXXX";
  if (lock >= 0 && mkdtemp(tmpl) != nullptr) {
    const std::string copy = tmpl;
    const struct passwd* pw = serverUser_.empty() ? nullptr : getpwnam(serverUser_.c_str());
    const bool handed = pw == nullptr || chown(copy.c_str(), pw->pw_uid, pw->pw_gid) == 0;
    const std::string error = error_;
    if (!handed ||
        !Run("keeping the prepared cluster", "cp", "-a " + data + " " + copy + "/data", true) ||
        rename(copy.c_str(), kept.c_str()) != 0) {
      std::error_code ec;
      fs::remove_all(copy, ec);
    } else {
      futimens(lock, nullptr);
    }
    error_ = error;
  }
  UnlockKeptCluster(lock);
  RemoveStaleKeptClusters(kept);
  if (!StartServer(data)) return false;
  running_ = true;
  return true;
}

std::string PgCluster::FileIdentity(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return path + " missing";
  return path + ' ' + std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
         std::to_string(st.st_mtim.tv_nsec);
}

bool PgCluster::Configure(const std::string& data) {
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
       // Each program copies the cluster: no recycled WAL segments kept in it for later.
       << "min_wal_size = 2MB\n"
       << "autovacuum = off\nmax_logical_replication_workers = 0\n"
       << "max_parallel_workers_per_gather = 0\n"
       // The tests' queries are small: compiling one costs more than it saves, and the first
       // compilation in a backend loads the compiler's libraries.
       << "jit = off\n";
  // The tests' own user also logs on as the administrator, by peer authentication through a
  // user map: the administrator has no password anyone knows.
  std::ofstream hba(data + "/pg_hba.conf", std::ios::trunc);
  hba << "local all " << osUser_ << " peer\n"
      << "local all " << kAdmin << " peer map=quarnel\n"
      << "local all all scram-sha-256\n";
  std::ofstream ident(data + "/pg_ident.conf", std::ios::trunc);
  ident << "quarnel " << osUser_ << " " << kAdmin << "\n";
  conf.close();
  hba.close();
  ident.close();
  if (!conf || !hba || !ident) {
    error_ = "cannot write the server's configuration";
    return false;
  }
  return true;
}

namespace {

// Starts program detached from this process (its parent is init once it runs), as the user pw
// names when there is one, its input empty and its output appended to log; its pid, or 0 with
// errno set. Forked twice, so that nothing here must collect it.
pid_t StartDetached(const std::string& program, const std::vector<std::string>& args,
                    const std::string& log, const struct passwd* pw) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const uid_t uid = pw != nullptr ? pw->pw_uid : 0;
  const gid_t gid = pw != nullptr ? pw->pw_gid : 0;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 0;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return 0;
  }
  if (child == 0) {
    // Only async-signal-safe calls until exec: this process was forked from threads.
    const pid_t server = fork();
    if (server != 0) {
      // The server's pid, or the error of the fork; the exec's own failure follows from it.
      const int said = server > 0 ? server : -errno;
      [[maybe_unused]] const ssize_t n = write(report[1], &said, sizeof said);
      _exit(0);
    }
    setsid();
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_APPEND);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
    if (pw != nullptr && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(report[1]);
  int said = 0;
  const ssize_t n = read(report[0], &said, sizeof said);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (n != sizeof said || said <= 0) {
    errno = n == sizeof said ? -said : ECHILD;
    return 0;
  }
  return said;
}

}  // namespace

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
  const pid_t pid = StartDetached(bindir_ + "/postgres", {"-D", data}, log, pw);
  if (pid <= 0) {
    error_ = "the server did not start: " + std::string(std::strerror(errno));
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
    if (ProcessEnded(static_cast<pid_t>(pid))) {
      error_ = "the server did not start:\n" + readLog();
      return false;
    }
    usleep(10000);
  }
  error_ = "the server was not ready within a minute:\n" + readLog();
  return false;
}

// A stop as pg_ctl's: SIGQUIT stops at once (-m immediate), SIGINT after a checkpoint (-m fast);
// then the pid file's going is awaited every 10 ms (the server removes it last).
bool PgCluster::StopServer(int signal) {
  const std::string pidPath = folder_ + "/data/postmaster.pid";
  pid_t pid = 0;
  {
    std::ifstream pidFile(pidPath);
    long value = 0;
    if (pidFile >> value) pid = static_cast<pid_t>(value);
  }
  if (pid <= 0 || kill(pid, signal) != 0) return false;
  for (int i = 0; i < 6000; ++i) {
    struct stat st {};
    if (stat(pidPath.c_str(), &st) != 0 && ProcessEnded(pid)) return true;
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
  if (!StopServer(SIGQUIT))
    Run("pg_ctl stop", bindir_ + "/pg_ctl", "-D " + folder_ + "/data -m immediate -w stop", true);
}

// A test program killed by a time-out never runs its destructors. A child process waits on a pipe
// whose only writer is this program; when the program ends in any way, the pipe closes and the
// child stops the server and removes the folder, unless the folder is gone: then the program
// ended cleanly and there is nothing to run (a shell, runuser and pg_ctl at every program's end).
// The child leaves the program's process group, since a time-out or a shell ends a job by a
// signal to its whole group (the server, in a session of its own, never gets it), and it keeps
// none of the program's descriptors but its pipe: a copy of another child's input would keep
// that child from ever reading its end.
void PgCluster::StartWatchdog() {
  if (watchdogFd_ >= 0) close(watchdogFd_);  // one of an earlier folder cleans that up
  watchdogFd_ = -1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  std::string stop = "'" + bindir_ + "/pg_ctl' -D '" + folder_ + "/data' -m immediate -w stop";
  if (!serverUser_.empty()) stop = "runuser -u " + serverUser_ + " -- " + stop;
  // The folder comes from mkdtemp and the binary folder from pg_config: no quotes in either.
  const std::string script = stop + " >/dev/null 2>&1; rm -rf '" + folder_ + "'";
  const char* const folder = folder_.c_str();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    // Only async-signal-safe calls until exec: this process was forked from threads.
    close(fds[1]);
    setsid();
    // The pipe goes to descriptor 3, the standard ones to /dev/null, every other one is closed;
    // where a step fails, the rest stays as it was.
    int watch = fds[0] >= 3 ? fds[0] : fcntl(fds[0], F_DUPFD, 3);
    const int null = watch >= 0 ? open("/dev/null", O_RDWR) : -1;
    if (null < 0) {
      watch = fds[0];
    } else {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (watch != 3 && dup2(watch, 3) == 3) watch = 3;
      if (watch == 3 && close_range(4, ~0U, 0) != 0)
        for (int fd = 4; fd < 65536; ++fd) close(fd);
    }
    char byte;
    ssize_t n;
    while ((n = read(watch, &byte, 1)) > 0 || (n < 0 && errno == EINTR)) {
    }
    struct stat st {};
    if (lstat(folder, &st) != 0 && errno == ENOENT) _exit(0);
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

// The rows of a result as psql -At prints them: fields joined by '|', NULL as null.
void AppendRows(PGresult* res, const std::string& null, std::vector<std::string>& rows) {
  for (int row = 0; row < PQntuples(res); ++row) {
    std::string line;
    for (int field = 0; field < PQnfields(res); ++field) {
      if (field > 0) line += '|';
      line += PQgetisnull(res, row, field) ? null : PQgetvalue(res, row, field);
    }
    rows.push_back(std::move(line));
  }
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
                             const std::vector<std::string>& params, const std::string& then,
                             std::vector<std::string>* rows, const std::string& null) const {
  // A database cannot be dropped, renamed or copied while a kept session is in it.
  if (Mentions(sql, "database")) CloseAdminSessions(database);
  std::lock_guard guard(adminLock_);
  static const std::regex kLogonSettings(
      R"(pg_reload_conf|alter\s+system|alter\s+(role|user|database)\b[^;]*\sset\s)",
      std::regex::icase);
  if (!freshLogons_ && std::regex_search(sql, kLogonSettings)) freshLogons_ = true;
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  const auto run = [&](PGconn* conn) -> PGresult* {
    if (rows == nullptr)
      return params.empty() ? PQexec(conn, sql.c_str())
                            : PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()),
                                           nullptr, values.data(), nullptr, nullptr, 0);
    // Every statement's rows, as psql prints them; the first failure, else the last result.
    rows->clear();
    if (PQsendQuery(conn, sql.c_str()) == 0) return nullptr;
    PGresult* last = nullptr;
    while (PGresult* r = PQgetResult(conn)) {
      if (PQresultStatus(r) == PGRES_TUPLES_OK) AppendRows(r, null, *rows);
      if (last != nullptr && PQresultStatus(last) == PGRES_FATAL_ERROR) {
        PQclear(r);
      } else {
        PQclear(last);
        last = r;
      }
    }
    return last;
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

std::vector<std::string> PgCluster::Rows(const std::string& sql, const std::string& database,
                                         const std::string& null) const {
  std::vector<std::string> rows;
  Admin(sql, database, {}, "", &rows, null);
  return rows;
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

void PgCluster::CreateRoles(const std::vector<Role>& roles) const {
  for (const Role& role : roles) CreateRole(role.name, role.password, role.options);
}

std::string PgCluster::Describe(const std::vector<Role>& roles) {
  std::string text;
  for (const Role& role : roles)
    text += std::string("role ") + role.name + ' ' + role.password + ' ' + role.options + "; ";
  return text;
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

std::string PgCluster::UseOracleHome(const std::map<std::string, std::string>& aliases) const {
  const std::string home = WriteOracleHome(aliases);
  setenv("ORACLE_HOME", home.c_str(), 1);
  setenv("TNS_ADMIN", (home + "/network/admin").c_str(), 1);
  return home;
}

}  // namespace quarnel::test
