#pragma once
// The data-set protocol: TDataSet keeps a window of record buffers over a cursor that its
// descendant implements (GetRecord, bookmarks, field data, the Internal* operations), and turns
// navigation, editing, filtering, calculated and lookup fields into calls of that protocol.
// Data sources and data links carry its events to whoever shows or follows it (controls,
// detail data sets, the report engine).
//
// Buffers: Buffers(0 .. BufferCount()-1) hold the records of the window, Buffers(BufferCount())
// is the spare that GetRecord fills before it joins the window. ActiveBuffer() is the current
// record. Descendants allocate them in AllocRecordBuffer with their own layout; the base never
// looks inside except through the protocol.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/db_types.h"
#include "platform/db/fields.h"
#include "platform/db/params.h"
#include "platform/rtl/component.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TDataSet;
class TDataSource;
class TDataLink;
class TStrings;

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet* dataSet, EDatabaseError& error, TDataAction& action)>;
using TFilterRecordEvent = std::function<void(TDataSet* dataSet, bool& accept)>;

// A record-level check: CustomConstraint is the user's, ImportedConstraint one taken from the
// server (FromDictionary when read from its dictionary); ErrorMessage is shown when it fails.
struct TCheckConstraint {
  QString CustomConstraint;
  QString ImportedConstraint;
  QString ErrorMessage;
  bool FromDictionary = false;
};

class TDataSet : public TComponent {
  QUARNEL_OBJECT(TDataSet, TComponent)

 public:
  explicit TDataSet(TComponent* owner = nullptr);
  // Descendants close the data set in their own destructors (Destroying(); Close();): closing
  // calls their virtual operations, which are gone once this destructor runs.
  ~TDataSet() override;

  // Opening and closing.
  bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
  // Virtual: some data sets add rules of their own (remembered or refused activation).
  virtual void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  void Loaded() override;

