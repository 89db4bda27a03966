#include "platform/richtext/rich_layout.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <optional>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/richtext/rich_formats.h"
#include "platform/richtext/rich_text_document.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

struct TRichLayout::Layout {
  quint64 Revision = 0;
  int Width = 0;
  int Ppi = 0;
  std::vector<Line> Lines;
};

namespace {

constexpr int kDefaultTabTwips = 720;

int TwipsToPixels(int twips, int ppi) { return MulDiv(twips, ppi, 1440); }

TFontData FontOf(const QTextCharFormat& f, int ppi) {
  TFontData d;
  const QStringList families = f.fontFamilies().toStringList();
  d.Name = families.isEmpty() ? QStringLiteral("Arial") : families.first();
  const double points = f.fontPointSize() > 0 ? f.fontPointSize() : 10.0;
  d.Height = -qMax(1, qRound(points * ppi / 72.0));
  d.PixelsPerInch = ppi;
  d.Style = 0;
  if (f.fontWeight() >= QFont::DemiBold) d.Style |= fsBold;
  if (f.fontItalic()) d.Style |= fsItalic;
  if (f.fontUnderline()) d.Style |= fsUnderline;
  if (f.fontStrikeOut()) d.Style |= fsStrikeOut;
  d.Color = f.hasProperty(QTextFormat::ForegroundBrush) && !f.boolProperty(richprop::AutoColor)
                ? QColorToColor(f.foreground().color())
                : clWindowText;
  d.Charset =
      f.hasProperty(richprop::Charset) ? quint8(f.intProperty(richprop::Charset)) : RUSSIAN_CHARSET;
  return d;
}

// A placeable header for a bare Windows metafile, its frame taken from the metafile's own
// window extent and scaled to the picture's goal size.
QByteArray PlaceableWmf(const QByteArray& wmf, QSize goalTwips) {
  int extX = 0, extY = 0;
  // Records follow the 18-byte header: size in words (4 bytes), function (2 bytes), params.
  qsizetype at = 18;
  while (at + 6 <= wmf.size()) {
    const quint32 words = quint8(wmf[at]) | quint8(wmf[at + 1]) << 8 |
                          quint32(quint8(wmf[at + 2])) << 16 | quint32(quint8(wmf[at + 3])) << 24;
    const int function = quint8(wmf[at + 4]) | quint8(wmf[at + 5]) << 8;
    if (function == 0x020C && at + 10 <= wmf.size()) {  // SetWindowExt: y, x
      extY = qint16(quint8(wmf[at + 6]) | quint8(wmf[at + 7]) << 8);
      extX = qint16(quint8(wmf[at + 8]) | quint8(wmf[at + 9]) << 8);
      break;
    }
    if (words < 3 || function == 0) break;
    at += qsizetype(words) * 2;
  }
  if (extX <= 0 || extY <= 0) {
    extX = qMax(1, goalTwips.width());
    extY = qMax(1, goalTwips.height());
  }
  const int inch =
      goalTwips.width() > 0 ? qBound(1, int(qint64(extX) * 1440 / goalTwips.width()), 32767) : 1440;
  QByteArray h(22, '\0');
  auto put16 = [&h](int offset, int v) {
    h[offset] = char(v & 0xFF);
    h[offset + 1] = char((v >> 8) & 0xFF);
  };
  put16(0, 0xCDD7);
  put16(2, 0x9AC6);
  put16(10, qMin(extX, 32767));
  put16(12, qMin(extY, 32767));
  put16(14, inch);
  int sum = 0;
  for (int i = 0; i < 20; i += 2) sum ^= quint8(h[i]) | quint8(h[i + 1]) << 8;
  put16(20, sum);
  return h + wmf;
}

// A device-independent bitmap with the file header in front.
QByteArray BmpFile(const QByteArray& dib) {
  if (dib.size() < 40) return QByteArray();
  const int headerSize = quint8(dib[0]) | quint8(dib[1]) << 8;
  const int bits = quint8(dib[14]) | quint8(dib[15]) << 8;
  int colors = quint8(dib[32]) | quint8(dib[33]) << 8;
  if (colors == 0 && bits <= 8) colors = 1 << bits;
  const quint32 offset = 14 + quint32(headerSize) + quint32(colors) * 4;
  const quint32 size = 14 + quint32(dib.size());
  QByteArray h(14, '\0');
  h[0] = 'B';
  h[1] = 'M';
  for (int i = 0; i < 4; ++i) {
    h[2 + i] = char((size >> (8 * i)) & 0xFF);
    h[10 + i] = char((offset >> (8 * i)) & 0xFF);
  }
  return h + dib;
}

// Widths and metrics through a canvas, kept per font: a text repeats its words and fonts, and
// each width asked again would be shaped again.
class Measurer {
 public:
  Measurer() : image_(1, 1, QImage::Format_ARGB32), canvas_(&image_) {}
  int Width(const TFontData& font, const QString& text) {
    if (text.isEmpty()) return 0;
    Entry& entry = EntryFor(font);
    const auto kept = entry.Widths.constFind(text);
    if (kept != entry.Widths.constEnd()) return *kept;
    Select(font);
    const int width = canvas_.TextWidth(text);
    entry.Widths.insert(text, width);
    return width;
  }
  TTextMetric Metrics(const TFontData& font) {
    Entry& entry = EntryFor(font);
    if (!entry.Metrics) {
      Select(font);
      entry.Metrics = canvas_.TextMetrics();
    }
    return *entry.Metrics;
  }

