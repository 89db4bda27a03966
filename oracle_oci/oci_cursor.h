#pragma once
// The client row cache. The client gives a query's rows forward only, a block at a time; the
// cursor fetches them straight into cache blocks (array defines over each block), walks them both
// ways by record number and bookmark, and keeps the data set's record buffers, edits, inserts,
// deletes and cached updates as row states.
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "oracle_oci/oci_statement.h"
#include "oracle_oci/oci_variable.h"
#include "platform/rtl/exceptions.h"

namespace quarnel::oci {

enum TOCIRowState : ub1 {
  rsEmpty,
  rsFetched,
  rsOldValues,
  rsNewInserted,
  rsNewUpdated,
  rsNewDeleted,
  rsNewInsApplyed,
  rsNewUpdApplyed,
  rsNewDelApplyed,
  rsVelmoraBuff,
  rsDropping
};
using TOCIRowStates = ub2;  // bit n: state n
inline constexpr TOCIRowStates RowStateBit(TOCIRowState state) {
  return static_cast<TOCIRowStates>(1u << state);
}
inline constexpr TOCIRowStates DefaultVisibleStates =
    RowStateBit(rsFetched) | RowStateBit(rsNewInserted) | RowStateBit(rsNewUpdated) |
    RowStateBit(rsNewInsApplyed) | RowStateBit(rsNewUpdApplyed);
inline constexpr TOCIRowStates OwningStates =
    RowStateBit(rsFetched) | RowStateBit(rsOldValues) | RowStateBit(rsNewInserted) |
    RowStateBit(rsNewDeleted) | RowStateBit(rsNewInsApplyed) | RowStateBit(rsNewDelApplyed);
inline constexpr TOCIRowStates AllRowStates = 0x07FF;

enum TOCIUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied, uaReRaise };

// Block index, then row index within the block.
struct TOCIBookmark {
  sb4 Block = 0;
  sb4 Row = 0;
};

// Starts with the bookmark's two values, so a row header is its own bookmark.
struct TOCIRowHeader {
  sb4 Block;
  sb4 Row;
  ub1 State;
  sb4 RecNo;
  TOCIRowHeader* Link;
  ub1 Tag;
  const TOCIBookmark* Bookmark() const { return reinterpret_cast<const TOCIBookmark*>(this); }
};

class TOCICursor;
class TOCIDeadCursor;

// The order in which rows of one database changed under cached updates.
class TOCIUpdatesJournal final {
 public:
  struct Entry {
    sb4 Id;
    TOCIDeadCursor* Cursor;
    TOCIRowHeader* Row;
  };

  void Clear();
  void Add(TOCIDeadCursor* cursor, TOCIRowHeader* row);
  void RemoveCursor(TOCICursor* cursor);
  void RemoveRow(TOCICursor* cursor, const TOCIRowHeader* row);
  std::vector<Entry> Entries() const;
  sb4 NextId() const;

 private:
  mutable QMutex mutex_;
  std::vector<Entry> entries_;
  sb4 nextId_ = 0;
};

using TOCIFilterRecordEvent = std::function<void(TOCICursor* sender, bool& accept)>;
using TOCIApplyRecordEvent = std::function<void(TOCICursor* sender, TOCIUpdateAction& action)>;
using TOCIApplyErrorEvent =
    std::function<void(TOCICursor* sender, const Exception& error, TOCIUpdateAction& action)>;

class TOCICursor {
 public:
  TOCICursor() = default;
  TOCICursor(const TOCICursor&) = delete;
  TOCICursor& operator=(const TOCICursor&) = delete;
  virtual ~TOCICursor() = default;

  bool Eof = false;
  bool Bof = false;
  TOCIFilterRecordEvent OnFilterRecord;
  bool StmtEof = false;
  bool Applying = false;
  bool HasChanges = false;
  TOCIRowStates VisibleStates = DefaultVisibleStates;
  TOCIApplyRecordEvent OnApplyRecord;
  TOCIApplyErrorEvent OnApplyError;

  bool CachedUpdates() const { return cachedUpdates_; }
  void SetCachedUpdates(bool value);
  TOCIUpdatesJournal* Journal() const { return journal_; }
  void SetJournal(TOCIUpdatesJournal* journal);

  void AddVariable(TOCIVariable* variable);
  sb4 VariableCount() const { return static_cast<sb4>(variables_.size()); }
  TOCIVariable* GetVariable(sb4 position) const;
  void DeleteVariable(sb4 position);
  void CheckClosed();
  void PostRow(TOCIRowHeader* row);

