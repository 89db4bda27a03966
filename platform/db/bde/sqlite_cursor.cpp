#include "platform/db/bde/sqlite_cursor.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <cstring>

#include "platform/rtl/datetime.h"

namespace quarnel {

using namespace DBMessages;

namespace {

constexpr size_t kChunkSize = 1 << 20;

bool IsStringKind(TFieldType t) {
  return t == ftString || t == ftFixedChar || t == ftWideString || t == ftGuid;
}
bool IsIntKind(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint ||
         t == ftBoolean;
}
bool IsVarKind(TFieldType t) {
  return IsStringKind(t) || IsBlobFieldType(t) || t == ftBytes || t == ftVarBytes || t == ftUnknown;
}

template <typename T>
void Put(std::vector<char>& out, const T& v) {
  const char* p = reinterpret_cast<const char*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

template <typename T>
T Get(const char*& p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  p += sizeof(T);
  return v;
}

bool ParseIsoDateTime(const char* t, int n, TDateTime& value);

bool TextToBool(const unsigned char* text) {
  if (!text) return false;
  QByteArray t = QByteArray(reinterpret_cast<const char*>(text)).trimmed().toLower();
  if (t == "true" || t == "t" || t == "yes" || t == "y") return true;
  bool ok = false;
  double d = t.toDouble(&ok);
  return ok && d != 0;
}

// The value of column col of stmt's current row as a TDateTime; false for null or a text that
// is no date.
bool ColumnDateTime(sqlite3_stmt* stmt, int col, TDateTime& value) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
      return false;
    case SQLITE_INTEGER:
      // Whole numbers are Unix seconds, as SQLite's date functions read them.
      value = 25569.0 + static_cast<double>(sqlite3_column_int64(stmt, col)) / SecsPerDay;
      return true;
    case SQLITE_FLOAT:
      // Fractions are Julian day numbers.
      value = sqlite3_column_double(stmt, col) - 2415018.5;
      return true;
    default: {
      QString text =
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                            sqlite3_column_bytes(stmt, col));
      return SQLiteTextToDateTime(text, value);
    }
  }
}

}  // namespace

