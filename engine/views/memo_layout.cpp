#include "engine/views/memo_layout.h"

#include <QHash>
#include <QRawFont>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/view_support.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

bool jqIsVowel(QChar c) {
  switch (c.unicode()) {
    case 0x0401:  // Ё
    case 0x0410:  // А
    case 0x0415:  // Е
    case 0x0418:  // И
    case 0x041E:  // О
    case 0x0423:  // У
    case 0x042B:  // Ы
    case 0x042D:  // Э
    case 0x042E:  // Ю
    case 0x042F:  // Я
      return true;
    default:
      return false;
  }
}

bool jqIsSign(QChar c) { return c.unicode() == 0x042A || c.unicode() == 0x042C; }  // Ъ Ь

bool jqIsWordDelim(QChar c) { return c == u' ' || c == u',' || c == u'-' || c == u'.'; }

std::vector<int> jqSyllableBreaks(const QString& word) {
  std::vector<int> breaks;
  const QString w = AnsiUpperCase(word);
  const int n = int(w.size());
  if (n < 4) return breaks;
  // w[i] with 1-based i; i + 2 never passes the end.
  auto at = [&w](int i) { return w.at(i - 1); };
  for (int i = 2; i <= n - 2; ++i) {
    const QChar c = at(i), c1 = at(i + 1), c2 = at(i + 2);
    const bool afterVowel = jqIsVowel(c) && (jqIsVowel(c1) || jqIsVowel(c2));
    const bool afterSign = jqIsSign(c) && !jqIsWordDelim(c2);
    const bool beforeConsonantVowel =
        !jqIsVowel(c) && !jqIsVowel(c1) && !jqIsSign(c1) && jqIsVowel(c2);
    if (afterVowel || afterSign || beforeConsonantVowel) breaks.push_back(i);
  }
  return breaks;
}

namespace {

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// One expanded line being broken. Positions are 1-based and inclusive, as in the classic loop.
class LineWrapper {
 public:
  LineWrapper(const QString& s, int width, bool wordBreak, const TjqTextWidth& measure,
              QStringList& out)
      : s_(s),
        len_(int(s.size())),
        width_(width),
        wordBreak_(wordBreak),
        measure_(measure),
        out_(out) {}

  void Run();

 private:
  QChar At(int i) const { return s_.at(i - 1); }
  QString Sub(int from, int to) const {
    return to < from ? QString() : s_.mid(from - 1, to - from + 1);
  }
  // The characters from..to with a lead surrogate at `to` completed by its partner.
  int CharEnd(int to) const {
    return (to < len_ && At(to).isHighSurrogate() && At(to + 1).isLowSurrogate()) ? to + 1 : to;
  }
  int Measure(const QString& text) {
    const int w = measure_(text);
    if (!text.isEmpty() && w > 0) charWidth_ = double(w) / double(text.size());
    return w;
  }
  bool Overflows(int from, int to) { return Measure(Sub(from, CharEnd(to))) > width_; }
  // The first position in from..last that is not a blank and whose text from `start` is wider
  // than the line; last + 1 when there is none. Widths grow with the text, so the search starts
  // where the mean character width of the text measured so far expects the line to end, and
  // gallops and bisects from there: a few measurements per line instead of one per character.
  int FirstOverflow(int start, int from, int last);

