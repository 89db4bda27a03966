#include "engine/views/display_format.h"

#include "engine/model/ascii_digit.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

// The fixed patterns of the localised tables; subtypes outside 0..3 have none.
QString TablePattern(const std::array<QString, 4>& table, int subtype) {
  return subtype >= 0 && subtype < 4 ? table[size_t(subtype)] : QString();
}

// An exact decimal in the patterns that stand for the float formats, every digit kept.
QString FormatDecimal(const TBcd& value, int subtype, int decimals, const QString& pattern) {
  const QString hashes(decimals, u'#');
  const QString zeros(decimals, u'0');
  switch (subtype) {
    case 0:
      return FormatBcd(QStringLiteral("##0.") + hashes, value);
    case 1:
      return FormatBcd(QStringLiteral("0.") + zeros, value);
    case 2:
      return FormatBcd(QStringLiteral("#,##0.") + hashes, value);
    case 3:
      return FormatBcd(QStringLiteral("#,##0.") + zeros, value);
    case jqCustomFormatSubtype:
      return FormatBcd(pattern, value);
    default:
      return QString();
  }
}

QString FormatNumber(const Variant& value, int subtype, int decimals, const QString& pattern) {
  if (value.VarType() == varFMTBcd) return FormatDecimal(value.AsBcd(), subtype, decimals, pattern);
  // A number as text (a total as a database driver delivers it, a text column) carries a point
  // whatever the format's separator is: it is read with either, every digit kept, and printed
  // with the format's own, rather than left as it came.
  if (VarIsStr(value)) {
    TBcd number;
    if (TryTextToBcd(value.AsString(), number, u',') == TBcdParse::Ok)
      return FormatDecimal(number, subtype, decimals, pattern);
  }
  // A 64-bit integer keeps every digit: a double would round it to 15.
  if (value.VarType() == varInt64)
    return FormatDecimal(BcdFromInt64(value.AsInt64()), subtype, decimals, pattern);
  const double v = value.AsDouble();
  const QString hashes(decimals, u'#');
  switch (subtype) {
    case 0:
      return FormatFloat(QStringLiteral("##0.") + hashes, v);
    case 1:
      return FloatToStrF(v, TFloatFormat::ffFixed, 15, decimals);
    case 2:
      return FormatFloat(QStringLiteral("#,##0.") + hashes, v);
    case 3:
      return FloatToStrF(v, TFloatFormat::ffNumber, 15, decimals);
    case jqCustomFormatSubtype:
      return FormatFloat(pattern, v);
    default:
      return QString();
  }
}

// A value without a format: a time of day alone (a date-time of the base date, as a time
// column gives) prints without the base date.
QString PlainText(const Variant& value) {
  if (value.VarType() == varDate && !value.IsDateOnly()) {
    const TDateTime moment = value.AsDateTime();
    if (moment >= 0 && moment < 1) return TimeToStr(moment);
  }
  return VarToStr(value);
}

}  // namespace

QString jqFormatValue(const Variant& value, qint32 code, const QString& pattern) {
  if (value.IsEmpty() || value.IsNull()) return QString();
  if (VarIsStr(value) && Trim(value.AsString()).isEmpty()) return QString();
  const int category = jqFormatCategory(code);
  const int subtype = jqFormatSubtype(code);
  const int decimals = jqFormatDecimals(code);
  if (category > fcBoolean) return QString();
  try {
    switch (category) {
      case fcNumber: {
        // The number is formatted, and a text value read, with the code's separator; a code
        // without one keeps the locale's rather than putting a NUL character into the text.
        TFormatSettings fs = DefaultFormatSettings();
        if (const int sep = jqFormatSeparator(code))
          fs.DecimalSeparator = CodePageToChar(TCodePage::Cp1251, static_cast<unsigned char>(sep));
        const TDefaultFormatSettingsScope scope(fs);
        return FormatNumber(value, subtype, decimals, pattern);
      }
      case fcDate:
        if (subtype == 3)
          return FormatDateTime(DefaultFormatSettings().LongDateFormat, value.AsDateTime());
        return FormatDateTime(
            subtype == jqCustomFormatSubtype ? pattern : TablePattern(jqDateFormats, subtype),
            value.AsDateTime());
      case fcTime:
        return FormatDateTime(
            subtype == jqCustomFormatSubtype ? pattern : TablePattern(jqTimeFormats, subtype),
            value.AsDateTime());
      case fcBoolean: {
        const QString texts =
            subtype == jqCustomFormatSubtype ? pattern : TablePattern(jqBooleanFormats, subtype);
        const qsizetype semicolon = texts.indexOf(u';');
        const QString falseText = semicolon < 0 ? texts : texts.left(semicolon);
        const QString trueText = semicolon < 0 ? QString() : texts.mid(semicolon + 1);
        return value.AsInteger() != 0 ? trueText : falseText;
      }
      default:
        return PlainText(value);
    }
  } catch (const Exception&) {
    return PlainText(value);
  }
}

