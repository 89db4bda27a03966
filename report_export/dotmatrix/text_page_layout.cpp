#include "report_export/dotmatrix/text_page_layout.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace quarnel {

namespace {

constexpr char kSimple[] = "|-+++++++++";

bool IsBreakChar(QChar c) {
  return c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char('-');
}

// Blanks in front of a line of length characters formatted to width: none for left-aligned
// and justified text, the rest for right-aligned, about half for centred. A line as wide as
// width or wider stays as it is. Blanks after the line fill it up to width.
int LeadBlanks(int length, int width, int alignment) {
  if (length >= width) return 0;
  const bool right = alignment & 1, centre = alignment & 2;
  if (right && !centre) return width - length;
  if (centre && !right) return qMax(0, width / 2 - length / 2);
  return 0;
}

}  // namespace

TjqFrameSet jqSimpleFrameSet() {
  TjqFrameSet set;
  std::copy_n(kSimple, 11, set.begin());
  return set;
}

TjqFrameSet jqBoxFrameSet() {
  return {'\xB3', '\xC4', '\xDA', '\xBF', '\xC0', '\xD9', '\xC1', '\xC3', '\xC2', '\xB4', '\xC5'};
}

TjqFrameSet jqCustomFrameSet(const QString& chars, TCodePage codePage) {
  TjqFrameSet set = jqSimpleFrameSet();
  const QByteArray bytes = EncodeCodePage(codePage, chars.left(11));
  std::copy_n(bytes.constData(), qMin<qsizetype>(bytes.size(), 11), set.begin());
  return set;
}

TjqTextGrid::TjqTextGrid(int width, int height)
    : width_(std::clamp(width, 0, kMaxWidth)), height_(std::clamp(height, 0, kMaxHeight)) {
  cells_.fill(' ', qsizetype(width_) * height_);
}

char TjqTextGrid::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return ' ';
  return cells_[qsizetype(y) * width_ + x];
}

void TjqTextGrid::Put(int x, int y, char c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cells_[qsizetype(y) * width_ + x] = c;
}

QString jqWrapText(const QString& text, int width, int lineLimit) {
  const int w = qMax(width, 0);
  QString rest = text;
  QString out;
  for (int made = 0; made < lineLimit && !rest.isEmpty(); ++made) {
    if (w >= rest.size()) {
      out += rest;
      break;
    }
    const QChar c = rest[w];
    int candidate = w;
    if (c == QLatin1Char('\n')) candidate = w + 1;
    if (c == QLatin1Char('\r')) candidate = w + 2;
    const int pair = int(rest.left(candidate).indexOf(QLatin1String("\r\n")));
    QString line;
    if (pair >= 0) {
      line = rest.left(pair + 2);
      rest.remove(0, pair + 2);
    } else if (IsBreakChar(c)) {
      line = rest.left(w);
      rest.remove(0, w + 1);
    } else {
      int cut = -1;
      for (int i = w - 1; i >= 0; --i) {
        if (IsBreakChar(rest[i])) {
          cut = i + 1;
          break;
        }
      }
      if (cut < 0) cut = w;
      line = rest.left(cut);
      rest.remove(0, cut);
    }
    out += line;
    if (!line.endsWith(QLatin1String("\r\n"))) out += QLatin1String("\r\n");
  }
  return out;
}

void jqDrawObject(TjqTextGrid& grid, TjqGridObject o, const TjqGridOptions& options) {
  jqDrawObjectText(grid, jqDrawObjectFrame(grid, o, options), options, false);
}

