#include "platform/db/bde/sqlite_cursor.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/db/refusals.h"
#include "platform/db/scaled_decimal.h"
#include "platform/db/stored_values.h"
#include "platform/rtl/datetime.h"

namespace quarnel {

using namespace DBMessages;

namespace {

// A column value of a row as a TDateTime; false for null or a text that is no date.
bool ColumnDateTime(sqlite3_value* column, int storage, TDateTime& value) {
  switch (storage) {
    case SQLITE_NULL:
      return false;
    case SQLITE_INTEGER:
      value = DateTimeOfUnixSeconds(sqlite3_value_int64(column));
      return true;
    case SQLITE_FLOAT:
      value = DateTimeOfJulianDay(sqlite3_value_double(column));
      return true;
    default: {
      // The parser reads bytes: the column's own UTF-8 goes to it without a detour through
      // QString and back.
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(column));
      const std::optional<TDateTime> read =
          DateTimeOfStoredText(QByteArrayView(text ? text : "", sqlite3_value_bytes(column)));
      if (read) value = *read;
      return read.has_value();
    }
  }
}

// A text (or blob) value as text.
QString ColumnText(sqlite3_value* v) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

// "infinity", "+infinity" or "-infinity" in any case, blanks around.
bool IsInfinityText(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  QByteArray text =
      QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v))
          .trimmed()
          .toLower();
  if (text.startsWith('-') || text.startsWith('+')) text.remove(0, 1);
  return text == "infinity";
}

// A number's text as a column of a number kind reads it: blanks around go, and a decimal comma
// (as the users write amounts, and as the program takes them when typed) counts as the point
// where the text has no point.
QByteArray StoredNumberText(sqlite3_value* v) {
  QByteArray text =
      QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v))
          .trimmed();
  if (!text.contains('.') && text.count(',') == 1) text.replace(',', '.');
  return text;
}

// The value a row holds in a column of a number kind that cannot hold it (a text, a fraction
// in an integer column, a number beyond the kind): an error naming the column and the row,
// never another number. Row 0 is a row that is not counted (one read back after an edit).
[[noreturn]] void RaiseStoredValue(sqlite3_value* v, const TSQLiteColumn& column, int row,
                                   bool overflow) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  QString value = QString::fromUtf8(text ? text : "");
  if (sqlite3_value_type(v) == SQLITE_TEXT || sqlite3_value_type(v) == SQLITE_BLOB)
    value = u'\'' + value + u'\'';
  const QString type = FieldTypeDisplayName(column.Type);
  throw EDatabaseError(CellRefusal(overflow ? QStringLiteral("вне пределов типа %1").arg(type)
                                            : QStringLiteral("не значение типа %1").arg(type),
                                   value, column.Table, column.Name, row));
}

// A currency-sized decimal column's value scaled by 10^4: integers and texts exactly, floats to
// the nearest; a value that does not fit is an overflow error naming the row.
qint64 ColumnScaled(sqlite3_value* v, int storage, const TSQLiteColumn& column, int row) {
  constexpr int kScale = 4;
  qint64 scaled = 0;
  bool ok = false;
  if (storage == SQLITE_INTEGER) {
    ok = ScaleInteger(sqlite3_value_int64(v), kScale, scaled);
  } else if (storage == SQLITE_TEXT) {
    switch (ParseScaledDecimal(StoredNumberText(v), kScale, scaled)) {
      case TDecimalParse::Ok:
        ok = true;
        break;
      case TDecimalParse::Overflow:
        break;
      case TDecimalParse::Invalid:
        // A text that is no number is no value of the column, never the number SQLite makes
        // of its first digits.
        RaiseStoredValue(v, column, row, false);
    }
  } else {
    ok = ScaleDouble(sqlite3_value_double(v), kScale, scaled);
  }
  if (!ok) RaiseStoredValue(v, column, row, true);
  return scaled;
}

