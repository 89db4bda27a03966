#include "oracle_direct/dataset.h"

#include <algorithm>
#include <cstring>

#include "oracle_direct/lob_locator.h"
#include "oracle_direct/oracle_errors.h"
#include "oracle_direct/record_layout.h"
#include "oracle_direct/ui_thread.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {

namespace {

using namespace record;

constexpr int kChunkHeader = 12;

qint32 ReadInt(const char* p) {
  qint32 v;
  std::memcpy(&v, p, 4);
  return v;
}
void WriteInt(char* p, qint32 v) { std::memcpy(p, &v, 4); }

bool IsIdentifierChar(QChar c) {
  const ushort u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '$' || u == '#' || u == '.' || u == '@' || u == '"' || u >= 128;
}

QString AsciiUpper(const QString& text) {
  QString result = text;
  for (QChar& c : result)
    if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
  return result;
}

QByteArray BytesOfVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return {};
  if (!value.IsArray()) return value.AsString().toUtf8();
  const int low = VarArrayLowBound(value, 1), high = VarArrayHighBound(value, 1);
  QByteArray bytes(high - low + 1, '\0');
  for (int i = low; i <= high; ++i) bytes[i - low] = static_cast<char>(value[i].AsInteger());
  return bytes;
}

// Shows the data set's screen cursor around a fetch loop.
class TFetchCursor {
 public:
  explicit TFetchCursor(int cursor) {
    if (cursor == 0 || !OnUiThread()) return;
    Active_ = true;
    Saved_ = Screen().Cursor();
    Screen().SetCursor(static_cast<TCursor>(cursor));
  }
  ~TFetchCursor() {
    if (Active_) Screen().SetCursor(Saved_);
  }
  TFetchCursor(const TFetchCursor&) = delete;
  TFetchCursor& operator=(const TFetchCursor&) = delete;