  // The operations of the cache, in their table order.
  virtual sb4 GetRecNo() = 0;
  virtual void SetRecNo(sb4 value) = 0;
  virtual bool GetActive() = 0;
  virtual sb4 GetRecordCount() = 0;
  virtual TOCIRowState GetRowState() = 0;
  virtual bool HasCurrentRow() = 0;
  virtual TOCIRowHeader* GetCurrentRow() = 0;
  virtual void GotoBookmark(const TOCIBookmark* bookmark) = 0;
  virtual sb4 GetBookmarkSize() = 0;
  virtual void SetPosition(const TOCIBookmark* bookmark, bool resync) = 0;
  virtual void CheckBidirectional() = 0;
  virtual bool GetFieldData(const TOCIBookmark* bookmark, sb4 column, void* buffer,
                            ub4& length) = 0;
  virtual bool GetFieldAddress(const TOCIBookmark* bookmark, sb4 column, ub4& length,
                               void*& address) = 0;
  virtual void SetFieldData(const TOCIBookmark* bookmark, sb4 column, const void* buffer,
                            sb4 length) = 0;
  virtual void SetFieldNull(const TOCIBookmark* bookmark, sb4 column, bool isNull) = 0;
  virtual void* GetFieldObject(const TOCIBookmark* bookmark, sb4 column) = 0;
  virtual void SetFieldObject(const TOCIBookmark* bookmark, sb4 column, void* object) = 0;
  // Whether the row's value of the column was read with characters lost to the client's
  // character set. The mark stays with the value wherever the row is copied, also when the
  // value is edited: an edit starts from the damaged text.
  virtual bool CharactersLost(const TOCIBookmark* bookmark, sb4 column) = 0;
  virtual void SetCharactersLost(const TOCIBookmark* bookmark, sb4 column, bool value) = 0;
  virtual TOCIRowHeader* AllocBuffer() = 0;
  virtual void FreeRow(const TOCIBookmark* bookmark) = 0;
  virtual void ClearBuffer(const TOCIBookmark* bookmark) = 0;
  virtual void LinkBuffer(const TOCIBookmark* buffer, TOCIBookmark& bookmark, ub1& state,
                          sb4& recNo) = 0;
  virtual void DeleteRow(const TOCIBookmark* bookmark) = 0;
  virtual void UpdateRow(const TOCIBookmark* bookmark, const TOCIBookmark* source) = 0;
  virtual TOCIRowHeader* InsertRow(const TOCIBookmark* source) = 0;
  virtual int CompareBookmarks(const TOCIBookmark* a, const TOCIBookmark* b) = 0;
  virtual bool BookmarkValid(const TOCIBookmark* bookmark) = 0;
  virtual void CopyRow(const TOCIBookmark* source, const TOCIBookmark* target, bool handleSwap) = 0;
  virtual void ReinitLobs(const TOCIBookmark* bookmark) = 0;
  virtual ub1 GetRowTag(const TOCIBookmark* bookmark) = 0;
  virtual void SetRowTag(const TOCIBookmark* bookmark, ub1 value) = 0;
  virtual void LockDirection() = 0;
  virtual void Close();
  virtual void Move(sb4 count) = 0;
  virtual bool First(bool stay) = 0;
  virtual bool Last(bool stay) = 0;
  virtual void FetchAll();
  virtual TOCIRowHeader* GetNewValuesRow(const TOCIBookmark* bookmark) = 0;
  virtual TOCIRowHeader* GetOldValuesRow(const TOCIBookmark* bookmark) = 0;
  virtual void ApplyUpdates(const TOCIBookmark* bookmark) = 0;
  virtual void CancelUpdates(const TOCIBookmark* bookmark) = 0;
  virtual void CommitUpdates(const TOCIBookmark* bookmark) = 0;

 protected:
  std::vector<TOCIVariable*> variables_;  // by position - 1; owned by the data set
  bool cachedUpdates_ = false;
  TOCIUpdatesJournal* journal_ = nullptr;
};

class TOCIDeadCursor final : public TOCICursor {
 public:
  TOCIDeadCursor() = default;
  ~TOCIDeadCursor() override;

  // rowsetSize is the block size unless fetchExact is above 0; fetchExact -1 fetches every row.
  void Open(TOCIStatement* statement, TOCIService* service, sb4 rowsetSize, sb4 fetchExact,
            bool unidirectional, bool moveFirst);

  TOCIStatement* Statement() const { return statement_; }
  sb4 RowsPerBlock() const { return rowsPerBlock_; }
  size_t BlockSize() const { return blockSize_; }
  sb4 BlockCount() const { return static_cast<sb4>(blocks_.size()); }
  const TOCIBookmark& Position() const { return position_; }
  sb4 InsertedCount() const { return insertedCount_; }
  sb4 DeletedCount() const { return deletedCount_; }
  sb4 PartialBlock() const { return partialBlock_; }
  bool Unidirectional() const { return unidirectional_; }
  bool DirectionLocked() const { return directionLocked_; }
  bool NoFetch = false;
  // Frees the object of a cursor column's row slot (a nested data set or statement).
  std::function<void(void* object)> FreeObject;

  TOCIRowHeader* Row(const TOCIBookmark* bookmark) const;
  void SetRowState(sb4 block, sb4 row, TOCIRowState state);
  void SetBlockState(sb4 block, TOCIRowState state);  // every row of the block

