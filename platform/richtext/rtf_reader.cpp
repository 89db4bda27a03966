#include "platform/richtext/rtf_reader.h"

#include <QColor>
#include <QHash>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "platform/richtext/rich_formats.h"
#include "platform/richtext/rich_text_document.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

// Code page 1252 differs from Latin-1 only in 0x80..0x9F.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

enum class TCodeTable { Cp1251, Cp1252, Cp866, Latin1 };

TCodeTable TableOfCodePage(int codePage) {
  switch (codePage) {
    case 1251:
      return TCodeTable::Cp1251;
    case 1252:
      return TCodeTable::Cp1252;
    case 866:
      return TCodeTable::Cp866;
    default:
      return TCodeTable::Latin1;
  }
}

// The code page of a font character set; 0 for "the document's".
int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0:
      return 1252;
    case 204:
      return 1251;
    case 1:
      return 0;
    default:
      return -1;  // symbol and the rest: bytes as Latin-1
  }
}

QChar DecodeByte(TCodeTable table, unsigned char byte) {
  switch (table) {
    case TCodeTable::Cp1251:
      return CodePageToChar(TCodePage::Cp1251, byte);
    case TCodeTable::Cp866:
      return CodePageToChar(TCodePage::Cp866, byte);
    case TCodeTable::Cp1252:
      if (byte >= 0x80 && byte < 0xA0) return QChar(kCp1252High[byte - 0x80]);
      return QChar(byte);
    case TCodeTable::Latin1:
      break;
  }
  return QChar(byte);
}

struct CharState {
  int Font = -1;  // -1: the default font
  int HalfPoints = 24;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strike = false;
  bool Protected = false;
  int Color = 0;
  int Back = 0;
  friend bool operator==(const CharState&, const CharState&) = default;
};

struct ParaState {
  int Align = 0;  // 0 left, 1 right, 2 centre, 3 justified
  int Left = 0;
  int First = 0;
  int Right = 0;
  int Numbering = 0;
  bool FromList = false;  // numbering set by \ls: its \listtext tells bullet from number
  QList<int> Tabs;
  QList<int> TabKinds;
  int NextTabKind = kTabLeft;  // \tqr or \tqc before the \tx it applies to
};

enum class Dest {
  Text,
  Skip,
  FontTable,
  ColorTable,
  Pict,
  Object,    // inside \object: only \result is read
  ListText,  // \listtext, \pntext: the bullet text, not document text
  PnGroup,   // \pn: the paragraph's numbering
};

struct RtfGroup {
  CharState Char;
  ParaState Para;
  Dest Destination = Dest::Text;
  int Uc = 1;
  qsizetype OpenOffset = 0;
  bool ObjectRoot = false;  // this group is an \object group
  bool PictRoot = false;    // this group is a \pict group
};

struct FontEntry {
  QString Name;
  int Charset = 1;
};

struct Picture {
  TRichPictKind Kind = TRichPictKind::None;
  QByteArray Data;
  int Width = 0, Height = 0, GoalW = 0, GoalH = 0, ScaleX = 100, ScaleY = 100, MapMode = 0;
  int Nibble = -1;
};

struct Run {
  QString Text;
  CharState Char;
  std::shared_ptr<QTextCharFormat> Object;  // an embedded picture or object
};

struct Paragraph {
  ParaState Para;
  CharState EndChar;
  std::vector<Run> Runs;
};

class RtfParser {
 public:
  explicit RtfParser(QByteArray data) : data_(std::move(data)) {}

  void Parse();
  void Insert(QTextCursor& cursor) const;

 private:
  [[noreturn]] void Fail(qsizetype offset, const QString& what) const {
    throw EReadError(QStringLiteral("RTF damaged at offset %1: %2").arg(offset).arg(what));
  }
  RtfGroup& Top() { return stack_.back(); }

