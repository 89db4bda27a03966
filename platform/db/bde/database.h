#pragma once
// Sessions and databases of the BDE-style access library. A database is an SQLite file, named
// by an alias (kept in the settings store under "Software\Quarnel\BDE\Aliases\<alias>", value
// "DATABASE" = the file), by a driver with a "DATABASE=<file>" parameter, or by the file path
// itself. Data sets find their database through the session by DatabaseName: a TDatabase
// component registered under that name, else a temporary database the session opens for an
// alias or a file.
#include <QMultiHash>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/rtl/strings.h"

struct sqlite3;

namespace quarnel {

class TDatabase;

class TSession final : public TComponent {
  QUARNEL_OBJECT(TSession, TComponent)

 public:
  explicit TSession(TComponent* owner = nullptr);
  ~TSession() override;

  // Alias names, sorted.
  void GetAliasNames(TStrings& list) const;
  // "SQLITE" (the one driver there is).
  void GetDriverNames(TStrings& list) const;
  // The parameters of an alias ("DATABASE=..."); raises "Unknown database" for a missing one.
  void GetAliasParams(const QString& alias, TStrings& list) const;
  QString GetAliasDriverName(const QString& alias) const;
  bool IsAlias(const QString& name) const;
  // Creates or replaces an alias; params hold "DATABASE=<file>".
  void AddAlias(const QString& name, const QString& driver, const TStrings& params);
  void AddStandardAlias(const QString& name, const QString& path, const QString& driver);
  void DeleteAlias(const QString& name);
  void SaveConfigFile() {}
  // Database names: the registered databases and the aliases.
  void GetDatabaseNames(TStrings& list) const;
  // Table names of a database (connecting it); system tables ("sqlite_...") only on request.
  void GetTableNames(const QString& databaseName, const QString& pattern, bool extensions,
                     bool systemTables, TStrings& list);

  // The database component registered under name, or nullptr.
  TDatabase* FindDatabase(const QString& name) const;
  // The named database, connected; a temporary one is made for an alias or a file path.
  // Raises "Unknown database" when the name is none of these.
  TDatabase* OpenDatabase(const QString& name);
  // Releases a database taken with OpenDatabase; temporaries are freed when no longer used
  // and KeepConnections is off.
  void CloseDatabase(TDatabase* database);
  int DatabaseCount() const { return static_cast<int>(databases_.size()); }
  TDatabase* Databases(int index) const { return databases_.at(index); }
  bool KeepConnections() const { return keepConnections_; }
  void SetKeepConnections(bool value) { keepConnections_ = value; }
  // Disconnects and frees every temporary database.
  void DropConnections();

 private:
  friend class TDatabase;
  void AddDatabase(TDatabase* database);
  void RemoveDatabase(TDatabase* database);
  // Keep the name index in step with a database's name.
  void IndexDatabase(TDatabase* database);
  void UnindexDatabase(TDatabase* database);

  std::vector<TDatabase*> databases_;
  // Named databases by name, so that thousands of them are named and found in constant time:
  // ASCII names by their upper-case form; the few others, which may match an ASCII name
  // ignoring case in ways beyond ASCII, are looked through.
  QMultiHash<QString, TDatabase*> byName_;
  std::vector<TDatabase*> otherNames_;
  bool keepConnections_ = true;
};

// The process-wide default session (created on first use).
TSession& Session();

// Creates (or replaces) an SQLite file and runs an SQL script in it, such as the sample
// database's data/sample/sample_db.sql. Raises EDBEngineError with the engine's message.
void CreateDatabaseFromScript(const QString& fileName, const QString& sqlText);

class TDatabase final : public TCustomConnection {
  QUARNEL_OBJECT(TDatabase, TCustomConnection)

 public:
  explicit TDatabase(TComponent* owner = nullptr);
  ~TDatabase() override;

  const QString& DatabaseName() const { return databaseName_; }
  // Raises "Duplicate database name" when another database has it; needs a closed database.
  void SetDatabaseName(const QString& value);
  const QString& AliasName() const { return aliasName_; }
  void SetAliasName(const QString& value);
  const QString& DriverName() const { return driverName_; }
  void SetDriverName(const QString& value);
  TStringList& Params() { return params_; }
  const TStringList& Params() const { return params_; }
  bool KeepConnection() const { return keepConnection_; }
  void SetKeepConnection(bool value) { keepConnection_ = value; }
  bool Temporary() const { return temporary_; }
  void SetTemporary(bool value) { temporary_ = value; }
  bool IsSQLBased() const { return true; }
  TSession* DBSession() const { return session_; }
  // The SQLite connection while connected.
  sqlite3* Handle() const { return handle_; }
  // The file this database connects to (from the alias, the driver parameters or the name).
  QString ResolveFileName() const;

  void GetTableNames(TStrings& list, bool systemTables = false);
  void GetFieldNames(const QString& tableName, TStrings& list);
  bool TableExists(const QString& tableName);
  // Runs one SQL statement with positional parameters; returns the rows changed.
  int Execute(const QString& sql, TParams* params = nullptr);
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;
  void CloseDataSets();

  void RegisterClient(TDataSet* dataSet) override;

 protected:
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() const override { return handle_ != nullptr; }

 private:
  friend class TSession;
  TSession* session_;
  QString databaseName_;
  QString aliasName_;
  QString driverName_;
  TStringList params_;
  bool keepConnection_ = true;
  bool temporary_ = false;
  int refCount_ = 0;  // OpenDatabase holds
  sqlite3* handle_ = nullptr;
};

}  // namespace quarnel