  const QString& s_;
  const int len_;
  const int width_;
  const bool wordBreak_;
  const TjqTextWidth& measure_;
  QStringList& out_;
  double charWidth_ = 0;  // mean width of the characters measured last
};

int LineWrapper::FirstOverflow(int start, int from, int last) {
  if (from > last) return last + 1;
  int good = from - 1;  // the text up to `good` fits (or is empty)
  int bad = last + 1;   // the text up to `bad` overflows
  int probe = from;
  if (charWidth_ > 0) {
    const double fitting = double(width_) / charWidth_;
    probe = int(std::clamp<double>(start + fitting - 1, from, last));
  }
  if (Overflows(start, probe)) {
    bad = probe;
    for (int step = 1; bad - step > good; step *= 2) {
      probe = bad - step;
      if (!Overflows(start, probe)) {
        good = probe;
        break;
      }
      bad = probe;
    }
  } else {
    good = probe;
    for (int step = 1; good < last; step *= 2) {
      probe = std::min(good + step, last);
      if (Overflows(start, probe)) {
        bad = probe;
        break;
      }
      good = probe;
    }
    if (good == last) return last + 1;
  }
  while (bad - good > 1) {
    const int mid = good + (bad - good) / 2;
    if (Overflows(start, mid))
      bad = mid;
    else
      good = mid;
  }
  int p = bad;
  if (p > from && At(p).isLowSurrogate() && At(p - 1).isHighSurrogate()) --p;
  while (p <= last && At(p) == u' ') ++p;
  return p;
}

void LineWrapper::Run() {
  const bool hasBreaks = s_.contains(u'\r') || s_.contains(u'\n');
  if (!hasBreaks && (len_ <= 1 || Measure(s_) <= width_)) {
    out_ << s_ + jqLineMark;
    return;
  }
  int start = 1;
  int cand = 1;  // the last break candidate: a blank, or the start of the line
  int i = 1;
  int nextBreak = 0;  // the next carriage return or line feed at or after i (len_ + 1: none)
  while (i <= len_) {
    if (nextBreak < i) {
      nextBreak = i;
      while (nextBreak <= len_ && !IsLineBreak(At(nextBreak))) ++nextBreak;
    }
    // Characters before the next event only move the candidate to the last blank.
    const int event = FirstOverflow(start, i, nextBreak - 1);
    for (int k = i; k < event && k <= len_; ++k)
      if (At(k) == u' ') cand = k;
    i = event;
    if (i > len_) break;

    if (IsLineBreak(At(i))) {
      out_ << Sub(start, i - 1) + jqLineMark;
      while (i < len_ && IsLineBreak(At(i))) ++i;
      start = i;
      cand = i;
      if (IsLineBreak(At(i))) return;  // the text ends with line breaks
      continue;
    }

    // At(i) overflows the line.
    const int overflow = i;
    bool hyphenated = false;
    if (wordBreak_) {
      int j = i;
      while (j <= len_ && !jqIsWordDelim(At(j))) ++j;
      const std::vector<int> breaks = jqSyllableBreaks(Sub(cand + 1, j - 1));
      if (!breaks.empty()) {
        i = cand;
        for (int p : breaks) {
          if (Measure(Sub(start, cand + p) + u'-') > width_) break;
          hyphenated = true;
          i = cand + p;
        }
        cand = i;
      }
    }
    int nextStart;
    if (hyphenated) {
      out_ << Sub(start, cand) + u'-';
      nextStart = cand + 1;
    } else if (cand >= start && At(cand) == u' ') {
      // The word moves to the next line; the blank is dropped.
      out_ << Sub(start, cand - 1);
      nextStart = cand + 1;
    } else {
      // No blank on this line and no syllable that fits: the word is cut at the overflowing
      // character, and a character wider than the whole line stands alone. Either way the next
      // line starts further on, so the loop always progresses and keeps every character.
      i = overflow;
      if (overflow > start) {
        out_ << Sub(start, overflow - 1);
        nextStart = overflow;
      } else {
        const int end = CharEnd(start);
        if (end >= len_) {
          out_ << Sub(start, end) + jqLineMark;
          return;
        }
        out_ << Sub(start, end);
        nextStart = end + 1;
      }
    }
    start = nextStart;
    cand = nextStart;
    if (At(i) == u' ') cand = i;
    i += CharEnd(i) - i + 1;
  }
  if (i != start) out_ << Sub(start, len_) + jqLineMark;
}

}  // namespace

void jqWrapLine(const QString& s, int width, bool wordBreak, const TjqTextWidth& measure,
                QStringList& out) {
  LineWrapper(s, width, wordBreak, measure, out).Run();
}

