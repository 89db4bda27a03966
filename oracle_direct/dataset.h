#pragma once
// TOracleDataSet: a platform data set over one TOracleQuery. Fetched rows are converted into
// fixed-size record buffers kept in a record list of its own (TRecordDataList), so navigation,
// bookmarks, counting and filtering never go back to the server.
//
// Record layout (records live in memory only):
//   0   32-bit record id (also the bookmark)     4   bookmark flag
//   5   rowid text, zero-terminated, 19 bytes    24  TBlobList* (the record's blob values)
//   32  32-bit size of the data area             40  data area: per field a null flag
//       (1 = null) and the value in the platform's native form, then the calculated fields,
//       then one bit per field number: the fetched text lost characters that the client
//       character set lacks (such a value must not be written back over the server's).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "oracle_direct/cached_updates.h"
#include "oracle_direct/dictionary.h"
#include "oracle_direct/filter.h"
#include "oracle_direct/qbe.h"
#include "oracle_direct/query.h"
#include "oracle_direct/session.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"

namespace quarnel::oradirect {

class TOracleDataSet;
class TLOBLocator;

inline constexpr int kRecordHeaderSize = 40;

// One blob field's value in one record.
class TOracleBlob final {
 public:
  explicit TOracleBlob(TField* field) : Field(field) {}
  int Size() const { return static_cast<int>(Data.size()); }
  void Clear() { Data.clear(); }
  TField* Field;
  QByteArray Data;
};

// The blob values of one record (or of the record being edited).
class TBlobList final {
 public:
  TOracleBlob* Add(TField* field);
  TOracleBlob* BlobByField(const TField* field) const;
  // Replaces the items by deep copies of source's.
  void Copy(const TBlobList& source);
  int Count() const { return static_cast<int>(Items_.size()); }

 private:
  std::vector<std::unique_ptr<TOracleBlob>> Items_;
};

// The records of an open data set in display order, with the filtered view. Record space comes
// in blocks that grow with the list; a record never moves once placed.
class TRecordDataList final {
 public:
  explicit TRecordDataList(TOracleDataSet* owner);
  TRecordDataList(const TRecordDataList&) = delete;
  TRecordDataList& operator=(const TRecordDataList&) = delete;
  ~TRecordDataList();

  // The space the next Insert takes (allocating a block when the last is full).
  char* NextFree();
  char* Insert(int index, bool keepFiltered);
  void Delete(int index, bool keepFiltered);
  void AddFiltered(char* record, bool append);
  void ClearFiltered() { Filtered_.clear(); }
  char* Get(int index) const;
  int MainIndex(int visibleIndex) const;
  int FilteredIndex(int mainIndex) const;
  int VisibleCount() const;
  int Count() const { return static_cast<int>(Main_.size()); }
  char* Items(int mainIndex) const { return Main_.at(static_cast<size_t>(mainIndex)); }
  void Clear();
  void CopyRecord(const char* source, char* target) const;
  int ChunkCount() const { return static_cast<int>(Chunks_.size()); }

 private:
  bool FilteredVisible() const;
  TOracleDataSet* Owner_;
  // Each block: capacity, records used, block bytes (three 32-bit integers), then the records.
  std::vector<std::unique_ptr<char[]>> Chunks_;
  std::vector<char*> Main_;
  std::vector<char*> Filtered_;
};

// A field's value in the filter language.
class TColumnExpression final : public TExpression {
 public:
  TColumnExpression(TOracleDataSet* dataSet, QString name)
      : DataSet_(dataSet), Name_(std::move(name)) {}
  double AsDate() override;
  QString AsString() override;
  double AsFloat() override;
  int AsInteger() override;
  bool AsBoolean() override;
  bool IsNull() override;
  TExprKind ExprKind() override;

 private:
  TField* Field() const;
  TOracleDataSet* DataSet_;
  QString Name_;
};

// The stream over one blob value of the active record.
class TOracleBlobStream final : public TStream {
 public:
  TOracleBlobStream(TField* field, TBlobStreamMode mode);
  ~TOracleBlobStream() override;
  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override { return Blob_ != nullptr ? Blob_->Size() : 0; }

