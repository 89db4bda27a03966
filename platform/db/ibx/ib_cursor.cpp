#include "platform/db/ibx/ib_cursor.h"

#include <ibase.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>
#include <cstring>

#include "platform/db/ibx/ib_database.h"
#include "platform/db/scaled_decimal.h"
#include "platform/rtl/datetime.h"

namespace quarnel {

namespace {

// Days between the client's day zero (1858-11-17) and TDateTime's (1899-12-30).
constexpr int kDateShift = 15018;
constexpr double kTimeUnitsPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

// The converter name for a Firebird character set ("" for UTF-8 text).
QByteArray CodecName(const QString& charset) {
  QString cs = charset.toUpper();
  if (cs == QLatin1String("UTF8") || cs == QLatin1String("UNICODE_FSS") ||
      cs == QLatin1String("NONE"))
    return QByteArray();
  if (cs.startsWith(QLatin1String("WIN"))) return "windows-" + cs.mid(3).toLatin1();
  if (cs == QLatin1String("DOS866")) return "IBM866";
  if (cs == QLatin1String("KOI8R")) return "KOI8-R";
  if (cs == QLatin1String("KOI8U")) return "KOI8-U";
  if (cs.startsWith(QLatin1String("ISO8859_"))) return "ISO-8859-" + cs.mid(8).toLatin1();
  return cs.toLatin1();
}

qint64 Pow10(int n) {
  qint64 v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

// Fills a column from its descriptor with the classic mapping of the client's types; `name` is
// the alias already decoded from the connection's character set.
void DescribeColumn(const XSQLVAR& v, int bytesPerChar, const QString& name, TCursorColumn& c) {
  c.Name = name;
  c.Required = (v.sqltype & 1) == 0;
  const int type = v.sqltype & ~1;
  switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      if (v.sqlscale == 0) {
        c.Type = type == SQL_SHORT ? ftSmallint : type == SQL_LONG ? ftInteger : ftLargeint;
      } else {
        // Currency holds every scaled 16- and 32-bit value of up to four decimals; the rest
        // keep their exact scaled integer.
        const bool currency = type != SQL_INT64 && v.sqlscale >= -4;
        c.Type = currency ? ftBCD : ftFMTBcd;
        c.Size = -v.sqlscale;
        c.Precision = type == SQL_SHORT ? 4 : type == SQL_LONG ? 9 : 18;
      }
      break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      c.Type = ftFloat;
      break;
    case SQL_TYPE_DATE:
      c.Type = ftDate;
      break;
    case SQL_TYPE_TIME:
      c.Type = ftTime;
      break;
    case SQL_TIMESTAMP:
      c.Type = ftDateTime;
      break;
    case SQL_TEXT:
    case SQL_VARYING:
      // Octets (character set 1) are bytes, not text.
      if ((v.sqlsubtype & 0xFF) == 1) {
        c.Type = type == SQL_TEXT ? ftBytes : ftVarBytes;
        c.Size = std::max<int>(1, v.sqllen);
        break;
      }
      c.Type = ftString;
      // Sizes count characters, as the database does.
      c.Size = std::max(1, v.sqllen / std::max(1, bytesPerChar));
      if (type == SQL_TEXT) c.DeclType = QStringLiteral("CHAR");
      break;
    case SQL_BLOB:
      c.Type = v.sqlsubtype == 1 ? ftMemo : ftBlob;
      break;
    case SQL_BOOLEAN:
      c.Type = ftBoolean;
      break;
    default:
      c.Type = ftUnknown;
      break;
  }
}

}  // namespace

struct TIBCursor::Impl {
  TIBDatabase* database = nullptr;
  TIBTransaction* transaction = nullptr;
  isc_stmt_handle stmt = 0;
  unsigned short dialect = 3;
  QByteArray codec;  // empty: UTF-8, or bytes as they are for NONE
  bool utf8 = true;  // the connection declares UTF-8
  int bytesPerChar = 4;
  std::vector<char> outArea, inArea;
  XSQLDA* out = nullptr;
  XSQLDA* in = nullptr;
  std::vector<std::vector<char>> outData;
  std::vector<short> outInd;
  std::vector<QByteArray> inData;
  std::vector<short> inInd;
  // The parameters' types as the server described them, before values were bound over them.
  struct Described {
    short Type = 0, Length = 0, Scale = 0, SubType = 0;
  };
  std::vector<Described> inDescribed;
  bool open = false;
  bool rowsStatement = false;