 private:
  bool Active_ = false;
  TCursor Saved_{};
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text routines

QString MaskQuoted(const QString& text) {
  QString result = text;
  int depth = 0;
  for (qsizetype i = 0; i < result.size(); ++i) {
    const QChar c = result[i];
    if (c == '\'') {
      const qsizetype end = SQLLiteralEnd(text, i);
      for (qsizetype j = i + 1; j < end; ++j) result[j] = '_';
      i = end;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (depth > 0) {
      result[i] = '_';
    }
  }
  return result;
}

int WordPos(const QString& word, const QString& text) {
  QString padded = " " + AsciiUpper(text) + " ";
  for (QChar& c : padded)
    if (!IsIdentifierChar(c)) c = ' ';
  const int index = static_cast<int>(padded.indexOf(" " + AsciiUpper(word) + " "));
  return index < 0 ? 0 : index + 1;
}

TSplitSelect SplitSelect(const QString& text) {
  const QString sql = RemoveSQLComments(text);
  const QString masked = AsciiUpper(MaskQuoted(sql));
  TSplitSelect parts;
  parts.Keyword = WordPos("GROUP", masked) > 0 ? "having" : "where";
  const int keyPos = WordPos(parts.Keyword, masked);
  int tailPos = WordPos("ORDER", masked);
  if (tailPos == 0) tailPos = WordPos("FOR", masked);
  if (tailPos == 0 || tailPos < keyPos) tailPos = static_cast<int>(sql.size()) + 1;
  parts.Tail = sql.mid(tailPos - 1).trimmed();
  if (keyPos > 0) {
    parts.Select = sql.left(keyPos - 1).trimmed();
    const int condStart = keyPos - 1 + static_cast<int>(parts.Keyword.size());
    parts.Condition = sql.mid(condStart, tailPos - 1 - condStart).trimmed();
  } else {
    parts.Select = sql.left(tailPos - 1).trimmed();
  }
  return parts;
}

// ---------------------------------------------------------------------------------------------
// Blob values

TOracleBlob* TBlobList::Add(TField* field) {
  Items_.push_back(std::make_unique<TOracleBlob>(field));
  return Items_.back().get();
}

TOracleBlob* TBlobList::BlobByField(const TField* field) const {
  for (const auto& item : Items_)
    if (item->Field == field) return item.get();
  return nullptr;
}

void TBlobList::Copy(const TBlobList& source) {
  Items_.clear();
  for (const auto& item : source.Items_) {
    TOracleBlob* copy = Add(item->Field);
    copy->Data = item->Data;
    copy->Data.detach();
  }
}

// ---------------------------------------------------------------------------------------------
// Record list

TRecordDataList::TRecordDataList(TOracleDataSet* owner) : Owner_(owner) {}

TRecordDataList::~TRecordDataList() { Clear(); }

// While the change log is undone the records are placed in the main list only.
bool TRecordDataList::FilteredVisible() const { return Owner_->Filtered() && !Owner_->Undoing_; }

char* TRecordDataList::NextFree() {
  const int recordSize = Owner_->RecordSize_;
  char* chunk = Chunks_.empty() ? nullptr : Chunks_.back().get();
  if (chunk == nullptr || ReadInt(chunk + 4) >= ReadInt(chunk)) {
    const int capacity = std::max(Count() / 2, Owner_->ReadBuffer() + 1);
    const qint64 bytes = kChunkHeader + static_cast<qint64>(capacity) * recordSize;
    auto block = std::make_unique<char[]>(static_cast<size_t>(bytes));
    WriteInt(block.get(), capacity);
    WriteInt(block.get() + 4, 0);
    WriteInt(block.get() + 8, static_cast<qint32>(std::min<qint64>(bytes, INT32_MAX)));
    chunk = block.get();
    Chunks_.push_back(std::move(block));
  }
  return chunk + kChunkHeader + static_cast<qint64>(ReadInt(chunk + 4)) * recordSize;
}

char* TRecordDataList::Insert(int index, bool keepFiltered) {
  char* record = NextFree();
  char* chunk = Chunks_.back().get();
  WriteInt(chunk + 4, ReadInt(chunk + 4) + 1);
  if (keepFiltered) {
    const bool inRange = index >= 0 && index < static_cast<int>(Filtered_.size());
    int mainPos = Count();
    if (inRange) mainPos = MainIndex(index);
    Main_.insert(Main_.begin() + mainPos, record);
    Filtered_.insert(inRange ? Filtered_.begin() + index : Filtered_.end(), record);
  } else {
    const bool inRange = index >= 0 && index < Count();
    Main_.insert(inRange ? Main_.begin() + index : Main_.end(), record);
  }
  return record;
}

void TRecordDataList::Delete(int index, bool keepFiltered) {
  char* record = nullptr;
  if (keepFiltered && FilteredVisible()) {
    record = Filtered_.at(static_cast<size_t>(index));
    Filtered_.erase(Filtered_.begin() + index);
  } else {
    record = Main_.at(static_cast<size_t>(index));
    if (keepFiltered) std::erase(Filtered_, record);
  }
  delete BlobListOf(record);
  SetBlobListOf(record, nullptr);
  std::erase(Main_, record);
}

void TRecordDataList::AddFiltered(char* record, bool append) {
  const auto existing = std::find(Filtered_.begin(), Filtered_.end(), record);
  if (existing != Filtered_.end())
    throw Exception("BUG: Duplicate record in filtered list (" +
                    QString::number(existing - Filtered_.begin()) + ")");
  if (append) {
    Filtered_.push_back(record);
    return;
  }
  auto mainPos = std::find(Main_.begin(), Main_.end(), record);
  for (auto it = mainPos == Main_.end() ? mainPos : mainPos + 1; it != Main_.end(); ++it) {
    auto at = std::find(Filtered_.begin(), Filtered_.end(), *it);
    if (at != Filtered_.end()) {
      Filtered_.insert(at, record);
      return;
    }
  }
  Filtered_.push_back(record);
}

char* TRecordDataList::Get(int index) const {
  const auto& list = FilteredVisible() ? Filtered_ : Main_;
  if (index < 0 || index >= static_cast<int>(list.size())) {
    const QString text = "List index out of bounds (" + QString::number(index) + ")";
    ShowMessage(text);
    throw EListError(text);
  }
  return list[static_cast<size_t>(index)];
}

int TRecordDataList::MainIndex(int visibleIndex) const {
  if (!FilteredVisible()) return visibleIndex;
  if (visibleIndex < 0 || visibleIndex >= static_cast<int>(Filtered_.size())) return -1;
  const auto it =
      std::find(Main_.begin(), Main_.end(), Filtered_[static_cast<size_t>(visibleIndex)]);
  return it == Main_.end() ? -1 : static_cast<int>(it - Main_.begin());
}

int TRecordDataList::FilteredIndex(int mainIndex) const {
  if (mainIndex < 0 || mainIndex >= Count()) return -1;
  const auto it =
      std::find(Filtered_.begin(), Filtered_.end(), Main_[static_cast<size_t>(mainIndex)]);
  return it == Filtered_.end() ? -1 : static_cast<int>(it - Filtered_.begin());
}

int TRecordDataList::VisibleCount() const {
  return static_cast<int>(FilteredVisible() ? Filtered_.size() : Main_.size());
}

void TRecordDataList::Clear() {
  for (char* record : Main_) {
    delete BlobListOf(record);
    SetBlobListOf(record, nullptr);
  }
  Main_.clear();
  Filtered_.clear();
  Chunks_.clear();
}

void TRecordDataList::CopyRecord(const char* source, char* target) const {
  std::memcpy(target, source, static_cast<size_t>(Owner_->RecordSize_));
}

// ---------------------------------------------------------------------------------------------
// Column values in filters

TField* TColumnExpression::Field() const { return DataSet_->FieldByName(Name_); }

double TColumnExpression::AsDate() { return Field()->AsDateTime(); }
QString TColumnExpression::AsString() { return Field()->AsString(); }
double TColumnExpression::AsFloat() {
  TField* field = Field();
  switch (field->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
      return field->AsDateTime();
    default:
      return field->AsFloat();
  }
}
int TColumnExpression::AsInteger() { return Field()->AsInteger(); }
bool TColumnExpression::AsBoolean() { return Field()->AsBoolean(); }
bool TColumnExpression::IsNull() {
  if (Name_.compare("NULL", Qt::CaseInsensitive) == 0) return true;
  return Field()->IsNull();
}

TExprKind TColumnExpression::ExprKind() {
  if (Name_.compare("NULL", Qt::CaseInsensitive) == 0) return ekString;
  TField* field = DataSet_->FindField(Name_);
  if (field == nullptr) return ekString;
  switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
      return ekInteger;
    case ftBoolean:
      return ekBoolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return ekFloat;
    case ftDate:
    case ftTime:
    case ftDateTime:
      return ekDate;
    default:
      return ekString;
  }
}

// ---------------------------------------------------------------------------------------------
// Blob streams

TOracleBlobStream::TOracleBlobStream(TField* field, TBlobStreamMode mode)
    : Field_(field), DataSet_(static_cast<TOracleDataSet*>(field->DataSet())), Mode_(mode) {
  Record_ = DataSet_->GetActiveRecBuf();
  auto* blobField = dynamic_cast<TBlobField*>(field);
  const bool modified = blobField != nullptr && blobField->Modified();
  if (modified || mode != bmRead) {
    if (DataSet_->EditBlobs_) Blob_ = DataSet_->EditBlobs_->BlobByField(field);
  } else if (Record_ != nullptr && BlobListOf(Record_) != nullptr) {
    Blob_ = BlobListOf(Record_)->BlobByField(field);
  }
  if (!modified && mode != bmRead && !IsEditMode(DataSet_->State()))
    DatabaseError(QString::fromLatin1(DBMessages::SNotEditing), DataSet_);
  Opened_ = true;
  if (mode == bmWrite && Blob_ != nullptr) {
    Position_ = 0;
    Blob_->Clear();
    Modified_ = true;
  }
}

TOracleBlobStream::~TOracleBlobStream() {
  if (Opened_ && Modified_) {
    if (auto* blobField = dynamic_cast<TBlobField*>(Field_)) blobField->SetModified(true);
  }
  if (Modified_) {
    try {
      DataSet_->DataEvent(deFieldChange, reinterpret_cast<qintptr>(Field_));
    } catch (const std::exception& error) {
      Application().ShowException(error);
    }
  }
}

qint64 TOracleBlobStream::Read(void* buffer, qint64 count) {
  if (!Opened_ || Blob_ == nullptr) return 0;
  const qint64 available = std::max<qint64>(0, Blob_->Size() - Position_);
  const qint64 n = std::min(count, available);
  if (n <= 0) return 0;
  std::memcpy(buffer, Blob_->Data.constData() + Position_, static_cast<size_t>(n));
  Position_ += n;
  return n;
}

qint64 TOracleBlobStream::Write(const void* buffer, qint64 count) {
  if (!Opened_ || Blob_ == nullptr || count <= 0) return 0;
  if (Position_ + count > Blob_->Size()) Blob_->Data.resize(Position_ + count);
  std::memcpy(Blob_->Data.data() + Position_, buffer, static_cast<size_t>(count));
  Position_ += count;
  Modified_ = true;
  return count;
}

qint64 TOracleBlobStream::Seek(qint64 offset, TSeekOrigin origin) {
  switch (origin) {
    case soFromBeginning:
      Position_ = offset;
      break;
    case soFromCurrent:
      Position_ += offset;
      break;
    case soFromEnd:
      Position_ = Size() + offset;
      break;
  }
  return Position_;
}

// ---------------------------------------------------------------------------------------------
// The data set

TOracleDataSet::TOracleDataSet(TComponent* owner) : TDataSet(owner) {
  ChangeLog_ = std::make_unique<TCollection>([](TCollection*) -> TCollectionItem* {
    return nullptr;  // items are made by the log itself
  });
  QBEDefinition_ = std::make_unique<TQBEDefinition>(this);
  Dictionary_ = std::make_unique<TOracleDictionary>(this);
  SequenceField_ = std::make_unique<TSequenceField>(this);
  MainQuery_ = CreateQuery();
  MainQuery_->SetName("MainQuery");
  ResultQuery_ = MainQuery_;
  MainQuery_->SQL().OnChange = [this](TObject*) {
    UpdatingTableCache_.clear();
    PropertyChanged(true);
  };
}

TOracleDataSet::~TOracleDataSet() {
  Destroying();
  try {
    TDataSet::SetActive(false);
  } catch (...) {
    // Closing while being destroyed: nothing is left to show the error to.
  }
  if (JoinedSession_ != nullptr) JoinedSession_->DataSets.Remove(this);
  for (TOracleDataSet* detail : std::vector<TOracleDataSet*>(Details_)) detail->Master_ = nullptr;
  if (Master_ != nullptr) std::erase(Master_->Details_, this);
  MainQuery_->SQL().OnChange = nullptr;
  FilterExpression_.reset();
}

TOracleQuery* TOracleDataSet::CreateQuery() { return new TOracleQuery(this); }

TOracleQuery* TOracleDataSet::DMLQuery() {
  if (!DMLQuery_) {
    DMLQuery_ = std::make_unique<TOracleQuery>();
    DMLQuery_->SetName("DMLQuery");
  }
  DMLQuery_->SetDebug(Debug());
  DMLQuery_->SetSession(Session());
  DMLQuery_->SetCursor(Cursor());
  DMLQuery_->SetReadBuffer(1);
  DMLQuery_->SetStringFieldsOnly(false);
  return DMLQuery_.get();
}

void TOracleDataSet::PropertyChanged(bool reopen) {
  DataEvent(dePropertyChange, 0);
  if (reopen && Active()) {
    TDataSet::SetActive(false);
    TDataSet::SetActive(true);
  }
}

void TOracleDataSet::SetSQL(const TStrings& value) { MainQuery_->SQL().Assign(value); }

void TOracleDataSet::SetSQLText(const QString& text) { MainQuery_->SQL().SetText(text); }

void TOracleDataSet::SetStringFieldsOnly(bool value) {
  MainQuery_->SetStringFieldsOnly(value);
  PropertyChanged(true);
}

void TOracleDataSet::SetReadOnly(bool value) {
  if (value == ReadOnly_) return;
  ReadOnly_ = value;
  DataEvent(deDataSetChange, 0);
}

void TOracleDataSet::SetUpdatingTable(const QString& value) {
  UpdatingTable_ = value;
  UpdatingTableCache_.clear();
}

void TOracleDataSet::SetEnforceConstraints(bool value) {
  const TComponentState others =
      ComponentState() & ~TComponentState(csAncestor | csFreeNotification);
  if (others == TComponentState(csDesigning))
    ShowMessage("EnforceConstraints is obsolete. Use OracleDictionary.EnforceConstraints instead");
  EnforceConstraints_ = value;
}

void TOracleDataSet::SetRefreshMode(TRefreshModeOptions value) {
  if (!IsLoading() && !ComponentState().testFlag(csReading))
    throw Exception("RefreshMode is obsolete, use RefreshOptions instead");
  if (value == rmAfterInsert) RefreshOptions |= roAfterInsert;
  if (value == rmAfterUpdate) RefreshOptions |= TRefreshOptions(roAfterInsert | roAfterUpdate);
}

void TOracleDataSet::SetSession(TOracleSession* session) {
  if (session != MainQuery_->Session()) {
    SetActive(false);
    if (JoinedSession_ != nullptr) JoinedSession_->DataSets.Remove(this);
    JoinedSession_ = nullptr;
    MainQuery_->SetSession(session);
    if (session != nullptr) {
      session->DataSets.Add(this);
      JoinedSession_ = session;
    }
  }
  if (ActivateWhenLoaded_) SetActive(true);
}

void TOracleDataSet::SessionDestroyed() {
  JoinedSession_ = nullptr;
  try {
    TDataSet::SetActive(false);
  } catch (...) {
    // The session is going away; its statements die with it.
  }
}

void TOracleDataSet::SetActive(bool value) {
  const bool designing = IsDesigning();
  const bool reading = ComponentState().testFlag(csReading);
  if (DesignActivation_ && reading && !designing) return;
  if (IsLoading() || reading || (Session() == nullptr && designing)) {
    if (value) ActivateWhenLoaded_ = true;
    return;
  }
  const bool remembered = ActivateWhenLoaded_;
  ActivateWhenLoaded_ = false;
  if (value == Active()) return;
  // A data set stored as active stays closed while its session is not connected.
  if (value && remembered && Session() != nullptr && !Session()->Connected() && !designing) return;
  TDataSet::SetActive(value);
  // A data set opened in query-by-example mode shows the empty criteria record.
  if (value && Active() && QBEMode_) {
    QBEMode_ = false;
    EnterQBE();
  }
}

void TOracleDataSet::Loaded() {
  TDataSet::Loaded();
  if (!ActivateWhenLoaded_) return;
  try {
    SetActive(true);
  } catch (...) {
    if (!IsDesigning()) throw;
    InternalHandleException();
  }
}

void TOracleDataSet::InternalHandleException() {
  try {
    throw;
  } catch (const std::exception& error) {
    Application().ShowException(error);
  } catch (...) {
  }
}

void TOracleDataSet::ExecSQL() {
  CheckInactive();
  MainQuery_->Execute();
}

void TOracleDataSet::ResetStatement() {
  SetActive(false);
  MainQuery_->Close();
  DataEvent(dePropertyChange, 0);
}

QString TOracleDataSet::RowId() {
  if (!Active() || IsEmpty()) return {};
  const char* record = nullptr;
  if (ControlsDisabled()) {
    record = GetActiveRecBuf();
  } else {
    const TDataSetState saved = SetTempState(dsOldValue);
    record = GetActiveRecBuf();
    RestoreState(saved);
  }
  return record == nullptr ? QString() : QString::fromLatin1(record + kRowIdOffset);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TOracleDataSet::InternalInitFieldDefs() {
  FieldDefs().Clear();
  TOracleQuery* main = MainQuery_;
  const bool describeOnly = !Opening_;
  if (Opening_ && BeforeQuery) BeforeQuery(this);
  if (describeOnly && BeforeDescribe) BeforeDescribe(this);
  ResultQuery_ = main;
  for (int i = 0; i < main->VariableCount(); ++i) {
    if (main->VariableType(i) != 116) continue;
    if (!CursorQuery_) {
      CursorQuery_ = std::make_unique<TOracleQuery>();
      CursorQuery_->SetName("CursorQuery");
    }
    CursorQuery_->SetReadBuffer(main->ReadBuffer());
    CursorQuery_->SetSession(main->Session());
    CursorQuery_->SetOptimize(main->Optimize());
    CursorQuery_->SetCursor(main->Cursor());
    CursorQuery_->SetStringFieldsOnly(main->StringFieldsOnly());
    main->SetComplexVariable(main->VariableName(i), CursorQuery_.get());
    ResultQuery_ = CursorQuery_.get();
    main->Execute();
    CursorOpened_ = true;
    break;
  }
  TOracleQuery* result = ResultQuery_;
  if (describeOnly) {
    if (result == main) result->Describe();
  } else {
    result->Execute();
  }

  RowIdColumn_ = -1;
  for (int i = 0; i < result->FieldCount() && RowIdColumn_ < 0; ++i)
    if (result->FieldName(i).compare("ROWID", Qt::CaseInsensitive) == 0) RowIdColumn_ = i;
  for (int i = 0; i < result->FieldCount() && RowIdColumn_ < 0; ++i) {
    const int type = result->FieldInternalType(i);
    if (type == 11 || type == 104) RowIdColumn_ = i;
  }
  HasRowId_ = RowIdColumn_ >= 0;
  CatalogKeyState_ = 0;
  CatalogKey_.clear();

  FieldInfos_.assign(1, TExtraFieldInfo{});
  TOracleSession* session = Session();
  int smallIntPrecision = session != nullptr ? session->Preferences().SmallIntPrecision() : -1;
  if (smallIntPrecision == 0) smallIntPrecision = 4;
  const int maxStringFieldSize =
      session != nullptr ? session->Preferences().MaxStringFieldSize() : 0;
  for (int i = 0; i < result->FieldCount(); ++i) {
    if (i == RowIdColumn_) continue;
    const QString column = result->FieldName(i);
    TFieldType type = ftUnknown;
    int size = 0;
    switch (result->FieldType(i)) {
      case 3:
        type = result->FieldPrecision(i) <= smallIntPrecision ? ftSmallint : ftInteger;
        break;
      case 4:
        type = ftFloat;
        break;
      case 5:
        size = std::max(1, result->FieldSize(i));
        // A UTF-8 client counts four bytes a character: a long text column no string field can
        // hold is read as a memo.
        type = (maxStringFieldSize != 0 && maxStringFieldSize < size) || size > kMaxStringSize
                   ? ftMemo
                   : ftString;
        if (type == ftMemo) size = 0;
        break;
      case 8:
        type = ftMemo;
        break;
      case 12:
        type = ftDateTime;
        break;
      case 24:
        type = ftBlob;
        break;
      case 112:
        type = ftOraClob;
        break;
      case 113:
      case 114:
        type = ftOraBlob;
        break;
      case 108:
        ShowMessage(column + ": Objects will be supported in version 3.5");
        break;
      case 110:
        ShowMessage(column + ": References will be supported in version 3.5");
        break;
      case 116:
        ShowMessage(column + ": Sub-queries not supported in dataset, use TOracleQuery instead");
        break;
      default:
        break;
    }
    if (type == ftUnknown) continue;
    QString name = column;
    for (int n = 1; FieldDefs().IndexOf(name) >= 0; ++n) name = column + "_" + QString::number(n);
    TExtraFieldInfo info;
    info.ColumnIndex = i;
    FieldInfos_.push_back(info);
    FieldDefs().Add(name, type, size, Dictionary_->RequiredFields && !result->FieldNullable(i));
  }
  FieldDefs().SetUpdated(true);
  if (Active()) {
    LinkFieldInfos();
    ComputeRecordSize();
  }
}

void TOracleDataSet::LinkFieldInfos() {
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    const int no = field->FieldNo();
    if (no <= 0 || no >= static_cast<int>(FieldInfos_.size())) continue;
    TExtraFieldInfo& info = FieldInfos_[static_cast<size_t>(no)];
    info.Field = field;
    info.SavedReadOnly = field->ReadOnly();
    info.SavedRequired = field->Required();
  }
}

void TOracleDataSet::ComputeRecordSize() {
  DataSize_ = 0;
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    const int no = field->FieldNo();
    if (no <= 0 || no >= static_cast<int>(FieldInfos_.size())) continue;
    FieldInfos_[static_cast<size_t>(no)].DataOffset = DataSize_;
    DataSize_ += field->DataSize() + 1;
  }
  LostMarksOffset_ = kRecordHeaderSize + DataSize_ + CalcFieldsSize();
  RecordSize_ = LostMarksOffset_ + static_cast<int>((FieldInfos_.size() + 7) / 8);
}

