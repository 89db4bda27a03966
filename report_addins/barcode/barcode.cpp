#include "report_addins/barcode/barcode.h"

#include <QList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

const std::array<TjqBarcodeTypeInfo, jqBarcodeTypeCount> jqBarcodeTypeInfo = {{
    {"2_5_interleaved", true},
    {"2_5_industrial", true},
    {"2_5_matrix", true},
    {"Code39", false},
    {"Code39 Extended", false},
    {"Code128A", false},
    {"Code128B", false},
    {"Code128C", true},
    {"Code93", false},
    {"Code93 Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codebar", false},
    {"EAN8", true},
    {"EAN13", true},
    {"UPC_A", true},
    {"UPC_E0", true},
    {"UPC_E1", true},
    {"UPC Supp2", true},
    {"UPC Supp5", true},
    {"EAN128A", false},
    {"EAN128B", false},
    {"EAN128C", true},
}};

namespace {

// Element widths of the EAN/UPC digits, space first for the L code.
constexpr const char* kEanWidths[10] = {"3211", "2221", "2122", "1411", "1132",
                                        "1231", "1114", "1312", "1213", "3112"};
// EAN-13 first digit: A = L code, B = G code of digits 2..7.
constexpr const char* kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                          "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E number system 0 by check digit: E = G code, o = L code. The 5-digit supplement reads
// letters 2..6 of the row of its own check digit.
constexpr const char* kUpcEParity[10] = {"EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo",
                                         "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE"};
// 2 of 5: "1" = wide.
constexpr const char* k25Bits[10] = {"00110", "10001", "01001", "11000", "00101",
                                     "10100", "01100", "00011", "10010", "01010"};

struct Code39Rec {
  char Ch;
  const char* Wide;  // bar, space, bar, ... "1" = wide
  int Check;
};
constexpr Code39Rec kCode39[44] = {
    {'0', "000110100", 0},  {'1', "100100001", 1},  {'2', "001100001", 2},  {'3', "101100000", 3},
    {'4', "000110001", 4},  {'5', "100110000", 5},  {'6', "001110000", 6},  {'7', "000100101", 7},
    {'8', "100100100", 8},  {'9', "001100100", 9},  {'A', "100001001", 10}, {'B', "001001001", 11},
    {'C', "101001000", 12}, {'D', "000011001", 13}, {'E', "100011000", 14}, {'F', "001011000", 15},
    {'G', "000001101", 16}, {'H', "100001100", 17}, {'I', "001001100", 18}, {'J', "000011100", 19},
    {'K', "100000011", 20}, {'L', "001000011", 21}, {'M', "101000010", 22}, {'N', "000010011", 23},
    {'O', "100010010", 24}, {'P', "001010010", 25}, {'Q', "000000111", 26}, {'R', "100000110", 27},
    {'S', "001000110", 28}, {'T', "000010110", 29}, {'U', "110000001", 30}, {'V', "011000001", 31},
    {'W', "111000000", 32}, {'X', "010010001", 33}, {'Y', "110010000", 34}, {'Z', "011010000", 35},
    {'-', "010000101", 36}, {'.', "110000100", 37}, {' ', "011000100", 38}, {'*', "010010100", 0},
    {'$', "010101000", 39}, {'/', "010100010", 40}, {'+', "010001010", 41}, {'%', "000101010", 42},
};

// Code 93 values 0..46; "[", "]", "{", "}" stand for the shifts ($), (%), (/), (+).
constexpr char kCode93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
constexpr const char* kCode93Widths[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};

// Code 128 values 0..102, then the starts A, B, C (103..105).
constexpr const char* kCode128Widths[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
constexpr const char* kCode128Stop = "2331112";
constexpr int kFnc1 = 102;

// PostNet bars of weights 7, 4, 2, 1, 0: "1" = tall.
constexpr const char* kPostNetBits[10] = {"11000", "00011", "00101", "00110", "01001",
                                          "01010", "01100", "10001", "10010", "10100"};

struct CodabarRec {
  char Ch;
  const char* Wide;  // bar, space, bar, ... "1" = wide
};
constexpr CodabarRec kCodabar[20] = {
    {'1', "0000110"}, {'2', "0001001"}, {'3', "1100000"}, {'4', "0010010"}, {'5', "1000010"},
    {'6', "0100001"}, {'7', "0100100"}, {'8', "0110000"}, {'9', "1001000"}, {'0', "0000011"},
    {'-', "0001100"}, {'$', "0011000"}, {':', "1000101"}, {'/', "1010001"}, {'.', "1010100"},
    {'+', "0010101"}, {'A', "0011010"}, {'B', "0101001"}, {'C', "0001011"}, {'D', "0001110"},
};

// Alternating bar/space elements of two widths: bars "5"/"6", spaces "0"/"1".
QString WideNarrow(const char* wide) {
  QString out;
  for (int i = 0; wide[i]; ++i) out += QChar((i % 2 == 0 ? '5' : '0') + (wide[i] == '1'));
  return out;
}

// A width string ("1".."4", bar first) as a pattern string.
QString WidthsToPattern(const QString& widths) {
  QString out;
  out.reserve(widths.size());
  for (int i = 0; i < widths.size(); ++i)
    out += QChar((i % 2 == 0 ? '5' : '0') + widths[i].unicode() - '1');
  return out;
}

// The EAN/UPC codes of a digit: L starts with a space, R with a bar, G is R backwards.
QString EanL(int digit) { return WidthsToPattern(QStringLiteral("1") + kEanWidths[digit]).mid(1); }
QString EanR(int digit) { return WidthsToPattern(QLatin1String(kEanWidths[digit])); }
QString EanG(int digit) {
  QString g = EanR(digit);
  std::reverse(g.begin(), g.end());
  return g;
}

int DigitAt(const QString& s, int i) { return s[i].unicode() - '0'; }

bool IsDigits(const QString& s) {
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The full-ASCII entry of a character code 0..127 in Code 39's own characters.
QString FullAscii39(int code) {
  if (code == 0) return QStringLiteral("%U");
  if (code <= 26) return QStringLiteral("$") + QChar('A' + code - 1);
  if (code <= 31) return QStringLiteral("%") + QChar('A' + code - 27);
  if (code == 32) return QStringLiteral(" ");
  if (code <= 47) return QStringLiteral("/") + QChar('A' + code - 33);
  if (code <= 57) return QString(QChar(code));
  if (code == 58) return QStringLiteral("/Z");
  if (code <= 63) return QStringLiteral("%") + QChar('F' + code - 59);
  if (code == 64) return QStringLiteral("%V");
  if (code <= 90) return QString(QChar(code));
  if (code <= 95) return QStringLiteral("%") + QChar('K' + code - 91);
  if (code == 96) return QStringLiteral("%W");
  if (code <= 122) return QStringLiteral("+") + QChar('A' + code - 97);
  return QStringLiteral("%") + QChar('P' + code - 123);
}

// The supplements' check digit: weights 3 and 9 from the last digit, not complemented.
int SupplementCheck(const QString& digits) {
  int sum = 0;
  for (int i = 0; i < digits.size(); ++i) {
    const int fromEnd = digits.size() - i;
    sum += DigitAt(digits, i) * (fromEnd % 2 == 1 ? 3 : 9);
  }
  return sum % 10;
}

// The digit sum of twice a decimal number of any length.
int DoubledDigitSum(const QString& number) {
  int sum = 0;
  int carry = 0;
  for (int i = int(number.size()) - 1; i >= 0; --i) {
    const int v = DigitAt(number, i) * 2 + carry;
    sum += v % 10;
    carry = v / 10;
  }
  return sum + carry;
}

// A text as a message quotes it: its start when it is long.
QString Quoted(const QString& text) {
  constexpr qsizetype kShown = 40;
  return QStringLiteral("«%1»").arg(text.size() <= kShown ? text
                                                          : text.left(kShown) + QStringLiteral("…"));
}

Exception WrongLength(const char* type, qsizetype length, int needed) {
  return Exception(QStringLiteral("Неверная длина текста штрихкода %1: %2 цифр вместо %3 (не "
                                  "задан способ расчета контрольной цифры)")
                       .arg(QLatin1String(type))
                       .arg(length)
                       .arg(needed));
}

[[noreturn]] void InternalError(QChar element) {
  throw Exception(QStringLiteral("Внутренняя ошибка штрихкода: элемент «%1» в его рисунке")
                      .arg(element));
}

}  // namespace

TjqBarcode::TjqBarcode(TComponent* owner) : TComponent(owner) {}

TjqBarcode::~TjqBarcode() = default;

void TjqBarcode::Changed() {
  if (OnChange) OnChange(this);
}

void TjqBarcode::SetHeight(int value) {
  if (value == height_) return;
  height_ = value;
  Changed();
}

void TjqBarcode::SetText(const QString& value) {
  if (value == text_) return;
  text_ = value;
  Changed();
}

void TjqBarcode::SetTop(int value) {
  if (value == top_) return;
  top_ = value;
  Changed();
}

void TjqBarcode::SetLeft(int value) {
  if (value == left_) return;
  left_ = value;
  Changed();
}

void TjqBarcode::SetModul(int value) {
  if (value < 1 || value > 49) return;
  modul_ = value;
  Changed();
}

void TjqBarcode::SetRatio(double value) {
  if (value == ratio_) return;
  ratio_ = value;
  Changed();
}

void TjqBarcode::SetTyp(TjqBarcodeType value) {
  if (value == typ_) return;
  typ_ = value;
  Changed();
}

void TjqBarcode::SetChecksum(bool value) {
  if (value == checksum_) return;
  checksum_ = value;
  Changed();
}

void TjqBarcode::SetAngle(double value) {
  if (value == angle_) return;
  angle_ = value;
  Changed();
}

void TjqBarcode::Assign(const TjqBarcode& source) {
  height_ = source.height_;
  text_ = source.text_;
  top_ = source.top_;
  left_ = source.left_;
  modul_ = source.modul_;
  ratio_ = source.ratio_;
  typ_ = source.typ_;
  checksum_ = source.checksum_;
  angle_ = source.angle_;
  color_ = source.color_;
  colorBar_ = source.colorBar_;
  checkSumMethod_ = source.checkSumMethod_;
  OnChange = source.OnChange;
}

void TjqBarcode::ComputeModules() {
  if (typ_ == bcCode_2_5_matrix) {
    if (ratio_ < 2.25) SetRatio(2.25);
    if (ratio_ > 3.0) SetRatio(3.0);
  } else if (typ_ <= bcCode_2_5_industrial || typ_ == bcCode39 || typ_ == bcCode39Extended ||
             (typ_ >= bcCodeCodabar && typ_ <= bcCodeUPC_Supp5)) {
    if (ratio_ < 2.0) SetRatio(2.0);
    if (ratio_ > 3.0) SetRatio(3.0);
  }
  modules_[0] = modul_;
  const double wide = std::nearbyint(modul_ * ratio_);
  // Far outside any printable width; kept in range so that sums cannot overflow.
  modules_[1] = std::isfinite(wide) ? int(std::clamp(wide, -1.0e6, 1.0e6)) : 0;
  modules_[2] = modules_[1] * 3 / 2;
  modules_[3] = modules_[1] * 2;
}

QString TjqBarcode::PadOrCut(int n) const {
  if (text_.size() > n) return text_.left(n);
  return QString(n - text_.size(), u'0') + text_;
}

QString TjqBarcode::ApplyCheckSum(const QString& s) const {
  if (checkSumMethod_ == csmNone) return s;
  int sum = 0;
  for (int i = 0; i < s.size(); ++i) {
    if (!s[i].isDigit() || s[i].unicode() > '9')
      throw Exception(QStringLiteral("Контрольная цифра штрихкода считается только по цифрам, а "
                                     "в тексте %1 есть знак «%2»")
                          .arg(Quoted(s))
                          .arg(s[i]));
    const int digit = s[i].unicode() - '0';
    const int fromEnd = int(s.size()) - i;
    sum += digit * (fromEnd % 2 == 1 ? 3 : 1);
  }
  const int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
  return s + QChar('0' + check);
}

QString TjqBarcode::BuildPattern() {
  // Longer texts make symbols wider than any page and than any reader takes in one look.
  constexpr qsizetype kMaxText = 1000;
  if (text_.size() > kMaxText)
    throw Exception(QStringLiteral("Текст штрихкода длиннее %1 знаков (%2 знаков, %3): такой "
                                   "штрихкод не напечатать и не прочесть")
                        .arg(kMaxText)
                        .arg(text_.size())
                        .arg(Quoted(text_)));
  ComputeModules();
  if (typ_ < jqBarcodeTypeCount && jqBarcodeTypeInfo[typ_].Numeric) {
    text_ = Trim(text_);
    if (!IsDigits(text_))
      throw Exception(QStringLiteral("Текст штрихкода %1 должен состоять из цифр")
                          .arg(Quoted(text_)));
  }
  switch (typ_) {
    case bcCode_2_5_interleaved:
      return Code_2_5_interleaved();
    case bcCode_2_5_industrial:
      return Code_2_5_industrial();
    case bcCode_2_5_matrix:
      return Code_2_5_matrix();
    case bcCode39:
      return Code39(text_);
    case bcCode39Extended:
      return Code39Extended();
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C:
      return Code128();
    case bcCode93:
      return Code93(text_);
    case bcCode93Extended:
      return Code93Extended();
    case bcCodeMSI:
      return CodeMSI();
    case bcCodePostNet:
      return CodePostNet();
    case bcCodeCodabar:
      return CodeCodabar();
    case bcCodeEAN8:
      return CodeEAN8();
    case bcCodeEAN13:
      return CodeEAN13();
    case bcCodeUPC_A:
      return CodeUPC_A();
    case bcCodeUPC_E0:
      return CodeUPC_E(false);
    case bcCodeUPC_E1:
      return CodeUPC_E(true);
    case bcCodeUPC_Supp5:
      return CodeSupp5();
    case bcCodeUPC_Supp2:
      return CodeSupp2();
  }
  throw Exception(QStringLiteral("Неизвестный тип штрихкода (%1)").arg(int(typ_)));
}

QString TjqBarcode::Code_2_5_interleaved() {
  // An odd count gets a leading zero, so that the bars hold every digit the text shows.
  if (text_.size() % 2 == 1) text_ = QStringLiteral("0") + text_;
  QString out = QStringLiteral("5050");
  for (int i = 0; i + 1 < text_.size(); i += 2) {
    const char* a = k25Bits[DigitAt(text_, i)];
    const char* b = k25Bits[DigitAt(text_, i + 1)];
    for (int bit = 0; bit < 5; ++bit) {
      out += a[bit] == '1' ? u'6' : u'5';
      out += b[bit] == '1' ? u'1' : u'0';
    }
  }
  return out + QStringLiteral("605");
}

QString TjqBarcode::Code_2_5_industrial() {
  QString out = QStringLiteral("606050");
  for (QChar c : text_)
    for (int bit = 0; bit < 5; ++bit)
      out += k25Bits[c.unicode() - '0'][bit] == '1' ? QStringLiteral("60") : QStringLiteral("50");
  return out + QStringLiteral("605060");
}

QString TjqBarcode::Code_2_5_matrix() {
  QString out = QStringLiteral("705050");
  for (QChar c : text_) {
    const char* bits = k25Bits[c.unicode() - '0'];
    for (int bit = 0; bit < 5; ++bit)
      out += bit % 2 == 0 ? (bits[bit] == '1' ? u'6' : u'5') : (bits[bit] == '1' ? u'1' : u'0');
    out += u'0';
  }
  return out + QStringLiteral("70505");
}

QString TjqBarcode::Code39(const QString& text) {
  auto find = [](QChar c) -> const Code39Rec* {
    for (const Code39Rec& rec : kCode39)
      if (c == QLatin1Char(rec.Ch)) return &rec;
    return nullptr;
  };
  const QString star = WideNarrow(find(u'*')->Wide);
  QString out = star + u'0';
  int sum = 0;
  for (QChar c : text) {
    const Code39Rec* rec = find(c);
    if (!rec) continue;  // characters outside the table are left out
    out += WideNarrow(rec->Wide) + u'0';
    sum += rec->Check;
  }
  if (checksum_) {
    for (const Code39Rec& rec : kCode39) {
      if (rec.Check == sum % 43) {
        out += WideNarrow(rec.Wide) + u'0';
        break;
      }
    }
  }
  return out + star;
}

QString TjqBarcode::Code39Extended() {
  QString expanded;
  for (QChar c : text_)
    if (c.unicode() <= 127) expanded += FullAscii39(c.unicode());
  return Code39(expanded);
}

QString TjqBarcode::Code128() {
  const bool ean = typ_ >= bcCodeEAN128A;
  const int set = ean ? typ_ - bcCodeEAN128A : typ_ - bcCode128A;  // 0 A, 1 B, 2 C
  int sum = (103 + set) % 103;  // kept modulo 103 as it grows: a long text overflows no int
  QString widths = QLatin1String(kCode128Widths[103 + set]);
  int p = 1;
  QString text = text_;
  if (ean) {
    widths += QLatin1String(kCode128Widths[kFnc1]);
    sum = (sum + kFnc1 * p) % 103;
    p = 2;
    // The check digit goes into the bars only, so that repeated builds stay equal.
    if (checksum_) text = ApplyCheckSum(text);
  }
  auto add = [&](int value) {
    widths += QLatin1String(kCode128Widths[value]);
    sum = int((sum + qint64(value) * p) % 103);
    ++p;
  };
  if (set == 2) {
    if (text.size() % 2 == 1) {
      text = QStringLiteral("0") + text;
      text_ = QStringLiteral("0") + text_;
    }
    for (int i = 0; i + 1 < text.size(); i += 2) {
      const QChar a = text[i], b = text[i + 1];
      const bool digits = a >= u'0' && a <= u'9' && b >= u'0' && b <= u'9';
      add(digits ? (a.unicode() - '0') * 10 + (b.unicode() - '0') : 0);
    }
  } else {
    const int last = set == 0 ? 63 : 94;
    for (QChar c : text) {
      const int v = c.unicode() - 32;
      add(v >= 0 && v <= last ? v : 0);
    }
  }
  widths += QLatin1String(kCode128Widths[sum % 103]);
  widths += QLatin1String(kCode128Stop);
  return WidthsToPattern(widths);
}

QString TjqBarcode::Code93(const QString& text) {
  QString widths = QStringLiteral("111141");
  QList<int> values;
  for (QChar c : text) {
    const int v = c.unicode() < 128 && c.unicode() != 0
                      ? int(std::string_view(kCode93Chars).find(char(c.unicode())))
                      : -1;
    if (v < 0)
      throw Exception(QStringLiteral("Текст %1 не кодируется штрихкодом Code 93: в нем есть "
                                     "знак «%2» (допустимы заглавные латинские буквы, цифры, "
                                     "пробел и - . $ / + %)")
                          .arg(Quoted(text_))
                          .arg(c));
    values.append(v);
    widths += QLatin1String(kCode93Widths[v]);
  }
  int c = 0, k = 0, wc = 1, wk = 2;
  for (int i = int(values.size()) - 1; i >= 0; --i) {
    c += values[i] * wc;
    k += values[i] * wk;
    if (++wc > 20) wc = 1;
    if (++wk > 15) wk = 1;
  }
  k += c;
  c %= 47;
  k %= 47;
  widths += QLatin1String(kCode93Widths[c]);
  widths += QLatin1String(kCode93Widths[k]);
  widths += QStringLiteral("1111411");
  return WidthsToPattern(widths);
}

QString TjqBarcode::Code93Extended() {
  QString expanded;
  for (QChar ch : text_) {
    if (ch.unicode() > 127) continue;
    QString entry = FullAscii39(ch.unicode());
    // Code 39's shift characters become Code 93's own shifts; a lone character stays itself.
    if (entry.size() == 2) {
      static const QString from = QStringLiteral("$%/+"), to = QStringLiteral("[]{}");
      entry[0] = to[from.indexOf(entry[0])];
    }
    expanded += entry;
  }
  return Code93(expanded);
}

QString TjqBarcode::CodeMSI() {
  auto digitPattern = [](int digit) {
    QString out;
    for (int bit = 3; bit >= 0; --bit)
      out += (digit >> bit) & 1 ? QStringLiteral("60") : QStringLiteral("51");
    return out;
  };
  QString out = QStringLiteral("60");
  for (QChar c : text_) out += digitPattern(c.unicode() - '0');
  // The Mod 10 check: the digits at odd places from the end read as one number and doubled.
  QString odd;
  int sum = 0;
  for (int i = 0; i < text_.size(); ++i) {
    if ((text_.size() - i) % 2 == 1)
      odd += text_[i];
    else
      sum += DigitAt(text_, i);
  }
  sum += DoubledDigitSum(odd);
  const int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
  return out + digitPattern(check) + QStringLiteral("515");
}

QString TjqBarcode::CodePostNet() {
  QString out = QStringLiteral("51");
  for (QChar c : text_) {
    const char* bits = kPostNetBits[c.unicode() - '0'];
    for (int i = 0; i < 5; ++i) out += bits[i] == '1' ? QStringLiteral("51") : QStringLiteral("A1");
  }
  return out + u'5';
}

QString TjqBarcode::CodeCodabar() {
  auto find = [](QChar c) -> const CodabarRec* {
    for (const CodabarRec& rec : kCodabar)
      if (c == QLatin1Char(rec.Ch)) return &rec;
    return nullptr;
  };
  QString out = WideNarrow(find(u'A')->Wide) + u'0';
  for (QChar c : text_) {
    const CodabarRec* rec = find(c);
    if (!rec) continue;  // as Code 39, characters outside the table are left out
    out += WideNarrow(rec->Wide) + u'0';
  }
  return out + WideNarrow(find(u'B')->Wide);
}

QString TjqBarcode::CodeEAN8() {
  const QString d = checksum_ ? ApplyCheckSum(PadOrCut(7)) : PadOrCut(8);
  if (d.size() != 8) throw WrongLength("EAN-8", d.size(), 8);
  QString out = QStringLiteral("505");
  for (int i = 0; i < 4; ++i) out += EanL(DigitAt(d, i));
  out += QStringLiteral("05050");
  for (int i = 4; i < 8; ++i) out += EanR(DigitAt(d, i));
  return out + QStringLiteral("505");
}

QString TjqBarcode::CodeEAN13() {
  const QString d = checksum_ ? ApplyCheckSum(PadOrCut(12)) : PadOrCut(13);
  if (d.size() != 13) throw WrongLength("EAN-13", d.size(), 13);
  text_ = d;
  const char* row = kEan13Parity[DigitAt(d, 0)];
  QString out = QStringLiteral("505");
  for (int i = 1; i < 7; ++i) out += row[i - 1] == 'A' ? EanL(DigitAt(d, i)) : EanG(DigitAt(d, i));
  out += QStringLiteral("05050");
  for (int i = 7; i < 13; ++i) out += EanR(DigitAt(d, i));
  return out + QStringLiteral("505");
}

QString TjqBarcode::CodeUPC_A() {
  text_ = PadOrCut(12);
  if (checksum_) {
    const QString d = ApplyCheckSum(text_.left(11));
    if (d.size() != 12) throw WrongLength("UPC-A", d.size(), 12);
    text_ = d;
  }
  QString out = QStringLiteral("505");
  for (int i = 0; i < 6; ++i) out += EanL(DigitAt(text_, i));
  out += QStringLiteral("05050");
  for (int i = 6; i < 12; ++i) out += EanR(DigitAt(text_, i));
  return out + QStringLiteral("505");
}

QString TjqBarcode::CodeUPC_E(bool numberSystem1) {
  text_ = PadOrCut(7);
  // The parity row is the check digit of the UPC-A number the six digits expand to.
  const QString six = text_.left(6);
  const QChar ns = numberSystem1 ? u'1' : u'0';
  const QString d1 = six.mid(0, 2);
  QString expanded;
  switch (DigitAt(six, 5)) {
    case 0:
    case 1:
    case 2:
      expanded = ns + d1 + six[5] + QStringLiteral("0000") + six.mid(2, 3);
      break;
    case 3:
      expanded = ns + six.mid(0, 3) + QStringLiteral("00000") + six.mid(3, 2);
      break;
    case 4:
      expanded = ns + six.mid(0, 4) + QStringLiteral("00000") + six[4];
      break;
    default:
      expanded = ns + six.mid(0, 5) + QStringLiteral("0000") + six[5];
      break;
  }
  int sum = 0;
  for (int i = 0; i < 11; ++i) sum += DigitAt(expanded, i) * (i % 2 == 0 ? 3 : 1);
  const int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
  const QString c = six + QChar('0' + check);
  if (checksum_) text_ = c;
  const QString& d = text_;
  const char* row = kUpcEParity[check];
  QString out = QStringLiteral("505");
  for (int i = 0; i < 6; ++i) {
    const bool even = (row[i] == 'E') != numberSystem1;
    out += even ? EanG(DigitAt(d, i)) : EanL(DigitAt(d, i));
  }
  return out + QStringLiteral("050505");
}

QString TjqBarcode::CodeSupp5() {
  text_ = PadOrCut(5);
  const QString five = text_;
  const int check = SupplementCheck(five);
  if (checksum_) text_ = five + QChar('0' + check);
  const char* row = kUpcEParity[check];
  QString out = QStringLiteral("506");
  for (int i = 0; i < 5; ++i) {
    if (i > 0) out += QStringLiteral("05");
    out += row[i + 1] == 'E' ? EanG(DigitAt(five, i)) : EanL(DigitAt(five, i));
  }
  return out;
}

QString TjqBarcode::CodeSupp2() {
  text_ = PadOrCut(2);
  const QString two = text_;
  static const char* const kParity[4] = {"oo", "oE", "Eo", "EE"};
  const char* parity = kParity[(DigitAt(two, 0) * 10 + DigitAt(two, 1)) % 4];
  if (checksum_) text_ = two + QChar('0' + SupplementCheck(two));
  QString out = QStringLiteral("506");
  out += parity[0] == 'E' ? EanG(DigitAt(two, 0)) : EanL(DigitAt(two, 0));
  out += QStringLiteral("05");
  out += parity[1] == 'E' ? EanG(DigitAt(two, 1)) : EanL(DigitAt(two, 1));
  return out;
}

int TjqBarcode::PatternWidth(const QString& pattern) const {
  qint64 width = 0;
  for (QChar c : pattern) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '3')
      width += modules_[u - '0'];
    else if (u >= '5' && u <= '8')
      width += modules_[u - '5'];
    else if (u >= 'A' && u <= 'D')
      width += modules_[u - 'A'];
    else
      InternalError(c);
  }
  return int(std::clamp<qint64>(width, INT_MIN, INT_MAX));
}