  static XSQLDA* MakeArea(std::vector<char>& area, int n) {
    area.assign(XSQLDA_LENGTH(std::max(n, 1)), 0);
    auto* da = reinterpret_cast<XSQLDA*>(area.data());
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<short>(std::max(n, 1));
    return da;
  }

  QString Decode(const char* data, int bytes) const {
    if (codec.isEmpty()) return QString::fromUtf8(data, bytes);
    QStringDecoder decoder(codec.constData());
    return decoder.isValid() ? decoder.decode(QByteArrayView(data, bytes))
                             : QString::fromLatin1(data, bytes);
  }
  QByteArray Encode(const QString& text) const {
    if (codec.isEmpty()) return text.toUtf8();
    QStringEncoder encoder(codec.constData());
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
  }

  QByteArray ReadBlob(ISC_QUAD id) const {
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_db_handle db = database->Handle();
    isc_tr_handle tr = transaction->Handle();
    isc_blob_handle blob = 0;
    if (isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr)) IBRaiseError(status);
    QByteArray bytes;
    char buffer[32768];
    for (;;) {
      unsigned short got = 0;
      ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof buffer, buffer);
      if (rc == 0 || status[1] == isc_segment) {
        bytes.append(buffer, got);
        continue;
      }
      if (status[1] == isc_segstr_eof) break;
      ISC_STATUS ignore[ISC_STATUS_LENGTH];
      isc_close_blob(ignore, &blob);
      IBRaiseError(status);
    }
    if (isc_close_blob(status, &blob)) IBRaiseError(status);
    return bytes;
  }
};

TIBCursor::TIBCursor(TIBDatabase* database, TIBTransaction* transaction, const QString& sql)
    : d_(std::make_unique<Impl>()) {
  transaction->CheckInTransaction();
  d_->database = database;
  d_->transaction = transaction;
  d_->dialect = static_cast<unsigned short>(database->SQLDialect());
  d_->codec = CodecName(database->CharacterSet());
  QString cs = database->CharacterSet();
  d_->utf8 = cs == QLatin1String("UTF8") || cs == QLatin1String("UNICODE_FSS");
  d_->bytesPerChar = cs == QLatin1String("UTF8") ? 4 : cs == QLatin1String("UNICODE_FSS") ? 3 : 1;

  ISC_STATUS status[ISC_STATUS_LENGTH];
  isc_db_handle db = database->Handle();
  isc_tr_handle tr = transaction->Handle();
  if (isc_dsql_allocate_statement(status, &db, &d_->stmt)) IBRaiseError(status);
  try {
    d_->out = Impl::MakeArea(d_->outArea, 1);
    d_->out->sqln = 1;
    QByteArray text = d_->Encode(sql);
    if (isc_dsql_prepare(status, &tr, &d_->stmt, 0, text.constData(), d_->dialect, d_->out))
      IBRaiseError(status);
    int n = d_->out->sqld;
    if (n > 1) {
      d_->out = Impl::MakeArea(d_->outArea, n);
      if (isc_dsql_describe(status, &d_->stmt, d_->dialect, d_->out)) IBRaiseError(status);
    }
    columns_.resize(static_cast<size_t>(n));
    d_->outData.resize(static_cast<size_t>(n));
    d_->outInd.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      XSQLVAR& v = d_->out->sqlvar[i];
      // The server gives names in the connection's character set, as it gives text; a name
      // ends at its length or its first NUL.
      const int nameBytes = static_cast<int>(
          qstrnlen(v.aliasname,
                   static_cast<uint>(std::clamp<int>(v.aliasname_length, 0, sizeof v.aliasname))));
      DescribeColumn(v, d_->bytesPerChar, d_->Decode(v.aliasname, nameBytes),
                     columns_[static_cast<size_t>(i)]);
      const int tableBytes = static_cast<int>(qstrnlen(
          v.relname, static_cast<uint>(std::clamp<int>(v.relname_length, 0, sizeof v.relname))));
      columns_[static_cast<size_t>(i)].Table = d_->Decode(v.relname, tableBytes);
      int room = v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
      d_->outData[static_cast<size_t>(i)].assign(static_cast<size_t>(std::max(room, 8)), 0);
      v.sqldata = d_->outData[static_cast<size_t>(i)].data();
      v.sqlind = &d_->outInd[static_cast<size_t>(i)];
    }
    d_->rowsStatement = n > 0;

    d_->in = Impl::MakeArea(d_->inArea, 1);
    if (isc_dsql_describe_bind(status, &d_->stmt, d_->dialect, d_->in)) IBRaiseError(status);
    int p = d_->in->sqld;
    if (p > 1) {
      d_->in = Impl::MakeArea(d_->inArea, p);
      if (isc_dsql_describe_bind(status, &d_->stmt, d_->dialect, d_->in)) IBRaiseError(status);
    }
    d_->inData.assign(static_cast<size_t>(p), QByteArray());
    d_->inInd.assign(static_cast<size_t>(p), -1);
    d_->inDescribed.clear();
    for (int i = 0; i < p; ++i) {
      const XSQLVAR& v = d_->in->sqlvar[i];
      d_->inDescribed.push_back(
          {static_cast<short>(v.sqltype & ~1), v.sqllen, v.sqlscale, v.sqlsubtype});
    }
    for (int i = 0; i < p; ++i) {
      XSQLVAR& v = d_->in->sqlvar[i];
      // Unbound parameters are NULL until a value comes.
      v.sqltype = static_cast<short>(SQL_TEXT | 1);
      v.sqlsubtype = 0;
      v.sqlscale = 0;
      v.sqllen = 0;
      v.sqldata = nullptr;
      v.sqlind = &d_->inInd[static_cast<size_t>(i)];
    }
  } catch (...) {
    ISC_STATUS ignore[ISC_STATUS_LENGTH];
    isc_dsql_free_statement(ignore, &d_->stmt, DSQL_drop);
    throw;
  }
}