TjqGridObject jqDrawObjectFrame(TjqTextGrid& grid, TjqGridObject o,
                                const TjqGridOptions& options) {
  const TjqFrameSet& f = options.Frames;
  if (options.Borders && (o.FrameTyp & 15) != 0) {
    // Neighbours share a border: an object whose edge falls next to another's moves onto it.
    auto sharable = [&](char c) { return c == f[0] || c == f[2] || c == f[3]; };
    if (sharable(grid.At(o.X + 1, o.Y))) {
      ++o.X;
      --o.W;
    } else if (sharable(grid.At(o.X - 1, o.Y))) {
      --o.X;
      ++o.W;
    }
    const int top = qMax(o.Y, 0), bottom = qMin(o.Y + o.H, grid.Height());
    const int left = qMax(o.X, 0), right = qMin(o.X + o.W, grid.Width());
    auto vertical = [&](int x, char first, char last) {
      for (int y = top; y <= bottom; ++y) {
        grid.Put(x, y, y == o.Y ? first : y == o.Y + o.H ? last : f[0]);
      }
    };
    auto horizontal = [&](int y, char first, char last) {
      for (int x = left; x <= right; ++x) {
        grid.Put(x, y, x == o.X ? first : x == o.X + o.W ? last : f[1]);
      }
    };
    if (o.FrameTyp & 4) vertical(o.X, f[2], f[4]);
    if (o.FrameTyp & 1) vertical(o.X + o.W, f[3], f[5]);
    if (o.FrameTyp & 8) horizontal(o.Y, f[2], f[3]);
    if (o.FrameTyp & 2) horizontal(o.Y + o.H, f[4], f[5]);
  }
  return o;
}

void jqDrawObjectText(TjqTextGrid& grid, const TjqGridObject& o, const TjqGridOptions& options,
                      bool textOnly) {
  QString text = jqWrapText(o.Text, o.W - 1, o.H - 1);
  text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
  QStringList lines = text.split(QLatin1Char('\r'));
  // The break that ends the last line starts no line of its own.
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  const int n = int(text.count(QLatin1Char('\r'))) + 1;
  int b = o.Y;
  if (o.Alignment & 16) {
    b = o.Y + o.H - n - 1;
  } else if (o.Alignment & 8) {
    b = o.Y + (o.H - n - 1) / 2;
  }
  const TCodePage codePage = options.Oem ? TCodePage::Cp866 : TCodePage::Cp1251;
  for (int k = 0; k < lines.size(); ++k) {
    const int y = b + 1 + k;
    // Lines below the object are dropped.
    if (y > o.Y + o.H || y >= grid.Height()) break;
    // Only the cells inside the grid are formed: a box may be far wider than the grid.
    const QByteArray text = EncodeCodePage(codePage, lines[k]);
    const int width = o.W - 1;
    const int lead = LeadBlanks(int(text.size()), width, o.Alignment);
    const qint64 total = qMax<qint64>(qint64(lead) + text.size(), width);
    const qint64 first = qMax<qint64>(0, -(qint64(o.X) + 1));
    const qint64 last = qMin<qint64>(total, qint64(grid.Width()) - (qint64(o.X) + 1));
    for (qint64 i = first; i < last; ++i) {
      const qint64 at = i - lead;
      // Over the frames of a page only the text itself is written: the blanks around it leave
      // the lines of neighbouring boxes standing.
      if (textOnly && (at < 0 || at >= text.size())) continue;
      char c = at >= 0 && at < text.size() ? text[qsizetype(at)] : ' ';
      if (c == '\xA0' && !options.Oem) c = ' ';
      grid.Put(int(o.X + 1 + i), y, c);
    }
  }
}

std::map<int, int> jqGridEdges(std::vector<TjqGridSpan> spans, double scale) {
  const auto cell = [scale](int v) {
    return int(std::nearbyint(std::clamp(v * scale, -1.0e8, 1.0e8)));
  };
  std::map<int, int> edges;
  for (const TjqGridSpan& s : spans) {
    edges.emplace(s.Start, 0);
    edges.emplace(s.End, 0);
  }
  // The spans by their end edge, so that each edge looks back at the starts of its spans.
  std::sort(spans.begin(), spans.end(),
            [](const TjqGridSpan& a, const TjqGridSpan& b) { return a.End < b.End; });
  auto span = spans.begin();
  int shift = 0;
  for (auto& [edge, at] : edges) {
    at = cell(edge) + shift;
    for (; span != spans.end() && span->End == edge; ++span) {
      if (span->Start >= span->End || span->Need <= 0) continue;
      const int needed = edges[span->Start] + span->Need;
      if (needed > at) {
        shift += needed - at;
        at = needed;
      }
    }
  }
  return edges;
}

