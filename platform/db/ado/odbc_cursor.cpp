#include "platform/db/ado/odbc_cursor.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>

#include "platform/db/ado/ado_connection.h"
#include "platform/db/ado/odbc_util.h"
#include "platform/db/scaled_decimal.h"
#include "platform/db/stored_values.h"
#include "platform/rtl/datetime.h"

namespace quarnel {

namespace {

// Longest CHAR or VARCHAR kept as a string field; longer text is a memo.
constexpr qint64 kLongestString = 8000;

struct BoundValue {
  SQLSMALLINT CType = SQL_C_WCHAR;
  SQLSMALLINT SqlType = SQL_WVARCHAR;
  SQLULEN ColumnSize = 1;
  SQLSMALLINT Digits = 0;
  SQLLEN Indicator = SQL_NULL_DATA;
  qint64 Integer = 0;
  double Float = 0;
  unsigned char Bit = 0;
  SQL_DATE_STRUCT Date{};
  SQL_TIME_STRUCT Time{};
  SQL_TIMESTAMP_STRUCT Stamp{};
  QString Text;
  QByteArray Bytes;

  SQLPOINTER Data() {
    switch (CType) {
      case SQL_C_SBIGINT:
        return &Integer;
      case SQL_C_DOUBLE:
        return &Float;
      case SQL_C_BIT:
        return &Bit;
      case SQL_C_TYPE_DATE:
        return &Date;
      case SQL_C_TYPE_TIME:
        return &Time;
      case SQL_C_TYPE_TIMESTAMP:
        return &Stamp;
      case SQL_C_BINARY:
        return Bytes.data();
      default:
        return odbc::Wide(Text);
    }
  }
};

TFieldType TypeOfValue(const Variant& value) {
  switch (value.VarType()) {
    case varInteger:
      return ftInteger;
    case varInt64:
      return ftLargeint;
    case varDouble:
      return ftFloat;
    case varCurrency:
      return ftBCD;
    case varFMTBcd:
      return ftFMTBcd;
    case varDate:
      return ftDateTime;
    case varBoolean:
      return ftBoolean;
    default:
      return ftString;
  }
}

// "HH:MM[:SS[.fff…]]" with an optional zone after it (kept as wall time); milliseconds are the
// first three decimals.
bool ParseTimeOfDay(QByteArrayView text, TDateTime& value) {
  const QByteArray t = text.toByteArray().trimmed();
  int pos = 0;
  auto number = [&](int maxDigits, int& v) {
    int n = 0;
    v = 0;
    while (pos < t.size() && n < maxDigits && t[pos] >= '0' && t[pos] <= '9') {
      v = v * 10 + (t[pos++] - '0');
      ++n;
    }
    return n > 0;
  };
  int h = 0, m = 0, sec = 0, ms = 0;
  if (!number(2, h) || pos >= t.size() || t[pos++] != ':' || !number(2, m)) return false;
  if (pos < t.size() && t[pos] == ':') {
    ++pos;
    if (!number(2, sec)) return false;
    if (pos < t.size() && t[pos] == '.') {
      ++pos;
      int digits = 0;
      while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
        if (digits < 3) ms = ms * 10 + (t[pos] - '0');
        ++digits;
        ++pos;
      }
      for (int i = digits; i < 3; ++i) ms *= 10;
    }
  }
  if (pos < t.size() && t[pos] != '+' && t[pos] != '-' && t[pos] != 'Z' && t[pos] != ' ')
    return false;
  return TryEncodeTime(h, m, sec, ms, value);
}

// A date or date-time column's text (the driver's standard "yyyy-mm-dd hh:mm:ss.fff") as a
// date-time, read by the rule every data set shares, so a day before 30.12.1899 keeps its
// time of day. A number there is read as the BDE-style set reads one. A text that is no date a
// date-time can hold (a server's infinity, a date before Christ, "29.02.2024") is an error
// naming the column and the row.
TDateTime DateTimeOfText(const char* text, const TCursorColumn& column, qint64 row) {
  const QByteArrayView bytes(text, static_cast<qsizetype>(qstrlen(text)));
  if (const std::optional<TDateTime> value = DateTimeOfStoredText(bytes)) return *value;
  RaiseNotADate(QString::fromUtf8(bytes), column.Table, column.Name, row);
}

// A decimal's text that its column cannot hold: a server's NaN or infinity (which no exact
// decimal has) or a value beyond the column's kind.
[[noreturn]] void RaiseDecimalCell(const QString& text, const TCursorColumn& column, qint64 row) {
  const QString word = text.trimmed().toLower();
  const bool notANumber = word == u"nan" || word.endsWith(u"infinity");
  const QString type = FieldTypeDisplayName(column.Type);
  throw EDatabaseError(CellRefusal(notANumber
                                       ? QStringLiteral("не число, в типе %1 такого нет").arg(type)
                                       : QStringLiteral("вне пределов типа %1").arg(type),
                                   u'\'' + text + u'\'', column.Table, column.Name, row));
}

// A truth value's text as the BDE-style set reads it; any other text names its column and row.
bool BooleanOfText(const QString& text, const TCursorColumn& column, qint64 row) {
  if (const std::optional<bool> value = TruthOfStoredText(text)) return *value;
  RaiseNotATruthValue(text, column.Table, column.Name, row);
}

// Character types whose reported size bounds every value. Other types that a driver hands
// over as text (json, arrays, intervals, bit strings, extension types) report a size that
// their values pass, so they are read as memos.
bool SizeBoundsText(const QString& typeName) {
  static const QStringList bounded = {QStringLiteral("char"),
                                      QStringLiteral("varchar"),
                                      QStringLiteral("nchar"),
                                      QStringLiteral("nvarchar"),
                                      QStringLiteral("bpchar"),
                                      QStringLiteral("character"),
                                      QStringLiteral("character varying"),
                                      QStringLiteral("national character"),
                                      QStringLiteral("national character varying"),
                                      QStringLiteral("nchar varying"),
                                      QStringLiteral("varchar2"),
                                      QStringLiteral("nvarchar2"),
                                      QStringLiteral("uniqueidentifier")};
  const QString base = typeName.left(typeName.indexOf(u'(')).trimmed();
  return bounded.contains(base);
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString DigitsOf(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (IsDigit(c)) digits += c;
  return digits;
}

// Asks the server how it writes the sample amount and its negative as money. A format it
// cannot give leaves the column to the driver's own reading.
TMoneyFormat LearnMoneyFormat(SQLHDBC connection) {
  try {
    odbc::Statement stmt(connection);
    QString sql = QStringLiteral("SELECT CAST(%1 AS money), CAST(-%1 AS money)")
                      .arg(QLatin1String(TMoneyFormat::kSample));
    stmt.Check(SQLExecDirectW(stmt.Handle(), odbc::Wide(sql), SQL_NTS),
               "The money format cannot be read");
    const auto rows = stmt.TextRows();
    if (rows.size() == 1 && rows[0].size() == 2)
      return TMoneyFormat::FromSamples(rows[0][0], rows[0][1]);
  } catch (const Exception&) {
  }
  return {};
}

}  // namespace

TMoneyFormat TMoneyFormat::FromSamples(const QString& positive, const QString& negative) {
  TMoneyFormat format;
  const int scale = static_cast<int>(DigitsOf(positive).size()) - 7;
  if (scale < 0 || scale > kMaxDecimalScale) return {};
  format.Scale = scale;
  for (QChar c : negative)
    if (!IsDigit(c) && !positive.contains(c) && !format.NegativeMarks.contains(c))
      format.NegativeMarks += c;
  qint64 expected = 0, got = 0, gotNegative = 0;
  if (format.NegativeMarks.isEmpty() ||
      ParseScaledDecimal(kSample, scale, expected) != TDecimalParse::Ok ||
      format.Parse(positive, got) != TDecimalParse::Ok || got != expected ||
      format.Parse(negative, gotNegative) != TDecimalParse::Ok || gotNegative != -expected)
    return {};
  return format;
}

TDecimalParse TMoneyFormat::Parse(const QString& text, qint64& scaled) const {
  // Exactly Scale decimals are written, so the digits together are the scaled amount.
  bool negative = false;
  for (QChar c : text) negative = negative || NegativeMarks.contains(c);
  const QString digits = DigitsOf(text);
  return ParseScaledDecimal((negative ? u'-' + digits : digits).toLatin1(), 0, scaled);
}

TFieldType ODBCFieldType(int sqlType, qint64 columnSize, int digits, bool enableBCD) {
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      return columnSize <= 0 || columnSize > kLongestString ? ftMemo : ftString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return ftMemo;
    case SQL_TINYINT:
    case SQL_SMALLINT:
      return ftSmallint;
    case SQL_INTEGER:
      return ftInteger;
    case SQL_BIGINT:
      return ftLargeint;
    case SQL_BIT:
      return ftBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return ftFloat;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      if (digits < 0 || digits > kMaxBcdScale) return ftFloat;
      if (enableBCD && digits <= 4 && columnSize - digits <= 14) return ftBCD;
      if (!enableBCD && columnSize > 0 && columnSize <= 15) return ftFloat;
      return ftFMTBcd;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return ftDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return ftTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ftBlob;
    case SQL_GUID:
      return ftGuid;
    default:
      // Types of a driver's own read as their text.
      return ftMemo;
  }
}

