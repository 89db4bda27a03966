#pragma once
// TOCIUpdateSQL: the update object that makes a query editable. For each SQL kind it keeps a text
// (written by hand, or generated from the data set's fields when first asked for), the parameters
// the generator declared for that text and a private query that runs it. It fills the query's
// parameters from the record's old and new values, checks what the statement did, writes
// returned values back into the record and brackets pessimistic locks in a transaction.
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "oracle_oci/oci_params.h"
#include "oracle_oci/oci_statement_dataset.h"
#include "platform/rtl/strings.h"

namespace quarnel::oci {

class TOCIQuery;

enum TOCILockMode { lmPessimistic, lmOptimistic, lmNone };
enum TOCILockPoint { lpImmediate, lpDeferred };
enum TOCIRefreshMode { rmNone, rmReturning, rmSelect };

// byDefault is True on entry; False takes the kind's work over from the update object.
using TOCIUpdateSQLEvent =
    std::function<void(TOCIUpdateObject* sender, TOCISQLKind kind, bool& byDefault)>;

// The kind's name in messages ("Lock", "Unlock", ...).
QString SQLKindName(TOCISQLKind kind);

class TOCIUpdateSQL : public TOCIUpdateObject {
  QUARNEL_OBJECT(TOCIUpdateSQL, TOCIUpdateObject)

 public:
  explicit TOCIUpdateSQL(TComponent* owner = nullptr);
  ~TOCIUpdateSQL() override;

  bool KindAvailable(TOCISQLKind kind) override;
  void SetUpdateMode(TUpdateMode value) override;
  void ApplyKind(TOCISQLKind kind) override;
  void Disconnect() override;
  void DisconnectKind(TOCISQLKind kind);

  // The kind's text, generated first when it is empty and the kind is built automatically.
  TStrings& GetSQL(TOCISQLKind kind);
  // Gives the kind's text by hand.
  void SetSQL(TOCISQLKind kind, const TStrings& lines);
  void SetSQLText(TOCISQLKind kind, const QString& text);
  TStrings& SQLLock() { return GetSQL(skLock); }
  TStrings& SQLUnLock() { return GetSQL(skUnlock); }
  TStrings& SQLUpdate() { return GetSQL(skUpdate); }
  TStrings& SQLInsert() { return GetSQL(skInsert); }
  TStrings& SQLDelete() { return GetSQL(skDelete); }
  TStrings& SQLRefresh() { return GetSQL(skRefresh); }
  bool GivenByHand(TOCISQLKind kind) const { return (byHand_ & (1u << kind)) != 0; }
  TOciParams& GetParams(TOCISQLKind kind) const { return *params_[kind]; }
  // The kind's private query, made on first use.
  TOCIQuery* GetQuery(TOCISQLKind kind);

  const QString& TableName() const { return tableName_; }
  void SetTableName(const QString& value);
  QString UpdateTableName() const;
  TOCILockMode LockMode() const { return lockMode_; }
  // Locks the edited record's row on the server now (SELECT ... FOR UPDATE NOWAIT by the lock's
  // own condition), for a LOB write; the caller owns the transaction.
  void LockRowForLobWrite();
  void SetLockMode(TOCILockMode value);
  TOCILockPoint LockPoint() const { return lockPoint_; }
  void SetLockPoint(TOCILockPoint value);

  bool UpdateChangedFields = true;
  TOCISQLKinds AutoBuildKinds = AllSQLKinds;
  TOCIRefreshMode RefreshMode = rmReturning;
  TOCIUpdateSQLEvent OnSQLGenerate, OnApply, OnDisconnect;

 protected:
  virtual bool GenerateLock(TStrings& lines);
  virtual bool GenerateUpdate(TStrings& lines);
  virtual bool GenerateInsert(TStrings& lines);
  virtual bool GenerateDelete(TStrings& lines);
  virtual bool GenerateRefresh(TStrings& lines);
  virtual bool FieldUsable(TField* field) const;
  virtual bool FieldInUpdate(TField* field) const;
  virtual bool FieldInWhere(TField* field) const;
  virtual bool FieldReturned(TField* field) const;
  virtual bool FieldChanged(TField* field) const;
  virtual bool FieldIsKey(TField* field) const;

  bool IsHandleField(TField* field) const;
  bool IsRowIdField(TField* field) const;
  // A data set with neither key fields nor a ROWID (a table made by another client has none)
  // takes the update table's primary key from the catalog as its key; false when there is none.
  bool AdoptCatalogKey();

  bool ReturningAvailable() const;
  QString ParamRef(TField* field, TOCISQLKind kind, const QString& prefix, bool quoted,
                   TOCIVarType direction);
  QString GenerateWhere(TOCISQLKind kind);
  QString GenerateReturning(TOCISQLKind kind);
  // The data set's field whose value the parameter takes (old: its old value), or null.
  TField* FieldOfParam(const TOciParam* param, bool& old) const;
  void SetQueryParams(TOCISQLKind kind);
  // Refuses, before anything runs, a statement that would write a field whose value was read
  // with characters lost to the client's character set (it would store the "?" the client put
  // in their place over the server's text), or that would find its row by such a value.
  void CheckValuesWhole(TOCISQLKind kind);
  void ExecuteKind(TOCISQLKind kind);
  void FetchReturned(TOCISQLKind kind);

 private:
  // The statement part of ApplyKind: the kind's text made, filled, run and its results read.
  void RunKind(TOCISQLKind kind);
  void SQLChanged(TOCISQLKind kind);
  // Clears the kind's text as the generator (not a change by hand).
  void ClearGenerated(TOCISQLKind kind);
  // The data set as a query, or null.
  class TOCICustomQuery* DataSetQuery() const;
  // Whether the data set is a query whose statement (prepared first) is a SELECT.
  bool DataSetIsSelect() const;
  void CheckPrepared(TOCIQuery* query, TOCISQLKind kind);

  std::array<std::unique_ptr<TOCIQuery>, 6> queries_;
  std::array<std::unique_ptr<TStringList>, 6> sql_;
  std::array<std::unique_ptr<TOciParams>, 6> params_;
  unsigned byHand_ = 0;
  bool generating_ = false;
  QString tableName_;
  TOCILockMode lockMode_ = lmOptimistic;
  TOCILockPoint lockPoint_ = lpDeferred;
};

}  // namespace quarnel::oci