QString QuoteIdentifier(const QString& name) {
  QString escaped = name;
  escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void MapDeclaredType(const QString& declType, TSQLiteColumn& column) {
  QString decl = declType.trimmed().toUpper();
  column.Size = 0;
  column.Precision = 0;
  if (decl.isEmpty()) {
    column.Type = ftString;
    column.Size = 255;
    return;
  }
  static const QRegularExpression argsRe(
      QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
  QRegularExpressionMatch m = argsRe.match(decl);
  int a1 = m.hasMatch() ? m.captured(1).toInt() : -1;
  int a2 = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : -1;
  QString base = decl.left(decl.indexOf(QLatin1Char('('))).trimmed();
  if (base.isEmpty()) base = decl;
  auto is = [&](const char* word) { return base == QLatin1String(word); };
  auto has = [&](const char* part) { return base.contains(QLatin1String(part)); };

  if (is("BIGINT") || is("INT8") || is("UNSIGNED BIG INT") || is("LARGEINT")) {
    column.Type = ftLargeint;
  } else if (is("SMALLINT") || is("INT2") || is("TINYINT")) {
    column.Type = ftSmallint;
  } else if (is("WORD")) {
    column.Type = ftWord;
  } else if (is("BOOLEAN") || is("BOOL") || is("BIT") || is("LOGICAL")) {
    column.Type = ftBoolean;
  } else if (is("DATE")) {
    column.Type = ftDate;
  } else if (is("TIME")) {
    column.Type = ftTime;
  } else if (is("DATETIME") || is("TIMESTAMP")) {
    column.Type = ftDateTime;
  } else if (is("MONEY") || is("CURRENCY") || is("SMALLMONEY")) {
    column.Type = ftCurrency;
  } else if (is("NUMERIC") || is("DECIMAL") || is("NUMBER")) {
    if (a1 < 0) {
      column.Type = ftFloat;
    } else {
      int scale = a2 < 0 ? 0 : a2;
      if (scale == 0) {
        column.Type = a1 <= 9 ? ftInteger : (a1 <= 18 ? ftLargeint : ftFloat);
      } else if (scale <= 4 && a1 <= 18) {
        column.Type = ftBCD;
        column.Size = scale;
        column.Precision = a1;
      } else {
        column.Type = ftFloat;
      }
    }
  } else if (has("INT")) {
    column.Type = ftInteger;
  } else if (is("CHAR") || is("NCHAR") || is("CHARACTER") || is("NATIVE CHARACTER")) {
    column.Type = ftFixedChar;
    column.Size = a1 > 0 ? a1 : 1;
  } else if (has("CHAR") && !has("CLOB")) {
    column.Type = ftString;
    column.Size = a1 > 0 ? a1 : 255;
  } else if (has("BINARY") && a1 > 0 && !has("VAR")) {
    column.Type = ftBytes;
    column.Size = a1;
  } else if (has("VARBINARY") && a1 > 0) {
    column.Type = ftVarBytes;
    column.Size = a1;
  } else if (has("CLOB") || has("TEXT") || is("MEMO")) {
    column.Type = ftMemo;
  } else if (is("GRAPHIC") || is("IMAGE") || is("PICTURE")) {
    column.Type = ftGraphic;
  } else if (has("BLOB") || has("BINARY") || is("BYTEA")) {
    column.Type = ftBlob;
  } else if (has("REAL") || has("FLOA") || has("DOUB")) {
    column.Type = ftFloat;
  } else {
    column.Type = ftFloat;  // SQLite's numeric affinity
  }
  if (column.Size > 8192) column.Size = 8192;
}

QString DateTimeToSQLiteText(TDateTime value, TFieldType type) {
  int y, mo, d, h, mi, s, ms;
  DecodeDate(value, y, mo, d);
  DecodeTime(value, h, mi, s, ms);
  QString date = QStringLiteral("%1-%2-%3")
                     .arg(y, 4, 10, QLatin1Char('0'))
                     .arg(mo, 2, 10, QLatin1Char('0'))
                     .arg(d, 2, 10, QLatin1Char('0'));
  QString time = QStringLiteral("%1:%2:%3")
                     .arg(h, 2, 10, QLatin1Char('0'))
                     .arg(mi, 2, 10, QLatin1Char('0'))
                     .arg(s, 2, 10, QLatin1Char('0'));
  if (ms != 0) time += QStringLiteral(".%1").arg(ms, 3, 10, QLatin1Char('0'));
  if (type == ftDate) return date;
  if (type == ftTime) return time;
  return date + QLatin1Char(' ') + time;
}

namespace {

// Reads 1..max digits at pos; false when there is none.
bool Digits(const char* t, int n, int& pos, int max, int& value) {
  int count = 0;
  value = 0;
  while (pos < n && count < max && t[pos] >= '0' && t[pos] <= '9') {
    value = value * 10 + (t[pos] - '0');
    ++pos;
    ++count;
  }
  return count > 0;
}

bool Expect(const char* t, int n, int& pos, char c) {
  if (pos < n && t[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// "YYYY-MM-DD", "HH:MM[:SS[.fff]]" or both separated by a blank or 'T', in ASCII bytes. Parsed
// by hand: this runs once for every date value read.
bool ParseIsoDateTime(const char* t, int n, TDateTime& value) {
  while (n > 0 && (t[n - 1] == ' ' || t[n - 1] == '\t')) --n;
  int pos = 0;
  while (pos < n && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
  TDateTime date = 0, time = 0;
  int a = 0, b = 0, c = 0;
  bool hasDate = false, hasTime = false;
  int start = pos;
  if (Digits(t, n, pos, 4, a) && pos - start == 4 && Expect(t, n, pos, '-')) {
    if (!Digits(t, n, pos, 2, b) || !Expect(t, n, pos, '-') || !Digits(t, n, pos, 2, c))
      return false;
    if (!TryEncodeDate(a, b, c, date)) return false;
    hasDate = true;
    if (pos < n && !Expect(t, n, pos, ' ') && !Expect(t, n, pos, 'T')) return false;
  } else {
    pos = start;
  }
  if (pos < n) {
    int h = 0, m = 0, sec = 0, ms = 0;
    if (!Digits(t, n, pos, 2, h) || !Expect(t, n, pos, ':') || !Digits(t, n, pos, 2, m))
      return false;
    if (Expect(t, n, pos, ':')) {
      if (!Digits(t, n, pos, 2, sec)) return false;
      if (Expect(t, n, pos, '.')) {
        int digits = 0;
        while (pos < n && t[pos] >= '0' && t[pos] <= '9') {
          if (digits < 3) ms = ms * 10 + (t[pos] - '0');
          ++digits;
          ++pos;
        }
        if (digits == 0) return false;
        for (int i = digits; i < 3; ++i) ms *= 10;
      }
    }
    if (pos != n || !TryEncodeTime(h, m, sec, ms, time)) return false;
    hasTime = true;
  }
  if (!hasDate && !hasTime) return false;
  value = date < 0 ? date - time : date + time;
  return true;
}

}  // namespace

bool SQLiteTextToDateTime(const QString& text, TDateTime& value) {
  QByteArray bytes = text.toUtf8();
  return ParseIsoDateTime(bytes.constData(), static_cast<int>(bytes.size()), value);
}

void RaiseSQLiteError(sqlite3* db, int rc, const QString& context) {
  QString message =
      db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  if (!context.isEmpty()) message += QLatin1Char('\n') + context;
  int primary = rc & 0xff;
  if (primary == SQLITE_CONSTRAINT)
    throw EDBEngineError(QString::fromLatin1(SKeyViolation).arg(message));
  throw EDBEngineError(QString::fromLatin1(SGeneralSQLError).arg(message));
}

void BindVariant(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& value,
                 TFieldType type) {
  int rc = SQLITE_OK;
  if (value.IsNull() || value.IsEmpty()) {
    rc = sqlite3_bind_null(stmt, index);
  } else {
    switch (type) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftAutoInc:
      case ftLargeint:
        rc = sqlite3_bind_int64(stmt, index, value.AsInt64());
        break;
      case ftBoolean:
        rc = sqlite3_bind_int(stmt, index, value.AsBoolean() ? 1 : 0);
        break;
      case ftFloat:
      case ftCurrency:
        rc = sqlite3_bind_double(stmt, index, value.AsDouble());
        break;
      case ftBCD:
      case ftFMTBcd: {
        Currency c = value.AsCurrency();
        if (c.Scaled % 10000 == 0)
          rc = sqlite3_bind_int64(stmt, index, c.Scaled / 10000);
        else
          rc = sqlite3_bind_double(stmt, index, c.ToDouble());
        break;
      }
      case ftDate:
      case ftTime:
      case ftDateTime:
      case ftTimeStamp: {
        QByteArray text = DateTimeToSQLiteText(value.AsDateTime(), type).toUtf8();
        rc = sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
        break;
      }
      case ftBlob:
      case ftGraphic:
      case ftBytes:
      case ftVarBytes:
      case ftTypedBinary:
      case ftOraBlob:
      case ftParadoxOle:
      case ftDBaseOle: {
        QByteArray bytes = value.AsString().toLatin1();
        rc = sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                               SQLITE_TRANSIENT);
        break;
      }
      default: {
        QByteArray text;
        switch (value.VarType()) {
          case varInteger:
          case varInt64:
            rc = sqlite3_bind_int64(stmt, index, value.AsInt64());
            break;
          case varDouble:
            rc = sqlite3_bind_double(stmt, index, value.AsDouble());
            break;
          case varDate:
            text = DateTimeToSQLiteText(value.AsDateTime(), ftDateTime).toUtf8();
            break;
          default:
            text = value.AsString().toUtf8();
            break;
        }
        if (value.VarType() != varInteger && value.VarType() != varInt64 &&
            value.VarType() != varDouble)
          rc = sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT);
        break;
      }
    }
  }
  if (rc != SQLITE_OK) RaiseSQLiteError(db, rc);
}

// ---------------------------------------------------------------------------------------------

TSQLiteCursor::TSQLiteCursor(sqlite3* db, const QString& sql) : db_(db) {
  QByteArray utf8 = sql.toUtf8();
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, &tail);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    RaiseSQLiteError(db_, rc);
  }
  if (stmt_ == nullptr) throw EDBEngineError(QString::fromLatin1(SEmptySQLStatement));
  // A second statement after the first would silently never run.
  if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw EDBEngineError(QString::fromLatin1(SGeneralSQLError)
                             .arg(QStringLiteral("Only one SQL statement may be given")));
  }
  columnCount_ = sqlite3_column_count(stmt_);
  columns_.resize(static_cast<size_t>(columnCount_));
  undeclared_.resize(static_cast<size_t>(columnCount_));
  for (int i = 0; i < columnCount_; ++i) {
    TSQLiteColumn& c = columns_[static_cast<size_t>(i)];
    c.Name = QString::fromUtf8(sqlite3_column_name(stmt_, i));
    const char* decl = sqlite3_column_decltype(stmt_, i);
    c.DeclType = decl ? QString::fromUtf8(decl) : QString();
    undeclared_[static_cast<size_t>(i)] = c.DeclType.isEmpty();
    MapDeclaredType(c.DeclType, c);
  }
}