TIBCursor::~TIBCursor() {
  ISC_STATUS status[ISC_STATUS_LENGTH];
  // The attachment may be gone already; a failing free must not escape.
  if (d_->stmt && d_->database->Handle()) isc_dsql_free_statement(status, &d_->stmt, DSQL_drop);
}

bool TIBCursor::TextIsUtf8() const { return d_->utf8; }

int TIBCursor::ParamCount() const { return d_->in->sqld; }

void TIBCursor::Bind(int index, const Variant& value, TFieldType type) {
  if (index < 1 || index > ParamCount())
    throw EDatabaseError(QStringLiteral("Parameter index %1 out of range").arg(index));
  Close();
  auto i = static_cast<size_t>(index - 1);
  XSQLVAR& v = d_->in->sqlvar[i];
  QByteArray& data = d_->inData[i];
  v.sqlscale = 0;
  v.sqlsubtype = 0;
  if (value.IsNull() || value.IsEmpty()) {
    d_->inInd[i] = -1;
    v.sqltype = static_cast<short>(SQL_TEXT | 1);
    v.sqllen = 0;
    data.clear();
    v.sqldata = data.data();
    return;
  }
  d_->inInd[i] = 0;
  auto put = [&](short sqltype, const void* bytes, int size) {
    v.sqltype = static_cast<short>(sqltype | 1);
    data = QByteArray(static_cast<const char*>(bytes), size);
    v.sqllen = static_cast<short>(size);
    v.sqldata = data.data();
  };
  if (type == ftUnknown) {
    switch (value.VarType()) {
      case varBoolean:
        type = ftBoolean;
        break;
      case varInteger:
      case varInt64:
        type = ftLargeint;
        break;
      case varDouble:
        type = ftFloat;
        break;
      case varCurrency:
        type = ftBCD;
        break;
      case varFMTBcd:
        type = ftFMTBcd;
        break;
      case varDate:
        type = ftDateTime;
        break;
      default:
        type = ftString;
        break;
    }
  }
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
      ISC_INT64 n = value.AsInt64();
      put(SQL_INT64, &n, 8);
      break;
    }
    case ftBoolean: {
      FB_BOOLEAN b = value.AsBoolean() ? FB_TRUE : FB_FALSE;
      put(SQL_BOOLEAN, &b, 1);
      break;
    }
    case ftFloat: {
      double f = value.AsDouble();
      put(SQL_DOUBLE, &f, 8);
      break;
    }
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      // The exact value as a scaled 64-bit integer; one that needs more digits goes as its
      // text, which the server reads as a number.
      // The scale is that of the digits taken: the text drops trailing zeros that the
      // decimal's own scale (four for Currency) still counts.
      const TBcd bcd = value.AsBcd();
      const QString text = BcdToText(bcd);
      const qsizetype point = text.indexOf(u'.');
      const int scale = point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
      bool fits = false;
      ISC_INT64 n = QString(text).remove(u'.').toLongLong(&fits);
      if (fits && scale <= 18) {
        put(SQL_INT64, &n, 8);
        v.sqlscale = static_cast<short>(-scale);
      } else {
        const QByteArray latin = text.toLatin1();
        put(SQL_TEXT, latin.constData(), static_cast<int>(latin.size()));
      }
      break;
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      double day = 0, time = 0;
      SplitDateTime(value.AsDouble(), day, time);
      ISC_TIMESTAMP ts;
      ts.timestamp_date = static_cast<ISC_DATE>(day) + kDateShift;
      ts.timestamp_time = static_cast<ISC_TIME>(std::llround(time * kTimeUnitsPerDay));
      if (type == ftDate) {
        put(SQL_TYPE_DATE, &ts.timestamp_date, 4);
      } else if (type == ftTime) {
        put(SQL_TYPE_TIME, &ts.timestamp_time, 4);
      } else {
        put(SQL_TIMESTAMP, &ts, 8);
      }
      break;
    }
    default: {
      QByteArray text = type == ftBlob || type == ftBytes || type == ftVarBytes
                            ? value.AsString().toLatin1()
                            : d_->Encode(value.AsString());
      if (text.size() > 32765)
        throw EDatabaseError(
            QStringLiteral("Parameter value too long (%1 bytes)").arg(text.size()));
      put(SQL_TEXT, text.constData(), static_cast<int>(text.size()));
      break;
    }
  }
}