namespace {

// The characters whose widths add up: Latin, Greek and Cyrillic letters, digits, punctuation
// and currency signs. Control characters (a tab's width depends on where it stands), soft
// hyphens, combining marks, bidirectional marks, line separators and surrogates are left out.
constexpr int kAdvanceSlots = 0x500 + 0x200;  // U+0000..U+04FF, then U+2000..U+21FF

int AdvanceSlot(char16_t c) {
  if (c < 0x500) {
    const bool simple =
        (c >= 0x20 && c < 0x7F) ||
        (c >= 0xA0 && c != 0xAD && !(c >= 0x300 && c < 0x370) && !(c >= 0x483 && c < 0x48A));
    return simple ? int(c) : -1;
  }
  const bool punctuation = (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x205F) ||
                           (c >= 0x20A0 && c < 0x20C0) || c == 0x2116 || c == 0x2122;
  return punctuation ? 0x500 + (c - 0x2000) : -1;
}

// True when the face substitutes or moves glyphs by default (ligatures, contextual or local
// forms, cursive attachment): then a text may be narrower or wider than its characters.
// Kerning is off in every font we draw with, so the 'kern' feature does not count.
bool ShapesGlyphs(const QRawFont& raw) {
  const auto hasAny = [](const QByteArray& table, std::initializer_list<const char*> tags) {
    if (table.size() < 10) return false;
    const auto* d = reinterpret_cast<const uchar*>(table.constData());
    const int list = qFromBigEndian<quint16>(d + 6);
    if (list + 2 > table.size()) return true;  // damaged: assume the worst
    const int count = qFromBigEndian<quint16>(d + list);
    if (list + 2 + 6 * count > table.size()) return true;
    for (int i = 0; i < count; ++i) {
      const QByteArray tag = table.mid(list + 2 + 6 * i, 4);
      for (const char* t : tags)
        if (tag == t) return true;
    }
    return false;
  };
  return hasAny(raw.fontTable("GSUB"),
                {"ccmp", "locl", "rlig", "rclt", "calt", "clig", "liga", "rvrn", "ltra", "ltrm"}) ||
         hasAny(raw.fontTable("GPOS"), {"dist", "curs", "abvm", "blwm"});
}

// Widths and wrapped lines of the texts measured in one font with one character extra.
struct MeasuredFont {
  TFontData font;
  int charExtra = 0;
  int lineHeight = -1;  // not known yet
  QHash<QString, int> widths;
  // By width * 2 + wordBreak, then by text.
  QHash<int, QHash<QString, QStringList>> wraps;
  // Whether a text's width is the sum of its characters' widths: -1 not known yet. It is when
  // the canvas adds a character extra (it then measures character by character) or when the
  // face neither substitutes nor moves glyphs (no kerning is applied).
  int additive = -1;
  // Width of each character by AdvanceSlot, character extra included; -1 not measured, -2 not
  // in the face (another face would stand in) or too wide to keep.
  std::vector<qint16> advances;
};

// Sums the widths of text's characters into sum (character extra included); false when one of
// them has no slot or is missing from the face (another face would stand in for it).
bool SumAdvances(MeasuredFont& f, TCanvas& canvas, const QString& text, int& sum) {
  if (f.advances.empty()) f.advances.assign(kAdvanceSlots, -1);
  sum = 0;
  std::optional<QRawFont> raw;  // made when a character is met for the first time
  for (const QChar c : text) {
    const int slot = AdvanceSlot(c.unicode());
    if (slot < 0) return false;
    int w = f.advances[size_t(slot)];
    if (w == -1) {
      if (!raw) raw = QRawFont::fromFont(ToQFont(f.font));
      w = raw->supportsCharacter(c) ? canvas.TextWidth(QString(c)) : -2;
      if (w < 0 || w > 0x7FFF) w = -2;  // a negative extra is left to the canvas
      f.advances[size_t(slot)] = qint16(w);
    }
    if (w == -2) return false;
    sum += w;
  }
  return true;
}

// The width of text as the sum of its characters' widths, or -1 when it cannot be had so.
int AdditiveWidth(MeasuredFont& f, TCanvas& canvas, const QString& text) {
  if (f.additive < 0)
    f.additive = f.charExtra != 0 || !ShapesGlyphs(QRawFont::fromFont(ToQFont(f.font))) ? 1 : 0;
  int sum = 0;
  return f.additive && SumAdvances(f, canvas, text, sum) ? sum : -1;
}

class MeasureCache {
 public:
  int depth = 0;

  void Clear() {
    fonts_.clear();
    older_.clear();
    last_ = nullptr;
    entries_ = 0;
    seen_.fill(0);
    seenBits_ = 0;
  }
  // True when a text with this hash was offered before. A text is kept from its second time on:
  // values met once (a running number, an amount) would only fill the cache and be hashed again
  // as it grows. Two texts may share a bit; one is then kept a little early.
  bool SeenBefore(size_t hash) {
    const size_t bit = hash % (seen_.size() * 64);
    const quint64 word = seen_[bit / 64];
    const quint64 mask = quint64(1) << (bit % 64);
    if (word & mask) return true;
    // Half full, the bits would soon answer yes to everything: start them again.
    if (++seenBits_ > seen_.size() * 32) {
      seen_.fill(0);
      seenBits_ = 0;
    }
    seen_[bit / 64] |= mask;
    return false;
  }
  // Nothing is cached while no scope lives, nor on a justified canvas.
  MeasuredFont* For(TCanvas& canvas) {
    if (depth == 0 || canvas.Justified()) return nullptr;
    const TFontData& font = canvas.Font().Data();
    const int extra = canvas.TextCharacterExtra();
    if (last_ && last_->charExtra == extra && last_->font == font) return last_;
    if (MeasuredFont* f = Find(fonts_, font, extra)) return last_ = f;
    fonts_.push_back(std::make_unique<MeasuredFont>());
    fonts_.back()->font = font;
    fonts_.back()->charExtra = extra;
    return last_ = fonts_.back().get();
  }
  // Trades the cached measurements with a store's, so that a store keeps them between scopes.
  void Exchange(std::vector<std::unique_ptr<MeasuredFont>>& fonts,
                std::vector<std::unique_ptr<MeasuredFont>>& older, int& entries,
                std::array<quint64, 1024>& seen, size_t& seenBits) {
    fonts_.swap(fonts);
    older_.swap(older);
    std::swap(entries_, entries);
    seen_.swap(seen);
    std::swap(seenBits_, seenBits);
    last_ = nullptr;
  }
  // The same font's texts of the generation before, or nullptr.
  MeasuredFont* Older(const MeasuredFont& current) const {
    return Find(older_, current.font, current.charExtra);
  }
  // Counts a new entry. A build with very many different texts starts a new generation now
  // and then, so the cache stays small next to the prepared pages; the texts of the generation
  // before are still found (and taken over), so values that come back often stay measured.
  void Count() {
    if (++entries_ <= kMaxEntries) return;
    older_ = std::move(fonts_);
    fonts_.clear();
    last_ = nullptr;
    entries_ = 0;
  }