bool TOracleDataSet::LostCharacters(const char* record, int fieldNo) const {
  if (fieldNo <= 0 || fieldNo >= static_cast<int>(FieldInfos_.size())) return false;
  return (record[LostMarksOffset_ + fieldNo / 8] & (1 << (fieldNo % 8))) != 0;
}

void TOracleDataSet::SetLostCharacters(char* record, int fieldNo, bool lost) const {
  if (fieldNo <= 0 || fieldNo >= static_cast<int>(FieldInfos_.size())) return;
  char& bits = record[LostMarksOffset_ + fieldNo / 8];
  const auto bit = static_cast<char>(1 << (fieldNo % 8));
  bits = static_cast<char>(lost ? bits | bit : bits & ~bit);
}

void TOracleDataSet::ClearLostCharacters(char* record) const {
  std::memset(record + LostMarksOffset_, 0, static_cast<size_t>(RecordSize_ - LostMarksOffset_));
}

void TOracleDataSet::CopyLostCharacters(const char* source, char* target) const {
  std::memcpy(target + LostMarksOffset_, source + LostMarksOffset_,
              static_cast<size_t>(RecordSize_ - LostMarksOffset_));
}

void TOracleDataSet::InternalOpen() {
  Opening_ = true;
  struct TOpeningGuard {
    bool& Flag;
    ~TOpeningGuard() { Flag = false; }
  } guard{Opening_};
  try {
    CurrentIndex_ = -1;
    SetBookmarkSize(4);
    // A detail's variables follow the master before the statement first runs.
    if (Master_ != nullptr) SetDetailVariables();
    InternalInitFieldDefs();
    QBEDefinition_->Synchronize();
    if (DefaultFields()) {
      CreateFields();
      ApplyDictionaryToFields();
    }
    BindFields(true);
    LinkFieldInfos();
    EditBlobs_.reset();
    for (int i = 0; i < FieldCount(); ++i) {
      TField* field = Fields()[i];
      if (field->IsBlob() &&
          (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)) {
        if (!EditBlobs_) EditBlobs_ = std::make_unique<TBlobList>();
        EditBlobs_->Add(field);
      }
    }
    ComputeRecordSize();
    RecordList_ = std::make_unique<TRecordDataList>(this);
    // The change log finds its rows again by rowid when the query runs anew; a key from the
    // catalog does not serve there.
    if (CachedUpdates && !IsDesigning() && !HasRowId_)
      throw Exception("CachedUpdates requires a rowid!");
    FilterExpression_.reset();
    if (!Filter().isEmpty()) ParseFilter();
    ExecuteQuery();
    if (!UniqueFields.trimmed().isEmpty()) DetermineKeyColumns();
    HitCountKnown_ = false;
    InsertedCount_ = 0;
  } catch (...) {
    RecordList_.reset();
    FreeAuxiliaryQueries();
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    throw;
  }
}

