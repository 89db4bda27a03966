#include "platform/rtl/mask_text.h"

#include "platform/rtl/formatting.h"

namespace quarnel {

namespace {

constexpr QLatin1Char kFieldSeparator(';');
constexpr QLatin1Char kLiteralDirective('\\');
constexpr QLatin1Char kNoSave('0');
constexpr QLatin1Char kDefaultBlank('_');
constexpr QLatin1Char kFormatBlank(' ');

bool IsPosition(TMaskCharType t) {
  return t == TMaskCharType::mcMask || t == TMaskCharType::mcMaskOpt;
}

bool IsLiteral(TMaskCharType t) {
  return t == TMaskCharType::mcLiteral || t == TMaskCharType::mcIntlLiteral;
}

// Without saved literals: insert the literals into the entered characters.
QString InsertLiterals(const QString& editMask, const QString& value, const TFormatSettings& fs) {
  QString result = value;
  const int maskLength = int(editMask.size());
  if (!(MaskGetCurrentDirectives(editMask, 0) & mdReverseDir)) {
    // From the start; missing positions become trailing blanks.
    int offset = 0;
    for (int m = 0; m < maskLength; ++m) {
      const TMaskCharType t = MaskGetCharType(editMask, m);
      if (IsLiteral(t)) {
        result.insert(std::min(offset, int(result.size())), MaskIntlLiteralToChar(editMask[m], fs));
        ++offset;
      } else if (IsPosition(t)) {
        if (offset >= result.size()) result += kFormatBlank;
        ++offset;
      }
    }
    return result;
  }
  // From the end; missing positions become leading blanks.
  int offset = int(result.size());  // characters not yet matched, counted from the start
  for (int m = maskLength - 1; m >= 0; --m) {
    const TMaskCharType t = MaskGetCharType(editMask, m);
    if (IsLiteral(t)) {
      result.insert(offset, MaskIntlLiteralToChar(editMask[m], fs));
    } else if (IsPosition(t)) {
      if (offset < 1)
        result.prepend(kFormatBlank);
      else
        --offset;
    }
  }
  return result;
}

// With saved literals: each run of positions takes the value's characters up to the literal
// that ends it, padded to its length.
QString PadSavedLiterals(const QString& editMask, const QString& value, const TFormatSettings& fs) {
  const bool reverse = MaskGetCurrentDirectives(editMask, 0) & mdReverseDir;
  QString result;
  int v = 0;
  const int maskLength = int(editMask.size());
  int m = 0;
  while (m < maskLength) {
    const TMaskCharType t = MaskGetCharType(editMask, m);
    if (IsLiteral(t)) {
      const QChar literal = MaskIntlLiteralToChar(editMask[m], fs);
      result += literal;
      if (v < value.size() && value[v] == literal) ++v;
      ++m;
      continue;
    }
    if (!IsPosition(t)) {
      ++m;
      continue;
    }
    // A run of positions (directives inside it do not break it).
    int positions = 0;
    int end = m;
    QChar stop;
    for (; end < maskLength; ++end) {
      const TMaskCharType e = MaskGetCharType(editMask, end);
      if (IsPosition(e)) {
        ++positions;
      } else if (IsLiteral(e)) {
        stop = MaskIntlLiteralToChar(editMask[end], fs);
        break;
      } else if (e != TMaskCharType::mcDirective) {
        break;
      }
    }
    QString run;
    while (run.size() < positions && v < value.size() && (stop.isNull() || value[v] != stop))
      run += value[v++];
    const QString pad(positions - int(run.size()), kFormatBlank);
    result += reverse ? pad + run : run + pad;
    m = end;
  }
  return result;
}

}  // namespace

TMaskCharType MaskGetCharType(const QString& editMask, int maskOffset) {
  const int length = int(editMask.size());
  if (maskOffset < 0 || maskOffset >= length) return TMaskCharType::mcNone;
  const QChar c = editMask[maskOffset];
  const bool escaped = maskOffset > 0 && editMask[maskOffset - 1] == kLiteralDirective &&
                       !(maskOffset > 1 && editMask[maskOffset - 2] == kLiteralDirective);
  if (escaped) return TMaskCharType::mcLiteral;
  const bool inFieldArea = length >= 4 && maskOffset >= length - 4;
  if (c == kFieldSeparator && inFieldArea) return TMaskCharType::mcFieldSeparator;
  if (inFieldArea && maskOffset > 0 && editMask[maskOffset - 1] == kFieldSeparator &&
      !(maskOffset > 1 && editMask[maskOffset - 2] == kLiteralDirective))
    return TMaskCharType::mcField;
  switch (c.unicode()) {
    case ':':
    case '/':
      return TMaskCharType::mcIntlLiteral;
    case '!':
    case '>':
    case '<':
    case '\\':
      return TMaskCharType::mcDirective;
    case 'l':
    case 'a':
    case 'c':
    case '9':
    case '#':
      return TMaskCharType::mcMaskOpt;
    case 'L':
    case 'A':
    case 'C':
    case '0':
      return TMaskCharType::mcMask;
    default:
      return TMaskCharType::mcLiteral;
  }
}

TMaskDirectives MaskGetCurrentDirectives(const QString& editMask, int maskOffset) {
  TMaskDirectives result;
  for (int i = 0; i < editMask.size(); ++i) {
    const QChar c = editMask[i];
    if (MaskGetCharType(editMask, i) != TMaskCharType::mcDirective) continue;
    if (c == QLatin1Char('!')) {
      result |= mdReverseDir;
    } else if (c == QLatin1Char('>') && i < maskOffset) {
      result &= ~TMaskDirectives(mdLowerCase);
      // "<>" switches case conversion off.
      if (!(i > 0 && editMask[i - 1] == QLatin1Char('<'))) result |= mdUpperCase;
    } else if (c == QLatin1Char('<') && i < maskOffset) {
      result &= ~TMaskDirectives(mdUpperCase);
      result |= mdLowerCase;
    }
  }
  if (MaskGetCharType(editMask, maskOffset) == TMaskCharType::mcLiteral) result |= mdLiteralChar;
  return result;
}

QChar MaskIntlLiteralToChar(QChar c, const TFormatSettings& fs) {
  if (c == QLatin1Char(':')) return fs.TimeSeparator;
  if (c == QLatin1Char('/')) return fs.DateSeparator;
  return c;
}

bool MaskGetMaskSave(const QString& editMask) {
  const int length = int(editMask.size());
  if (length < 4) return true;
  int last = -1;
  int first = -1;
  for (int i = length - 1; i >= 0 && i >= length - 4 && first < 0; --i) {
    if (MaskGetCharType(editMask, i) != TMaskCharType::mcFieldSeparator) continue;
    if (last < 0)
      last = i;
    else
      first = i;
  }
  if (first < 0) first = last;
  if (first >= 0 && first + 1 < length) return editMask[first + 1] != kNoSave;
  return true;
}

QChar MaskGetMaskBlank(const QString& editMask) {
  const int length = int(editMask.size());
  // A blank field counts only behind a save field.
  if (length >= 4 && MaskGetCharType(editMask, length - 2) == TMaskCharType::mcFieldSeparator &&
      (MaskGetCharType(editMask, length - 3) == TMaskCharType::mcFieldSeparator ||
       MaskGetCharType(editMask, length - 4) == TMaskCharType::mcFieldSeparator))
    return editMask[length - 1];
  return kDefaultBlank;
}

QString FormatMaskText(const QString& editMask, const QString& value, const TFormatSettings& fs) {
  if (editMask.isEmpty()) return value;
  return MaskGetMaskSave(editMask) ? PadSavedLiterals(editMask, value, fs)
                                   : InsertLiterals(editMask, value, fs);
}

QString FormatMaskText(const QString& editMask, const QString& value) {
  return FormatMaskText(editMask, value, DefaultFormatSettings());
}

}  // namespace quarnel