namespace {

// A text attribute of a result column: the driver's name of its type ("money", "int4") or its
// table; empty when the driver gives none.
QString ColumnAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field) {
  SQLWCHAR name[256] = {};
  SQLSMALLINT bytes = 0;
  if (!SQL_SUCCEEDED(SQLColAttributeW(stmt, column, field, name, sizeof name, &bytes, nullptr)))
    return QString();
  return odbc::FromWideBuffer(name, bytes / 2, std::size(name) - 1);
}

// A declared "decimal(p,s)", "numeric(p,s)", "number(p,s)" or "money" (each without its
// figures too): its digits and decimals (0 where not given); false for any other type name.
bool DecimalTypeName(const QString& name, SQLULEN& precision, SQLSMALLINT& scale) {
  static const QRegularExpression re(QStringLiteral(
      "^\\s*(?:decimal|numeric|number|money)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(name);
  if (!m.hasMatch()) return false;
  precision = m.captured(1).toULongLong();
  scale = static_cast<SQLSMALLINT>(std::min(m.captured(2).toInt(), kMaxBcdScale));
  return true;
}

}  // namespace

struct TODBCCursor::Impl {
  TADOConnection* connection = nullptr;
  std::unique_ptr<odbc::Statement> stmt;
  std::vector<BoundValue> params;
  std::vector<TMoneyFormat> money;  // per column
  qint64 row = 0;                   // rows fetched since the statement ran, for messages
  std::vector<char16_t> text;       // SQLGetData's text buffer
  QByteArray bytes;
  bool executed = false;

  SQLHSTMT H() const { return stmt->Handle(); }
  // Reads a long value in pieces: text (UTF-16 units appended to `text`) or bytes.
  bool ReadLong(SQLUSMALLINT column, bool wide, qsizetype& size);
};

bool TODBCCursor::Impl::ReadLong(SQLUSMALLINT column, bool wide, qsizetype& size) {
  size = 0;
  const SQLSMALLINT ctype = wide ? SQL_C_WCHAR : SQL_C_BINARY;
  const qsizetype unit = wide ? 2 : 1;
  qsizetype capacity = wide ? static_cast<qsizetype>(text.size()) : bytes.size();
  for (;;) {
    char* base = wide ? reinterpret_cast<char*>(text.data()) : bytes.data();
    const qsizetype room = (capacity - size) * unit;  // bytes left
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(H(), column, ctype, base + size * unit, room, &indicator);
    if (rc == SQL_NO_DATA) return true;
    stmt->Check(rc, "A value cannot be read");
    if (indicator == SQL_NULL_DATA) return false;
    const qsizetype usable = wide ? room / 2 - 1 : room;  // the terminator of text
    if (rc == SQL_SUCCESS) {
      size += std::min<qsizetype>(indicator / unit, usable);
      return true;
    }
    // Truncated: the buffer is full; grow by what is still to come when the driver says.
    size += usable;
    qsizetype more = indicator == SQL_NO_TOTAL ? capacity : indicator / unit - usable;
    capacity = size + std::max<qsizetype>(more, 256) + 1;
    if (wide)
      text.resize(static_cast<size_t>(capacity));
    else
      bytes.resize(capacity);
  }
}

TODBCCursor::TODBCCursor(TADOConnection* connection, const QString& sql, bool enableBCD)
    : d_(std::make_unique<Impl>()) {
  d_->connection = connection;
  connection->Open();
  d_->stmt = std::make_unique<odbc::Statement>(static_cast<SQLHDBC>(connection->Handle()));
  QString statement = sql;
  d_->stmt->Check(SQLPrepareW(d_->H(), odbc::Wide(statement), SQL_NTS),
                  "The statement cannot be prepared");
  SQLSMALLINT params = 0;
  if (!SQL_SUCCEEDED(SQLNumParams(d_->H(), &params))) params = 0;
  d_->params.resize(static_cast<size_t>(params));
  SQLSMALLINT count = 0;
  d_->stmt->Check(SQLNumResultCols(d_->H(), &count), "The statement cannot be described");
  TMoneyFormat moneyFormat;  // learnt at the first money column
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    d_->stmt->Check(
        SQLDescribeColW(d_->H(), i, name, 256, &nameLength, &type, &size, &digits, &nullable),
        "The statement cannot be described");
    TCursorColumn c;
    c.Name = odbc::FromWideBuffer(name, nameLength, std::size(name) - 1);
    c.Type = ODBCFieldType(type, static_cast<qint64>(size), digits, enableBCD);
    c.Table = ColumnAttribute(d_->H(), i, SQL_DESC_BASE_TABLE_NAME);
    const QString typeName = ColumnAttribute(d_->H(), i, SQL_DESC_TYPE_NAME).toLower();
    // A driver set to hand truth values over as text ("1", "0") still names their type.
    if (c.Type == ftString && (typeName == u"bool" || typeName == u"boolean")) c.Type = ftBoolean;
    // A driver that hands decimals over as text as wide as their digits (the SQLite driver, so
    // "-99999" would lose a digit), or calls them floats while holding their text (the same
    // driver with NUMERIC), still names their type: they are exact decimals.
    if ((c.Type == ftString || c.Type == ftMemo ||
         (c.Type == ftFloat && type == SQL_DOUBLE && !typeName.startsWith(u"money"))) &&
        DecimalTypeName(typeName, size, digits))
      c.Type = ftFMTBcd;
    if (c.Type == ftString && !SizeBoundsText(typeName)) c.Type = ftMemo;
    TMoneyFormat money;
    if (c.Type == ftFloat && typeName == u"money") {
      // A driver that hands money over as a float loses digits of large amounts: read the
      // server's text instead, as an exact decimal.
      if (moneyFormat.Scale < 0)
        moneyFormat = LearnMoneyFormat(static_cast<SQLHDBC>(connection->Handle()));
      if (moneyFormat.Scale >= 0) {
        money = moneyFormat;
        c.Type = ftFMTBcd;
        size = 19;
        digits = static_cast<SQLSMALLINT>(money.Scale);
      }
    }
    d_->money.push_back(money);
    c.Required = nullable == SQL_NO_NULLS;
    if (c.Type == ftString) c.Size = static_cast<int>(std::max<SQLULEN>(size, 1));
    if (c.Type == ftGuid) c.Size = 38;
    if (c.Type == ftBCD || c.Type == ftFMTBcd) {
      c.Precision = static_cast<int>(size);
      c.Size = std::max<int>(digits, 0);
    }
    columns_.push_back(c);
  }
  d_->text.resize(4096);
  d_->bytes.resize(4096);
}