void TOracleDataSet::ClearRecordList() {
  if (RecordList_) RecordList_->Clear();
  LastRecordId_ = 0;
}

void TOracleDataSet::ExecuteQuery() {
  ClearRecordList();
  for (int i = 0; i < ChangeLog_->Count(); ++i) LogItem(i)->Placed = false;
  // A detail follows its master's current record.
  if (Master_ != nullptr) {
    SetDetailVariables();
    MasterRecordId = MasterCurrentId();
  }
  if (!Opening_ && BeforeQuery) BeforeQuery(this);
  // AfterQuery fires whatever happens; a failure of its own does not hide the first one.
  try {
    if (IsCursorDataSet() && !CursorOpened_) MainQuery_->Execute();
    CursorOpened_ = false;
    if (!Opening_) ResultQuery_->Execute();
    FirstRowPending_ = true;
    TFetchCursor cursor(Cursor());
    if (QueryAllRecords_)
      while (FetchNext()) {
      }
  } catch (...) {
    if (AfterQuery) {
      try {
        AfterQuery(this);
      } catch (...) {
      }
    }
    throw;
  }
  if (AfterQuery) AfterQuery(this);
  ReprotectMaster();
}

void TOracleDataSet::FreeAuxiliaryQueries() {
  try {
    DMLQuery_.reset();
  } catch (...) {
  }
  try {
    CursorQuery_.reset();
  } catch (...) {
  }
  ResultQuery_ = MainQuery_;
}