// An exact-decimal column's value: integers and number texts exactly, every digit kept; a float
// (SQLite keeps decimals that are not whole numbers as floats) as the decimal it stands for.
TBcd ColumnBcd(sqlite3_value* v, int storage, const TSQLiteColumn& column, int row) {
  TBcd value;
  if (storage == SQLITE_INTEGER) return BcdFromInt64(sqlite3_value_int64(v));
  if (storage == SQLITE_TEXT) {
    switch (TryTextToBcd(QString::fromUtf8(StoredNumberText(v)), value)) {
      case TBcdParse::Ok:
        return value;
      case TBcdParse::Overflow:
        RaiseStoredValue(v, column, row, true);
      case TBcdParse::Invalid:
        RaiseStoredValue(v, column, row, false);
    }
  }
  if (!BcdFromStoredDouble(sqlite3_value_double(v), column.Size, value))
    RaiseStoredValue(v, column, row, true);
  return value;
}

// A whole number as the column's integer kind reads it: an integer as SQLite stored it, a
// real without a fraction, or a text holding a whole number.
qint64 StoredInteger(sqlite3_value* v, int storage, const TSQLiteColumn& column, int row) {
  qint64 value = 0;
  if (storage == SQLITE_INTEGER) {
    value = sqlite3_value_int64(v);
  } else if (storage == SQLITE_FLOAT) {
    const double d = sqlite3_value_double(v);
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::trunc(d))
      RaiseStoredValue(v, column, row, false);
    value = static_cast<qint64>(d);
  } else {
    bool ok = false;
    if (storage == SQLITE_TEXT)
      value =
          QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v))
              .trimmed()
              .toLongLong(&ok);
    if (!ok) RaiseStoredValue(v, column, row, false);
  }
  qint64 low = std::numeric_limits<qint64>::min(), high = std::numeric_limits<qint64>::max();
  if (column.Type == ftSmallint) low = -32768, high = 32767;
  if (column.Type == ftWord) low = 0, high = 65535;
  if (column.Type == ftInteger || column.Type == ftAutoInc) low = -2147483648LL, high = 2147483647;
  if (value < low || value > high) RaiseStoredValue(v, column, row, true);
  return value;
}