 private:
  TField* Field_;
  TOracleBlob* Blob_ = nullptr;
  TOracleDataSet* DataSet_;
  char* Record_ = nullptr;
  TBlobStreamMode Mode_;
  qint64 Position_ = 0;
  bool Opened_ = false;
  bool Modified_ = false;
};

// Per field definition: where its value comes from and where it lives in a record.
struct TExtraFieldInfo {
  TField* Field = nullptr;
  int ColumnIndex = -1;
  int DataOffset = 0;
  bool SavedReadOnly = false;
  bool SavedRequired = false;
};

enum TLockingModeOptions { lmLockImmediate, lmCheckImmediate, lmLockDelayed, lmNone };
enum TRefreshModeOptions { rmNever, rmAfterInsert, rmAfterUpdate, rmObsolete };
enum TRefreshOption { roBeforeEdit = 1, roAfterInsert = 2, roAfterUpdate = 4, roAllFields = 8 };
Q_DECLARE_FLAGS(TRefreshOptions, TRefreshOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRefreshOptions)
using TSearchRecordOptions = int;
enum TAfterFetchRecordAction { afContinue, afPause, afStop, afCancel };

using TOracleDataSetEvent = std::function<void(TOracleDataSet* sender)>;
using TAfterFetchRecordEvent =
    std::function<void(TOracleDataSet* sender, bool filterAccept, TAfterFetchRecordAction& action)>;
using TTranslateMessageEvent =
    std::function<void(TOracleDataSet* sender, int errorCode, const QString& constraintName,
                       QChar action, QString& message)>;
using TCancelQBEEvent = std::function<void(TOracleDataSet* sender, bool& requery)>;
using TApplyRecordEvent =
    std::function<void(TOracleDataSet* sender, QChar action, bool& applied, QString& newRowId)>;

// Text routines over select statements.
// Characters inside single quotes or parentheses (any depth) become "_".
QString MaskQuoted(const QString& text);
// 1-based position of word as a whole identifier in text (case-insensitive), 0 when absent.
int WordPos(const QString& word, const QString& text);
struct TSplitSelect {
  QString Select, Condition, Keyword, Tail;
};
TSplitSelect SplitSelect(const QString& text);

class TOracleDataSet : public TDataSet, public TOracleDataSetClient {
  QUARNEL_OBJECT(TOracleDataSet, TDataSet)

 public:
  explicit TOracleDataSet(TComponent* owner = nullptr);
  ~TOracleDataSet() override;

  // Published.
  TStringList& SQL() { return MainQuery_->SQL(); }
  void SetSQL(const TStrings& value);
  void SetSQLText(const QString& text);
  int ReadBuffer() const { return MainQuery_->ReadBuffer(); }
  void SetReadBuffer(int value) { MainQuery_->SetReadBuffer(value); }
  bool Optimize() const { return MainQuery_->Optimize(); }
  void SetOptimize(bool value) { MainQuery_->SetOptimize(value); }
  bool Debug() const { return MainQuery_->Debug(); }
  void SetDebug(bool value) { MainQuery_->SetDebug(value); }
  TVariables& Variables() { return MainQuery_->Variables(); }
  void SetVariables(const TVariables& value) { MainQuery_->SetVariables(value); }
  bool StringFieldsOnly() const { return MainQuery_->StringFieldsOnly(); }
  void SetStringFieldsOnly(bool value);
  int Cursor() const { return MainQuery_->Cursor(); }
  void SetCursor(int value) { MainQuery_->SetCursor(value); }
  TOracleSession* Session() const { return MainQuery_->Session(); }
  bool ReadOnly() const { return ReadOnly_; }
  void SetReadOnly(bool value);
  bool QueryAllRecords() const { return QueryAllRecords_; }
  void SetQueryAllRecords(bool value) { QueryAllRecords_ = value; }
  bool CountAllRecords() const { return CountAllRecords_; }
  void SetCountAllRecords(bool value) { CountAllRecords_ = value; }
  bool DesignActivation() const { return DesignActivation_; }
  void SetDesignActivation(bool value) { DesignActivation_ = value; }
  const QString& UpdatingTable() const { return UpdatingTable_; }
  void SetUpdatingTable(const QString& value);
  bool EnforceConstraints() const { return EnforceConstraints_; }
  void SetEnforceConstraints(bool value);
  TRefreshModeOptions RefreshMode() const { return rmObsolete; }
  void SetRefreshMode(TRefreshModeOptions value);