void TOracleDataSet::InternalClose() {
  RestoreSQL();
  ChangeLog_->Clear();
  ProtectMasterKeys(true);
  NotifyDetails(true);
  UpdatingTableCache_.clear();
  RecordList_.reset();
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  LastRecordId_ = 0;
  CurrentIndex_ = -1;
  FreeAuxiliaryQueries();
  EditBlobs_.reset();
  FilterRecord_ = nullptr;
  ReprotectMaster();
}

void TOracleDataSet::InternalRefresh() {
  HitCountKnown_ = false;
  InsertedCount_ = 0;
  CheckNotInQBE();
  CursorOpened_ = false;
  ExecuteQuery();
  CurrentIndex_ = -1;
}

// ---------------------------------------------------------------------------------------------
// Record buffers

TRecordBuffer TOracleDataSet::AllocRecordBuffer() {
  auto* buffer = new char[static_cast<size_t>(RecordSize_)];
  std::memset(buffer, 0, static_cast<size_t>(RecordSize_));
  WriteInt(buffer + kDataSizeOffset, RecordSize_ - kRecordHeaderSize);
  return buffer;
}

void TOracleDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  // The blob list a buffer refers to belongs to the stored record.
  delete[] buffer;
  buffer = nullptr;
}

void TOracleDataSet::InitWorkingRecord(char* record) const {
  std::memset(record, 0, kRecordHeaderSize);
  WriteInt(record + kDataSizeOffset, RecordSize_ - kRecordHeaderSize);
}

void TOracleDataSet::InternalInitRecord(TRecordBuffer buffer) {
  std::memset(buffer + kRecordHeaderSize, 1, static_cast<size_t>(DataSize_));
  std::memset(buffer + kRecordHeaderSize + DataSize_, 0, static_cast<size_t>(CalcFieldsSize()));
  ClearLostCharacters(buffer);
  SetBlobListOf(buffer, nullptr);
  std::memset(buffer + kRowIdOffset, 0, kRowIdSize);
}

void TOracleDataSet::ClearCalcFields(TRecordBuffer buffer) {
  // The platform's calculated area marks a value present with a non-zero byte.
  std::memset(buffer + kRecordHeaderSize + DataSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TOracleDataSet::CalculateFields(TRecordBuffer buffer) {
  if (State() == dsFilter) return;
  TDataSet::CalculateFields(buffer);
}

void TOracleDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
  std::memcpy(data, buffer + kIdOffset, 4);
}

void TOracleDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(buffer + kIdOffset, data, 4);
}

TBookmarkFlag TOracleDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(static_cast<quint8>(buffer[kFlagOffset]));
}

void TOracleDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  buffer[kFlagOffset] = static_cast<char>(value);
}

TGetResult TOracleDataSet::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) {
  TGetResult result = grOK;
  switch (getMode) {
    // A fetch paused by AfterFetchRecord reports no record but keeps the one it added, which
    // counts as fetched.
    case gmCurrent:
      if (!(CurrentIndex_ >= 0 && CurrentIndex_ < RecordList_->VisibleCount()) && !FetchNext() &&
          !(CurrentIndex_ >= 0 && CurrentIndex_ < RecordList_->VisibleCount()))
        result = grError;
      break;
    case gmNext:
      if (CurrentIndex_ < RecordList_->VisibleCount() - 1 || FetchNext() ||
          CurrentIndex_ < RecordList_->VisibleCount() - 1)
        ++CurrentIndex_;
      else
        result = grEOF;
      break;
    case gmPrior:
      if (CurrentIndex_ > 0)
        --CurrentIndex_;
      else
        result = grBOF;
      break;
  }
  if (result == grOK && CurrentIndex_ < 0) result = grError;
  if (result == grOK && CurrentIndex_ >= RecordList_->VisibleCount()) result = grError;
  if (result == grOK) {
    RecordList_->CopyRecord(RecordList_->Get(CurrentIndex_), buffer);
    SetBookmarkFlag(buffer, bfCurrent);
    GetCalcFields(buffer);
  } else if (result == grError && doCheck) {
    DatabaseError("No Records", this);
  }
  return result;
}