void jqFixJunctions(TjqTextGrid& grid, const TjqFrameSet& f) {
  const char p0 = f[0], p1 = f[1];
  auto isLine = [&](char c) { return c == p0 || c == p1; };
  auto isFrame = [&](char c) { return std::find(f.begin(), f.end(), c) != f.end(); };
  std::array<bool, 256> joint{};
  for (size_t i = 2; i < f.size(); ++i) joint[static_cast<unsigned char>(f[i])] = true;
  for (int y = 0; y < grid.Height(); ++y) {
    for (int x = 0; x < grid.Width(); ++x) {
      if (!joint[static_cast<unsigned char>(grid.At(x, y))]) continue;
      const char l = grid.At(x - 1, y), r = grid.At(x + 1, y);
      const char u = grid.At(x, y - 1), d = grid.At(x, y + 1);
      char result = 0;
      if (!isLine(l) && !isLine(r) && !isLine(u) && isLine(d)) {
        result = p0;
      } else if (!isLine(l) && !isLine(r) && !isLine(d) && isLine(u)) {
        result = p0;
      } else if (!isLine(l) && !isLine(u) && !isLine(d) && isLine(r)) {
        result = p1;
      } else if (!isLine(r) && !isLine(u) && !isLine(d) && isLine(l)) {
        result = p1;
      } else if (!isFrame(l) && !isFrame(r) && u == p0 && d == p0) {
        result = p0;
      } else if (l == p1 && r == p1 && !isFrame(u) && !isFrame(d)) {
        result = p1;
      } else if (l == p1 && r == p1 && u == p0 && d == p0) {
        result = f[10];
      } else if (l == p1 && r == p1 && d == p0 && u != p0) {
        result = f[8];
      } else if (l == p1 && r == p1 && u == p0 && d != p0) {
        result = f[6];
      } else if (u == p0 && d == p0 && r == p1 && l != p1) {
        result = f[7];
      } else if (u == p0 && d == p0 && l == p1 && r != p1) {
        result = f[9];
      } else if (r == p1 && l != p1 && d == p0 && u != p0) {
        result = f[2];
      } else if (r == p1 && l != p1 && u == p0 && d != p0) {
        result = f[4];
      } else if (l == p1 && r != p1 && u == p0 && d != p0) {
        result = f[5];
      } else if (l == p1 && r != p1 && d == p0 && u != p0) {
        result = f[3];
      }
      if (result != 0) grid.Put(x, y, result);
    }
  }
}

QByteArray jqPageLines(const TjqTextGrid& grid, bool leadSpaces, bool emptyLines, int& widest,
                       int& lineCount) {
  int cut = 0;
  if (!leadSpaces) {
    cut = grid.Width();
    for (int y = 0; y < grid.Height(); ++y) {
      const QByteArray line = grid.Line(y);
      int blanks = 0;
      while (blanks < line.size() && line[blanks] == ' ') ++blanks;
      cut = qMin(cut, blanks);
    }
  }
  QByteArray out;
  for (int y = 0; y < grid.Height(); ++y) {
    QByteArray line = grid.Line(y);
    qsizetype end = line.size();
    while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
    line.truncate(end);
    line.remove(0, cut);
    if (!line.isEmpty()) {
      out += line;
      out += "\r\n";
      ++lineCount;
      widest = qMax(widest, int(line.size()));
    } else if (emptyLines) {
      out += "\r\n";
      ++lineCount;
    }
  }
  return out;
}

}  // namespace quarnel