 private:
  struct Entry {
    TFontData Font;
    QHash<QString, int> Widths;
    std::optional<TTextMetric> Metrics;
  };
  Entry& EntryFor(const TFontData& font) {
    if (last_ && last_->Font == font) return *last_;
    for (const auto& entry : entries_) {
      if (entry->Font == font) {
        last_ = entry.get();
        return *last_;
      }
    }
    entries_.push_back(std::make_unique<Entry>());
    entries_.back()->Font = font;
    last_ = entries_.back().get();
    return *last_;
  }
  void Select(const TFontData& font) {
    if (!(canvas_.Font().Data() == font)) canvas_.Font().SetData(font);
  }
  QImage image_;
  TImageCanvas canvas_;
  std::vector<std::unique_ptr<Entry>> entries_;
  Entry* last_ = nullptr;
};

// One paragraph being broken into lines.
class BlockBreaker {
 public:
  BlockBreaker(const QTextBlock& block, int width, int ppi, int number, Measurer& m)
      : block_(block), width_(width), ppi_(ppi), number_(number), m_(m) {
    text_ = block.text();
    fmt_.assign(text_.size(), 0);
    formats_.push_back(block.charFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      formats_.push_back(frag.charFormat());
      const int from = frag.position() - block.position();
      for (int i = 0; i < frag.length() && from + i < int(text_.size()); ++i)
        fmt_[from + i] = int(formats_.size() - 1);
    }
    for (const QTextCharFormat& f : formats_) fonts_.push_back(FontOf(f, ppi));
    const QTextBlockFormat bf = block.blockFormat();
    left_ = TwipsToPixels(bf.intProperty(richprop::LeftIndent), ppi);
    first_ = TwipsToPixels(bf.intProperty(richprop::FirstIndent), ppi);
    right_ = TwipsToPixels(bf.intProperty(richprop::RightIndent), ppi);
    numbering_ = bf.intProperty(richprop::Numbering);
    // A stop past the text's right edge (text written for a wider page) stands at that edge:
    // the text behind it stays on its line and inside the object, where every reader of the
    // exported document puts it too.
    const int edge = qMax(0, width_ - right_);
    for (const int t : bf.property(richprop::Tabs).value<QList<int>>())
      tabs_.push_back(qMin(TwipsToPixels(t, ppi), edge));
    for (const int k : bf.property(richprop::TabKinds).value<QList<int>>()) tabKinds_.push_back(k);
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    align_ = (a & Qt::AlignJustify) ? 3 : (a & Qt::AlignHCenter) ? 2 : (a & Qt::AlignRight) ? 1 : 0;
  }

  void Break(std::vector<TRichLayout::Line>& lines);