bool TOracleDataSet::GetCurrentRecord(TRecordBuffer buffer) {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  return GetRecord(buffer, gmCurrent, false) == grOK;
}

void TOracleDataSet::InternalFirst() { CurrentIndex_ = -1; }

void TOracleDataSet::InternalLast() {
  {
    TFetchCursor cursor(Cursor());
    while (FetchNext()) {
    }
  }
  CurrentIndex_ = RecordList_->VisibleCount();
}

int TOracleDataSet::IndexOfRecordId(int id) const {
  if (!RecordList_) return -1;
  const int count = RecordList_->VisibleCount();
  if (id >= 2 && id - 1 < count && RecordId(RecordList_->Get(id - 1)) == id) return id - 1;
  for (int i = 0; i < count; ++i)
    if (RecordId(RecordList_->Get(i)) == id) return i;
  return -1;
}

void TOracleDataSet::InternalGotoBookmark(const void* bookmark) {
  const qint32 id = ReadInt(static_cast<const char*>(bookmark));
  const int index = IndexOfRecordId(id);
  if (index < 0) DatabaseError("Bookmark not found (" + QString::number(id) + ")", this);
  CurrentIndex_ = index;
}

void TOracleDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  InternalGotoBookmark(buffer + kIdOffset);
}

bool TOracleDataSet::BookmarkValid(const TBookmark& bookmark) {
  return bookmark.size() >= 4 && IndexOfRecordId(ReadInt(bookmark.constData())) >= 0;
}

int TOracleDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  const bool none1 = bookmark1.size() < 4, none2 = bookmark2.size() < 4;
  if (none1 && none2) return 0;
  if (none1) return 1;
  if (none2) return -1;
  const qint32 a = ReadInt(bookmark1.constData()), b = ReadInt(bookmark2.constData());
  return a < b ? -1 : (a > b ? 1 : 0);
}

int TOracleDataSet::RecNo() const {
  auto* self = const_cast<TOracleDataSet*>(this);
  if (!Active()) return -1;
  self->UpdateCursorPos();
  if (CurrentIndex_ == -1 && RecordCount() > 0) return 1;
  return CurrentIndex_ + 1;
}

void TOracleDataSet::SetRecNo(int value) {
  const int current = RecNo();
  if (value >= 0 && value <= RecordList_->VisibleCount() && value != current) {
    CheckBrowseMode();
    DoBeforeScroll();
    CurrentIndex_ = value - 1;
    Resync(TResyncMode(rmExact) | rmCenter);
    DoAfterScroll();
  } else if (CountAllRecords_ && value > 0 && value < RecordCount() && value != current) {
    MoveBy(value - current);
  }
}

int TOracleDataSet::RecordCount() const {
  CheckActive();
  if (!CountAllRecords_ || Filtered()) return RecordList_->VisibleCount();
  auto* self = const_cast<TOracleDataSet*>(this);
  if (!HitCountKnown_) {
    self->HitCount_ = self->CountQueryHits();
    self->HitCountKnown_ = true;
  }
  return HitCount_ + InsertedCount_ + NetInsertCount();
}

int TOracleDataSet::CountQueryHits() {
  if (IsCursorDataSet()) throw Exception("Cannot count query hits for cursor dataset");
  if (QBEMode_) {
    StoreQBEValues();
    BuildQBESQL();
  }
  const TSplitSelect parts = SplitSelect(MainQuery_->SQLText());
  QString sql = "select count(*) from (" + parts.Select;
  if (!parts.Condition.isEmpty()) sql += " " + parts.Keyword + " " + parts.Condition;
  sql += ")";
  TOracleQuery* query = DMLQuery();
  query->DeleteVariables();
  query->SQL().SetText(sql);
  const std::unique_ptr<TStringList> names = ScanSQLVariables(sql, false);
  for (int i = 0; i < names->Count(); ++i) {
    const int index = MainQuery_->VariableIndex(names->Strings(i));
    if (index < 0) continue;
    query->DeclareVariable(names->Strings(i), MainQuery_->VariableType(index));
    query->SetVariable(names->Strings(i), MainQuery_->GetVariableByIndex(index));
  }
  query->Execute();
  return query->Eof() ? 0 : query->FieldInteger(0);
}

void TOracleDataSet::SetBlockReadSize(int value) {
  TDataSet::SetBlockReadSize(value > 0 ? -1 : value);
}

// ---------------------------------------------------------------------------------------------
// Fetching

void TOracleDataSet::StoreFetchedValue(TField* field, bool isNull, char* record, const void* data) {
  char* slot =
      record + kRecordHeaderSize + FieldInfos_[static_cast<size_t>(field->FieldNo())].DataOffset;
  if (isNull) {
    slot[0] = 1;
    return;
  }
  slot[0] = 0;
  const int size = field->DataSize();
  std::memcpy(slot + 1, data, static_cast<size_t>(size));
  if (field->DataType() == ftString && size >= 2) {
    slot[size] = 0;
    slot[size - 1] = 0;
  }
}