TSQLiteCursor::~TSQLiteCursor() { sqlite3_finalize(stmt_); }

int TSQLiteCursor::ParamCount() const { return sqlite3_bind_parameter_count(stmt_); }

void TSQLiteCursor::Bind(int index, const Variant& value, TFieldType type) {
  if (started_) {
    sqlite3_reset(stmt_);
    started_ = false;
  }
  BindVariant(db_, stmt_, index, value, type);
}

void TSQLiteCursor::Execute() {
  sqlite3_reset(stmt_);
  chunks_.clear();
  rows_.clear();
  firstHeld_ = 0;
  started_ = true;
  done_ = false;
  firstRowPending_ = false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    firstRowPending_ = true;
    DecideUndeclaredTypes();
  } else if (rc == SQLITE_DONE) {
    done_ = true;
  } else {
    done_ = true;
    RaiseSQLiteError(db_, rc);
  }
}

int TSQLiteCursor::ExecuteNoRows() {
  sqlite3_reset(stmt_);
  started_ = true;
  for (;;) {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      sqlite3_reset(stmt_);
      RaiseSQLiteError(db_, rc);
    }
  }
  int changed = sqlite3_changes(db_);
  sqlite3_reset(stmt_);
  done_ = true;
  return changed;
}

void TSQLiteCursor::DecideUndeclaredTypes() {
  for (int i = 0; i < columnCount_; ++i) {
    if (!undeclared_[static_cast<size_t>(i)]) continue;
    TSQLiteColumn& c = columns_[static_cast<size_t>(i)];
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER:
        c.Type = ftLargeint;
        c.Size = 0;
        break;
      case SQLITE_FLOAT:
        c.Type = ftFloat;
        c.Size = 0;
        break;
      case SQLITE_BLOB:
        c.Type = ftBlob;
        c.Size = 0;
        break;
      default:
        c.Type = ftString;
        c.Size = 255;
        break;
    }
    // Decided once per cursor: a re-execution keeps the types the fields were made with.
    undeclared_[static_cast<size_t>(i)] = false;
  }
}