  // Members whose behaviour belongs to editing, cached updates, query by example and
  // master/detail; they keep their defaults here.
  QString UniqueFields;
  TLockingModeOptions LockingMode = lmCheckImmediate;
  TRefreshOptions RefreshOptions;
  bool CommitOnPost = true;
  bool CachedUpdates = false;

  TTranslateMessageEvent OnTranslateMessage;
  TOracleDataSetEvent BeforeQuery, AfterQuery, BeforeQBE, AfterQBE, AfterRefreshRecord;
  // Called before the query of a closed data set is described without running it (its field
  // definitions asked for), where BeforeOpen would be called for an opening.
  TOracleDataSetEvent BeforeDescribe;
  TCancelQBEEvent OnCancelQBE;
  TApplyRecordEvent OnApplyRecord;
  TAfterFetchRecordEvent AfterFetchRecord;

  void SetActive(bool value) override;
  void Loaded() override;
  void Post() override;

  // Variables of the main query.
  void DeclareVariable(const QString& name, int type) {
    ProviderParams_.reset();
    MainQuery_->DeclareVariable(name, type);
  }
  void SetVariable(const QString& name, const Variant& value) {
    MainQuery_->SetVariable(name, value);
  }
  Variant GetVariable(const QString& name) { return MainQuery_->GetVariable(name); }
  void SetVariableByIndex(int index, const Variant& value) {
    MainQuery_->SetVariableByIndex(index, value);
  }
  Variant GetVariableByIndex(int index) { return MainQuery_->GetVariableByIndex(index); }
  int VariableCount() const { return MainQuery_->VariableCount(); }
  QString VariableName(int index) const { return MainQuery_->VariableName(index); }
  int VariableType(int index) const { return MainQuery_->VariableType(index); }
  int VariableIndex(const QString& name) const { return MainQuery_->VariableIndex(name); }
  void SetComplexVariable(const QString& name, TObject* object) {
    MainQuery_->SetComplexVariable(name, object);
  }
  void DeleteVariables() {
    ProviderParams_.reset();
    MainQuery_->DeleteVariables();
  }

  TOracleQuery* GetMainQuery() const { return MainQuery_; }
  void ExecSQL();
  void ResetStatement();
  QString RowId();
  bool HasRowId() const { return HasRowId_; }
  int RowIdColumn() const { return RowIdColumn_; }
  bool IsCursorDataSet() const { return ResultQuery_ != MainQuery_; }

  virtual void SetSession(TOracleSession* session);
  virtual bool FilterAccepts();
  virtual QString GetUpdatingAlias();
  virtual QString GetUpdatingTable();

  // Navigation, counting, bookmarks.
  int RecordCount() const override;
  int RecNo() const override;
  void SetRecNo(int value) override;
  int RecordSize() const override { return DataSize_; }
  bool IsSequenced() override { return !Filtered() && !CountAllRecords_; }
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  int IndexOfRecordId(int id) const;
  int CountQueryHits();
  void SetBlockReadSize(int value) override;

  // Field values.
  bool GetFieldData(TField* field, void* buffer) override;
  using TDataSet::GetFieldData;
  void SetFieldData(TField* field, const void* buffer) override;
  using TDataSet::SetFieldData;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool GetCurrentRecord(TRecordBuffer buffer) override;

  // Filtering.
  void SetFiltered(bool value) override;
  void SetFilterText(const QString& value) override;
  void SetFilterOptions(TFilterOptions value) override;

  // TOracleDataSetClient.
  QString DataSetName() const override { return Name(); }
  bool IsActive() const override { return Active(); }
  void Open() override { SetActive(true); }
  void Close() override { SetActive(false); }
  void ReleaseMainQuery() override { MainQuery_->Close(); }
  void SessionDestroyed() override;

  // Inspection for callers and tests.
  TRecordDataList* RecordList() const { return RecordList_.get(); }
  int CurrentIndex() const { return CurrentIndex_; }
  int RecordBufferSize() const { return RecordSize_; }
  TOracleQuery* ResultQuery() const { return ResultQuery_; }
  TOracleQuery* DMLQuery();
  bool Posting() const { return Posting_; }