  // Navigation.
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return activeRecord_ >= recordCount_ && state_ != dsInsert; }
  // -1 when the descendant cannot tell.
  virtual int RecordCount() const { return -1; }
  virtual int RecNo() const { return -1; }
  virtual void SetRecNo(int) {}
  virtual int RecordSize() const { return 0; }
  virtual bool IsSequenced() { return true; }
  void Refresh();
  virtual void Resync(TResyncMode mode);

  // Editing.
  void Edit();
  void Insert();
  void Append();
  virtual void Post();
  virtual void Cancel();
  void Delete();
  void CheckBrowseMode();
  void UpdateRecord();
  void ClearFields();
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  bool CanModify() const { return GetCanModify(); }
  virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }
  // Appends / inserts a record with the given values in field order (Unassigned skips).
  void AppendRecord(const std::vector<Variant>& values);
  void InsertRecord(const std::vector<Variant>& values);
  void SetFields(const std::vector<Variant>& values);

  // Controls.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ != 0; }

  // Bookmarks.
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& bookmark);
  void FreeBookmark(TBookmark& bookmark) const { bookmark.clear(); }
  TBookmarkStr Bookmark() const { return GetBookmark(); }
  void SetBookmark(const TBookmarkStr& value) { GotoBookmark(value); }
  bool BookmarkAvailable() const;
  virtual bool BookmarkValid(const TBookmark& bookmark);
  // Negative, 0 or positive; both empty: 0; only the first empty: -1... as descendants define.
  virtual int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2);

  // Fields.
  TFields& Fields() { return *fields_; }
  const TFields& Fields() const { return *fields_; }
  int FieldCount() const { return fields_->Count(); }
  TFieldDefs& FieldDefs() { return *fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return *fieldDefs_; }
  TField* FieldByName(const QString& name) const { return fields_->FieldByName(name); }
  TField* FindField(const QString& name) const { return fields_->FindField(name); }
  TField* FieldByNumber(int fieldNo) const { return fields_->FieldByNumber(fieldNo); }
  // The fields named in a ';'-separated list; raises for an unknown name.
  void GetFieldList(std::vector<TField*>& list, const QString& fieldNames) const;
  void GetFieldNames(TStrings& list);
  // Value of one field, or an array of values for several names.
  Variant FieldValues(const QString& fieldNames) const;
  void SetFieldValues(const QString& fieldNames, const Variant& value);
  bool DefaultFields() const { return defaultFields_; }
  // Reads the definitions, opening the cursor for that alone when closed.
  void InitFieldDefs();
  // Reads the index definitions (data sets with indexes override it).
  virtual void UpdateIndexDefs() {}
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }

  // Field data protocol (public because fields and blob streams call it).
  virtual bool GetFieldData(TField* field, void* buffer);
  virtual bool GetFieldData(int fieldNo, void* buffer);
  virtual bool GetFieldData(TField* field, void* buffer, bool nativeFormat);
  virtual void SetFieldData(TField* field, const void* buffer);
  virtual void SetFieldData(TField* field, const void* buffer, bool nativeFormat);
  // The whole text of a string field whose record buffer holds it cut to the field's size (a
  // database value longer than its column declares); false to read the record buffer.
  virtual bool GetWholeText(TField* field, QString& value) {
    (void)field;
    (void)value;
    return false;
  }
  // A string field's text read where the record buffer keeps it, as the field would read it
  // from the copy GetFieldData makes; false, with value untouched, where the data set keeps it
  // otherwise or the value is null, cut or refused, and the field then takes the general way.
  virtual bool GetTextInPlace(TField* field, QString& value) {
    (void)field;
    (void)value;
    return false;
  }
  // GetTextInPlace as the UTF-8 bytes the data set keeps, where they are exactly the text it
  // would read (whole, well-formed, without control characters): valid until the data set
  // moves or changes. False, with bytes untouched, otherwise.
  virtual bool GetTextUtf8(TField* field, QByteArrayView& bytes) {
    (void)field;
    (void)bytes;
    return false;
  }
  // Caller owns the stream.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);
  // Whether the connection declares its text UTF-8, so that text kept in a binary blob is read
  // as UTF-8 where it is valid; otherwise such text is in the users' code page 1251.
  virtual bool BlobTextIsUtf8() const { return false; }
  virtual bool GetCurrentRecord(TRecordBuffer buffer);

  // Searching.
  virtual bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options);
  virtual Variant Lookup(const QString& keyFields, const Variant& keyValues,
                         const QString& resultFields);
  bool FindFirst();
  bool FindLast();
  bool FindNext();
  bool FindPrior();
  bool Found() const { return found_; }

  // Filtering (evaluated by the descendant).
  const QString& Filter() const { return filterText_; }
  void SetFilter(const QString& value) { SetFilterText(value); }
  bool Filtered() const { return filtered_; }
  TFilterOptions FilterOptions() const { return filterOptions_; }
  TFilterRecordEvent OnFilterRecord() const { return onFilterRecord_; }
  virtual void SetFiltered(bool value);
  virtual void SetFilterText(const QString& value);
  virtual void SetFilterOptions(TFilterOptions value);
  virtual void SetOnFilterRecord(const TFilterRecordEvent& value);

  // Links.
  virtual TDataSource* DataSource() const { return nullptr; }
  bool IsLinkedTo(TDataSource* dataSource) const;
  int BlockReadSize() const { return blockReadSize_; }
  virtual void SetBlockReadSize(int value);
  // Called by data sources.
  void UpdateBufferCount();
  virtual void DataEvent(TDataEvent event, qintptr info);
  void CursorPosChanged() { currentRecord_ = -1; }
  void UpdateCursorPos();

  // Data sets nested in this one (the rows of its data-set fields); not owned.
  const std::vector<TDataSet*>& NestedDataSets() const { return nestedDataSets_; }
  void AddNestedDataSet(TDataSet* dataSet);
  void RemoveNestedDataSet(TDataSet* dataSet);
  // The parent's field whose current value this data set shows; not owned. Setting it closes
  // the data set, and opens it again when the parent is active.
  TDataSetField* DataSetField() const { return dataSetField_; }
  virtual void SetDataSetField(TDataSetField* value);

  // The provider operations through which a resolver reads and drives the data set. The base
  // has no command: no parameters, and executing is refused.
  virtual TParams* PSGetParams() { return nullptr; }
  virtual void PSSetParams(const TParams&) {}
  virtual void PSExecute();
  virtual void PSSetCommandText(const QString&) {}
  virtual bool PSInTransaction() { return false; }
  virtual void PSStartTransaction() {}
  virtual void PSEndTransaction(bool /*commit*/) {}
  // Runs sql with params; with resultSet the rows come back there (the caller owns them) and the
  // result is -1, else the result is the number of rows processed.
  virtual int PSExecuteStatement(const QString& sql, TParams* params,
                                 std::unique_ptr<TDataSet>* resultSet = nullptr);
  virtual QString PSGetQuoteChar() { return QStringLiteral("\""); }
  virtual QString PSGetTableName() { return QString(); }
  virtual bool PSIsSQLBased() { return false; }
  virtual bool PSIsSQLSupported() { return false; }
  virtual void PSReset() {}
  // The update error a resolver reports for error; prev is the error it follows, or none.
  virtual std::unique_ptr<EUpdateError> PSGetUpdateException(const std::exception& error,
                                                             const EUpdateError* prev);
  // Applies one changed record of delta itself; False leaves it to the resolver.
  virtual bool PSUpdateRecord(TUpdateKind /*kind*/, TDataSet* /*delta*/) { return false; }

  // The record-level checks, in order.
  std::vector<TCheckConstraint>& Constraints() { return constraints_; }
  const std::vector<TCheckConstraint>& Constraints() const { return constraints_; }

  // The active record's buffer (the record the fields show in browse and edit modes).
  TRecordBuffer ActiveBuffer() const {
    return buffers_.empty() ? nullptr : buffers_[activeRecord_];
  }
  int ActiveRecord() const { return activeRecord_; }
  int BufferCount() const { return bufferCount_; }

  // Events.
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

 protected:
  // The protocol descendants implement.
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  virtual void GetBookmarkData(TRecordBuffer buffer, void* data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const void* data) = 0;
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) = 0;
  virtual void InternalClose() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalGotoBookmark(const void* bookmark) = 0;
  virtual void InternalHandleException();
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalAddRecord(const void* buffer, bool append);
  virtual void InternalCancel() {}
  virtual void InternalDelete();
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  // Checks required fields; descendants store the record and may call it first.
  virtual void InternalPost();
  virtual void InternalRefresh() {}
  virtual bool GetCanModify() const { return true; }
  virtual void ClearCalcFields(TRecordBuffer) {}
  virtual void CalculateFields(TRecordBuffer buffer);
  virtual void InitRecord(TRecordBuffer buffer);
  virtual bool FindRecord(bool restart, bool goForward);
  // Converts between the native buffer form and the form fields use (dates as TDateTime).
  virtual void DataConvert(TField* field, const void* source, void* dest, bool toNative);
  virtual void CloseBlob(TField*) {}
  virtual void OpenCursor(bool infoQuery);
  virtual void CloseCursor();
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoBeforeRefresh();
  virtual void DoAfterRefresh();
  virtual void DoOnCalcFields();
  virtual void DoOnNewRecord();
  virtual void CheckFieldCompatibility(TField* field, TFieldDef* fieldDef);
  virtual void SetBufListSize(int value);

  // Helpers for descendants.
  void CheckActive() const;
  void CheckInactive() const;
  void CheckCanModify() const;
  void CheckRequiredFields();
  void CreateFields();
  void DestroyFields();
  virtual void BindFields(bool binding);
  void SetState(TDataSetState value);
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  void GetCalcFields(TRecordBuffer buffer);
  void RefreshInternalCalcFields(TRecordBuffer) {}
  // Locates a record by client-side comparison of field values; the cursor stays on it when
  // found and syncCursor is set. Used by the default Locate/Lookup.
  bool LocateRecord(const QString& keyFields, const Variant& keyValues, TLocateOptions options,
                    bool syncCursor);
  // Whether the record in buffer (as the fields see it in the given state) matches.
  bool RecordMatches(const std::vector<TField*>& fields, const Variant& keyValues,
                     TLocateOptions options) const;
  // Reads a calculated or lookup field from a record buffer's calculated area at
  // calcAreaOffset (the descendant's layout): one "has a value" byte, then the data.
  bool GetCalcFieldData(TField* field, TRecordBuffer recBuf, int calcAreaOffset, void* buffer);
  void SetCalcFieldData(TField* field, TRecordBuffer recBuf, int calcAreaOffset,
                        const void* buffer);

  TRecordBuffer Buffers(int index) const { return buffers_[index]; }
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  // The record that field access reads in the filter state (set by whoever enters it).
  TRecordBuffer FilterBuffer() const { return filterBuffer_; }
  void SetFilterBuffer(TRecordBuffer buffer) { filterBuffer_ = buffer; }
  // The spare buffer behind the window (free between protocol calls).
  TRecordBuffer SpareBuffer() const { return buffers_[recordCount_]; }
  int CurrentRecord() const { return currentRecord_; }
  int BufferRecordCount() const { return recordCount_; }
  int BookmarkSize() const { return bookmarkSize_; }
  void SetBookmarkSize(int value) { bookmarkSize_ = value; }
  int CalcFieldsSize() const { return calcFieldsSize_; }
  bool InternalCalcFields() const { return internalCalcFields_; }
  int BlobFieldCount() const { return blobFieldCount_; }
  void SetBof(bool v) { bof_ = v; }
  void SetEof(bool v) { eof_ = v; }
  void SetFound(bool v) { found_ = v; }
  void ClearBuffers();
  void ActivateBuffers();
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  void SetCurrentRecord(int index);
  void MoveBuffer(int curIndex, int newIndex);
  void SetBufferCount(int value);
  TDataSetState DisableState() const { return disableState_; }

 private:
  friend class TField;
  friend class TDataSource;
  friend class TDataLink;
  using TDataOperation = void (TDataSet::*)();

  void DoInternalOpen();
  void OpenCursorComplete();
  void BeginInsertAppend();
  void EndInsertAppend();
  void CheckOperation(TDataOperation operation, const TDataSetErrorEvent& errorEvent);
  void AddDataSource(TDataSource* dataSource);
  void RemoveDataSource(TDataSource* dataSource);
  // Ends the edit of the blob fields: their edited values are closed and no longer modified.
  void FreeFieldBuffers();
  void UpdateCalcFields(TField* changed);
  void SetFieldsFromValues(const std::vector<Variant>& values);

  std::unique_ptr<TFields> fields_;
  std::vector<TCheckConstraint> constraints_;
  std::unique_ptr<TFieldDefs> fieldDefs_;
  std::vector<TDataSource*> dataSources_;
  std::vector<TDataSet*> nestedDataSets_;
  TDataSetField* dataSetField_ = nullptr;
  friend class TDataSetField;
  std::vector<TRecordBuffer> buffers_;  // bufListSize_ entries
  int bufListSize_ = 0;
  int bufferCount_ = 0;
  int recordCount_ = 0;
  int activeRecord_ = 0;
  int currentRecord_ = -1;
  TRecordBuffer calcBuffer_ = nullptr;
  TRecordBuffer filterBuffer_ = nullptr;
  int bookmarkSize_ = 0;
  int calcFieldsSize_ = 0;
  int blobFieldCount_ = 0;
  bool internalCalcFields_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool streamedActive_ = false;
  bool defaultFields_ = false;
  bool autoCalcFields_ = true;
  bool found_ = false;
  bool internalOpenComplete_ = false;
  TDataSetState state_ = dsInactive;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  int disableCount_ = 0;
  int blockReadSize_ = 0;
  QString filterText_;
  bool filtered_ = false;
  TFilterOptions filterOptions_;
  TFilterRecordEvent onFilterRecord_;
};