void TSQLiteCursor::StoreRow(sqlite3_stmt* s, std::vector<char>& out) const {
  out.clear();
  for (int i = 0; i < columnCount_; ++i) {
    const TSQLiteColumn& c = columns_[static_cast<size_t>(i)];
    int storage = sqlite3_column_type(s, i);
    if (storage == SQLITE_NULL) {
      out.push_back(0);
      continue;
    }
    TFieldType t = c.Type;
    if (IsIntKind(t)) {
      qint64 v = t == ftBoolean && storage == SQLITE_TEXT
                     ? (TextToBool(sqlite3_column_text(s, i)) ? 1 : 0)
                     : sqlite3_column_int64(s, i);
      out.push_back(1);
      Put(out, v);
    } else if (t == ftFloat || t == ftCurrency) {
      out.push_back(1);
      Put(out, sqlite3_column_double(s, i));
    } else if (t == ftBCD || t == ftFMTBcd) {
      qint64 scaled = storage == SQLITE_INTEGER
                          ? sqlite3_column_int64(s, i) * 10000
                          : Currency::FromDouble(sqlite3_column_double(s, i)).Scaled;
      out.push_back(1);
      Put(out, scaled);
    } else if (t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp) {
      TDateTime dt = 0;
      if (!ColumnDateTime(s, i, dt)) {
        out.push_back(0);
        continue;
      }
      out.push_back(1);
      if (t == ftDate)
        Put(out, TDateTimeRec::DateToNative(dt));
      else if (t == ftTime)
        Put(out, TDateTimeRec::TimeToNative(dt));
      else
        Put(out, TDateTimeRec::DateTimeToNative(dt));
    } else if (IsStringKind(t)) {
      // SQLite keeps UTF-8; decoding it here is cheaper than asking for UTF-16.
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      int bytes = sqlite3_column_bytes(s, i);
      out.push_back(1);
      size_t lengthAt = out.size();
      Put(out, quint32(0));
      size_t dataAt = out.size();
      out.resize(dataAt + static_cast<size_t>(bytes) * 2);
      QStringDecoder decoder(QStringDecoder::Utf8);
      QChar* begin = reinterpret_cast<QChar*>(out.data() + dataAt);
      QChar* end = decoder.appendToBuffer(begin, QByteArrayView(text, bytes));
      auto units = static_cast<quint32>(end - begin);
      std::memcpy(out.data() + lengthAt, &units, 4);
      out.resize(dataAt + units * 2);
    } else {
      // Blobs, memos (UTF-8 text), bytes.
      const void* data;
      int bytes;
      if (t == ftMemo || t == ftFmtMemo || t == ftOraClob) {
        data = sqlite3_column_text(s, i);
        bytes = sqlite3_column_bytes(s, i);
      } else {
        data = sqlite3_column_blob(s, i);
        bytes = sqlite3_column_bytes(s, i);
      }
      out.push_back(1);
      Put(out, static_cast<quint32>(bytes));
      const char* p = static_cast<const char*>(data);
      if (bytes > 0) out.insert(out.end(), p, p + bytes);
    }
  }
}