  // Master/detail.
  TOracleDataSet* Master() const { return Master_; }
  // Raises "Circular master/detail dependency not allowed" for a cycle.
  void SetMaster(TOracleDataSet* value);
  const QString& MasterFields() const { return MasterFields_; }
  void SetMasterFields(const QString& value);
  const QString& DetailFields() const { return DetailFields_; }
  void SetDetailFields(const QString& value);
  const std::vector<TOracleDataSet*>& Details() const { return Details_; }
  // The master record the detail was last queried for.
  int MasterRecordId = -1;
  bool MasterHasNoRecord() const;
  int MasterCurrentId() const;
  void SetDetailVariables();
  void NotifyDetails(bool invalidate);
  void UpdateDetailVariables();
  void PostDetails();
  void CopyMasterKeys();
  void RequireMasterKey();
  void ProtectMasterKeys(bool unlockOnly);
  void ReprotectMaster();
  // In the designer: the link's fields, and on request the detail's WHERE clause, from the
  // foreign key between the two tables.
  void AutoConfigureMasterDetail();
  void DataEvent(TDataEvent event, qintptr info) override;

  // Searching in the fetched records. The options are bits of a TSearchRecordOptions set (their
  // names are the data set's, apart from the stream seek origins).
  static constexpr int soForward = 1;
  static constexpr int soBackward = 2;
  static constexpr int soFromCurrent = 4;
  static constexpr int soFromBeginning = 8;
  static constexpr int soFromEnd = 16;
  static constexpr int soIgnoreCase = 32;
  static constexpr int soDateOnly = 64;
  static constexpr int soWildcards = 128;
  static constexpr int soPartialKey = 256;
  static constexpr int soDontMove = 512;
  bool SearchRecord(const QString& fieldNames, const Variant& values, TSearchRecordOptions options);
  bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options) override;
  Variant Lookup(const QString& keyFields, const Variant& keyValues,
                 const QString& resultFields) override;

  // Operations a provider drives the data set with.
  void PSStartTransaction();
  void PSEndTransaction(bool commit);
  bool PSInTransaction() const { return ProviderLogging; }
  // Runs sql with "?" placeholders bound to params; with resultSet a new data set over the
  // statement is opened and handed over, and its record count returned.
  int PSExecuteStatement(const QString& sql, TParams* params,
                         std::unique_ptr<TOracleDataSet>* resultSet = nullptr);
  bool PSIsSQLBased() const { return true; }
  bool PSIsSQLSupported() const { return true; }
  QString PSGetQuoteChar() const { return QStringLiteral("\""); }
  QString PSGetTableName() { return GetUpdatingTable(); }
  void PSReset() { Close(); }
  void PSSetCommandText(const QString& text);
  void PSExecute();
  // One parameter per variable of the main query, holding the variables' current values.
  TParams* PSGetParams();
  void PSSetParams(const TParams& params);
  std::unique_ptr<TIndexDef> PSGetDefaultOrder();
  QString PSGetKeyFields();
  TIndexDefs* PSGetIndexDefs(TIndexOptions types);

  TOracleDictionary& OracleDictionary() { return *Dictionary_; }
  TSequenceField& SequenceField() { return *SequenceField_; }
  // The session's dictionary information about the updating table; "Session undefined" without
  // a session.
  TOracleTableInfo* TableInfo();
  // Client-side constraint checks: of the field just entered, or (none) of the whole record.
  void CheckConstraints(TField* field);
  // A detail key field or the sequence field: filled by the data set, not the user.
  bool IsAutoField(const QString& name) const;
  // Field kinds, ranges, formats and widths from the dictionary's column descriptions.
  void ApplyDictionaryToFields();

  // Query by example.
  bool QBEMode() const { return QBEMode_; }
  // On an active data set True enters the mode and False leaves it.
  void SetQBEMode(bool value);
  TQBEDefinition& QBEDefinition() { return *QBEDefinition_; }
  void CheckNotInQBE() const;
  bool CheckQBEAllowed(bool raise);
  void StoreQBEValues();
  void RestoreQBEValues();
  void BuildQBESQL();
  void RestoreSQL();
  QString SavedSQL;
  bool QBEApplied = false;

