#pragma once
// TOCIDataSet: the data set of the call-interface set. It implements the platform's record-buffer
// protocol over the client row cache, binds itself to a database by name, builds its field
// definitions from the described select list and counts its records in three modes. Statements
// and rows come from its descendants (the statement data set and the query).
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "oracle_oci/oci_components.h"
#include "oracle_oci/oci_cursor.h"
#include "oracle_oci/oci_errors.h"
#include "oracle_oci/oci_variable.h"
#include "platform/rtl/collection.h"

namespace quarnel::oci {

class TOCICustomDatabase;
class TOCITransactionManager;
class TOCIFetchParams;
class TOCIDataFormat;
class TOCIFilters;
class TOCIUpdateObject;
class TOCIExpression;
class TOCISequence;

enum TOCIRecordCountMode { cmFetched, cmExactOnOpen, cmExactAllways };
enum TOCICachedUpdatesArea { caDefault, caDataSet, caDatabase };
enum TOCISQLKind { skLock, skUnlock, skUpdate, skInsert, skDelete, skRefresh };
using TOCISQLKinds = unsigned;  // bit n: kind n
inline constexpr TOCISQLKinds AllSQLKinds = 0x3F;

// The flags handed with an SQL kind.
enum TOCIApplyFlag : quint8 {
  afInteractive = 1,  // straight from editing, inserting, deleting or posting a record
  afCommit = 2,       // the unlock ends a successful post or delete
  afLobRefresh = 4,   // the refresh reads only the cursor and LOB columns
  afNewRecord = 8     // the record is being inserted
};

// dataSet: the data set whose record changes, or the delta of a provider update.
using TOCIUpdateRecordEvent =
    std::function<void(TDataSet* dataSet, TOCISQLKind kind, TOCIUpdateAction& action)>;
using TOCIUpdateErrorEvent = std::function<void(TDataSet* dataSet, const Exception& error,
                                                TOCISQLKind kind, TOCIUpdateAction& action)>;

// One described select-list column.
class TOCIFieldDef final : public TCollectionItem {
  QUARNEL_OBJECT(TOCIFieldDef, TCollectionItem)

 public:
  explicit TOCIFieldDef(TCollection* collection = nullptr) : TCollectionItem(collection) {}

  QString Name;
  bool Nullable = true;
  TOCIVarDataType DataType = otUnknown;
  qint32 Size = 0;
  qint32 Scale = 0;
  qint32 Precision = 0;
  qint32 FieldNo = 0;  // the column's position, from 1

  void Assign(const TOCIFieldDef& source);
};

class TOCIFieldDefs final : public TCollection {
  QUARNEL_OBJECT(TOCIFieldDefs, TCollection)

 public:
  TOCIFieldDefs();
  TOCIFieldDef* Items(int index) const {
    return static_cast<TOCIFieldDef*>(TCollection::Items(index));
  }
  TOCIFieldDef* Add() { return static_cast<TOCIFieldDef*>(TCollection::Add()); }
  TOCIFieldDef* FindByFieldNo(int fieldNo) const;
};

// The two type maps between the Oracle value types and the platform field types.
TFieldType OCITypeToFieldType(TOCIVarDataType type);
TOCIVarDataType FieldTypeToOCIType(TFieldType type);

class TOCIDataSet : public TOCICustomWrappedDataSet {
  QUARNEL_OBJECT(TOCIDataSet, TOCICustomWrappedDataSet)

 public:
  explicit TOCIDataSet(TComponent* owner = nullptr);
  ~TOCIDataSet() override;

  void Notification(TComponent* component, TOperation operation) override;

  // Database binding.
  TOCICustomDatabase* GetDatabase() const override;
  void OpenDatabase();
  void CloseDatabase();
  const QString& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const QString& value);
  TOCITransactionManager* TransactionManager() const { return transactionManager_; }
  void SetTransactionManager(TOCITransactionManager* value);
  virtual void AttachTransactionManager();
  virtual void DetachTransactionManager() {}
  void ReleaseCursor() override { Close(); }
  int HoldCount() const { return holdCount_; }

  // Settings.
  void SetUnidirectional(bool value) override;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  TOCIRecordCountMode RecordCountMode() const { return recordCountMode_; }
  void SetRecordCountMode(TOCIRecordCountMode value) { recordCountMode_ = value; }
  TOCIFetchParams& FetchParams() const { return *fetchParams_; }
  void SetFetchParams(const TOCIFetchParams* value);
  TOCIDataFormat& DataFormat() const { return *dataFormat_; }
  void SetDataFormat(const TOCIDataFormat* value);
  TOCIFilters& Filters() const { return *filters_; }
  bool CachedUpdates() const { return cachedUpdates_; }
  TOCICachedUpdatesArea CachedUpdatesArea() const { return cachedUpdatesArea_; }
  TOCISQLKinds AllowedOperations = AllSQLKinds;
  TDataSetNotifyEvent BeforeRecordCount, AfterRecordCount;
  // Called before the query of a closed data set is described without running it (its field
  // definitions asked for), where BeforeOpen would be called for an opening.
  TDataSetNotifyEvent BeforeDescribe;
  TOCIErrorEvent OnError, OnWarning;
  TOCIUpdateRecordEvent OnUpdateRecord;
  TOCIUpdateErrorEvent OnUpdateError;