 private:
  static MeasuredFont* Find(const std::vector<std::unique_ptr<MeasuredFont>>& list,
                            const TFontData& font, int extra) {
    for (const auto& f : list)
      if (f->charExtra == extra && f->font == font) return f.get();
    return nullptr;
  }

  static constexpr int kMaxEntries = 20000;
  std::vector<std::unique_ptr<MeasuredFont>> fonts_;
  std::vector<std::unique_ptr<MeasuredFont>> older_;
  MeasuredFont* last_ = nullptr;
  int entries_ = 0;
  std::array<quint64, 1024> seen_{};
  size_t seenBits_ = 0;
};

MeasureCache& Cache() {
  static MeasureCache cache;
  return cache;
}

int CachedWidth(TCanvas& canvas, const QString& text) {
  MeasuredFont* f = Cache().For(canvas);
  if (!f) return canvas.TextWidth(text);
  // Most values (names, amounts, dates) are made of simple characters: their widths add up,
  // which costs less than one lookup and keeps values met once out of the cache.
  if (const int sum = AdditiveWidth(*f, canvas, text); sum >= 0) return sum;
  const auto known = f->widths.constFind(text);
  if (known != f->widths.constEnd()) return *known;
  int width = 0;
  const MeasuredFont* older = Cache().Older(*f);
  const auto before = older ? older->widths.constFind(text) : QHash<QString, int>::const_iterator();
  if (older && before != older->widths.constEnd())
    width = *before;
  else
    width = canvas.TextWidth(text);
  if (Cache().SeenBefore(qHash(text, 1))) {
    f->widths.insert(text, width);
    Cache().Count();
  }
  return width;
}

// The height of a line of the canvas font, through the cache.
int CachedLineHeight(TCanvas& canvas) {
  MeasuredFont* f = Cache().For(canvas);
  if (!f) return canvas.TextHeight(QStringLiteral(" "));
  if (f->lineHeight < 0) f->lineHeight = canvas.TextHeight(QStringLiteral(" "));
  return f->lineHeight;
}

// True when s is sure to make one display line by itself (jqWrapLine's first test), told from
// the summed widths of its characters; false means the full wrap must tell.
bool FitsOnOneLine(TCanvas& canvas, const QString& s, int width) {
  MeasuredFont* f = Cache().For(canvas);
  if (!f) return false;
  const int sum = AdditiveWidth(*f, canvas, s);  // no line breaks in a text that sums
  return sum >= 0 && (s.size() <= 1 || sum <= width);
}

// jqWrapLine with the canvas's widths, through the cache.
void WrapCached(TCanvas& canvas, const QString& s, int width, bool wordBreak, QStringList& out) {
  const TjqTextWidth measure = [&canvas](const QString& text) { return CachedWidth(canvas, text); };
  MeasuredFont* f = Cache().For(canvas);
  if (!f) {
    jqWrapLine(s, width, wordBreak, measure, out);
    return;
  }
  // Most values fit their memo: one line, known from the text's width alone, as jqWrapLine
  // finds it first. Only texts that wrap are kept whole.
  if (!s.contains(u'\r') && !s.contains(u'\n') &&
      (s.size() <= 1 || CachedWidth(canvas, s) <= width)) {
    out << s + jqLineMark;
    return;
  }
  f = Cache().For(canvas);  // measuring may have started a new generation
  const int key = width * 2 + (wordBreak ? 1 : 0);
  const auto wrapsOf = [key](const MeasuredFont* font) -> const QHash<QString, QStringList>* {
    if (!font) return nullptr;
    const auto found = font->wraps.constFind(key);
    return found != font->wraps.constEnd() ? &*found : nullptr;
  };
  if (const auto* wraps = wrapsOf(f)) {
    const auto known = wraps->constFind(s);
    if (known != wraps->constEnd()) {
      out += *known;
      return;
    }
  }
  QStringList lines;
  bool found = false;
  if (const auto* wraps = wrapsOf(Cache().Older(*f))) {
    const auto known = wraps->constFind(s);
    if ((found = known != wraps->constEnd())) lines = *known;
  }
  if (!found) jqWrapLine(s, width, wordBreak, measure, lines);
  out += lines;
  // Measuring may have started a new generation: look the font up again.
  if (!Cache().SeenBefore(qHash(s, 2) ^ size_t(key))) return;
  if (MeasuredFont* again = Cache().For(canvas)) {
    again->wraps[key].insert(s, lines);
    Cache().Count();
  }
}

}  // namespace