  // The change log.
  bool ProviderLogging = false;
  TCollection& ChangeLog() { return *ChangeLog_; }
  bool Undoing() const { return Undoing_; }
  void LogChange(const char* oldRecord, const char* newRecord, int position, int id, QChar action);
  TChangeLogItem* ItemForRecord(int id) const;
  TChangeLogItem* ItemForRowId(const QString& rowId) const;
  TChangeLogItem* InsertedItemAt(int position) const;
  int NetInsertCount() const;
  bool UpdatesPending() const { return CachedUpdates && ChangeLog_->Count() > 0; }
  void CancelUpdates();
  void CommitUpdates();
  void StartProviderLogging();
  TUpdateStatus UpdateStatus() const override;
  // Whether a record image belongs to the master's current record (always without a master).
  bool RecordBelongsToMaster(const char* record);
  // Columns that find the rowid of a new row when the server cannot return it.
  QStringList KeyColumns;

 protected:
  virtual TOracleQuery* CreateQuery();

  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) override;
  void InternalClose() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalHandleException() override;
  void InternalInitFieldDefs() override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalOpen() override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  bool IsCursorOpen() const override { return RecordList_ != nullptr; }
  void InternalRefresh() override;
  bool GetCanModify() const override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalPost() override;
  void InternalAddRecord(const void* buffer, bool append) override;
  void InternalDelete() override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  void DoBeforeScroll() override;
  void DoOnNewRecord() override;
  void DoBeforeInsert() override;
  void DoAfterInsert() override;
  void DoBeforeCancel() override;
  void DoAfterCancel() override;
  void CalculateFields(TRecordBuffer buffer) override;
  void CloseBlob(TField* field) override;

  void ExecuteQuery();
  bool FetchNext();

  // Editing: row locks and checks, generated statements, the row refresh.
  bool LockRefreshCheck(bool lock, bool check, char* record, bool useQueryText, bool refresh);
  void LockOrCheck(bool checkOnly);
  bool FieldChanged(TField* field);
  bool ValueEquals(TField* field, const Variant& value);
  bool RecordChanged(TOracleQuery* query);
  bool ApplyRefresh(TOracleQuery* query);
  void AddWhereClause(TOracleQuery* query, bool useOldValues);
  // The condition naming the record's row ("rowid = :vek__rowid", or its key fields' values
  // bound as :vek__keyN), each column after prefix.
  QString RowCondition(TOracleQuery* query, const QString& prefix, bool useOldValues);
  // A query without a ROWID (a table made by another client has none) names its rows by the
  // updating table's primary key, read from the catalog once per opening; false when it has
  // none or the select list lacks a column of it.
  bool KeyedByCatalog() const;
  QString DetermineRowId(bool useOldValues);
  void DetermineKeyColumns();
  void RequireRowId(const QString& rowId, const QString& what) const;
  void SetLockPoint();
  void RollbackToLockPoint();
  void CommitIfNeeded();
  void RollbackIfNeeded();
  bool ApplyRecordEvent(QChar action, QString& newRowId);
  void PostRecord();
  void StoreRecord(char* buffer, int visibleIndex);
  // The server type code a field's value is written with.
  int ColumnTypeOf(TField* field) const;
  // The server's message after the constraint-message translation and OnTranslateMessage.
  QString TranslateMessage(QChar action, int errorCode, const QString& message);
  bool PassesFilter(char* record);
  void RebuildFiltered();

 private:
  friend class TRecordDataList;
  friend class TOracleBlobStream;
  friend class TColumnExpression;
  friend class TChangeLogItem;
  friend class TOracleConstraintInfo;
  TChangeLogItem* LogItem(int index) const;
  // Fetching again: items are re-placed while rows arrive.
  bool PlaceInsertedItem();
  bool MergeFetched(char* record);

  char* GetActiveRecBuf() const;
  void StoreFetchedValue(TField* field, bool isNull, char* record, const void* data);
  void FillRecord(char* record);
  void LinkFieldInfos();
  void ComputeRecordSize();
  void ParseFilter();
  void InitWorkingRecord(char* record) const;
  // The record's marks of fields whose fetched text lost characters (see the layout above).
  bool LostCharacters(const char* record, int fieldNo) const;
  void SetLostCharacters(char* record, int fieldNo, bool lost) const;
  void ClearLostCharacters(char* record) const;
  void CopyLostCharacters(const char* source, char* target) const;
  // Refuses to write back a changed field whose fetched text lost characters.
  void CheckNoLostCharacters(const char* record);
  void PropertyChanged(bool reopen);
  void FreeAuxiliaryQueries();
  void ClearRecordList();

  std::unique_ptr<TRecordDataList> RecordList_;
  std::unique_ptr<TOracleQuery> DMLQuery_;
  std::unique_ptr<TOracleQuery> CursorQuery_;
  bool CursorOpened_ = false;
  bool ActivateWhenLoaded_ = false;
  std::vector<TExtraFieldInfo> FieldInfos_;
  int RowIdColumn_ = -1;
  int RecordSize_ = kRecordHeaderSize;
  int DataSize_ = 0;
  int LostMarksOffset_ = kRecordHeaderSize;
  int CurrentIndex_ = -1;
  int LastRecordId_ = 0;
  TOracleQuery* MainQuery_ = nullptr;  // owned through the component tree
  QString UpdatingTableCache_;
  bool HasRowId_ = false;
  mutable int CatalogKeyState_ = 0;  // 0: not read yet, 1: CatalogKey_ names the rows, -1: none
  mutable QStringList CatalogKey_;
  char* FilterRecord_ = nullptr;
  TExpressionPtr FilterExpression_;
  bool ReadOnly_ = false;
  bool QueryAllRecords_ = true;
  bool CountAllRecords_ = false;
  bool EnforceConstraints_ = false;
  QString UpdatingTable_;
  bool DesignActivation_ = false;
  bool FirstRowPending_ = false;
  TOracleQuery* ResultQuery_ = nullptr;
  std::unique_ptr<TBlobList> EditBlobs_;
  bool Opening_ = false;
  bool HitCountKnown_ = false;
  int HitCount_ = 0;
  int InsertedCount_ = 0;
  TOracleSession* JoinedSession_ = nullptr;
  bool Posting_ = false;
  bool Undoing_ = false;
  bool QBEMode_ = false;
  std::unique_ptr<TOracleDictionary> Dictionary_;
  std::unique_ptr<TSequenceField> SequenceField_;
  bool InitializingNewRecord_ = false;
  std::unique_ptr<TQBEDefinition> QBEDefinition_;
  void EnterQBE();
  void LeaveQBE();
  // Colours the controls linked to this data set while in the mode, and puts them back.
  void ApplyQBEColors();
  void RestoreQBEColors();
  // Controls whose background or font colour the mode changed.
  std::vector<TComponent*> QBEColorControls_, QBEFontControls_;
  void SetSQLQuietly(const QString& text);
  // Runs action with the fields reading record (the platform's filter state).
  void InFilterState(char* record, const std::function<void()>& action);
  TOracleDataSet* Master_ = nullptr;
  QString MasterFields_, DetailFields_;
  std::vector<TOracleDataSet*> Details_;
  bool ProtectingKeys_ = false;
  bool NotifyDetailsOnState_ = false;
  int LastFoundIndex_ = -1;
  std::unique_ptr<TIndexDefs> ProviderIndexDefs_;
  std::unique_ptr<TParams> ProviderParams_;
  // The LOB locators bound for provider parameters, by parameter index.
  std::vector<std::pair<int, std::unique_ptr<TLOBLocator>>> ProviderLOBs_;
  void WriteProviderLOBs();
  struct TKeyConstraint {
    QString Name;
    bool Primary = false;
    QStringList Columns;
  };
  // The primary key and the unique keys of the updating table, primary first.
  std::vector<TKeyConstraint> KeyConstraints();
  bool MasterNewRecord() const;
  std::unique_ptr<TCollection> ChangeLog_;
  bool Logging() const { return CachedUpdates || ProviderLogging; }
};

// Process-wide texts of the row checks; an application may replace them.
extern QString RecordLockedMessage;
extern QString RecordChangedMessage;
extern QString RecordDeletedMessage;

}  // namespace quarnel::oradirect