  void SetFiltered(bool value) override;
  void SetFilterText(const QString& value) override;
  void SetFilterOptions(TFilterOptions value) override;
  void SetOnFilterRecord(const TFilterRecordEvent& value) override;

  // Other operations.
  void FetchAll();
  void OpenExact(qint32 count);
  TOCIFieldDefs& OCIFieldDefs() const { return *ociFieldDefs_; }
  TOCIFieldDef* GetFieldDef(int fieldNo) const;
  QString GetFieldOrigin(int fieldNo) const;
  TOCIVarDataType GetFieldVarType(int fieldNo) const;
  qint32 GetFieldSize(int fieldNo) const;
  void CheckActiveState() const { CheckActive(); }
  bool HasRowCache() const { return cursor_ != nullptr; }
  TOCICursor* RowCache() const { return cursor_.get(); }
  bool HasLobColumns() const override { return hasLob_; }
  void DoError(std::unique_ptr<Exception>& error) override;
  void DoWarning(std::unique_ptr<Exception>& error) override;
  const QString& KeyFields() const { return keyFields_; }
  void NeedsCalcFieldsForFilter(TField* field);
  void ActivateFilters(bool goFirst, bool activate);
  bool Locating() const { return locating_; }
  // The row-cache bookmark of the record a buffer shows, and of the active record.
  const TOCIBookmark* RecordBookmark(TRecordBuffer buffer) const;
  TRecordBuffer ActiveRecordBuffer() const;
  // The row field reads and writes use for a buffer.
  const TOCIBookmark* BufferRow(TRecordBuffer buffer) const;

  // Record changes: each becomes SQL kinds that OnUpdateRecord or the update object carries out.
  TOCIUpdateObject* UpdateObject() const { return updateObject_; }
  virtual TOCIUpdateObject* GetActualUpdateObject() const { return updateObject_; }
  virtual QString GetUpdateTableName() const { return QString(); }
  virtual void RefreshRecord();
  void CheckOperation(TOCISQLKind kind);
  void ExecuteUpdateKind(TOCISQLKind kind, TOCIUpdateAction& action, quint8 flags);
  void RunUpdateKind(TOCISQLKind kind, quint8 flags);
  TOCISQLKind CurrentUpdateKind() const { return updateKind_; }
  bool IsRecordLocked();
  void SetRecordLocked(bool value);
  // Before a LOB of the edited record is written: the server writes a LOB only through a row
  // this session's transaction has locked, so an edit that holds no lock on the server locks
  // the row now, in a transaction that Post commits (unless updates are cached) and Cancel
  // rolls back.
  void LockRowForLobWrite();
  void ReattachLobs();
  bool HasPendingUpdates() const;
  void CheckCanChangeUpdates();
  void ApplyCachedUpdatesMode(bool cachedUpdates, TOCICachedUpdatesArea area);
  // The database's sequence object; used ones give one value per post.
  TOCISequence* GetSequence(const QString& name, bool used);
  bool IsApplyingUpdates() const;
  void ReapplyCachedUpdates() override;
  // Writes value into the field's new value (the row the update statements read and fill).
  void AssignNewValue(TField* field, const Variant& value);
  // Whether the field's new value was read with characters lost to the client's character set
  // (a text such a value started from must not be written back); and that mark set for a value
  // read again.
  bool FieldCharactersLost(TField* field, bool oldValue = false);
  void SetFieldCharactersLost(TField* field, bool value);
  // While above 0 no constraint is checked.
  int SkipConstraints = 0;

  // Provider operations.
  bool PSInTransaction() override;
  void PSStartTransaction() override;
  void PSEndTransaction(bool commit) override;
  int PSExecuteStatement(const QString& sql, TParams* params,
                         std::unique_ptr<TDataSet>* resultSet = nullptr) override;
  QString PSGetQuoteChar() override { return QStringLiteral("\""); }
  QString PSGetTableName() override { return GetUpdateTableName(); }
  bool PSIsSQLBased() override { return true; }
  bool PSIsSQLSupported() override { return true; }
  void PSReset() override;
  std::unique_ptr<EUpdateError> PSGetUpdateException(const std::exception& error,
                                                     const EUpdateError* prev) override;
  bool PSUpdateRecord(TUpdateKind kind, TDataSet* delta) override;