void TOracleDataSet::FillRecord(char* record) {
  TOracleQuery* query = ResultQuery_;
  TOracleSession* session = Session();
  const bool trim = session == nullptr || session->Preferences().TrimStringFields();
  TBlobList* blobs = nullptr;
  auto blobFor = [&](TField* field) {
    if (blobs == nullptr) {
      blobs = new TBlobList;
      SetBlobListOf(record, blobs);
    }
    return blobs->Add(field);
  };
  std::vector<char16_t> text;
  ClearLostCharacters(record);
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    const int no = field->FieldNo();
    if (no <= 0 || (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc)) continue;
    const int column = FieldInfos_[static_cast<size_t>(no)].ColumnIndex;
    const bool blobField = field->IsBlob();
    SetLostCharacters(record, no, query->FieldLostCharacters(column));
    if (query->FieldIsNull(column)) {
      if (blobField)
        blobFor(field);
      else
        StoreFetchedValue(field, true, record, nullptr);
      continue;
    }
    switch (query->FieldType(column)) {
      case 3: {
        const qint32 value = query->FieldInteger(column);
        StoreFetchedValue(field, false, record, &value);
        break;
      }
      case 4: {
        const double value = query->FieldFloat(column);
        StoreFetchedValue(field, false, record, &value);
        break;
      }
      case 5: {
        QString value = query->FieldText(column);
        if (trim) {
          qsizetype end = value.size();
          while (end > 0 && value[end - 1] == ' ') --end;
          value.truncate(end);
        }
        if (blobField) {
          blobFor(field)->Data = value.toUtf8();
        } else if (value.isEmpty()) {
          StoreFetchedValue(field, true, record, nullptr);
        } else {
          const int chars = field->DataSize() / 2;
          text.assign(static_cast<size_t>(chars), u'\0');
          std::memcpy(text.data(), value.utf16(),
                      static_cast<size_t>(std::min<qsizetype>(value.size(), chars - 1)) * 2);
          StoreFetchedValue(field, false, record, text.data());
        }
        break;
      }
      case 8:
      case 112: {
        const Variant value = query->FieldValue(column);
        const QString s = value.IsNull() || value.IsEmpty() ? QString() : value.AsString();
        TOracleBlob* blob = blobFor(field);
        if (!s.isEmpty()) blob->Data = s.toUtf8();
        break;
      }
      case 12: {
        const double value = TDateTimeRec::DateTimeToNative(query->FieldDate(column));
        StoreFetchedValue(field, false, record, &value);
        break;
      }
      case 24:
      case 113:
      case 114:
        blobFor(field)->Data = BytesOfVariant(query->FieldValue(column));
        break;
      default:
        DatabaseError("Unexpected datatype: " + field->FieldName(), this);
    }
  }
}

bool TOracleDataSet::FetchNext() {
  if (QBEMode_ || !RecordList_) return false;
  for (;;) {
    // Records inserted under the change log keep their places among the fetched rows.
    if (PlaceInsertedItem()) return true;
    char* record = RecordList_->NextFree();
    InitWorkingRecord(record);
    FilterRecord_ = record;
    if (!FirstRowPending_) ResultQuery_->Next();
    FirstRowPending_ = false;
    if (ResultQuery_->Eof()) {
      for (int i = 0; i < ChangeLog_->Count(); ++i) {
        TChangeLogItem* item = LogItem(i);
        if (item->Placed || item->Action != 'I' || !item->BelongsToMaster()) continue;
        item->Position = RecordList_->Count();
        PlaceInsertedItem();
      }
      return false;
    }
    try {
      FillRecord(record);
    } catch (...) {
      delete BlobListOf(record);
      SetBlobListOf(record, nullptr);
      throw;
    }
    RecordList_->Insert(-1, false);
    if (RowIdColumn_ >= 0) {
      const QByteArray rowId = ResultQuery_->FieldText(RowIdColumn_).toLatin1().left(18);
      std::memcpy(record + kRowIdOffset, rowId.constData(), static_cast<size_t>(rowId.size()));
    }
    if (ChangeLog_->Count() > 0 && !MergeFetched(record)) {
      // Deleted under the change log: the row stays hidden.
      RecordList_->Delete(RecordList_->Count() - 1, false);
      continue;
    }
    SetRecordId(record, ++LastRecordId_);
    record[kFlagOffset] = static_cast<char>(bfCurrent);
    bool accepted = true;
    if (Filtered()) {
      accepted = PassesFilter(record);
      if (accepted) RecordList_->AddFiltered(record, true);
    }
    if (AfterFetchRecord) {
      TAfterFetchRecordAction action = afContinue;
      const int saved = CurrentIndex_;
      CurrentIndex_ = RecordList_->VisibleCount() - 1;
      try {
        AfterFetchRecord(this, accepted, action);
      } catch (const Exception& error) {
        ShowMessage(error.Message());
        action = afCancel;
      } catch (...) {
        CurrentIndex_ = saved;
        throw;
      }
      CurrentIndex_ = saved;
      switch (action) {
        case afContinue:
          break;
        case afPause:
          return false;
        case afStop:
          ResultQuery_->MarkEof();
          break;
        case afCancel:
          ResultQuery_->MarkEof();
          ClearRecordList();
          continue;
      }
    }
    if (accepted) return true;
  }
}

// ---------------------------------------------------------------------------------------------
// Field values

char* TOracleDataSet::GetActiveRecBuf() const {
  switch (State()) {
    case dsBrowse:
    case dsBlockRead:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsCalcFields:
    case dsInternalCalc:
      return CalcBuffer();
    case dsFilter:
      return FilterRecord_;
    case dsNewValue:
    case dsOldValue: {
      if (!RecordList_ || RecordList_->VisibleCount() == 0) return nullptr;
      char* stored =
          RecordList_->Get(std::clamp(CurrentIndex_, 0, RecordList_->VisibleCount() - 1));
      // Old values of a logged record are the version last read from the server.
      if (State() == dsOldValue && ChangeLog_->Count() > 0) {
        const TChangeLogItem* item = ItemForRecord(RecordId(stored));
        if (item != nullptr && item->Action != 'I' && item->OldImage != nullptr)
          return item->OldImage;
      }
      return stored;
    }
    default:
      return nullptr;
  }
}

bool TOracleDataSet::GetFieldData(TField* field, void* buffer) {
  const char* record = GetActiveRecBuf();
  if (record == nullptr) return false;
  const int no = field->FieldNo();
  if (no < 0)
    return GetCalcFieldData(field, const_cast<char*>(record), kRecordHeaderSize + DataSize_,
                            buffer);
  if (no == 0 || no >= static_cast<int>(FieldInfos_.size())) return false;
  if (field->IsBlob()) {
    const TBlobList* blobs = BlobListOf(record);
    if (blobs == nullptr) return false;
    const TOracleBlob* blob = blobs->BlobByField(field);
    return blob == nullptr || blob->Size() != 0;
  }
  const char* slot = record + kRecordHeaderSize + FieldInfos_[static_cast<size_t>(no)].DataOffset;
  if (slot[0] != 0) return false;
  if (buffer != nullptr) std::memcpy(buffer, slot + 1, static_cast<size_t>(field->DataSize()));
  return true;
}