void TIBCursor::Close() {
  if (!d_->open) return;
  d_->open = false;
  ISC_STATUS status[ISC_STATUS_LENGTH];
  if (d_->database->Handle()) isc_dsql_free_statement(status, &d_->stmt, DSQL_close);
}

QString TIBCursor::ParamMisfit(int index, const Variant& value) const {
  if (index < 1 || index > static_cast<int>(d_->inDescribed.size()) || value.IsNull() ||
      value.IsEmpty())
    return QString();
  const Impl::Described& d = d_->inDescribed[static_cast<size_t>(index - 1)];
  try {
    const QString scaled =
        d.Scale < 0 ? QStringLiteral(" с %1 знаками после запятой").arg(-d.Scale) : QString();
    auto outside = [&](double limit, const char* name) {
      const double v = std::fabs(value.AsDouble()) * std::pow(10.0, -d.Scale);
      return v > limit ? QString::fromLatin1(name) + scaled : QString();
    };
    switch (d.Type) {
      case SQL_SHORT:
        return outside(32767.0, "SMALLINT");
      case SQL_LONG:
        return outside(2147483647.0, "INTEGER");
      case SQL_INT64:
        return outside(9223372036854775807.0, "BIGINT");
      case SQL_FLOAT:
        return outside(3.402823466e38, "FLOAT");
      case SQL_TEXT:
      case SQL_VARYING: {
        // The length is in bytes of the character set: UTF8 takes four per character.
        const int charset = d.SubType & 0xFF;
        const int perChar = charset == 4 ? 4 : charset == 3 ? 3 : 1;
        const int limit = d.Length / perChar;
        return value.AsString().toUcs4().size() > limit
                   ? QStringLiteral("текст длиной до %1 знаков").arg(limit)
                   : QString();
      }
      default:
        return QString();
    }
  } catch (const Exception&) {
    return QString();
  }
}

void TIBCursor::Execute() {
  Close();
  ResetRows(true);
  d_->transaction->CheckInTransaction();
  ISC_STATUS status[ISC_STATUS_LENGTH];
  isc_tr_handle tr = d_->transaction->Handle();
  if (isc_dsql_execute(status, &tr, &d_->stmt, d_->dialect, d_->in)) IBRaiseError(status);
  if (d_->rowsStatement) {
    d_->open = true;
    ResetRows(false);
  }
}

int TIBCursor::ExecuteNoRows() {
  Execute();
  Close();
  // The statement's record counts: updates, deletes and inserts.
  static const char items[] = {isc_info_sql_records};
  char info[64];
  ISC_STATUS status[ISC_STATUS_LENGTH];
  if (isc_dsql_sql_info(status, &d_->stmt, sizeof items, items, sizeof info, info)) return -1;
  if (info[0] != isc_info_sql_records) return -1;
  int changed = 0;
  const char* p = info + 3;
  while (*p != isc_info_end && p < info + sizeof info - 3) {
    char item = *p++;
    short len = static_cast<short>(isc_vax_integer(p, 2));
    p += 2;
    int count = static_cast<int>(isc_vax_integer(p, len));
    p += len;
    if (item == isc_info_req_update_count || item == isc_info_req_delete_count ||
        item == isc_info_req_insert_count)
      changed += count;
  }
  return changed;
}