TODBCCursor::~TODBCCursor() = default;

int TODBCCursor::ParamCount() const { return static_cast<int>(d_->params.size()); }

void TODBCCursor::Bind(int index, const Variant& value, TFieldType type) {
  if (index < 1 || index > ParamCount())
    throw EADOError(QStringLiteral("Parameter %1 does not exist").arg(index));
  BoundValue& b = d_->params[static_cast<size_t>(index - 1)];
  b = BoundValue();
  const bool null = value.IsNull() || value.IsEmpty();
  if (type == ftUnknown) type = null ? ftString : TypeOfValue(value);
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
      b.CType = SQL_C_SBIGINT;
      b.SqlType = SQL_BIGINT;
      b.ColumnSize = 19;
      if (!null) b.Integer = value.AsInt64();
      b.Indicator = 0;
      break;
    case ftBoolean:
      b.CType = SQL_C_BIT;
      b.SqlType = SQL_BIT;
      if (!null) b.Bit = value.AsBoolean() ? 1 : 0;
      b.Indicator = 0;
      break;
    case ftFloat:
      b.CType = SQL_C_DOUBLE;
      b.SqlType = SQL_DOUBLE;
      b.ColumnSize = 15;
      if (!null) b.Float = value.AsDouble();
      b.Indicator = 0;
      break;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      // Exact decimal text with a point, whatever the formatting settings say, every digit kept.
      const TBcd bcd = null ? TBcd{} : value.AsBcd();
      if (!null) b.Text = BcdToText(bcd);
      b.SqlType = SQL_DECIMAL;
      b.Digits = static_cast<SQLSMALLINT>(bcd.Scale());
      b.ColumnSize = std::max<SQLULEN>(
          19, static_cast<SQLULEN>(BcdIntegerDigits(bcd)) + static_cast<SQLULEN>(bcd.Scale()));
      b.Indicator = SQL_NTS;
      break;
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
      if (!null) {
        const double dt = value.AsDateTime();
        DecodeDate(dt, y, mo, d);
        DecodeTime(dt, h, mi, s, ms);
      }
      if (type == ftDate) {
        b.CType = SQL_C_TYPE_DATE;
        b.SqlType = SQL_TYPE_DATE;
        b.ColumnSize = 10;
        b.Date = {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(mo),
                  static_cast<SQLUSMALLINT>(d)};
      } else if (type == ftTime) {
        // As text: the time structure has no room for the fraction of a second.
        b.CType = SQL_C_WCHAR;
        b.SqlType = SQL_TYPE_TIME;
        b.ColumnSize = 12;
        b.Digits = 3;
        b.Text = QStringLiteral("%1:%2:%3.%4")
                     .arg(h, 2, 10, QLatin1Char('0'))
                     .arg(mi, 2, 10, QLatin1Char('0'))
                     .arg(s, 2, 10, QLatin1Char('0'))
                     .arg(ms, 3, 10, QLatin1Char('0'));
        b.Indicator = SQL_NTS;
        break;
      } else {
        b.CType = SQL_C_TYPE_TIMESTAMP;
        b.SqlType = SQL_TYPE_TIMESTAMP;
        b.ColumnSize = 23;
        b.Digits = 3;
        b.Stamp = {static_cast<SQLSMALLINT>(y),
                   static_cast<SQLUSMALLINT>(mo),
                   static_cast<SQLUSMALLINT>(d),
                   static_cast<SQLUSMALLINT>(h),
                   static_cast<SQLUSMALLINT>(mi),
                   static_cast<SQLUSMALLINT>(s),
                   static_cast<SQLUINTEGER>(ms) * 1000000u};
      }
      b.Indicator = 0;
      break;
    }
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
      b.CType = SQL_C_BINARY;
      b.SqlType = SQL_LONGVARBINARY;
      if (!null) b.Bytes = value.AsString().toUtf8();  // blob values travel as text
      b.ColumnSize = static_cast<SQLULEN>(std::max<qsizetype>(b.Bytes.size(), 1));
      b.Indicator = b.Bytes.size();
      break;
    default:
      if (!null) b.Text = value.AsString();
      b.ColumnSize = static_cast<SQLULEN>(std::max<qsizetype>(b.Text.size(), 1));
      b.Indicator = SQL_NTS;
      break;
  }
  if (null) b.Indicator = SQL_NULL_DATA;
  const SQLLEN length = b.CType == SQL_C_WCHAR ? (b.Text.size() + 1) * 2 : b.Bytes.size();
  d_->stmt->Check(
      SQLBindParameter(d_->H(), static_cast<SQLUSMALLINT>(index), SQL_PARAM_INPUT, b.CType,
                       b.SqlType, b.ColumnSize, b.Digits, b.Data(), length, &b.Indicator),
      "A parameter cannot be bound");
}