void TOracleDataSet::SetFieldData(TField* field, const void* buffer) {
  char* record = GetActiveRecBuf();
  if (record == nullptr) return;
  const TDataSetState state = State();
  const bool validate = IsEditMode(state) && !QBEMode_;
  if (validate) field->Validate(buffer);
  const int no = field->FieldNo();
  if (no < 0) {
    SetCalcFieldData(field, record, kRecordHeaderSize + DataSize_, buffer);
  } else if (no > 0 && no < static_cast<int>(FieldInfos_.size())) {
    char* slot = record + kRecordHeaderSize + FieldInfos_[static_cast<size_t>(no)].DataOffset;
    const bool emptyString = buffer != nullptr && field->DataType() == ftString &&
                             static_cast<const char16_t*>(buffer)[0] == u'\0';
    if (buffer == nullptr || emptyString) {
      slot[0] = 1;
    } else {
      slot[0] = 0;
      std::memcpy(slot + 1, buffer, static_cast<size_t>(field->DataSize()));
    }
  }
  if (validate && !InitializingNewRecord_) CheckConstraints(field);
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
  // Details bound to this data set's values follow each stored value.
  if (!Details_.empty() && IsEditMode(state)) UpdateDetailVariables();
}

std::unique_ptr<TStream> TOracleDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  return std::make_unique<TOracleBlobStream>(field, mode);
}

void TOracleDataSet::CloseBlob(TField* field) {
  if (!EditBlobs_) return;
  if (TOracleBlob* blob = EditBlobs_->BlobByField(field)) blob->Clear();
}

// ---------------------------------------------------------------------------------------------
// Filtering

bool TOracleDataSet::FilterAccepts() {
  return !FilterExpression_ || FilterExpression_->AsBoolean();
}

bool TOracleDataSet::PassesFilter(char* record) {
  const TDataSetState saved = SetTempState(dsFilter);
  char* savedRecord = FilterRecord_;
  FilterRecord_ = record;
  SetFilterBuffer(record);
  struct TRestore {
    TOracleDataSet* Self;
    TDataSetState State;
    char* Record;
    ~TRestore() {
      Self->FilterRecord_ = Record;
      Self->SetFilterBuffer(Record);
      Self->RestoreState(State);
    }
  } restore{this, saved, savedRecord};
  bool accept = true;
  if (OnFilterRecord()) OnFilterRecord()(this, accept);
  if (accept) accept = FilterAccepts();
  return accept;
}

void TOracleDataSet::RebuildFiltered() {
  if (Active() && Filtered()) {
    RecordList_->ClearFiltered();
    for (int i = 0; i < RecordList_->Count(); ++i) {
      char* record = RecordList_->Items(i);
      if (PassesFilter(record)) RecordList_->AddFiltered(record, true);
    }
  }
  if (Active()) First();
}

void TOracleDataSet::ParseFilter() {
  TExpressionPtr expression;
  if (!Filter().isEmpty())
    expression =
        ParseFilterExpression(Filter(), FilterOptions(),
                              [this](const QString& name, TParameterListPtr&) -> TExpressionPtr {
                                return std::make_unique<TColumnExpression>(this, name);
                              });
  FilterExpression_ = std::move(expression);
}

void TOracleDataSet::SetFiltered(bool value) {
  if (Active()) CheckBrowseMode();
  TDataSet::SetFiltered(value);
  RebuildFiltered();
}

void TOracleDataSet::SetFilterText(const QString& value) {
  TDataSet::SetFilterText(value);
  FilterExpression_.reset();
  if (Active()) {
    ParseFilter();
    if (Filtered()) RebuildFiltered();
  }
}

void TOracleDataSet::SetFilterOptions(TFilterOptions value) {
  TDataSet::SetFilterOptions(value);
  FilterExpression_.reset();
  if (Active()) {
    ParseFilter();
    if (Filtered()) RebuildFiltered();
  }
}

// ---------------------------------------------------------------------------------------------
// The updating table

QString TOracleDataSet::GetUpdatingTable() {
  if (!UpdatingTableCache_.isEmpty()) return UpdatingTableCache_;
  if (!UpdatingTable_.trimmed().isEmpty()) {
    UpdatingTableCache_ = UpdatingTable_;
    return UpdatingTableCache_;
  }
  if (MainQuery_ == nullptr) return {};
  if (IsCursorDataSet()) throw Exception("UpdatingTable property required for cursor dataset");
  QString text = AsciiUpper(RemoveSQLComments(MainQuery_->SQLText()));
  for (QChar& c : text)
    if (!IsIdentifierChar(c) && c != '(') c = ' ';
  for (;;) {
    qsizetype at = text.indexOf(" FROM ");
    if (at < 0) at = text.indexOf(" FROM(");
    if (at < 0) return {};
    qsizetype p = at + 5;
    while (p < text.size() && text[p] == ' ') ++p;
    if (p < text.size() && text[p] == '(') {
      text.remove(0, p + 1);
      text.prepend(' ');
      continue;
    }
    qsizetype end = p;
    while (end < text.size() && IsIdentifierChar(text[end])) ++end;
    QString name = text.mid(p, end - p);
    name.remove('"');
    UpdatingTableCache_ = AsciiUpper(name);
    return UpdatingTableCache_;
  }
}

QString TOracleDataSet::GetUpdatingAlias() {
  const QString table = GetUpdatingTable();
  const QString sql = MaskQuoted(RemoveSQLComments(MainQuery_->SQLText()));
  QString upper = AsciiUpper(sql);
  for (QChar& c : upper)
    if (!IsIdentifierChar(c) && c != '\'' && c != '(' && c != ')') c = ' ';
  const qsizetype from = upper.indexOf(" FROM ");
  if (from < 0) return table;
  qsizetype p = from + 6;
  qsizetype q = p;
  while (q < upper.size() && upper[q] == ' ') ++q;
  if (q < upper.size() && upper[q] == '(') {
    const qsizetype close = upper.indexOf(')', q);
    if (close < 0) return table;
    p = close + 1;
  } else {
    const qsizetype found = upper.indexOf(" " + table + " ", p - 1);
    if (found < 0) return table;
    p = found + 1;
    while (p < sql.size() && sql[p] != ' ' && sql[p] != '\t' && sql[p] != '\n' && sql[p] != '\r' &&
           sql[p] != ',')
      ++p;
  }
  while (p < sql.size() && (sql[p] == ' ' || sql[p] == '\t' || sql[p] == '\n' || sql[p] == '\r'))
    ++p;
  qsizetype end = p;
  while (end < sql.size() && IsIdentifierChar(sql[end])) ++end;
  const QString alias = sql.mid(p, end - p);
  static const QStringList kNotAliases = {"WHERE", "ORDER", "GROUP", "FOR", "START", "CONNECT"};
  if (alias.isEmpty() || kNotAliases.contains(AsciiUpper(alias))) return table;
  return alias;
}

}  // namespace quarnel::oradirect