using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

// Connects a data set to data links; data-aware controls and detail data sets link to it.
class TDataSource : public TComponent {
  QUARNEL_OBJECT(TDataSource, TComponent)

 public:
  explicit TDataSource(TComponent* owner = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Raises "Circular datalinks are not allowed" when the data set is linked back to this source.
  void SetDataSet(TDataSet* dataSet);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool value) { autoEdit_ = value; }
  TDataSetState State() const { return state_; }
  void Edit();
  bool IsLinkedTo(const TDataSet* dataSet) const;
  int DataLinkCount() const { return static_cast<int>(dataLinks_.size()); }

  TDataChangeEvent OnDataChange;
  TNotifyEvent OnStateChange;
  TNotifyEvent OnUpdateData;

  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent event, qintptr info);
  void NotifyDataLinks(TDataEvent event, qintptr info);
  void UpdateState();
  void SetState(TDataSetState value);
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);

  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> dataLinks_;
};

// Follows a data source: its virtual operations are called when the data set changes.
class TDataLink {
 public:
  TDataLink() = default;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;
  virtual ~TDataLink();

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* dataSource);
  TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
  bool Active() const { return active_; }
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  int ActiveRecord() const;
  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int value);
  int RecordCount() const;
  bool Edit();
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField*) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField*) {}
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  friend class TDataSet;
  void DataEvent(TDataEvent event, qintptr info);
  void UpdateState();
  void SetActive(bool value);
  void SetEditing(bool value);
  void UpdateRange();

  TDataSource* dataSource_ = nullptr;
  int firstRecord_ = 0;
  int bufferCount_ = 1;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
};