void TODBCCursor::Execute() {
  if (d_->executed) SQLFreeStmt(d_->H(), SQL_CLOSE);
  d_->stmt->Check(SQLExecute(d_->H()), "The statement failed");
  d_->row = 0;
  d_->executed = true;
  ResetRows(columns_.empty());
}

int TODBCCursor::ExecuteNoRows() {
  if (d_->executed) SQLFreeStmt(d_->H(), SQL_CLOSE);
  d_->stmt->Check(SQLExecute(d_->H()), "The statement failed");
  d_->executed = true;
  SQLLEN rows = -1;
  SQLRowCount(d_->H(), &rows);
  SQLFreeStmt(d_->H(), SQL_CLOSE);
  d_->executed = false;
  return static_cast<int>(rows);
}

bool TODBCCursor::ReadRow(std::vector<char>& out) {
  SQLRETURN rc = SQLFetch(d_->H());
  if (rc == SQL_NO_DATA) return false;
  d_->stmt->Check(rc, "A row cannot be fetched");
  ++d_->row;
  out.clear();
  const SQLHSTMT h = d_->H();
  for (size_t i = 0; i < columns_.size(); ++i) {
    const auto col = static_cast<SQLUSMALLINT>(i + 1);
    SQLLEN ind = 0;
    auto get = [&](SQLSMALLINT ctype, void* target, SQLLEN size) {
      d_->stmt->Check(SQLGetData(h, col, ctype, target, size, &ind), "A value cannot be read");
      return ind != SQL_NULL_DATA;
    };
    // A value the column's type cannot hold is refused for its cell alone.
    TRowEncoder::Cell(out, [&] {
      switch (columns_[i].Type) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint: {
          qint64 v = 0;
          if (get(SQL_C_SBIGINT, &v, sizeof v))
            TRowEncoder::Int(out, v);
          else
            TRowEncoder::Null(out);
          break;
        }
        case ftBoolean: {
          // As text: a driver that cannot make a number of "yes" would hand it over as NULL.
          QString text;
          if (odbc::GetText(h, col, text))
            TRowEncoder::Int(out, BooleanOfText(text, columns_[i], d_->row) ? 1 : 0);
          else
            TRowEncoder::Null(out);
          break;
        }
        case ftFloat: {
          double v = 0;
          if (get(SQL_C_DOUBLE, &v, sizeof v))
            TRowEncoder::Float(out, v);
          else
            TRowEncoder::Null(out);
          break;
        }
        case ftBCD:
        case ftFMTBcd: {
          const TMoneyFormat& money = d_->money[i];
          if (money.Scale >= 0) {
            QString text;
            if (!odbc::GetText(h, col, text)) {
              TRowEncoder::Null(out);
              break;
            }
            qint64 scaled = 0;
            if (money.Parse(text, scaled) != TDecimalParse::Ok)
              RaiseDecimalCell(text, columns_[i], d_->row);
            if (columns_[i].Type == ftFMTBcd)
              TRowEncoder::Bcd(out, BcdFromScaled(scaled, money.Scale));
            else
              TRowEncoder::Scaled(out, scaled);
            break;
          }
          // Read as text so no digit goes through a binary float; an exact decimal keeps every
          // digit the server sends, whatever scale the driver reports. Some drivers write the C
          // library's decimal point of the process (a comma under ru_RU), so both are read.
          QString text;
          if (!odbc::GetText(h, col, text)) {
            TRowEncoder::Null(out);
            break;
          }
          if (columns_[i].Type == ftFMTBcd) {
            TBcd value;
            if (TryTextToBcd(text, value, u',') != TBcdParse::Ok)
              RaiseDecimalCell(text, columns_[i], d_->row);
            TRowEncoder::Bcd(out, value);
            break;
          }
          qint64 scaled = 0;
          if (ParseScaledDecimal(text.toLatin1(), 4, scaled) != TDecimalParse::Ok)
            RaiseDecimalCell(text, columns_[i], d_->row);
          TRowEncoder::Scaled(out, scaled);
          break;
        }
        case ftDate:
        case ftDateTime: {
          char text[80];
          // A blank text is no date, as the BDE-style set reads it.
          if (!get(SQL_C_CHAR, text, sizeof text) || QByteArrayView(text).trimmed().isEmpty()) {
            TRowEncoder::Null(out);
            break;
          }
          const TDateTime value = DateTimeOfText(text, columns_[i], d_->row);
          if (columns_[i].Type == ftDate)
            TRowEncoder::Native32(out, TDateTimeRec::DateToNative(value));
          else
            TRowEncoder::Native64(out, TDateTimeRec::DateTimeToNative(value));
          break;
        }
        case ftTime: {
          // As text: the time structure has no room for the fraction of a second.
          char text[40];
          if (!get(SQL_C_CHAR, text, sizeof text)) {
            TRowEncoder::Null(out);
            break;
          }
          TDateTime t = 0;
          if (!ParseTimeOfDay(QByteArrayView(text, qstrnlen(text, sizeof text)), t))
            throw EDatabaseError(CellRefusal(QStringLiteral("не время суток"),
                                             u'\'' + QString::fromLatin1(text) + u'\'',
                                             columns_[i].Table, columns_[i].Name, d_->row));
          TRowEncoder::Native32(out, TDateTimeRec::TimeToNative(t));
          break;
        }
        case ftString:
        case ftGuid: {
          qsizetype units = 0;
          if (d_->ReadLong(col, true, units))
            TRowEncoder::Utf16String(out, d_->text.data(), units);
          else
            TRowEncoder::Null(out);
          break;
        }
        case ftBlob: {
          qsizetype size = 0;
          if (d_->ReadLong(col, false, size))
            TRowEncoder::Bytes(out, d_->bytes.constData(), size);
          else
            TRowEncoder::Null(out);
          break;
        }
        default: {
          // Memos are kept as UTF-8 in the cache.
          qsizetype units = 0;
          if (d_->ReadLong(col, true, units)) {
            const QByteArray utf8 =
                QString(reinterpret_cast<const QChar*>(d_->text.data()), units).toUtf8();
            TRowEncoder::Bytes(out, utf8.constData(), utf8.size());
          } else {
            TRowEncoder::Null(out);
          }
          break;
        }
      }
    });
  }
  return true;
}

}  // namespace quarnel
