#pragma once
// The InterBase-style connection and transaction over the Firebird client library.
// TIBDatabase attaches to "[host[/port]:]path" with a parameter block built from Params
// (user_name, password, lc_ctype, sql_role_name); TIBTransaction runs the statements of its
// default database and ends, when the database disconnects or is freed, by its DefaultAction.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/rtl/strings.h"

namespace quarnel {

class TIBTransaction;

// A server error: the client library's message lines, its SQL code and its error code.
class EIBInterBaseError : public EDatabaseError {
 public:
  EIBInterBaseError(QString message, long sqlCode, long ibErrorCode)
      : EDatabaseError(std::move(message)), sqlCode_(sqlCode), ibErrorCode_(ibErrorCode) {}
  long SQLCode() const { return sqlCode_; }
  long IBErrorCode() const { return ibErrorCode_; }

 private:
  long sqlCode_;
  long ibErrorCode_;
};

// Raises EIBInterBaseError from a client status vector (ISC_STATUS[20]).
[[noreturn]] void IBRaiseError(const intptr_t* status);

class TIBDatabase final : public TCustomConnection {
  QUARNEL_OBJECT(TIBDatabase, TCustomConnection)

 public:
  explicit TIBDatabase(TComponent* owner = nullptr);
  ~TIBDatabase() override;

  const QString& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const QString& value);
  // "name=value" lines; the names understood are user_name, password, lc_ctype, sql_role_name.
  TStringList& Params() { return params_; }
  const TStringList& Params() const { return params_; }
  int SQLDialect() const { return sqlDialect_; }
  void SetSQLDialect(int value);
  TIBTransaction* DefaultTransaction() const { return defaultTransaction_; }
  void SetDefaultTransaction(TIBTransaction* value);
  // The character set text travels in (lc_ctype, UTF8 when Params name none).
  QString CharacterSet() const;

  // User tables and views (system tables on request), names trimmed and sorted; connects.
  void GetTableNames(TStrings& list, bool systemTables = false);
  // Whether connecting would ask for the login: LoginPrompt is set and Params lack the user
  // name or the password.
  bool AsksLogin() const;
  // The attachment handle (isc_db_handle) while connected, else 0.
  unsigned int Handle() const { return handle_; }
  // Transactions working with this database (their DefaultDatabase).
  const std::vector<TIBTransaction*>& Transactions() const { return transactions_; }

  void Notification(TComponent* component, TOperation operation) override;

 protected:
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() const override { return handle_ != 0; }

 private:
  friend class TIBTransaction;
  QByteArray BuildParameterBlock(TStrings& login) const;
  void EndTransactions(bool freeing);

  QString databaseName_;
  TStringList params_;
  int sqlDialect_ = 3;
  TIBTransaction* defaultTransaction_ = nullptr;
  std::vector<TIBTransaction*> transactions_;
  unsigned int handle_ = 0;
};

enum TTransactionAction { TARollback, TACommit, TARollbackRetaining, TACommitRetaining };
// What an active transaction does once the last of its data sets closes.
enum TAutoStopAction { saNone, saRollback, saCommit, saRollbackRetaining, saCommitRetaining };

class TIBTransaction final : public TComponent {
  QUARNEL_OBJECT(TIBTransaction, TComponent)

 public:
  explicit TIBTransaction(TComponent* owner = nullptr);
  ~TIBTransaction() override;

  TIBDatabase* DefaultDatabase() const { return database_; }
  void SetDefaultDatabase(TIBDatabase* value);
  bool Active() const { return handle_ != 0; }
  void SetActive(bool value);
  // How an active transaction ends when its database disconnects or is freed.
  TTransactionAction DefaultAction() const { return defaultAction_; }
  void SetDefaultAction(TTransactionAction value) { defaultAction_ = value; }
  TAutoStopAction AutoStopAction() const { return autoStopAction_; }
  void SetAutoStopAction(TAutoStopAction value) { autoStopAction_ = value; }
  // Ends the transaction by its AutoStopAction when none of its data sets is open any more.
  void CheckAutoStop();

  // Connects the database when needed.
  void StartTransaction();
  void Commit();
  void Rollback();
  void CommitRetaining();
  void RollbackRetaining();
  // The transaction handle (isc_tr_handle) while active, else 0.
  unsigned int Handle() const { return handle_; }
  // Raises when the transaction is not active.
  void CheckInTransaction() const;

  // Data sets reading through this transaction close before it ends.
  void RegisterDataSet(TDataSet* dataSet);
  void UnRegisterDataSet(TDataSet* dataSet);

  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TIBDatabase;
  void End(TTransactionAction action);
  void CloseDataSets();

  TIBDatabase* database_ = nullptr;
  TTransactionAction defaultAction_ = TACommit;
  TAutoStopAction autoStopAction_ = saNone;
  std::vector<TDataSet*> dataSets_;
  unsigned int handle_ = 0;
};

}  // namespace quarnel