  sb4 GetRecNo() override;
  void SetRecNo(sb4 value) override;
  bool GetActive() override { return active_; }
  sb4 GetRecordCount() override;
  TOCIRowState GetRowState() override;
  bool HasCurrentRow() override;
  TOCIRowHeader* GetCurrentRow() override;
  void GotoBookmark(const TOCIBookmark* bookmark) override;
  sb4 GetBookmarkSize() override { return sizeof(TOCIBookmark); }
  void SetPosition(const TOCIBookmark* bookmark, bool resync) override;
  void CheckBidirectional() override;
  bool GetFieldData(const TOCIBookmark* bookmark, sb4 column, void* buffer, ub4& length) override;
  bool GetFieldAddress(const TOCIBookmark* bookmark, sb4 column, ub4& length,
                       void*& address) override;
  void SetFieldData(const TOCIBookmark* bookmark, sb4 column, const void* buffer,
                    sb4 length) override;
  void SetFieldNull(const TOCIBookmark* bookmark, sb4 column, bool isNull) override;
  void* GetFieldObject(const TOCIBookmark* bookmark, sb4 column) override;
  void SetFieldObject(const TOCIBookmark* bookmark, sb4 column, void* object) override;
  bool CharactersLost(const TOCIBookmark* bookmark, sb4 column) override;
  void SetCharactersLost(const TOCIBookmark* bookmark, sb4 column, bool value) override;
  TOCIRowHeader* AllocBuffer() override;
  void FreeRow(const TOCIBookmark* bookmark) override;
  void ClearBuffer(const TOCIBookmark* bookmark) override;
  void LinkBuffer(const TOCIBookmark* buffer, TOCIBookmark& bookmark, ub1& state,
                  sb4& recNo) override;
  void DeleteRow(const TOCIBookmark* bookmark) override;
  void UpdateRow(const TOCIBookmark* bookmark, const TOCIBookmark* source) override;
  TOCIRowHeader* InsertRow(const TOCIBookmark* source) override;
  int CompareBookmarks(const TOCIBookmark* a, const TOCIBookmark* b) override;
  bool BookmarkValid(const TOCIBookmark* bookmark) override;
  void CopyRow(const TOCIBookmark* source, const TOCIBookmark* target, bool handleSwap) override;
  void ReinitLobs(const TOCIBookmark* bookmark) override;
  ub1 GetRowTag(const TOCIBookmark* bookmark) override;
  void SetRowTag(const TOCIBookmark* bookmark, ub1 value) override;
  void LockDirection() override { directionLocked_ = true; }
  void Close() override;
  void Move(sb4 count) override;
  bool First(bool stay) override;
  bool Last(bool stay) override;
  void FetchAll() override;
  TOCIRowHeader* GetNewValuesRow(const TOCIBookmark* bookmark) override;
  TOCIRowHeader* GetOldValuesRow(const TOCIBookmark* bookmark) override;
  void ApplyUpdates(const TOCIBookmark* bookmark) override;
  void CancelUpdates(const TOCIBookmark* bookmark) override;
  void CommitUpdates(const TOCIBookmark* bookmark) override;

  void CheckApplying();
  TOCIRowHeader* AppendRow(TOCIRowState state);

 private:
  ub1* Block(sb4 block) const { return blocks_[static_cast<size_t>(block)]; }
  TOCIRowHeader* Header(sb4 block, sb4 row) const;
  size_t HeadersSize() const;
  // Points the column's variable at the bookmark block's area.
  TOCIVariable* PointAt(sb4 column, sb4 block);
  // The object slots behind a cursor column's row buffer lie unaligned.
  ub1* ObjectSlot(sb4 column, sb4 block, sb4 row) const;
  void* GetObjectSlot(sb4 column, sb4 block, sb4 row) const;
  void SetObjectSlot(sb4 column, sb4 block, sb4 row, void* object) const;
  bool HasObjectSlots(const TOCIVariable* v) const;
  // One column's part of a row's change of state; with no variable, only whether there is any.
  bool ColumnRowState(TOCIVariable* v, sb4 column, sb4 block, sb4 row, ub1 old, TOCIRowState state);
  sb4 AddBlock();
  void FreeLastBlock();
  void BindBlock(sb4 block);
  void FillBlock(sb4 block);
  void FetchBlock();
  const TOCIBookmark& Resolve(const TOCIBookmark* bookmark) const;
  TOCIRowHeader* CheckedRow(const TOCIBookmark* bookmark) const;
  TOCIRowHeader* EditedRow(const TOCIBookmark* bookmark) const;
  bool Visible(const TOCIRowHeader* row);
  void MoveOwnership(TOCIRowHeader* from, TOCIRowHeader* to);
  void RestoreFromCopy(TOCIRowHeader* row, TOCIRowHeader* copy);
  template <class PerRow>
  void WalkRows(const TOCIBookmark* bookmark, PerRow&& perRow);

  TOCIStatement* statement_ = nullptr;
  sb4 rowsPerBlock_ = 1;
  size_t blockSize_ = 0;
  std::vector<ub1*> blocks_;
  TOCIBookmark position_{-1, 0};
  sb4 insertedCount_ = 0;
  sb4 deletedCount_ = 0;
  std::vector<size_t> offsets_;
  sb4 partialBlock_ = -1;
  bool unidirectional_ = false;
  bool directionLocked_ = false;
  bool active_ = false;
};

}  // namespace quarnel::oci