  // Platform data-set operations.
  int RecordCount() const override;
  int RecNo() const override;
  void SetRecNo(int value) override;
  bool IsSequenced() override;
  void Resync(TResyncMode mode) override;
  TUpdateStatus UpdateStatus() const override;
  bool GetFieldData(TField* field, void* buffer) override;
  bool GetFieldData(int fieldNo, void* buffer) override;
  using TDataSet::GetFieldData;
  void SetFieldData(TField* field, const void* buffer) override;
  using TDataSet::SetFieldData;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool GetCurrentRecord(TRecordBuffer buffer) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options) override;
  Variant Lookup(const QString& keyFields, const Variant& keyValues,
                 const QString& resultFields) override;

 protected:
  // Filled in by the statement data set.
  virtual void InternalDescribe() = 0;
  virtual void InternalOpenCursor() = 0;
  virtual void InternalCloseCursor() = 0;
  // The exact count on the server; the base knows none.
  virtual void CalcRecordCount() { exactCount_ = -1; }
  // The exact count by walking the row cache, the position kept.
  void ScanRecordCount();

  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;
  void InternalOpen() override;
  void InternalClose() override;
  void DoAfterOpen() override;
  bool IsCursorOpen() const override;
  void InternalInitFieldDefs() override;
  void InternalHandleException() override;
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  void DataConvert(TField* field, const void* source, void* dest, bool toNative) override;
  bool GetCanModify() const override;
  bool FindRecord(bool restart, bool goForward) override;
  void InternalRefresh() override;

  // Editing.
  void DoBeforeInsert() override;
  void InternalInsert() override;
  void InternalAddRecord(const void* buffer, bool append) override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalCancel() override;
  void DoBeforePost() override;
  void DoAfterPost() override;
  void DoOnNewRecord() override;
  void DoOnCalcFields() override;
  // Runs the field's OnValidate and its constraints with the proposed value in buffer.
  void ValidateField(TField* field, const void* buffer);
  // Constraints and default values are compiled at open and freed at close.
  void CompileExpressions();
  void FreeExpressions();

  // The row cache while open; the statement data set makes it.
  std::unique_ptr<TOCICursor> cursor_;
  bool hasLob_ = false;
  qint32 exactCount_ = -1;
  qint32 rowidFieldNo_ = -1;
  bool cachedUpdates_ = false;
  TOCICachedUpdatesArea cachedUpdatesArea_ = caDefault;
  TOCIUpdateObject* updateObject_ = nullptr;

 private:
  struct RecInfo;
  RecInfo& Info(TRecordBuffer buffer) const;
  // 0 shows the data row, 1 being edited, 2 new record.
  void SetBufferMode(TRecordBuffer buffer, quint8 mode) const;
  // The row of the active record's new (or old) values; null when there is none.
  const TOCIBookmark* ValuesRow(bool oldValues);
  void StartWait() const;
  void EndWait() const;
  void SetKeyFieldsAndOrigins();
  void ComputeExactCount();
  bool LocateSearch(const QString& keyFields, const Variant& keyValues, TLocateOptions options);
  bool FilterTest();
  void UpdateErrorStep(const Exception& error, TOCIUpdateAction& action);
  void ApplyRecord(TOCIUpdateAction& action);
  void BindApplyEvents();
  void CompileExpression(const QString& key, const QString& text, const QString& assignedField,
                         quint8 flags, int message);
  TOCIExpression* CompiledExpression(const QString& key) const;
  void CheckRecordConstraints();
  void CheckFieldConstraints(TField* field);
  void AssignDefaults(bool calculated);
  // The data row whose tag marks the record locked; none for a record being inserted.
  std::optional<TOCIBookmark> LockRow() const;
  // maxChars: the text field's size, or -1 when unknown.
  bool DataFieldInBuffer(int fieldNo, TRecordBuffer recBuf, void* buffer, int maxChars);
  bool ReadDataField(int fieldNo, void* buffer, int maxChars);

  TOCICustomDatabase* database_ = nullptr;
  mutable TOCICustomDatabase* cachedDatabase_ = nullptr;
  TOCITransactionManager* transactionManager_ = nullptr;
  QString databaseName_;
  int bookmarkSize_ = 8;
  int recordSize_ = 16;
  int infoOffset_ = 16;
  int bufferSize_ = 24;
  int holdCount_ = 0;
  std::unique_ptr<TOCIFetchParams> fetchParams_;
  std::unique_ptr<TOCIDataFormat> dataFormat_;
  std::unique_ptr<TOCIFilters> filters_;
  std::unique_ptr<TOCIFieldDefs> ociFieldDefs_;
  TRecordBuffer filterRecord_ = nullptr;
  TRecordBuffer tempBuffer_ = nullptr;
  TRecordBuffer lookupBuffer_ = nullptr;
  bool locating_ = false;
  TOCIRecordCountMode recordCountMode_ = cmFetched;
  bool calcFilter_ = false;
  bool readOnly_ = false;
  QString keyFields_;
  std::vector<char> fieldScratch_;
  TOCISQLKind updateKind_ = skLock;
  // Compiled constraints and default values by key; expression-flag bits 0 record constraints,
  // 1 field constraints, 2 default values.
  std::map<QString, std::unique_ptr<TOCIExpression>> expressions_;
  quint8 exprFlags_ = 0;
  std::vector<TOCISequence*> usedSequences_;
  // The lock of a record being inserted, which has no data row yet.
  bool newRecordLock_ = false;
  bool newRecordLocked_ = false;
  bool lobRowLocked_ = false;        // LockRowForLobWrite locked the edited row
  bool lobTransactionStarted_ = false;  // ... and began the transaction for it
  void EndLobWrite(bool commit);
};

}  // namespace quarnel::oci
