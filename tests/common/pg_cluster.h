#pragma once
// A private PostgreSQL 15 server for tests and benchmarks: initdb and pg_ctl in a scratch
// folder, the unix socket in that folder and no TCP listener. When the tests run as root the
// server runs as an unprivileged user that owns the folder. The server stops and the folder goes
// with the object. initdb runs once per user and server build: its fresh result stays in /tmp
// and later clusters start from a copy of it. A test program's own roles, databases and rows can
// be kept the same way (Start with a key).
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;

namespace quarnel::test {

class PgCluster final {
 public:
  PgCluster() = default;
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // Starts the server; false (with Error() saying why) when it cannot start on this machine.
  // Prepared transactions are on; the operating-system user of the tests logs on by peer
  // authentication as the role of the same name, every other role by password.
  bool Start();
  // As Start, on a cluster that prepare made ready (roles, databases, rows): the first program to
  // ask for key runs prepare on a fresh cluster and keeps a copy of the result in /tmp; programs
  // that ask for it later, or while it is being made, start from a copy of that. key must name
  // everything prepare's result depends on (what it makes and the programs it runs), so that a
  // change makes a new cluster. prepare throws to fail the start; its cluster is not kept then.
  bool Start(const std::string& key, const std::function<void(PgCluster&)>& prepare);
  const std::string& Error() const { return error_; }
  // What identifies a file's build for a key: its path, size and time of change.
  static std::string FileIdentity(const std::string& path);

  const std::string& Folder() const { return folder_; }
  const std::string& SocketDir() const { return folder_; }
  int Port() const { return port_; }
  // The role that peer authentication accepts without a password: the tests' own user.
  const std::string& OsUser() const { return osUser_; }

  // Runs SQL as the cluster's superuser; throws std::runtime_error with the server's message.
  // Every call sees the server as a new logon would (nothing the SQL set stays), though the
  // superuser's session to each database is kept from call to call: a logon costs the server a
  // process.
  void Exec(const std::string& sql, const std::string& database = "postgres") const;
  // Runs a query as the superuser, as psql would; the first column of its first row (UTF-8),
  // empty for NULL or no row. Throws like Exec.
  std::string Value(const std::string& sql, const std::string& database = "postgres") const;
  // Runs SQL as the superuser and answers what psql -At would print: the rows of every statement
  // of it, fields joined by '|', NULL as null. Throws like Exec (at the first failure; what
  // follows it in the text does not run).
  std::vector<std::string> Rows(const std::string& sql, const std::string& database = "postgres",
                                const std::string& null = "") const;
  // Creates a login role with a password; the password travels as a bound value.
  void CreateRole(const std::string& name, const std::string& password,
                  const std::string& options = "LOGIN") const;
  void CreateDatabase(const std::string& name, const std::string& owner = "") const;
  // Login roles with passwords, made in a row; Describe names them for a key of Start.
  struct Role {
    const char* name;
    const char* password;
    const char* options = "LOGIN";
  };
  void CreateRoles(const std::vector<Role>& roles) const;
  static std::string Describe(const std::vector<Role>& roles);

  // A superuser session to one database that stays open from statement to statement, for tests
  // that read or change many values in a row (a logon costs a server process each time). Every
  // call leaves the session as a new one would be: what the SQL set (role, settings, temporary
  // tables, an open transaction) is dropped. Throws like Exec.
  class Session final {
   public:
    Session(const PgCluster& server, const std::string& database);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    void Exec(const std::string& sql);
    std::string Value(const std::string& sql);

   private:
    void Discard();
    pg_conn* conn_;
  };

  // Stops the server at once, as a crash or an administrator's restart does, cutting every
  // session, and starts it again on the same socket; false (with Error()) when it did not come
  // back.
  bool Restart();

  // Writes an Oracle client home whose network/admin/tnsnames.ora maps each alias to a database
  // of this server; returns the home folder.
  std::string WriteOracleHome(const std::map<std::string, std::string>& aliasToDatabase) const;
  // As WriteOracleHome, and points this process's client at the home (ORACLE_HOME, TNS_ADMIN).
  std::string UseOracleHome(const std::map<std::string, std::string>& aliasToDatabase) const;

 private:
  bool Run(const std::string& what, const std::string& program, const std::string& args,
           bool asServerUser);
  bool CopyInitialisedCluster(const std::string& data);
  bool Initialise(const std::string& data);
  bool StartFresh();
  bool Prepare(const std::string& key, const std::function<void(PgCluster&)>& prepare);
  bool Configure(const std::string& data);
  bool StartServer(const std::string& data);
  bool StopServer(int signal);
  void RemoveStaleKeptClusters(const std::string& current);
  void Stop();
  void StartWatchdog();
  // Runs the statement on the kept superuser session to the database (params bound as $1...),
  // then the statement then on the same session; the first column of the last one's first row.
  // Throws like Exec.
  // With rows, the rows of every statement of sql go there as Rows gives them (no params).
  std::string Admin(const std::string& sql, const std::string& database,
                    const std::vector<std::string>& params = {}, const std::string& then = "",
                    std::vector<std::string>* rows = nullptr, const std::string& null = "") const;
  void CloseAdminSessions(const std::string& except = "\n") const;

  std::string folder_;
  std::string bindir_;
  std::string serverUser_;  // empty: the tests' own user
  std::string osUser_;
  std::string error_;
  int port_ = 5432;
  bool running_ = false;
  int watchdogFd_ = -1;  // write end of the watchdog's pipe
  mutable std::mutex adminLock_;
  mutable std::map<std::string, pg_conn*> admin_;  // database -> kept superuser session
  // Once the SQL changed what a logon starts with (server or database settings), every call
  // logs on anew, so that it sees them.
  mutable bool freshLogons_ = false;
};

}  // namespace quarnel::test