int TSQLiteCursor::AddRow(const std::vector<char>& encoded) {
  size_t need = encoded.size();
  Chunk* chunk = nullptr;
  if (keepOnlyLast_ && !rows_.empty()) {
    // Only the newest row is held: the older ones give their space back.
    for (Chunk& c : chunks_) c.used = 0;
    rows_.back() = nullptr;
    firstHeld_ = static_cast<int>(rows_.size());
    if (!chunks_.empty() && chunks_.front().size >= need) chunk = &chunks_.front();
  }
  if (!chunk) {
    if (chunks_.empty() || chunks_.back().size - chunks_.back().used < need) {
      Chunk c;
      c.size = std::max(kChunkSize, need);
      c.data = std::make_unique<char[]>(c.size);
      chunks_.push_back(std::move(c));
    }
    chunk = &chunks_.back();
  }
  char* dest = chunk->data.get() + chunk->used;
  if (need) std::memcpy(dest, encoded.data(), need);
  chunk->used += need;
  rows_.push_back(dest);
  return static_cast<int>(rows_.size()) - 1;
}

bool TSQLiteCursor::FetchNext() {
  if (!started_ || done_) return false;
  if (firstRowPending_) {
    firstRowPending_ = false;
  } else {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) {
      done_ = true;
      return false;
    }
    if (rc != SQLITE_ROW) {
      done_ = true;
      RaiseSQLiteError(db_, rc);
    }
  }
  StoreRow(stmt_, scratch_);
  AddRow(scratch_);
  return true;
}

void TSQLiteCursor::FetchAll() {
  while (FetchNext()) {
  }
}

const char* TSQLiteCursor::RowData(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)]
                                                          : nullptr;
}

namespace {

// Skips one encoded value of type t starting at its tag byte; returns the payload start or
// nullptr for null, and advances p past the value.
const char* SkipValue(const char*& p, TFieldType t) {
  char tag = *p++;
  if (tag == 0) return nullptr;
  const char* payload = p;
  if (IsStringKind(t)) {
    quint32 units;
    std::memcpy(&units, p, 4);
    p += 4 + units * 2;
  } else if (IsVarKind(t)) {
    quint32 bytes;
    std::memcpy(&bytes, p, 4);
    p += 4 + bytes;
  } else if (t == ftDate || t == ftTime) {
    p += 4;
  } else {
    p += 8;
  }
  return payload;
}

void DecodeInto(const char* payload, TFieldType t, char* dest, int destSize) {
  const char* p = payload;
  switch (t) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: {
      qint64 v = Get<qint64>(p);
      qint16 s = t == ftBoolean ? (v != 0 ? -1 : 0) : static_cast<qint16>(v);
      std::memcpy(dest, &s, 2);
      break;
    }
    case ftInteger:
    case ftAutoInc: {
      auto v = static_cast<qint32>(Get<qint64>(p));
      std::memcpy(dest, &v, 4);
      break;
    }
    case ftDate:
    case ftTime:
      std::memcpy(dest, p, 4);
      break;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftDateTime:
    case ftTimeStamp:
      std::memcpy(dest, p, 8);
      break;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: {
      quint32 units = Get<quint32>(p);
      quint32 room = static_cast<quint32>(destSize / 2) - 1;
      quint32 n = std::min(units, room);
      // Do not cut a surrogate pair.
      if (n < units && n > 0) {
        char16_t last;
        std::memcpy(&last, p + (n - 1) * 2, 2);
        if (last >= 0xD800 && last < 0xDC00) --n;
      }
      std::memcpy(dest, p, n * 2);
      std::memset(dest + n * 2, 0, 2);
      break;
    }
    case ftBytes: {
      quint32 bytes = Get<quint32>(p);
      std::memset(dest, 0, static_cast<size_t>(destSize));
      std::memcpy(dest, p, std::min<size_t>(bytes, static_cast<size_t>(destSize)));
      break;
    }
    case ftVarBytes: {
      quint32 bytes = Get<quint32>(p);
      auto n = static_cast<quint16>(std::min<quint32>(bytes, static_cast<quint32>(destSize - 2)));
      std::memcpy(dest, &n, 2);
      std::memcpy(dest + 2, p, n);
      break;
    }
    default:
      break;  // blobs keep nothing in the record buffer
  }
}

}  // namespace