void jqParseFormatPart(const QString& formatPart, qint32& code, QString& pattern) {
  QString f = formatPart;
  const QChar first = f.isEmpty() ? QChar() : f.at(0);
  if (jqIsAsciiDigit(first) || first == u'N' || first == u'n') {
    if (jqIsAsciiDigit(first)) f.prepend(u'N');
    const bool fixed = f.size() > 1 && jqIsAsciiDigit(f.at(1));
    int separator = 0;
    int decimals = 0;
    // The separator is the last ",", "-" or "." from the second character on; it is written as
    // "." so that the pattern language sees its decimal point. A quoted literal is text: its
    // characters are never the separator.
    std::vector<bool> quoted(static_cast<size_t>(f.size()), false);
    QChar quote;
    for (qsizetype k = 1; k < f.size(); ++k) {
      const QChar c = f.at(k);
      if (!quote.isNull()) {
        quoted[static_cast<size_t>(k)] = true;
        if (c == quote) quote = QChar();
      } else if (c == u'"' || c == u'\'') {
        quoted[static_cast<size_t>(k)] = true;
        quote = c;
      }
    }
    for (qsizetype k = f.size() - 1; k >= 1; --k) {
      const QChar c = f.at(k);
      if (quoted[static_cast<size_t>(k)]) continue;
      if (c == u',' || c == u'-' || c == u'.') {
        separator = CharToCodePage(TCodePage::Cp1251, c.unicode());
        f[k] = u'.';
        if (fixed) decimals = StrToIntDef(f.mid(k + 1), 0);
        break;
      }
    }
    code = jqMakeFormat(fcNumber, fixed ? 1 : 0, 0, 0) + decimals * 256 + separator;
    if (!fixed) {
      code = jqMakeFormat(fcNumber, jqCustomFormatSubtype, 0, 0) + separator;
      pattern = f.mid(1);
    }
  } else if (first == u'D' || first == u'd' || first == u'T' || first == u't') {
    code = jqMakeFormat(fcDate, jqCustomFormatSubtype, 0, 0);
    pattern = f.mid(1);
  } else if (first == u'B' || first == u'b') {
    code = jqMakeFormat(fcBoolean, jqCustomFormatSubtype, 0, 0);
    pattern = f.mid(1);
  } else {
    pattern = f;
  }
}

QString jqEvaluateBracket(const QString& inner,
                          const std::function<Variant(const QString& expression)>& evaluate,
                          bool skipFormatting, Variant* value) {
  qint32 code = jqCurView ? jqCurView->Format : 0;
  QString pattern = jqCurView ? jqCurView->FormatStr : QString();
  QString expression = inner;
  const qsizetype hash = inner.contains(u'#') ? inner.indexOf(QStringLiteral(" #")) : -1;
  if (hash >= 0) {
    expression = inner.left(hash);
    jqParseFormatPart(inner.mid(hash + 2), code, pattern);
  }
  Variant v = evaluate ? evaluate(expression) : Variant(0);
  if (value) *value = v;
  const auto* memo = dynamic_cast<const TjqMemoView*>(jqCurView);
  if (memo && (memo->Flags & TjqMemoView::flHideZeros) && !VarIsStr(v)) {
    try {
      if (v == Variant(0)) v = QString();
    } catch (const Exception&) {
      // A value that cannot be compared with 0 is shown as it is.
    }
  }
  if (skipFormatting) return QString();
  return jqFormatValue(v, code, pattern);
}

}  // namespace quarnel