struct TjqMeasureCacheStore::Contents {
  std::vector<std::unique_ptr<MeasuredFont>> fonts;
  std::vector<std::unique_ptr<MeasuredFont>> older;
  int entries = 0;
  std::array<quint64, 1024> seen{};
  size_t seenBits = 0;

  void Exchange() { Cache().Exchange(fonts, older, entries, seen, seenBits); }
};

TjqMeasureCacheStore::TjqMeasureCacheStore() : contents_(std::make_unique<Contents>()) {}

TjqMeasureCacheStore::~TjqMeasureCacheStore() = default;

TjqMeasureCacheScope::TjqMeasureCacheScope() {
  if (Cache().depth++ == 0) Cache().Clear();
}

TjqMeasureCacheScope::TjqMeasureCacheScope(TjqMeasureCacheStore& store) {
  if (Cache().depth++ != 0) return;  // inside another scope: its cache is in force
  Cache().Clear();
  store_ = &store;
  store.contents_->Exchange();
}

TjqMeasureCacheScope::~TjqMeasureCacheScope() {
  if (--Cache().depth != 0) return;
  if (store_) store_->contents_->Exchange();
  Cache().Clear();
}

namespace {

// The rotated copy of the canvas font is selected while vertical text is laid out or drawn.
class RotatedFontScope {
 public:
  explicit RotatedFontScope(TCanvas& canvas) : canvas_(canvas), saved_(canvas.Font().Data()) {
    canvas_.Font().SetData(jqCreateRotatedFont(canvas_.Font())->Data());
  }
  ~RotatedFontScope() { canvas_.Font().SetData(saved_); }
  RotatedFontScope(const RotatedFontScope&) = delete;
  RotatedFontScope& operator=(const RotatedFontScope&) = delete;

 private:
  TCanvas& canvas_;
  TFontData saved_;
};

// Blanks over which justification spreads a line: the blank and the non-breaking space.
int BreakCount(const QString& s) {
  int n = 0;
  for (QChar c : s)
    if (c == u' ' || c.unicode() == 0x00A0) ++n;
  return n;
}

// Removes a final line mark; true when the line ends a paragraph (also an empty line).
bool TakeMark(QString& s) {
  const bool marked = s.endsWith(jqLineMark);
  if (marked) s.chop(1);
  return marked || s.isEmpty();
}

// The top of text contentHeight high placed in area by the vertical alignment bits, for text
// whose top is top when placed from the area's top.
int PlacedTop(int alignment, const TRect& area, int top, int contentHeight) {
  if (alignment & jqtaMiddle) return top + (area.Height() - contentHeight) / 2;
  if (alignment & jqtaDown) return area.Bottom - contentHeight - 1;
  return top;
}

}  // namespace

int jqTextWidthBound(TCanvas& canvas, const QString& text) {
  if (canvas.TextCharacterExtra() != 0) return -1;
  MeasuredFont* f = Cache().For(canvas);  // none outside a scope or on a justified canvas
  if (!f) return -1;
  if (const int exact = AdditiveWidth(*f, canvas, text); exact >= 0) return exact;
  // A face that shapes glyphs: only Latin-1 and Cyrillic characters, whose shaped widths stay
  // within a pixel a character of their own (ligatures only narrow a text).
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u > 0xFF && (u < 0x400 || u > 0x4FF)) return -1;
  }
  int sum = 0;
  return SumAdvances(*f, canvas, text, sum) ? sum + int(text.size()) : -1;
}

void TjqMemoView::PrepareFont(TCanvas& canvas) {
  canvas.SetBkMode(TRANSPARENT);
  canvas.Font().Assign(Font);
  if (!PrinterOutput) {
    const double h = Font.Size() * 96.0 / 72.0 * ScaleY;
    const int px = ScaleY == 1.0 ? jqRoundPx(h) : int(h);
    canvas.Font().SetHeight(-px);
  }
}

void TjqMemoView::WrapMemo(bool visibleOnly) {
  TCanvas& c = jqMeasureBitmap->Canvas();
  c.Font().Assign(Font);
  c.Font().SetHeight(-jqRoundPx(Font.Size() * 96.0 / 72.0));
  c.SetTextCharacterExtra(CharSpacing);
  jqSharedLines->Clear();
  if (Alignment & jqtaVertical)
    WrapLinesRotated(c);
  else
    WrapLines(c, visibleOnly);
}