// A number as a float column reads it: a text must hold a number.
double StoredFloat(sqlite3_value* v, int storage, const TSQLiteColumn& column, int row) {
  if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return sqlite3_value_double(v);
  bool ok = false;
  double value = 0;
  if (storage == SQLITE_TEXT) value = StoredNumberText(v).toDouble(&ok);
  if (!ok || !std::isfinite(value)) RaiseStoredValue(v, column, row, false);
  return value;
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

  // Date-time types with a zone keep the wall time the text holds.
  const bool zoned = base.endsWith(QLatin1String(" TIME ZONE"));
  const QString plain = zoned ? base.left(base.indexOf(QLatin1String(" WITH"))).trimmed() : base;

  if (is("UNSIGNED BIG INT")) {
    // Beyond the signed 64 bits: an exact decimal of 20 digits.
    column.Type = ftFMTBcd;
    column.Precision = 20;
  } else if (has("INT") && !(is("SMALLINT") || is("INT2") || is("TINYINT"))) {
    // SQLite keeps every integer in 64 bits, INTEGER PRIMARY KEY (the rowid) included.
    column.Type = ftLargeint;
  } else if (is("SMALLINT") || is("INT2") || is("TINYINT")) {
    column.Type = ftSmallint;
  } else if (is("WORD")) {
    column.Type = ftWord;
  } else if (is("BOOLEAN") || is("BOOL") || is("BIT") || is("LOGICAL")) {
    column.Type = ftBoolean;
  } else if (is("DATE")) {
    column.Type = ftDate;
  } else if (plain == QLatin1String("TIME") || is("TIMETZ")) {
    column.Type = ftTime;
  } else if (plain == QLatin1String("DATETIME") || plain == QLatin1String("TIMESTAMP") ||
             is("TIMESTAMPTZ") || is("DATETIME2") || is("SMALLDATETIME") || is("DATETIMEOFFSET")) {
    column.Type = ftDateTime;
  } else if (is("MONEY") || is("CURRENCY") || is("SMALLMONEY")) {
    column.Type = ftCurrency;
  } else if (is("NUMERIC") || is("DECIMAL") || is("NUMBER")) {
    const int scale = a2 < 0 ? 0 : a2;
    if (a1 < 0 || scale > kMaxBcdScale) {
      column.Type = ftFloat;
    } else if (scale == 0 && a1 <= 9) {
      column.Type = ftInteger;
    } else if (scale > 0 && scale <= 4 && a1 - scale <= 14) {
      // Currency holds every such value exactly.
      column.Type = ftBCD;
      column.Size = scale;
      column.Precision = a1;
    } else {
      column.Type = ftFMTBcd;
      column.Size = scale;
      column.Precision = a1;
    }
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
    // A type of another engine (STRING, JSON, UUID…): its values as the text SQLite gives.
    column.Type = ftMemo;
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

void RaiseSQLiteError(sqlite3* db, int rc, const QString& context) {
  QString message =
      db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  if (!context.isEmpty()) message += QLatin1Char('\n') + context;
  int primary = rc & 0xff;
  // A failed CHECK is no key violation: the message names the constraint, then SQLite's words.
  static const QString check = QStringLiteral("CHECK constraint failed: ");
  if (primary == SQLITE_CONSTRAINT && message.startsWith(check))
    throw EDBEngineError(QStringLiteral("Значение нарушает ограничение %1.\n%2")
                             .arg(message.mid(check.size()).section(u'\n', 0, 0), message));
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  const QString lead = jqRefusalLead(message, file ? QString::fromUtf8(file) : QString());
  if (!lead.isEmpty()) throw EDBEngineError(lead + u'\n' + message);
  if (primary == SQLITE_CONSTRAINT)
    throw EDBEngineError(QString::fromLatin1(SKeyViolation).arg(message));
  throw EDBEngineError(QString::fromLatin1(SGeneralSQLError).arg(message));
}

void BindVariant(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& value,
                 TFieldType type) {
  int rc = SQLITE_OK;
  // An exact decimal of no declared type binds as a decimal, not as its text.
  if (value.VarType() == varFMTBcd && type == ftUnknown) type = ftFMTBcd;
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
        // A whole number as an integer, a decimal that a double holds as that double, any other
        // as its exact text (which a decimal column's affinity reads as a number).
        const TBcd bcd = value.AsBcd();
        qint64 whole = 0;
        TBcd back;
        if (BcdToInt64(bcd, whole) && BcdCompare(BcdFromInt64(whole), bcd) == 0) {
          rc = sqlite3_bind_int64(stmt, index, whole);
        } else if (BcdFromDouble(BcdToDouble(bcd), back) && BcdCompare(back, bcd) == 0) {
          rc = sqlite3_bind_double(stmt, index, BcdToDouble(bcd));
        } else {
          const QByteArray text = BcdToText(bcd).toLatin1();
          rc = sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT);
        }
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
    const char* table = sqlite3_column_table_name(stmt_, i);
    c.Table = table ? QString::fromUtf8(table) : QString();
    const char* decl = sqlite3_column_decltype(stmt_, i);
    c.DeclType = decl ? QString::fromUtf8(decl) : QString();
    undeclared_[static_cast<size_t>(i)] = c.DeclType.isEmpty();
    MapDeclaredType(c.DeclType, c);
  }
}

TSQLiteCursor::~TSQLiteCursor() {
  DropKeptRows();
  sqlite3_finalize(stmt_);
}

void TSQLiteCursor::DropKeptRows() {
  for (std::vector<sqlite3_value*>& values : kept_)
    for (sqlite3_value* v : values) sqlite3_value_free(v);
  kept_.clear();
  nextKept_ = 0;
}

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
  ResetRows(true);
  started_ = true;
  firstRowPending_ = false;
  rowsRead_ = 0;
  DropKeptRows();
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW && DecideUndeclaredTypes()) {
    // The types were found by reading every row. A short result was kept on the way and is
    // read from there; a long one runs again from the first row.
    if (!kept_.empty()) {
      ResetRows(false);
      return;
    }
    sqlite3_reset(stmt_);
    rc = sqlite3_step(stmt_);
  }
  if (rc == SQLITE_ROW) {
    firstRowPending_ = true;
    ResetRows(false);
  } else if (rc != SQLITE_DONE) {
    RaiseSQLiteError(db_, rc);
  } else {
    // Without rows the fields are made as texts; a later execution keeps them so.
    std::fill(undeclared_.begin(), undeclared_.end(), false);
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
  SetDone();
  return changed;
}

