#pragma once
// The record-buffer side of the cursor-based data sets: TCursorDataSet keeps a window of decoded
// rows over a TRowCursor (rows read on demand and cached), with bookmarks (the cache's row
// numbers), client-side filters, blob streams and the edit buffer. Each access library's data
// sets say which cursor runs and how edits go back.
//
// Record buffer layout: per column a "has a value" byte and the native value, then the
// calculated-field area, then 8 bytes of record information (row number, bookmark flag).
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/row_cursor.h"

namespace quarnel {

class TFilterExpression;

class TCursorDataSet : public TDataSet {
  QUARNEL_OBJECT(TCursorDataSet, TDataSet)

 public:
  explicit TCursorDataSet(TComponent* owner = nullptr);
  ~TCursorDataSet() override;

  int RecordCount() const override;
  int RecNo() const override;
  void SetRecNo(int value) override;
  int RecordSize() const override { return recordSize_; }
  bool IsSequenced() override { return !Filtered(); }

  bool GetFieldData(TField* field, void* buffer) override;
  bool GetFieldData(int fieldNo, void* buffer) override;
  using TDataSet::GetFieldData;
  void SetFieldData(TField* field, const void* buffer) override;
  using TDataSet::SetFieldData;
  bool GetWholeText(TField* field, QString& value) override;
  bool GetTextInPlace(TField* field, QString& value) override;
  bool GetTextUtf8(TField* field, QByteArrayView& bytes) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool GetCurrentRecord(TRecordBuffer buffer) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;

  void SetFiltered(bool value) override;
  void SetFilterText(const QString& value) override;
  void SetFilterOptions(TFilterOptions value) override;
  void SetOnFilterRecord(const TFilterRecordEvent& value) override;

  // Called before a closed data set is described without being opened (its field definitions
  // asked for), where BeforeOpen would be called for an opening.
  TDataSetNotifyEvent BeforeDescribe;

  // Reads every row at once while opening (otherwise rows come as the data set moves).
  bool UniDirectional() const { return uniDirectional_; }
  void SetUniDirectional(bool value);

 protected:
  // The statement to walk, executed; raises for bad SQL or a missing table. With describeOnly
  // the cursor only serves the field definitions (a query need not have its parameters).
  virtual std::unique_ptr<TRowCursor> CreateCursor(bool describeOnly) = 0;
  // Leading cursor columns that are not fields (a table's rowid).
  virtual int HiddenColumns() const { return 0; }
  // Writes the edited or inserted record (active buffer) back; returns the row's new values
  // as an executed statement positioned on it (or nullptr to keep the buffer as it is).
  virtual void ApplyPost(bool inserting, TRecordBuffer buffer) {
    (void)inserting;
    (void)buffer;
  }
  virtual void ApplyDelete(int row) { (void)row; }
  virtual bool CanEdit() const { return false; }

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
  void InternalInitFieldDefs() override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalOpen() override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  bool IsCursorOpen() const override { return cursor_ != nullptr; }
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalCancel() override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  bool GetCanModify() const override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  bool FindRecord(bool restart, bool goForward) override;

  TRowCursor* Cursor() const { return cursor_.get(); }
  bool BlobTextIsUtf8() const override { return cursor_ && cursor_->TextIsUtf8(); }
  // Re-runs the statement (after new parameter or master values), keeping fields and buffers.
  void Requery();
  // The cursor row shown in a record buffer (-1 for a new record).
  int RowOf(TRecordBuffer buffer) const;
  // A cell of the record that its column's type could not hold: raises the cursor's refusal.
  [[noreturn]] void RaiseRefusedCell(TRecordBuffer recBuf, int fieldNo) const;
  // The edited blob values of the record being edited (field number -> bytes; empty is null).
  const std::map<int, QByteArray>& EditBlobs() const { return editBlobs_; }
  // Whether a (non-blob) field was given a value in the record being edited or inserted.
  bool FieldEdited(int fieldNo) const { return editedFields_.count(fieldNo) > 0; }
  // Puts a freshly written row into the cache: replacing `row`, or (row -1) as a new row shown
  // at the current position. `encoded` is the row in the cursor's encoding.
  void StoreWrittenRow(int row, const std::vector<char>& encoded);
  TRecordBuffer ActiveRecBuf() const;
  // The bytes of a blob field in the record the fields show (the edit value, else the cache).
  QByteArray BufferValueBytes(TField* field) const;

 private:
  void KeepPersistentFieldKinds();
  void ClearEdits();
  friend class TCursorBlobStream;
  bool PullVisible();
  bool PassesFilter(int row);
  void RebuildVisible();
  int PositionOfRow(int row) const;
  void ParseFilter();
  TBookmarkFlag GetBookmarkFlagConst(TRecordBuffer buffer) const;
  // The "has a value" byte of a cursor column's cell; with decode, a text left pending in the
  // record is decoded into it first (the record's bytes change, not the value it holds).
  char CellState(TRecordBuffer recBuf, int col, bool decode) const;
  // Decodes every text left pending in a record: before the cache changes under the records
  // (a new execution, a row written back), and in a record handed out whole.
  void DecodePendingCells(TRecordBuffer recBuf) const;
  void DecodePendingCellsOfAllRecords();
  // The units GetTextInPlace reads at most: what GetFieldData would copy, less the place the
  // field keeps for its terminating zero.
  static qsizetype InPlaceUnits(const TRowCursor::TSlot& slot, const TField& field);

  std::unique_ptr<TRowCursor> cursor_;
  std::vector<TRowCursor::TSlot> layout_;  // per cursor column
  std::vector<int> visible_;               // cursor rows shown, in order
  bool visibleSorted_ = true;
  int cur_ = -1;  // position in visible_; -1 before the first, size() after the last
  int recordSize_ = 0;
  int calcOffset_ = 0;
  int infoOffset_ = 0;
  int bufferSize_ = 0;
  TRecordBuffer filterRec_ = nullptr;
  std::map<int, QByteArray> editBlobs_;
  std::set<int> editedFields_;  // field numbers
  std::unique_ptr<TFilterExpression> filterExpr_;
  bool uniDirectional_ = false;
};

}  // namespace quarnel