bool TIBCursor::ReadRow(std::vector<char>& out) {
  if (!d_->open) return false;
  ISC_STATUS status[ISC_STATUS_LENGTH];
  ISC_STATUS rc = isc_dsql_fetch(status, &d_->stmt, d_->dialect, d_->out);
  if (rc == 100) {
    Close();
    return false;
  }
  if (rc) IBRaiseError(status);
  out.clear();
  for (size_t i = 0; i < columns_.size(); ++i) {
    const XSQLVAR& v = d_->out->sqlvar[i];
    if ((v.sqltype & 1) && *v.sqlind < 0) {
      TRowEncoder::Null(out);
      continue;
    }
    const TCursorColumn& c = columns_[i];
    const char* p = v.sqldata;
    const int type = v.sqltype & ~1;
    qint64 whole = 0;
    if (type == SQL_SHORT)
      whole = *reinterpret_cast<const ISC_SHORT*>(p);
    else if (type == SQL_LONG)
      whole = *reinterpret_cast<const ISC_LONG*>(p);
    else if (type == SQL_INT64)
      std::memcpy(&whole, p, 8);
    switch (c.Type) {
      case ftSmallint:
      case ftInteger:
      case ftLargeint:
        TRowEncoder::Int(out, whole);
        break;
      case ftBCD:
        TRowEncoder::Cell(out, [&] {
          qint64 scaled = 0;
          if (!Rescale(whole, -v.sqlscale, 4, scaled))
            RaiseValueOverflow(ScaledDecimalText(whole, -v.sqlscale, u'.', false), c.Name, c.Type);
          TRowEncoder::Scaled(out, scaled);
        });
        break;
      case ftFMTBcd:
        TRowEncoder::Bcd(out, BcdFromScaled(whole, -v.sqlscale));
        break;
      case ftBoolean:
        TRowEncoder::Int(out, *reinterpret_cast<const FB_BOOLEAN*>(p) ? 1 : 0);
        break;
      case ftFloat: {
        double f;
        if (type == SQL_FLOAT)
          f = *reinterpret_cast<const float*>(p);
        else if (type == SQL_DOUBLE || type == SQL_D_FLOAT)
          std::memcpy(&f, p, 8);
        else
          f = static_cast<double>(whole) / static_cast<double>(Pow10(-v.sqlscale));
        TRowEncoder::Float(out, f);
        break;
      }
      case ftDate: {
        ISC_DATE d;
        std::memcpy(&d, p, 4);
        TRowEncoder::Native32(out, TDateTimeRec::DateToNative(d - kDateShift));
        break;
      }
      case ftTime: {
        ISC_TIME t;
        std::memcpy(&t, p, 4);
        TRowEncoder::Native32(out, TDateTimeRec::TimeToNative(t / kTimeUnitsPerDay));
        break;
      }
      case ftDateTime: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, 8);
        const double dt = ComposeDateTime(static_cast<double>(ts.timestamp_date - kDateShift),
                                          ts.timestamp_time / kTimeUnitsPerDay);
        TRowEncoder::Native64(out, TDateTimeRec::DateTimeToNative(dt));
        break;
      }
      case ftString: {
        const char* text = p;
        int bytes = v.sqllen;
        if (type == SQL_VARYING) {
          bytes = *reinterpret_cast<const short*>(p);
          text = p + 2;
        } else {
          // CHAR values come padded with blanks to their full width.
          while (bytes > 0 && text[bytes - 1] == ' ') --bytes;
        }
        if (d_->codec.isEmpty()) {
          TRowEncoder::Utf8String(out, text, bytes);
        } else {
          QByteArray utf8 = d_->Decode(text, bytes).toUtf8();
          TRowEncoder::Utf8String(out, utf8.constData(), static_cast<int>(utf8.size()));
        }
        break;
      }
      case ftBytes:
      case ftVarBytes: {
        const bool varying = type == SQL_VARYING;
        const int bytes = varying ? *reinterpret_cast<const short*>(p) : v.sqllen;
        TRowEncoder::Bytes(out, varying ? p + 2 : p, bytes);
        break;
      }
      case ftMemo:
      case ftBlob: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        QByteArray bytes = d_->ReadBlob(id);
        // Memos are kept as UTF-8 in the cache.
        if (c.Type == ftMemo && !d_->codec.isEmpty())
          bytes = d_->Decode(bytes.constData(), static_cast<int>(bytes.size())).toUtf8();
        TRowEncoder::Bytes(out, bytes.constData(), bytes.size());
        break;
      }
      default:
        TRowEncoder::Null(out);
        break;
    }
  }
  return true;
}

}  // namespace quarnel