void TjqMemoView::WrapLines(TCanvas& canvas, bool visibleOnly) {
  position_ = Top + GapY;
  LineStep = LineSpacing - canvas.Font().Height();
  layoutWidth_ = Width - 2 * GapX;
  TStringList& out = *jqSharedLines;
  auto add = [&](const QString& line) {
    out.Add(line);
    position_ += LineStep;
  };
  // A paragraph's last line carries the mark, except where the lines are exported: those are
  // handed over once and nothing reads a mark from them, and the mark is a new string a line.
  auto addEnded = [&](const QString& line) { add(ExportingLines ? line : line + jqLineMark); };
  // In the designer a single long expression stays one line, so that its end can be shown.
  if (Designing() && ExpandedMemo.Count() == 1) {
    const QString s = ExpandedMemo.Get(0);
    if (s.startsWith(u'[') && CachedWidth(canvas, s) > layoutWidth_) {
      add(s);
      ContentHeight = position_ + GapY - Top;
      return;
    }
  }
  QStringList wrapped;
  // A line that starts a line step or more below the box is not seen at any zoom.
  const int seenBottom = visibleOnly ? Top + Height + LineStep : std::numeric_limits<int>::max();
  for (int i = 0; i < ExpandedMemo.Count() && position_ < seenBottom; ++i) {
    const QString s = ExpandedMemo.Get(i);
    if (HasLineMarks) {
      add(s);
    } else if (Flags & flWordWrap) {
      // A value that fits its memo is one line: no wrap, no list in between.
      if (FitsOnOneLine(canvas, s, layoutWidth_)) {
        addEnded(s);
        continue;
      }
      wrapped.clear();
      WrapCached(canvas, s, layoutWidth_, (Flags & flWordBreak) != 0, wrapped);
      for (const QString& line : wrapped) add(line);
    } else {
      addEnded(s);
    }
  }
  ContentHeight = position_ + GapY - Top;
}

void TjqMemoView::WrapLinesRotated(TCanvas& canvas) {
  const RotatedFontScope rotated(canvas);
  position_ = Left + GapX;
  LineStep = LineSpacing - canvas.Font().Height();
  layoutWidth_ = Height - 2 * GapY;
  TStringList& out = *jqSharedLines;
  QStringList wrapped;
  for (int i = 0; i < ExpandedMemo.Count(); ++i) {
    const QString s = ExpandedMemo.Get(i);
    wrapped.clear();
    if (HasLineMarks || !(Flags & flWordWrap))
      wrapped << s;  // without a mark: every line of vertical text may be justified
    else
      WrapCached(canvas, s, layoutWidth_, (Flags & flWordBreak) != 0, wrapped);
    for (const QString& line : wrapped) {
      out.Add(line);
      position_ += LineStep;
    }
  }
  ContentHeight = position_ + GapX - Left;
}

template <class MeasureWidth>
int TjqMemoView::LineX(int horz, int areaWidth, const MeasureWidth& width) const {
  if (horz == jqtaRight) return Left + areaWidth - 1 - GapX - width();
  if (horz == jqtaCenter) return Left + GapX + (areaWidth - 2 * GapX - width()) / 2;
  return Left + GapX;
}

void TjqMemoView::DrawText() {
  if (!Canvas) return;
  TCanvas& c = *Canvas;
  PrepareFont(c);
  c.SetTextCharacterExtra(jqRoundPx(CharSpacing * ScaleX));
  clip_ = TRect(DrawArea.Left + 1, DrawArea.Top, DrawArea.Right - 2, DrawArea.Bottom - 1);
  ContentHeight = jqRoundPx(ContentHeight * ScaleY);
  const bool vertical = (Alignment & jqtaVertical) != 0;
  if (!(Alignment & (jqtaMiddle | jqtaDown))) {
    if (vertical)
      DrawLinesRotated();
    else
      DrawLines();
    return;
  }
  // The vertical placement moves the text for this drawing only.
  const int savedAlignment = Alignment;
  const TjqScopedValue<qint32> keepLeft(Left), keepTop(Top), keepAlignment(Alignment);
  Alignment &= jqtaHorzMask | jqtaVertical;
  if (vertical) {
    if (savedAlignment & jqtaMiddle)
      Left += (DrawArea.Width() - ContentHeight) / 2;
    else
      Left = DrawArea.Right - ContentHeight;
    DrawLinesRotated();
  } else {
    if (!Measuring) Top = PlacedTop(savedAlignment, DrawArea, Top, ContentHeight);
    DrawLines();
  }
}

void TjqMemoView::DrawLines() {
  TCanvas& c = *Canvas;
  position_ = Top + GapY;
  LineStep = jqRoundPx(LineSpacing * ScaleY) - c.Font().Height();
  LinesDone = 0;
  const TjqScopedValue<qint32> keepAlignment(Alignment);
  const int count = ExpandedMemo.Count() - splitFirst_;
  if (Designing() && count == 1) {
    QString s = ExpandedMemo.Get(splitFirst_);
    TakeMark(s);
    // The end of a long expression stays visible.
    if (s.startsWith(u'[') && c.TextWidth(s) > clip_.Width())
      Alignment = (Alignment & ~jqtaHorzMask) | jqtaRight;
  }
  for (int i = 0; i < count; ++i)
    if (!DrawLine(i, count)) break;
}