 private:
  bool Special(int i) const {
    const QChar c = text_[i];
    return c == QLatin1Char('\t') || c == QChar(kObjectChar) || c == QChar::LineSeparator;
  }
  bool IsPicture(int i) const {
    return text_[i] == QChar(kObjectChar) && formats_[fmt_[i]].objectType() == kRichObjectType;
  }
  // The advance of the tab at i from x: a right stop ends the text behind the tab (up to the
  // next tab or the line's end) at the stop, a centre stop centres it there; when that text is
  // too wide for it, the text starts where the tab stands.
  int TabAdvance(int x, int i) {
    for (size_t k = 0; k < tabs_.size(); ++k) {
      const int t = tabs_[k];
      if (t <= x) continue;
      const int kind = k < tabKinds_.size() ? tabKinds_[k] : kTabLeft;
      if (kind == kTabLeft) return t - x;
      int end = i + 1;
      while (end < int(text_.size()) && !Special(end)) ++end;
      const int w = Width(i + 1, end);
      // Centred text ends at the right edge at the latest.
      const int at = kind == kTabRight ? t - w : qMin(t - w / 2, width_ - right_ - w);
      return qMax(0, at - x);
    }
    const int step = qMax(1, TwipsToPixels(kDefaultTabTwips, ppi_));
    return (x / step + 1) * step - x;
  }
  QSize PictureSize(int i) const {
    const QSize tw = RichPictureSizeTwips(formats_[fmt_[i]]);
    return QSize(qMax(1, TwipsToPixels(tw.width(), ppi_)),
                 qMax(1, TwipsToPixels(tw.height(), ppi_)));
  }
  // Width of plain characters [from, to) (no tabs or objects), run by run.
  int Width(int from, int to) {
    int w = 0;
    int i = from;
    while (i < to) {
      int j = i + 1;
      while (j < to && fmt_[j] == fmt_[i]) ++j;
      w += m_.Width(fonts_[fmt_[i]], text_.mid(i, j - i));
      i = j;
    }
    return w;
  }
  void MakeLine(std::vector<TRichLayout::Line>& lines, int from, int to, bool firstLine,
                bool lastLine, bool forced);