class TDetailDataLink : public TDataLink {
 public:
  virtual TDataSet* DetailDataSet() const { return nullptr; }
};

// The link of a detail data set to its master: Fields() are the master's fields named by
// FieldNames; OnMasterChange fires when they (may) have new values, OnMasterDisable when the
// master closes.
class TMasterDataLink : public TDetailDataLink {
 public:
  explicit TMasterDataLink(TDataSet* detail) : detail_(detail) {}
  TDataSet* DetailDataSet() const override { return detail_; }
  const QString& FieldNames() const { return fieldNames_; }
  void SetFieldNames(const QString& value);
  const std::vector<TField*>& Fields() const { return fields_; }

  TNotifyEvent OnMasterChange;
  TNotifyEvent OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* field) override;

 private:
  TDataSet* detail_;
  QString fieldNames_;
  std::vector<TField*> fields_;
};

using TLoginEvent = std::function<void(TObject* sender, TStrings& loginParams)>;

// Base of database connections: connected state, login prompt and the data sets using it.
class TCustomConnection : public TComponent {
  QUARNEL_OBJECT(TCustomConnection, TComponent)

 public:
  explicit TCustomConnection(TComponent* owner = nullptr);
  ~TCustomConnection() override;

  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  bool Connected() const { return GetConnected(); }
  virtual void SetConnected(bool value);
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool value) { loginPrompt_ = value; }
  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  TDataSet* DataSets(int index) const { return dataSets_.at(index); }
  void Loaded() override;

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  TLoginEvent OnLogin;

  // Data sets register while they use the connection.
  virtual void RegisterClient(TDataSet* dataSet);
  virtual void UnRegisterClient(TDataSet* dataSet);

 protected:
  virtual void DoConnect() {}
  virtual void DoDisconnect() {}
  virtual bool GetConnected() const { return false; }
  void SendConnectEvent(bool connecting);
  // The registered data sets, for descendants that keep them in an order of their own.
  std::vector<TDataSet*>& ClientList() { return dataSets_; }

 private:
  bool loginPrompt_ = true;
  bool streamedConnected_ = false;
  std::vector<TDataSet*> dataSets_;
};

}  // namespace quarnel