bool TSQLiteCursor::DecideUndeclaredTypes() {
  std::vector<int> open;
  for (int i = 0; i < columnCount_; ++i)
    if (undeclared_[static_cast<size_t>(i)]) open.push_back(i);
  if (open.empty()) return false;
  // Decided once per cursor: a re-execution keeps the types the fields were made with.
  std::fill(undeclared_.begin(), undeclared_.end(), false);
  // A statement that changes data is not run twice to look at its rows: its values are texts.
  if (!sqlite3_stmt_readonly(stmt_)) {
    for (int i : open) {
      columns_[static_cast<size_t>(i)].Type = ftMemo;
      columns_[static_cast<size_t>(i)].Size = 0;
    }
    return false;
  }
  // An expression's column takes the kind that holds every value of the result: integers
  // alone, numbers (integers and reals), texts (numbers among them as SQLite writes them) or
  // blobs, whatever the first row holds.
  struct Seen {
    bool Integer = false, Real = false, Text = false, Blob = false;
    bool WideInteger = false;  // an integer a float cannot hold
    int LongestText = 0;
  };
  std::vector<Seen> seen(open.size());
  // Up to this many rows are kept while they are read, so that a short result (a grouped or
  // aggregated one among them) is not computed twice.
  constexpr size_t kKeptRows = 10000;
  bool keeping = true;
  int rc = SQLITE_ROW;
  for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt_)) {
    if (keeping && kept_.size() == kKeptRows) {
      keeping = false;
      DropKeptRows();
    }
    if (keeping) {
      std::vector<sqlite3_value*>& values = kept_.emplace_back();
      values.reserve(static_cast<size_t>(columnCount_));
      for (int i = 0; i < columnCount_; ++i) {
        sqlite3_value* v = sqlite3_value_dup(sqlite3_column_value(stmt_, i));
        if (!v) {
          DropKeptRows();
          RaiseSQLiteError(db_, SQLITE_NOMEM);
        }
        values.push_back(v);
      }
    }
    for (size_t k = 0; k < open.size(); ++k) {
      Seen& kinds = seen[k];
      switch (sqlite3_column_type(stmt_, open[k])) {
        case SQLITE_INTEGER: {
          kinds.Integer = true;
          constexpr qint64 kExactInFloat = qint64{1} << 53;
          const qint64 v = sqlite3_column_int64(stmt_, open[k]);
          kinds.WideInteger = kinds.WideInteger || v > kExactInFloat || v < -kExactInFloat;
          break;
        }
        case SQLITE_FLOAT:
          kinds.Real = true;
          break;
        case SQLITE_TEXT:
          kinds.Text = true;
          kinds.LongestText = std::max(kinds.LongestText, sqlite3_column_bytes(stmt_, open[k]));
          break;
        case SQLITE_BLOB:
          kinds.Blob = true;
          break;
        default:
          break;
      }
    }
  }
  if (rc != SQLITE_DONE) {
    DropKeptRows();
    RaiseSQLiteError(db_, rc);
  }
  for (size_t k = 0; k < open.size(); ++k) {
    const Seen& kinds = seen[k];
    TSQLiteColumn& c = columns_[static_cast<size_t>(open[k])];
    c.Size = 0;
    if (kinds.Blob) {
      c.Type = ftBlob;
    } else if (kinds.Text) {
      // Numbers read as text are short: a text column keeps the string kind while its longest
      // value fits one.
      c.Type = kinds.LongestText <= 255 ? ftString : ftMemo;
      if (c.Type == ftString) c.Size = 255;
    } else if (kinds.Real && kinds.WideInteger) {
      // Integers beyond a float's 53 bits beside reals: an exact decimal keeps every digit of
      // the one and the fraction of the other.
      c.Type = ftFMTBcd;
    } else if (kinds.Real) {
      c.Type = ftFloat;
    } else if (kinds.Integer) {
      c.Type = ftLargeint;
    } else {
      c.Type = ftString;
      c.Size = 255;
    }
  }
  return true;
}

void TSQLiteCursor::EncodeRow(sqlite3_stmt* s, std::vector<char>& out, int row) const {
  // The row's values are read through the statement's own value objects: one call per column
  // finds it, the value_ calls then read it without the statement's per-call checks. This is
  // safe while the row is current and the connection used by this thread alone (connections
  // are opened without locking for that reason).
  EncodeValues([s](int i) { return sqlite3_column_value(s, i); }, out, row);
}