  QTextBlock block_;
  int width_;
  int ppi_;
  int number_;
  Measurer& m_;
  QString text_;
  std::vector<int> fmt_;
  std::vector<QTextCharFormat> formats_;
  std::vector<TFontData> fonts_;
  int left_ = 0, first_ = 0, right_ = 0, numbering_ = 0, align_ = 0;
  std::vector<int> tabs_;
  std::vector<int> tabKinds_;
};

void BlockBreaker::Break(std::vector<TRichLayout::Line>& lines) {
  const int n = int(text_.size());
  if (n == 0) {
    MakeLine(lines, 0, 0, true, true, false);
    return;
  }
  int i = 0;
  bool firstLine = true;
  int labelWidth = 0;
  if (numbering_ > 0) {
    const QString label = RichNumberLabel(numbering_, number_);
    labelWidth = m_.Width(fonts_[fmt_[0]], label) + m_.Width(fonts_[fmt_[0]], QStringLiteral(" "));
  }
  while (i < n) {
    int x0 = firstLine ? left_ + first_ : left_;
    if (firstLine && numbering_ > 0) x0 = qMax(left_, left_ + first_ + labelWidth);
    const int limit = qMax(x0 + 1, width_ - right_);
    int x = x0;
    const int start = i;
    bool forced = false;
    while (i < n) {
      const QChar c = text_[i];
      if (c == QChar::LineSeparator) {
        ++i;
        forced = true;
        break;
      }
      if (c == QLatin1Char('\t') || c == QChar(kObjectChar)) {
        const int w = c == QLatin1Char('\t') ? TabAdvance(x, i)
                      : IsPicture(i)         ? PictureSize(i).width()
                                             : 0;
        if (x + w > limit && i > start) break;
        x += w;
        ++i;
        continue;
      }
      int k = i;
      while (k < n && !Special(k) && text_[k] != QLatin1Char(' ')) ++k;
      int s = k;
      while (s < n && text_[s] == QLatin1Char(' ')) ++s;
      const int ww = Width(i, k);
      if (x + ww > limit) {
        if (i > start) break;
        // A word wider than the line is cut where it stops fitting (one character at least).
        int fit = 1;
        while (i + fit < k && x + Width(i, i + fit + 1) <= limit) ++fit;
        i += fit;
        break;
      }
      x += ww + Width(k, s);
      i = s;
    }
    MakeLine(lines, start, i, firstLine, i >= n, forced);
    firstLine = false;
  }
}

void BlockBreaker::MakeLine(std::vector<TRichLayout::Line>& lines, int from, int to, bool firstLine,
                            bool lastLine, bool forced) {
  TRichLayout::Line line;
  const int base = block_.position();
  line.Start = base + from;
  line.End = base + to + (lastLine ? 1 : 0);
  int x0 = firstLine ? left_ + first_ : left_;
  const int limit = width_ - right_;
  int ascent = 0, descent = 0;
  auto account = [&](int a, int d) {
    ascent = qMax(ascent, a);
    descent = qMax(descent, d);
  };
  if (firstLine && numbering_ > 0 && to > from) {
    TRichLayout::Item label;
    label.Pos = -1;
    label.Font = fonts_[fmt_[from]];
    label.Text = RichNumberLabel(numbering_, number_);
    label.X = left_ + first_;
    label.Width = m_.Width(label.Font, label.Text);
    const TTextMetric tm = m_.Metrics(label.Font);
    label.Ascent = tm.Ascent;
    label.Descent = tm.Descent;
    account(tm.Ascent, tm.Descent);
    line.Items.push_back(label);
    x0 = qMax(left_, label.X + label.Width + m_.Width(label.Font, QStringLiteral(" ")));
  }
  int x = x0;
  bool hasTab = false;
  int i = from;
  while (i < to) {
    const QChar c = text_[i];
    if (c == QChar::LineSeparator) {
      ++i;
      continue;
    }
    if (c == QLatin1Char('\t')) {
      x += TabAdvance(x, i);
      hasTab = true;
      const TTextMetric tm = m_.Metrics(fonts_[fmt_[i]]);
      account(tm.Ascent, tm.Descent);
      ++i;
      continue;
    }
    if (c == QChar(kObjectChar)) {
      if (IsPicture(i)) {
        TRichLayout::Item pic;
        pic.Pos = base + i;
        pic.Picture = true;
        pic.Format = formats_[fmt_[i]];
        const QSize size = PictureSize(i);
        pic.X = x;
        pic.Width = size.width();
        pic.Ascent = size.height();
        account(size.height(), 0);
        line.Items.push_back(pic);
        x += size.width();
      }
      ++i;
      continue;
    }
    int j = i + 1;
    while (j < to && fmt_[j] == fmt_[i] && !Special(j)) ++j;
    TRichLayout::Item item;
    item.Pos = base + i;
    item.Text = text_.mid(i, j - i);
    item.Font = fonts_[fmt_[i]];
    const QTextCharFormat& f = formats_[fmt_[i]];
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
      item.Back = f.background().color();
    item.X = x;
    item.Width = m_.Width(item.Font, item.Text);
    const TTextMetric tm = m_.Metrics(item.Font);
    item.Ascent = tm.Ascent;
    item.Descent = tm.Descent;
    account(tm.Ascent, tm.Descent);
    item.Spaces = int(item.Text.count(QLatin1Char(' ')));
    x += item.Width;
    line.Items.push_back(item);
    i = j;
  }
  if (ascent == 0 && descent == 0) {
    const TTextMetric tm = m_.Metrics(fonts_[0]);
    account(tm.Ascent, tm.Descent);
  }
  line.Ascent = ascent;
  line.Height = ascent + descent;

  // The trailing blanks do not count for alignment.
  int content = x;
  int trailing = 0;
  for (auto it = line.Items.rbegin(); it != line.Items.rend(); ++it) {
    if (it->Picture || it->Pos < 0) break;
    qsizetype kept = it->Text.size();
    while (kept > 0 && it->Text[kept - 1] == QLatin1Char(' ')) --kept;
    const QString trimmed = it->Text.left(kept);
    trailing += int(it->Text.size() - trimmed.size());
    if (trimmed.isEmpty()) {
      content -= it->Width;
      it->Spaces = 0;
      continue;
    }
    if (trimmed.size() != it->Text.size()) {
      const int w = m_.Width(it->Font, trimmed);
      content -= it->Width - w;
      it->Spaces = int(trimmed.count(QLatin1Char(' ')));
    }
    break;
  }
  const int free = limit - content;
  int shift = 0;
  if (align_ == 1) shift = free;
  if (align_ == 2) shift = free / 2;
  if (shift > 0)
    for (TRichLayout::Item& item : line.Items) item.X += shift;
  if (align_ == 3 && !lastLine && !forced && !hasTab && free > 0) {
    int spaces = 0;
    for (const TRichLayout::Item& item : line.Items) spaces += item.Spaces;
    if (spaces > 0) {
      int given = 0;
      int seen = 0;
      for (TRichLayout::Item& item : line.Items) {
        item.X += given;
        if (item.Spaces > 0) {
          seen += item.Spaces;
          const int upto = int(qint64(free) * seen / spaces);
          item.Extra = upto - given;
          given = upto;
        }
      }
    }
  } else {
    for (TRichLayout::Item& item : line.Items) item.Spaces = 0;
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::unique_ptr<TGraphic> RichPictureGraphic(const QTextCharFormat& format) {
  const auto kind = TRichPictKind(format.intProperty(richprop::PictKind));
  const QByteArray data = format.property(richprop::PictData).toByteArray();
  if (data.isEmpty()) return nullptr;
  try {
    std::unique_ptr<TGraphic> g;
    switch (kind) {
      case TRichPictKind::Png: {
        QImage image;
        if (!image.loadFromData(data, "PNG")) return nullptr;
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetImage(image);
        return bitmap;
      }
      case TRichPictKind::Jpeg:
        g = TPicture::CreateGraphicForExtension(QStringLiteral("jpg"));
        if (g) g->LoadFromBytes(data);
        return g;
      case TRichPictKind::Dib:
        g = TPicture::CreateGraphicForExtension(QStringLiteral("bmp"));
        if (g) g->LoadFromBytes(BmpFile(data));
        return g;
      case TRichPictKind::Emf:
        g = TPicture::CreateGraphicForExtension(QStringLiteral("emf"));
        if (g) g->LoadFromBytes(data);
        return g;
      case TRichPictKind::Wmf:
        g = TPicture::CreateGraphicForExtension(QStringLiteral("wmf"));
        if (g) g->LoadFromBytes(PlaceableWmf(data, RichPictureSizeTwips(format)));
        return g;
      case TRichPictKind::None:
        break;
    }
  } catch (const Exception&) {
    // A picture that cannot be read shows as an empty space of its size.
  }
  return nullptr;
}

QSize RichPictureSizeTwips(const QTextCharFormat& format) {
  const auto kind = TRichPictKind(format.intProperty(richprop::PictKind));
  int w = format.intProperty(richprop::PictGoalW);
  int h = format.intProperty(richprop::PictGoalH);
  if (w <= 0 || h <= 0) {
    const int pw = format.intProperty(richprop::PictWidth);
    const int ph = format.intProperty(richprop::PictHeight);
    if (kind == TRichPictKind::Wmf || kind == TRichPictKind::Emf) {
      // Metafile sizes are in hundredths of a millimetre.
      w = int(qint64(pw) * 1440 / 2540);
      h = int(qint64(ph) * 1440 / 2540);
    } else {
      w = pw * 15;
      h = ph * 15;
    }
  }
  auto scale = [&format](int v, int prop) {
    const int s = format.hasProperty(prop) ? format.intProperty(prop) : 100;
    return int(qint64(v) * qBound(1, s, 1000) / 100);
  };
  return QSize(qBound(0, scale(w, richprop::PictScaleX), 1440 * 100),
               qBound(0, scale(h, richprop::PictScaleY), 1440 * 100));
}

TRichLayout::TRichLayout() = default;
TRichLayout::~TRichLayout() = default;

void TRichLayout::Clear() { cache_.clear(); }

const TRichLayout::Layout& TRichLayout::Get(TRichTextDocument& document, int width, int ppi) {
  constexpr size_t kKept = 4;
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    const Layout& kept = **it;
    if (kept.Revision == document.Revision() && kept.Width == width && kept.Ppi == ppi) {
      std::rotate(cache_.begin(), it, it + 1);
      return *cache_.front();
    }
  }
  // Layouts of older revisions are of no further use.
  std::erase_if(cache_, [&](const auto& kept) { return kept->Revision != document.Revision(); });
  if (cache_.size() >= kKept) cache_.pop_back();
  auto layout = std::make_unique<Layout>();
  layout->Revision = document.Revision();
  layout->Width = width;
  layout->Ppi = ppi;
  Measurer measurer;
  int number = 0;
  int lastNumbering = 0;
  for (QTextBlock b = document.Document().begin(); b.isValid(); b = b.next()) {
    const int numbering = b.blockFormat().intProperty(richprop::Numbering);
    number = numbering >= 2 && numbering == lastNumbering ? number + 1 : 1;
    lastNumbering = numbering;
    BlockBreaker(b, width, ppi, number, measurer).Break(layout->Lines);
  }
  // The final paragraph mark is not part of the text.
  if (!layout->Lines.empty()) layout->Lines.back().End = document.TextLength();
  ++layoutCount_;
  cache_.insert(cache_.begin(), std::move(layout));
  return *cache_.front();
}

int TRichLayout::FormatRange(TRichTextDocument& document, TFormatRange& range, bool render) {
  TCanvas* measureOn = range.Target ? range.Target : range.Canvas;
  const int ppi = measureOn ? measureOn->PixelsPerInch() : 1440;
  const int canvasPpi = range.Canvas ? range.Canvas->PixelsPerInch() : ppi;
  const int width = qMax(1, TwipsToPixels(range.Rect.Width(), ppi));
  const Layout& layout = Get(document, width, ppi);
  const int length = document.TextLength();
  const int cpMin = qBound(0, range.CpMin, length);
  const int cpMax = range.CpMax < 0 ? length : qBound(cpMin, range.CpMax, length);
  const int available = TwipsToPixels(range.Rect.Height(), ppi);

  std::optional<TCanvasState> saved;
  if (render && range.Canvas) saved = range.Canvas->State();
  const int left = TwipsToPixels(range.Rect.Left, canvasPpi);
  const int top = TwipsToPixels(range.Rect.Top, canvasPpi);
  auto toCanvas = [&](int v) { return MulDiv(v, canvasPpi, ppi); };

  int used = 0;
  int next = cpMax;
  auto it = std::lower_bound(layout.Lines.begin(), layout.Lines.end(), cpMin,
                             [](const Line& line, int cp) { return line.End <= cp; });
  for (; it != layout.Lines.end(); ++it) {
    const Line& line = *it;
    if (line.Start >= cpMax) break;
    if (used + line.Height > available) {
      next = qMax(line.Start, cpMin);
      break;
    }
    if (render && range.Canvas) {
      TCanvas& canvas = *range.Canvas;
      for (const Item& item : line.Items) {
        if (item.Pos >= 0 && (item.Pos < cpMin || item.Pos >= cpMax)) continue;
        if (item.Pos < 0 && line.Start < cpMin) continue;
        const int x = left + toCanvas(item.X);
        const int y = top + toCanvas(used + line.Ascent - item.Ascent);
        if (item.Picture) {
          const auto graphic = RichPictureGraphic(item.Format);
          if (graphic)
            canvas.StretchDraw(TRect(x, y, x + toCanvas(item.Width), y + toCanvas(item.Ascent)),
                               *graphic);
          continue;
        }
        TFontData font = item.Font;
        font.Height = -qMax(1, MulDiv(-font.Height, canvasPpi, ppi));
        font.PixelsPerInch = canvasPpi;
        canvas.Font().SetData(font);
        if (item.Back.isValid()) {
          canvas.SetBkMode(OPAQUE);
          canvas.SetBkColor(QColorToColor(item.Back));
        } else {
          canvas.SetBkMode(TRANSPARENT);
        }
        // Justified runs get their share of the line's extra space on their blanks.
        if (item.Extra > 0 && item.Spaces > 0)
          canvas.SetTextJustification(toCanvas(item.Extra), item.Spaces);
        else
          canvas.SetTextJustification(0, 0);
        canvas.TextOut(x, y, item.Text);
      }
    }
    used += line.Height;
  }
  if (saved) range.Canvas->ApplyState(*saved);
  range.Rect.Bottom = range.Rect.Top + MulDiv(used, 1440, ppi);
  return next;
}

}  // namespace quarnel