bool TjqMemoView::DrawLine(int index, int count) {
  TCanvas& c = *Canvas;
  if (Measuring && position_ + LineStep > clip_.Bottom) {
    position_ += LineStep;
    return false;
  }
  // Below the clip nothing more can be seen; exported lines all go out.
  if (!Measuring && !ExportingLines && position_ > clip_.Bottom) return false;
  QString s = ExpandedMemo.Get(splitFirst_ + index);
  // An exported line is scratch that the next drawing lays out again: the list lets go of it,
  // so that taking its paragraph mark off copies nothing.
  if (ExportingLines) ExpandedMemo.Put(splitFirst_ + index, QString());
  const bool paragraphEnd = TakeMark(s);
  const int areaWidth = DrawArea.Right - DrawArea.Left;
  const int horz = Alignment & jqtaHorzMask;
  // Exported lines are laid out at scale 1, where the widths the layout measured hold.
  const int x =
      LineX(horz, areaWidth, [&] { return ExportingLines ? CachedWidth(c, s) : c.TextWidth(s); });
  // Measuring only counts lines; the measuring canvas shows nothing.
  if (!ExportingLines && !Measuring) {
    const int breaks = horz == jqtaJustify && !paragraphEnd ? BreakCount(s) : 0;
    if (breaks > 0) {
      c.SetTextJustification(areaWidth - 2 * GapX - c.TextWidth(s), breaks);
      TextOutLine(s, x, position_);
      c.SetTextJustification(0, 0);
    } else {
      TextOutLine(s, x, position_);
    }
  }
  if (ExportingLines) {
    int bits = FrameTyp & frAll;
    if (count > 1) {
      if (index == 0)
        bits &= ~frBottom;
      else if (index == count - 1)
        bits &= ~frTop;
      else
        bits &= ~(frTop | frBottom);
    }
    ExportLine(s, x, position_, bits);
  }
  ++LinesDone;
  position_ += LineStep;
  return true;
}

void TjqMemoView::DrawLinesRotated() {
  TCanvas& c = *Canvas;
  const RotatedFontScope rotated(c);
  position_ = Left + GapX;
  LineStep = jqRoundPx(LineSpacing * ScaleX) - c.Font().Height();
  LinesDone = 0;
  const int count = ExpandedMemo.Count() - splitFirst_;
  for (int i = 0; i < count; ++i) DrawLineRotated(i, count);
}

void TjqMemoView::DrawLineRotated(int index, int count) {
  Q_UNUSED(count);
  TCanvas& c = *Canvas;
  QString s = ExpandedMemo.Get(splitFirst_ + index);
  const bool paragraphEnd = TakeMark(s);
  const int areaHeight = DrawArea.Bottom - DrawArea.Top;
  int y = DrawArea.Bottom - GapY;
  int breaks = 0;
  switch (Alignment & jqtaHorzMask) {
    case jqtaLeft:
      break;
    case jqtaRight:
      y = Top + GapY + c.TextWidth(s);
      break;
    case jqtaCenter:
      y = DrawArea.Bottom - GapY - (areaHeight - 2 * GapY - c.TextWidth(s)) / 2 - 1;
      break;
    default:
      y = DrawArea.Bottom + Top - DrawArea.Top - GapY;
      if (!ExportingLines && !paragraphEnd) breaks = BreakCount(s);
      if (breaks > 0) c.SetTextJustification(areaHeight - 2 * GapY - c.TextWidth(s), breaks);
      break;
  }
  if (!ExportingLines) {
    TextOutLine(s, position_, y);
    c.SetTextJustification(0, 0);
  } else {
    ExportLine(s, position_, y, 0);
  }
  ++LinesDone;
  position_ += LineStep;
}

void TjqMemoView::TextOutLine(const QString& text, int x, int y) {
  unsigned options = ETO_CLIPPED;
  if (Flags & flRTLReading) options |= ETO_RTLREADING;
  // On the printer a level line that stands well inside its box (half a line height clear of
  // the right edge, so that no overhanging glyph reaches it) is drawn without the clip: it
  // looks the same, and a clip per memo makes the printed and PDF pages much larger and slower.
  TCanvas& c = *Canvas;
  if (PrinterOutput && !(Alignment & jqtaVertical) && !c.Justified() && !text.isEmpty()) {
    const int height = CachedLineHeight(c);
    // A text whose width bound fits needs no measuring: its width fits as well.
    const auto fits = [&](int width) { return x + width + height / 2 <= clip_.Right; };
    if (x >= clip_.Left && y >= clip_.Top && y + height <= clip_.Bottom && fits(0)) {
      const int bound = jqTextWidthBound(c, text);
      if ((bound >= 0 && fits(bound)) || fits(CachedWidth(c, text)))
        options &= ~unsigned(ETO_CLIPPED);
    }
  }
  c.ExtTextOut(x, y, options, &clip_, text);
}