  void OpenGroup(qsizetype offset);
  void CloseGroup(qsizetype offset);
  void ControlWord(const QByteArray& word, bool hasParam, int param);
  void ControlSymbol(char symbol);
  void TextByte(unsigned char byte);
  void HexByte(unsigned char byte);
  void EmitChar(QChar ch);
  void EmitObject(std::shared_ptr<QTextCharFormat> format);
  void EndParagraph();
  bool Destination(const QByteArray& word, bool starred);
  TCodeTable CurrentTable() const;
  std::shared_ptr<QTextCharFormat> PictureFormat(const Picture& pict) const;
  QTextCharFormat CharFormat(const CharState& state) const;
  static QTextBlockFormat BlockFormat(const ParaState& state);

  const QByteArray data_;  // shared with the caller's copy, not duplicated
  std::vector<RtfGroup> stack_;
  bool starNext_ = false;
  int pendingSkip_ = 0;
  int deff_ = 0;
  int ansiCodePage_ = 1252;
  QHash<int, FontEntry> fonts_;
  int fontNumber_ = 0;  // the font-table entry being read
  QByteArray fontNameBytes_;
  std::vector<QColor> colors_;  // invalid: automatic
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
  Picture pict_;
  QString listText_;
  int pnNumbering_ = 0;
  std::shared_ptr<QTextCharFormat> objectResult_;  // the picture of the open object's result
  std::vector<Paragraph> paragraphs_;
  Paragraph current_;
};

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void RtfParser::Parse() {
  const qsizetype size = data_.size();
  qsizetype i = 0;
  while (i < size && IsBlank(data_[i])) ++i;
  if (!data_.mid(i, 5).startsWith("{\\rtf") || data_.mid(i, 5).size() < 5)
    Fail(i, QStringLiteral("the data does not begin with {\\rtf"));
  bool closed = false;
  while (i < size) {
    const char c = data_[i];
    if (c == '{') {
      OpenGroup(i);
      ++i;
    } else if (c == '}') {
      CloseGroup(i);
      ++i;
      if (stack_.empty()) {
        closed = true;
        break;
      }
    } else if (c == '\\') {
      ++i;
      if (i >= size) break;
      const char n = data_[i];
      if (IsLetter(n)) {
        const qsizetype start = i;
        while (i < size && IsLetter(data_[i])) ++i;
        // Words longer than any real one are cut, not rejected.
        const QByteArray word = data_.mid(start, qMin<qsizetype>(i - start, 32));
        bool hasParam = false;
        bool negative = false;
        qint64 value = 0;
        if (i < size && data_[i] == '-' && i + 1 < size && data_[i + 1] >= '0' &&
            data_[i + 1] <= '9') {
          negative = true;
          ++i;
        }
        while (i < size && data_[i] >= '0' && data_[i] <= '9') {
          hasParam = true;
          if (value < INT_MAX) value = value * 10 + (data_[i] - '0');
          ++i;
        }
        if (value > INT_MAX) value = INT_MAX;
        if (i < size && data_[i] == ' ') ++i;
        const int param = int(negative ? -value : value);
        if (word == "bin" && hasParam) {
          const qsizetype count = qBound(qsizetype(0), qsizetype(param), size - i);
          if (!stack_.empty() && Top().Destination == Dest::Pict && pendingSkip_ == 0)
            pict_.Data += data_.mid(i, count);
          pendingSkip_ = 0;
          i += count;
        } else {
          ControlWord(word, hasParam, param);
        }
      } else if (n == '\'') {
        ++i;
        const int hi = i < size ? HexValue(data_[i]) : -1;
        const int lo = i + 1 < size ? HexValue(data_[i + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
          HexByte(static_cast<unsigned char>(hi * 16 + lo));
          i += 2;
        } else {
          // A broken escape is read as nothing; its characters follow as text.
          if (pendingSkip_ > 0) --pendingSkip_;
        }
      } else {
        ControlSymbol(n);
        ++i;
      }
    } else if (c == '\r' || c == '\n') {
      ++i;
    } else {
      TextByte(static_cast<unsigned char>(c));
      ++i;
    }
  }
  if (!closed) Fail(size, QStringLiteral("%1 groups never close").arg(stack_.size()));
  // Text after the last paragraph mark is a paragraph of its own.
  paragraphs_.push_back(current_);
}

void RtfParser::OpenGroup(qsizetype offset) {
  pendingSkip_ = 0;
  if (stack_.empty()) {
    RtfGroup g;
    g.OpenOffset = offset;
    stack_.push_back(g);
    return;
  }
  RtfGroup g = Top();
  g.OpenOffset = offset;
  g.ObjectRoot = false;
  g.PictRoot = false;
  stack_.push_back(std::move(g));
}

void RtfParser::CloseGroup(qsizetype offset) {
  pendingSkip_ = 0;
  if (stack_.empty()) return;
  starNext_ = false;
  const RtfGroup closing = Top();
  stack_.pop_back();
  if (stack_.empty()) {
    // The state in force at the end belongs to the paragraph after the last mark.
    current_.Para = closing.Para;
    if (current_.Para.FromList) current_.Para.Numbering = 1;
    current_.EndChar = closing.Char;
  }
  if (closing.PictRoot) {
    auto format = PictureFormat(pict_);
    pict_ = Picture();
    if (format) {
      if (!stack_.empty() && Top().Destination == Dest::Object)
        objectResult_ = format;
      else if (!stack_.empty() && Top().Destination == Dest::Text)
        EmitObject(format);
    }
  }
  if (closing.ObjectRoot) {
    auto format = objectResult_ ? objectResult_ : std::make_shared<QTextCharFormat>();
    objectResult_.reset();
    format->setObjectType(kRichObjectType);
    // The group as read, from its brace to the brace that closes it.
    format->setProperty(richprop::ObjectGroup,
                        data_.mid(closing.OpenOffset, offset - closing.OpenOffset + 1));
    if (!stack_.empty() && Top().Destination == Dest::Text) EmitObject(format);
  }
  if (closing.Destination == Dest::PnGroup && !stack_.empty() &&
      Top().Destination != Dest::PnGroup) {
    Top().Para.Numbering = pnNumbering_;
    Top().Para.FromList = false;
  }
}

bool RtfParser::Destination(const QByteArray& word, bool starred) {
  RtfGroup& g = Top();
  if (word == "fonttbl") {
    g.Destination = Dest::FontTable;
    fontNameBytes_.clear();
    return true;
  }
  if (word == "colortbl") {
    g.Destination = Dest::ColorTable;
    colors_.clear();
    colorSet_ = false;
    red_ = green_ = blue_ = 0;
    return true;
  }
  if (word == "pict") {
    if (g.Destination == Dest::Skip) return true;
    g.Destination = Dest::Pict;
    g.PictRoot = true;
    pict_ = Picture();
    return true;
  }
  if (word == "object") {
    if (g.Destination != Dest::Text) {
      g.Destination = Dest::Skip;
      return true;
    }
    g.Destination = Dest::Object;
    g.ObjectRoot = true;
    objectResult_.reset();
    return true;
  }
  if (word == "result") return true;   // inside an object: its pictures are read
  if (word == "shppict") return true;  // the picture inside is the one to read
  if (word == "listtext" || word == "pntext") {
    g.Destination = Dest::ListText;
    listText_.clear();
    return true;
  }
  if (word == "pn") {
    g.Destination = Dest::PnGroup;
    pnNumbering_ = 0;
    return true;
  }
  static const char* const kSkipped[] = {"stylesheet",
                                         "info",
                                         "header",
                                         "headerl",
                                         "headerr",
                                         "headerf",
                                         "footer",
                                         "footerl",
                                         "footerr",
                                         "footerf",
                                         "footnote",
                                         "listtable",
                                         "listoverridetable",
                                         "fldinst",
                                         "nonshppict",
                                         "xe",
                                         "tc",
                                         "bkmkstart",
                                         "bkmkend",
                                         "revtbl",
                                         "rsidtbl",
                                         "generator",
                                         "filetbl",
                                         "objdata",
                                         "objclass",
                                         "objname",
                                         "template",
                                         "annotation",
                                         "atnid",
                                         "atnauthor",
                                         "pnseclvl",
                                         "themedata",
                                         "colorschememapping",
                                         "latentstyles",
                                         "datastore",
                                         "xmlnstbl",
                                         "mmathPr",
                                         "userprops",
                                         "docvar",
                                         "shpinst",
                                         "pgdsctbl",
                                         "field_inst"};
  for (const char* s : kSkipped) {
    if (word == s) {
      g.Destination = Dest::Skip;
      return true;
    }
  }
  if (starred) {
    g.Destination = Dest::Skip;
    return true;
  }
  return false;
}

void RtfParser::ControlWord(const QByteArray& word, bool hasParam, int param) {
  if (stack_.empty()) return;
  const bool starred = starNext_;
  starNext_ = false;
  RtfGroup& g = Top();
  if (g.Destination == Dest::Skip) return;
  if (pendingSkip_ > 0) {
    // A control word counts as one fallback character of \u.
    --pendingSkip_;
    return;
  }
  if (Destination(word, starred)) return;
  RtfGroup& t = Top();
  CharState& ch = t.Char;
  ParaState& pa = t.Para;

  switch (t.Destination) {
    case Dest::FontTable:
      if (word == "f") {
        // A new entry; its name is the text up to the semicolon, groups inside left out.
        fontNumber_ = param;
        fontNameBytes_.clear();
      } else if (word == "fcharset")
        fonts_[fontNumber_].Charset = param;
      return;
    case Dest::ColorTable:
      if (word == "red")
        red_ = qBound(0, param, 255), colorSet_ = true;
      else if (word == "green")
        green_ = qBound(0, param, 255), colorSet_ = true;
      else if (word == "blue")
        blue_ = qBound(0, param, 255), colorSet_ = true;
      return;
    case Dest::Pict:
      if (word == "pngblip")
        pict_.Kind = TRichPictKind::Png;
      else if (word == "jpegblip")
        pict_.Kind = TRichPictKind::Jpeg;
      else if (word == "dibitmap")
        pict_.Kind = TRichPictKind::Dib;
      else if (word == "emfblip")
        pict_.Kind = TRichPictKind::Emf;
      else if (word == "wmetafile")
        pict_.Kind = TRichPictKind::Wmf, pict_.MapMode = param;
      else if (word == "picw")
        pict_.Width = param;
      else if (word == "pich")
        pict_.Height = param;
      else if (word == "picwgoal")
        pict_.GoalW = param;
      else if (word == "pichgoal")
        pict_.GoalH = param;
      else if (word == "picscalex")
        pict_.ScaleX = param;
      else if (word == "picscaley")
        pict_.ScaleY = param;
      return;
    case Dest::PnGroup:
      if (word == "pnlvlblt")
        pnNumbering_ = 1;
      else if (word == "pndec")
        pnNumbering_ = 2;
      else if (word == "pnlcltr")
        pnNumbering_ = 3;
      else if (word == "pnucltr")
        pnNumbering_ = 4;
      else if (word == "pnlcrm")
        pnNumbering_ = 5;
      else if (word == "pnucrm")
        pnNumbering_ = 6;
      return;
    case Dest::Object:
    case Dest::Skip:
      return;
    case Dest::Text:
    case Dest::ListText:
      break;
  }

  const bool on = !hasParam || param != 0;
  if (word == "rtf" || word == "ansi") return;
  if (word == "ansicpg")
    ansiCodePage_ = param;
  else if (word == "deff")
    deff_ = param;
  else if (word == "uc")
    t.Uc = qBound(0, param, 16);
  else if (word == "u") {
    EmitChar(QChar(char16_t(param < 0 ? param + 65536 : param)));
    pendingSkip_ = t.Uc;
  } else if (word == "plain") {
    ch = CharState();
  } else if (word == "b")
    ch.Bold = on;
  else if (word == "i")
    ch.Italic = on;
  else if (word == "ul")
    ch.Underline = on;
  else if (word == "ulnone")
    ch.Underline = false;
  else if (word == "strike")
    ch.Strike = on;
  else if (word == "protect")
    ch.Protected = on;
  else if (word == "fs")
    ch.HalfPoints = hasParam && param > 0 ? qMin(param, 3276) : 24;
  else if (word == "f")
    ch.Font = param;
  else if (word == "cf")
    ch.Color = param;
  else if (word == "cb" || word == "highlight")
    ch.Back = param;
  else if (word == "par")
    EndParagraph();
  else if (word == "pard")
    pa = ParaState();
  else if (word == "ql")
    pa.Align = 0;
  else if (word == "qr")
    pa.Align = 1;
  else if (word == "qc")
    pa.Align = 2;
  else if (word == "qj")
    pa.Align = 3;
  else if (word == "fi")
    pa.First = param;
  else if (word == "li")
    pa.Left = param;
  else if (word == "ri")
    pa.Right = param;
  else if (word == "tqr")
    pa.NextTabKind = kTabRight;
  else if (word == "tqc")
    pa.NextTabKind = kTabCentre;
  else if (word == "tx") {
    if (pa.Tabs.size() < 32) {
      pa.Tabs.append(param);
      pa.TabKinds.append(pa.NextTabKind);
    }
    pa.NextTabKind = kTabLeft;
  } else if (word == "ls") {
    pa.Numbering = 1;
    pa.FromList = true;
  } else if (word == "row") {
    EndParagraph();  // a table row reads as a paragraph, its cells as text between tabs
  } else {
    static const QHash<QByteArray, char16_t> kSymbols = {{"line", QChar::LineSeparator},
                                                         {"tab", u'\t'},
                                                         {"cell", u'\t'},
                                                         {"emdash", 0x2014},
                                                         {"endash", 0x2013},
                                                         {"bullet", 0x2022},
                                                         {"lquote", 0x2018},
                                                         {"rquote", 0x2019},
                                                         {"ldblquote", 0x201C},
                                                         {"rdblquote", 0x201D},
                                                         {"emspace", 0x2003},
                                                         {"enspace", 0x2002}};
    const auto it = kSymbols.constFind(word);
    if (it != kSymbols.constEnd()) EmitChar(QChar(*it));
  }
}

void RtfParser::ControlSymbol(char symbol) {
  if (stack_.empty()) return;
  if (symbol == '*') {
    starNext_ = true;
    return;
  }
  if (Top().Destination == Dest::Skip) return;
  if (pendingSkip_ > 0) {
    --pendingSkip_;
    return;
  }
  switch (symbol) {
    case '\\':
    case '{':
    case '}':
      TextByte(static_cast<unsigned char>(symbol));
      break;
    case '~':
      EmitChar(QChar(0x00A0));
      break;
    case '_':
      EmitChar(QChar(0x2011));
      break;
    case '\r':
    case '\n':
      EndParagraph();
      break;
    case '\t':
      EmitChar(QLatin1Char('\t'));
      break;
    default:
      break;  // \- (optional hyphen), \: and the rest show nothing
  }
}

TCodeTable RtfParser::CurrentTable() const {
  const CharState& ch = stack_.back().Char;
  const int font = ch.Font < 0 ? deff_ : ch.Font;
  int codePage = ansiCodePage_;
  const auto it = fonts_.constFind(font);
  if (it != fonts_.constEnd()) {
    const int cp = CodePageOfCharset(it->Charset);
    if (cp < 0) return TCodeTable::Latin1;
    if (cp > 0) codePage = cp;
  }
  return TableOfCodePage(codePage);
}

void RtfParser::TextByte(unsigned char byte) {
  starNext_ = false;  // \* marks only a destination word that follows at once
  if (stack_.empty()) return;
  RtfGroup& g = Top();
  if (g.Destination == Dest::Pict) {
    const int v = HexValue(char(byte));
    if (v < 0) return;
    if (pict_.Nibble < 0) {
      pict_.Nibble = v;
    } else {
      pict_.Data += char(pict_.Nibble * 16 + v);
      pict_.Nibble = -1;
    }
    return;
  }
  if (g.Destination == Dest::FontTable) {
    if (byte == ';') {
      FontEntry& entry = fonts_[fontNumber_];
      entry.Name = QString::fromLatin1(fontNameBytes_).trimmed();
      const int cp = CodePageOfCharset(entry.Charset);
      QString name;
      const TCodeTable table = TableOfCodePage(cp > 0 ? cp : ansiCodePage_);
      for (const char b : fontNameBytes_) name += DecodeByte(table, static_cast<unsigned char>(b));
      entry.Name = name.trimmed();
      fontNameBytes_.clear();
    } else {
      fontNameBytes_ += char(byte);
    }
    return;
  }
  if (g.Destination == Dest::ColorTable) {
    if (byte == ';') {
      colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
      red_ = green_ = blue_ = 0;
      colorSet_ = false;
    }
    return;
  }
  if (pendingSkip_ > 0) {
    --pendingSkip_;
    return;
  }
  if (g.Destination != Dest::Text && g.Destination != Dest::ListText) return;
  EmitChar(DecodeByte(CurrentTable(), byte));
}

void RtfParser::HexByte(unsigned char byte) {
  starNext_ = false;
  if (stack_.empty()) return;
  const Dest d = Top().Destination;
  if (d == Dest::Skip) return;
  if (d == Dest::FontTable) {
    fontNameBytes_ += char(byte);
    return;
  }
  if (pendingSkip_ > 0) {
    --pendingSkip_;
    return;
  }
  if (d == Dest::Text || d == Dest::ListText) EmitChar(DecodeByte(CurrentTable(), byte));
}

void RtfParser::EmitChar(QChar ch) {
  const RtfGroup& g = Top();
  if (g.Destination == Dest::ListText) {
    listText_ += ch;
    return;
  }
  if (g.Destination != Dest::Text) return;
  if (!current_.Runs.empty() && !current_.Runs.back().Object &&
      current_.Runs.back().Char == g.Char) {
    current_.Runs.back().Text += ch;
    return;
  }
  current_.Runs.push_back(Run{QString(ch), g.Char, nullptr});
}

void RtfParser::EmitObject(std::shared_ptr<QTextCharFormat> format) {
  current_.Runs.push_back(Run{QString(QChar(kObjectChar)), Top().Char, std::move(format)});
}

void RtfParser::EndParagraph() {
  const RtfGroup& g = Top();
  if (g.Destination != Dest::Text) return;
  current_.Para = g.Para;
  if (current_.Para.FromList) {
    const QString label = listText_.trimmed();
    current_.Para.Numbering = !label.isEmpty() && label[0].isDigit() ? 2 : 1;
  }
  current_.EndChar = g.Char;
  paragraphs_.push_back(std::move(current_));
  current_ = Paragraph();
  listText_.clear();
}

std::shared_ptr<QTextCharFormat> RtfParser::PictureFormat(const Picture& pict) const {
  if (pict.Kind == TRichPictKind::None || pict.Data.isEmpty()) return nullptr;
  auto f = std::make_shared<QTextCharFormat>();
  f->setObjectType(kRichObjectType);
  f->setProperty(richprop::PictKind, int(pict.Kind));
  f->setProperty(richprop::PictData, pict.Data);
  f->setProperty(richprop::PictWidth, pict.Width);
  f->setProperty(richprop::PictHeight, pict.Height);
  f->setProperty(richprop::PictGoalW, pict.GoalW);
  f->setProperty(richprop::PictGoalH, pict.GoalH);
  f->setProperty(richprop::PictScaleX, pict.ScaleX);
  f->setProperty(richprop::PictScaleY, pict.ScaleY);
  f->setProperty(richprop::PictMapMode, pict.MapMode);
  return f;
}

QTextCharFormat RtfParser::CharFormat(const CharState& state) const {
  QTextCharFormat f;
  const int font = state.Font < 0 ? deff_ : state.Font;
  const auto it = fonts_.constFind(font);
  if (it != fonts_.constEnd() && !it->Name.isEmpty()) {
    f.setFontFamilies(QStringList{it->Name});
    f.setProperty(richprop::Charset, it->Charset);
  } else {
    f.setFontFamilies(QStringList{QStringLiteral("Arial")});
    f.setProperty(richprop::Charset, 204);
  }
  f.setFontPointSize(state.HalfPoints / 2.0);
  if (state.Bold) f.setFontWeight(QFont::Bold);
  if (state.Italic) f.setFontItalic(true);
  if (state.Underline) f.setFontUnderline(true);
  if (state.Strike) f.setFontStrikeOut(true);
  if (state.Protected) f.setProperty(richprop::Protected, true);
  if (state.Color > 0 && size_t(state.Color) < colors_.size() && colors_[state.Color].isValid())
    f.setForeground(colors_[state.Color]);
  if (state.Back > 0 && size_t(state.Back) < colors_.size() && colors_[state.Back].isValid())
    f.setBackground(colors_[state.Back]);
  return f;
}

QTextBlockFormat RtfParser::BlockFormat(const ParaState& state) {
  QTextBlockFormat b;
  static const Qt::Alignment kAlign[] = {Qt::AlignLeft | Qt::AlignAbsolute,
                                         Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignHCenter,
                                         Qt::AlignJustify};
  b.setAlignment(kAlign[qBound(0, state.Align, 3)]);
  b.setProperty(richprop::LeftIndent, state.Left);
  b.setProperty(richprop::FirstIndent, state.First);
  b.setProperty(richprop::RightIndent, state.Right);
  b.setProperty(richprop::Numbering, state.Numbering);
  QList<int> tabs = state.Tabs;
  b.setProperty(richprop::Tabs, QVariant::fromValue(tabs));
  if (std::any_of(state.TabKinds.begin(), state.TabKinds.end(), [](int k) { return k != kTabLeft; }))
    b.setProperty(richprop::TabKinds, QVariant::fromValue(state.TabKinds));
  // The widget's view: twips at 96 pixels per inch.
  TRichTextDocument::SyncBlockMargins(b);
  return b;
}

void RtfParser::Insert(QTextCursor& cursor) const {
  bool first = true;
  for (const Paragraph& p : paragraphs_) {
    const QTextCharFormat end = CharFormat(p.EndChar);
    if (first) {
      cursor.setBlockFormat(BlockFormat(p.Para));
      if (p.Runs.empty()) cursor.setBlockCharFormat(end);
      first = false;
    } else {
      cursor.insertBlock(BlockFormat(p.Para), end);
    }
    for (const Run& r : p.Runs) {
      QTextCharFormat f = CharFormat(r.Char);
      if (r.Object) f.merge(*r.Object);
      cursor.insertText(r.Text, f);
    }
  }
}

}  // namespace

bool LooksLikeRtf(const QByteArray& data) {
  qsizetype i = 0;
  while (i < data.size() && IsBlank(data[i])) ++i;
  return data.mid(i, 5) == "{\\rtf";
}

std::function<void(QTextCursor&)> ParseRtf(const QByteArray& data) {
  auto parser = std::make_shared<RtfParser>(data);
  parser->Parse();
  return [parser](QTextCursor& cursor) {
    cursor.beginEditBlock();
    if (cursor.hasSelection()) cursor.removeSelectedText();
    parser->Insert(cursor);
    cursor.endEditBlock();
  };
}

void ReadRtf(const QByteArray& data, QTextCursor& cursor) { ParseRtf(data)(cursor); }

}  // namespace quarnel