// One cell of a row: its value by the column's type, or an EDatabaseError naming the column and
// the row when the type cannot hold it.
namespace {

void EncodeCell(const TSQLiteColumn& c, sqlite3_value* v, int storage, std::vector<char>& out,
                int row) {
  {
    TFieldType t = c.Type;
    if (IsStringKind(t)) {
      // SQLite keeps UTF-8: the bytes are kept as they are and decoded when read. First, as
      // the commonest cell of a list.
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
      TRowEncoder::Utf8String(out, text, sqlite3_value_bytes(v));
    } else if (t == ftBoolean) {
      bool truth = sqlite3_value_int64(v) != 0;
      if (storage == SQLITE_TEXT) {
        const QString text = ColumnText(v);
        const std::optional<bool> read = TruthOfStoredText(text);
        if (!read) RaiseNotATruthValue(text, c.Table, c.Name, row);
        truth = *read;
      }
      TRowEncoder::Int(out, truth ? 1 : 0);
    } else if (IsIntKind(t)) {
      TRowEncoder::Int(out, StoredInteger(v, storage, c, row));
    } else if (t == ftFloat || t == ftCurrency) {
      TRowEncoder::Float(out, StoredFloat(v, storage, c, row));
    } else if (t == ftBCD) {
      TRowEncoder::Scaled(out, ColumnScaled(v, storage, c, row));
    } else if (t == ftFMTBcd) {
      TRowEncoder::Bcd(out, ColumnBcd(v, storage, c, row));
    } else if (t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp) {
      TDateTime dt = 0;
      if (!ColumnDateTime(v, storage, dt)) {
        // A blank text reads as no date; an infinity (as another server writes one) is a date
        // no date-time can hold, named as the other data sets name it; any other text that is
        // no date names its column and row.
        if (IsInfinityText(v)) RaiseStoredValue(v, c, row, false);
        const QString text = ColumnText(v);
        if (!text.trimmed().isEmpty()) RaiseNotADate(text, c.Table, c.Name, row);
        TRowEncoder::Null(out);
      } else if (t == ftTime ? !std::isfinite(dt) : !HoldsDateTime(dt)) {
        // A time takes only the time of day of a finite number.
        RaiseStoredValue(v, c, row, true);
      } else if (t == ftDate)
        TRowEncoder::Native32(out, TDateTimeRec::DateToNative(dt));
      else if (t == ftTime)
        TRowEncoder::Native32(out, TDateTimeRec::TimeToNative(dt));
      else
        TRowEncoder::Native64(out, TDateTimeRec::DateTimeToNative(dt));
    } else if (t == ftMemo || t == ftFmtMemo || t == ftOraClob) {
      const unsigned char* text = sqlite3_value_text(v);
      TRowEncoder::Bytes(out, text, sqlite3_value_bytes(v));
    } else {
      const void* data = sqlite3_value_blob(v);
      TRowEncoder::Bytes(out, data, sqlite3_value_bytes(v));
    }
  }
}

}  // namespace

template <class ValueAt>
void TSQLiteCursor::EncodeValues(const ValueAt& valueAt, std::vector<char>& out, int row) const {
  out.clear();
  for (int i = 0; i < columnCount_; ++i) {
    const TSQLiteColumn& c = columns_[static_cast<size_t>(i)];
    sqlite3_value* v = valueAt(i);
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_NULL) {
      TRowEncoder::Null(out);
      continue;
    }
    TRowEncoder::Cell(out, [&] { EncodeCell(c, v, storage, out, row); });
  }
}

bool TSQLiteCursor::ReadRow(std::vector<char>& out) {
  if (!started_) return false;
  if (!kept_.empty()) {
    // The rows read to decide the column kinds, then the end of the result.
    if (nextKept_ >= kept_.size()) return false;
    const std::vector<sqlite3_value*>& values = kept_[nextKept_++];
    EncodeValues([&values](int i) { return values[static_cast<size_t>(i)]; }, out, ++rowsRead_);
    return true;
  }
  if (firstRowPending_) {
    firstRowPending_ = false;
  } else {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) RaiseSQLiteError(db_, rc);
  }
  EncodeRow(stmt_, out, ++rowsRead_);
  return true;
}

void TSQLiteCursor::ReplaceRow(int row, sqlite3_stmt* source) {
  std::vector<char> encoded;
  EncodeRow(source, encoded);
  TRowCursor::ReplaceRow(row, encoded);
}

int TSQLiteCursor::AppendRow(sqlite3_stmt* source) {
  std::vector<char> encoded;
  EncodeRow(source, encoded);
  return TRowCursor::AppendRow(encoded);
}

}  // namespace quarnel