std::optional<TjqOneLineForm> TjqMemoView::OneLineForm() {
  // A value of one line at scale 1 (nearly every memo of a list): what Draw does for it, less
  // the lists its lines go through. Memos that move or size themselves, turned text and
  // classes that draw otherwise take Draw's way.
  if (ScaleX != 1.0 || ScaleY != 1.0 || PrinterOutput || Designing() || BandAlign != baNone ||
      (Flags & flAutoWidth) || (Alignment & jqtaVertical) || typeid(*this) != typeid(TjqMemoView))
    return std::nullopt;
  TjqOneLineForm form;
  BeginDraw();
  form.Area = DrawArea.Offset(-Left, -Top);
  form.GapX = GapX;
  form.GapY = GapY;
  EndDraw();
  form.Horz = Alignment & jqtaHorzMask;
  form.Wraps = (Flags & flWordWrap) != 0;
  form.Measures = form.Wraps || form.Horz == jqtaRight || form.Horz == jqtaCenter;
  // The font as the layout sets it.
  form.FontHeight = -jqRoundPx(Font.Size() * 96.0 / 72.0);
  // One line's height and both gaps, placed in the area as DrawText places the text.
  const int content = form.GapY + LineSpacing - form.FontHeight + form.GapY;
  form.LineTop = PlacedTop(Alignment, form.Area, 0, content) + form.GapY;
  return form;
}

bool TjqMemoView::ExportOneLine(TCanvas& canvas) {
  const std::optional<TjqOneLineForm> form = Memo.Count() == 1 ? OneLineForm() : std::nullopt;
  return form && ExportOneLine(canvas, *form);
}

bool TjqMemoView::ExportOneLine(TCanvas& canvas, const TjqOneLineForm& form) {
  // A text of several lines, or one holding its own line marks, is laid out into lines.
  if (Memo.Count() != 1) return false;
  const QString& s = Memo.At(0);
  // Also the closing mark alone: no line at all. Looked for in place: values are short, and
  // the library's search costs more to call than to run.
  const char16_t* const units = reinterpret_cast<const char16_t*>(s.constData());
  if (std::find(units, units + s.size(), jqLineMark.unicode()) != units + s.size()) return false;
  Canvas = &canvas;
  jqCurView = this;
  // The memo as drawing sets it, and as it was again afterwards.
  DrawArea = form.Area.Offset(Left, Top);
  const TjqScopedValue<qint32> keepGapX(GapX, form.GapX), keepGapY(GapY, form.GapY);
  if (form.Measures) {
    canvas.SetBkMode(TRANSPARENT);
    canvas.Font().Assign(Font);
    canvas.Font().SetHeight(form.FontHeight);
    canvas.SetTextCharacterExtra(CharSpacing);
    if (form.Wraps && !FitsOnOneLine(canvas, s, Width - 2 * GapX)) {
      canvas.SetTextCharacterExtra(0);
      return false;
    }
  }
  Measuring = false;
  splitFirst_ = 0;
  HasLineMarks = false;
  LineStep = LineSpacing - form.FontHeight;
  ContentHeight = GapY + LineStep + GapY;
  const int x = LineX(form.Horz, form.Area.Width(), [&] { return CachedWidth(canvas, s); });
  ExportLine(s, x, Top + form.LineTop, FrameTyp & frAll);
  LinesDone = 1;
  canvas.SetTextCharacterExtra(0);
  return true;
}

void TjqMemoView::ExportLine(const QString& text, int x, int y, int frameBits) {
  if (jqModelLinks.ExportTextLine && jqCurReport)
    jqModelLinks.ExportTextLine(jqCurReport, DrawArea, x, this, frameBits, text, y);
}

void TjqMemoView::DrawUnderlines() {
  if (!(Flags & flUnderlines) || !Canvas) return;
  TCanvas& c = *Canvas;
  PrepareFont(c);
  c.Pen().SetColor(FrameColor);
  c.Pen().SetWidth(jqRoundPx(FrameWidth));
  c.Pen().SetStyle(psSolid);
  const int fontHeight = -c.Font().Height();
  const int step = jqRoundPx(LineSpacing * ScaleY) + fontHeight;
  if (step <= 0) return;
  const int n = Height / step;
  for (int k = 0; k < n; ++k) {
    const int y = Top + GapY + k * step + fontHeight + jqRoundPx(2 * ScaleY);
    c.MoveTo(Left, y);
    c.LineTo(Left + Width - 1, y);
  }
}

}  // namespace quarnel