int TjqBarcode::Width() { return PatternWidth(BuildPattern()); }

void TjqBarcode::SetWidth(int value) {
  const int w = PatternWidth(BuildPattern());
  if (w > 0) SetModul(int(qint64(modul_) * value / w));
}

void TjqBarcode::Paint(TCanvas& canvas) {
  const QString pattern = BuildPattern();
  const TFontData font = canvas.Font().Data();
  const TPenData pen = canvas.Pen().Data();
  const TBrushData brush = canvas.Brush().Data();
  PaintPattern(pattern, canvas);
  canvas.Font().SetData(font);
  canvas.Pen().SetData(pen);
  canvas.Brush().SetData(brush);
}

void TjqBarcode::PaintPattern(const QString& pattern, TCanvas& canvas) {
  const double a = angle_ / 180.0 * M_PI;
  const double s = std::sin(a);
  const double c = std::cos(a);
  const int w = Width();
  const int h = height_;
  auto round = [](double v) { return int(std::nearbyint(v)); };
  int dx = 0, dy = 0;
  if (s >= 0 && c >= 0) {
    dy = round(w * s);
  } else if (s >= 0) {
    dx = -round(w * c);
    dy = round(w * s - h * c);
  } else if (c >= 0) {
    dx = -round(h * s);
  } else {
    dx = -round(w * c) - round(h * s);
    dy = -round(h * c);
  }
  const int ox = left_ + dx, oy = top_ + dy;
  auto turned = [&](int px, int py) {
    return TPoint(round(px * c + py * s) + ox, round(-px * s + py * c) + oy);
  };
  // Each element fills exactly its own pixels, [x, x + width) along the symbol: an outlined
  // polygon would cover them only at one pixel per unit and not once the drawing is scaled.
  const bool rightAngle = std::fmod(angle_, 90.0) == 0;
  canvas.Pen().SetStyle(psClear);
  canvas.Brush().SetStyle(bsSolid);
  int x = 0;
  for (QChar ch : pattern) {
    const ushort u = ch.unicode();
    int width = 0;
    bool bar = true;
    bool shortBar = false;
    if (u >= '0' && u <= '3') {
      width = modules_[u - '0'];
      bar = false;
    } else if (u >= '5' && u <= '8') {
      width = modules_[u - '5'];
    } else if (u >= 'A' && u <= 'D') {
      width = modules_[u - 'A'];
      shortBar = true;
    } else {
      InternalError(ch);
    }
    canvas.Brush().SetColor(bar ? colorBar_ : color_);
    const int eh = shortBar ? h * 2 / 5 : h;
    const TPoint a0 = turned(x, 0), a1 = turned(x + width, eh);
    if (rightAngle)
      canvas.FillRect(TRect(a0.x(), a0.y(), a1.x(), a1.y()).Normalized());
    else
      canvas.Polygon({a0, turned(x, eh), a1, turned(x + width, 0)});
    x += width;
  }
}

}  // namespace quarnel
