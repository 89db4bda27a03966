#pragma once
// TOCIDataSet: the data set of the call-interface set. It implements the platform's record-buffer
// protocol over the client row cache, binds itself to a database by name, builds its field
// definitions from the described select list and counts its records in three modes. Statements
// and rows come from its descendants (the statement data set and the query).
#include <QString>
#include <functional>
#include <memory>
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

enum TOCIRecordCountMode { cmFetched, cmExactOnOpen, cmExactAllways };
enum TOCICachedUpdatesArea { caDefault, caDataSet, caDatabase };
enum TOCISQLKind { skLock, skUnlock, skUpdate, skInsert, skDelete, skRefresh };
using TOCISQLKinds = unsigned;  // bit n: kind n
inline constexpr TOCISQLKinds AllSQLKinds = 0x3F;

class TOCIDataSet;
using TOCIUpdateKind = int;  // the platform's update kinds: 0 modify, 1 insert, 2 delete
using TOCIUpdateRecordEvent =
    std::function<void(TOCIDataSet* dataSet, TOCIUpdateKind kind, TOCIUpdateAction& action)>;
using TOCIUpdateErrorEvent = std::function<void(TOCIDataSet* dataSet, const Exception& error,
                                                TOCIUpdateKind kind, TOCIUpdateAction& action)>;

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

  // Update objects and record changes come with the editing support; until then a data set
  // without an update object takes no edits.
  TOCIUpdateObject* UpdateObject() const { return updateObject_; }
  virtual TOCIUpdateObject* GetActualUpdateObject() const { return updateObject_; }
  virtual QString GetUpdateTableName() const { return QString(); }
  virtual void RefreshRecord() {}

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
  void StartWait() const;
  void EndWait() const;
  void SetKeyFieldsAndOrigins();
  void ComputeExactCount();
  bool LocateSearch(const QString& keyFields, const Variant& keyValues, TLocateOptions options);
  bool FilterTest();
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
};

}  // namespace quarnel::oci