bool TSQLiteCursor::IsNull(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return true;
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  return *p == 0;
}

bool TSQLiteCursor::ReadNative(int row, int col, char* dest, int destSize) const {
  const char* p = RowData(row);
  if (!p) return false;
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  TFieldType t = columns_[static_cast<size_t>(col)].Type;
  const char* payload = SkipValue(p, t);
  if (!payload) return false;
  if (dest) DecodeInto(payload, t, dest, destSize);
  return true;
}

void TSQLiteCursor::DecodeRow(int row, const std::vector<TSlot>& layout, char* recBuf) const {
  const char* p = RowData(row);
  for (int i = 0; i < columnCount_; ++i) {
    const TSlot& slot = layout[static_cast<size_t>(i)];
    TFieldType t = columns_[static_cast<size_t>(i)].Type;
    const char* payload = p ? SkipValue(p, t) : nullptr;
    if (slot.Offset < 0) continue;
    char* dest = recBuf + slot.Offset;
    if (payload) {
      dest[0] = 1;
      DecodeInto(payload, t, dest + 1, slot.Size);
    } else {
      dest[0] = 0;
    }
  }
}

QByteArray TSQLiteCursor::ReadBlob(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return {};
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  TFieldType t = columns_[static_cast<size_t>(col)].Type;
  const char* payload = SkipValue(p, t);
  if (!payload) return {};
  quint32 size;
  std::memcpy(&size, payload, 4);
  if (IsStringKind(t)) {
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(payload + 4), size);
    return s.toUtf8();
  }
  return QByteArray(payload + 4, static_cast<qsizetype>(size));
}

Variant TSQLiteCursor::ReadVariant(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return Variant::Null();
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  TFieldType t = columns_[static_cast<size_t>(col)].Type;
  const char* payload = SkipValue(p, t);
  if (!payload) return Variant::Null();
  const char* q = payload;
  if (IsIntKind(t)) {
    qint64 v = Get<qint64>(q);
    if (t == ftBoolean) return Variant(v != 0);
    return Variant(static_cast<long long>(v));
  }
  if (t == ftFloat || t == ftCurrency) return Variant(Get<double>(q));
  if (t == ftBCD || t == ftFMTBcd) return Variant(Currency::FromScaled(Get<qint64>(q)));
  if (t == ftDate) return Variant::FromDate(TDateTimeRec::NativeToDate(Get<qint32>(q)));
  if (t == ftTime) return Variant::FromDate(TDateTimeRec::NativeToTime(Get<qint32>(q)));
  if (t == ftDateTime || t == ftTimeStamp)
    return Variant::FromDate(TDateTimeRec::NativeToDateTime(Get<double>(q)));
  if (IsStringKind(t)) {
    quint32 units = Get<quint32>(q);
    return Variant(QString::fromUtf16(reinterpret_cast<const char16_t*>(q), units));
  }
  quint32 bytes = Get<quint32>(q);
  QByteArray data(q, static_cast<qsizetype>(bytes));
  if (t == ftMemo || t == ftFmtMemo || t == ftOraClob) return Variant(QString::fromUtf8(data));
  return Variant(QString::fromLatin1(data));
}

void TSQLiteCursor::ReplaceRow(int row, sqlite3_stmt* source) {
  StoreRow(source, scratch_);
  bool keep = keepOnlyLast_;
  keepOnlyLast_ = false;
  AddRow(scratch_);
  keepOnlyLast_ = keep;
  rows_[static_cast<size_t>(row)] = rows_.back();
  rows_.pop_back();
}

int TSQLiteCursor::AppendRow(sqlite3_stmt* source) {
  StoreRow(source, scratch_);
  bool keep = keepOnlyLast_;
  keepOnlyLast_ = false;
  int index = AddRow(scratch_);
  keepOnlyLast_ = keep;
  return index;
}

}  // namespace quarnel
