#include "report_addins/chart/chart_control.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"

namespace quarnel {

namespace {

constexpr int kMargin = 8;

TFontData ChartFont() {
  TFontData f;
  f.Name = QStringLiteral("Arial");
  f.Height = -11;
  f.Color = clBlack;
  return f;
}

TColor Darker(TColor c) {
  const quint32 rgb = quint32(ColorToRGB(c));
  const quint32 r = (rgb & 0xFF) * 3 / 4, g = ((rgb >> 8) & 0xFF) * 3 / 4,
                b = ((rgb >> 16) & 0xFF) * 3 / 4;
  return TColor(r | (g << 8) | (b << 16));
}

QString ValueText(double v) { return FloatToStr(v); }

QString PercentText(double v, double total) {
  const double p = total != 0 ? v * 100.0 / total : 0;
  return FormatFloat(QStringLiteral("0"), p) + u'%';
}

QString MarkText(const TChartSeries& s, const TChartPoint& p, double total) {
  switch (s.MarksStyle) {
    case smsValue:
      return ValueText(p.Value);
    case smsPercent:
      return PercentText(p.Value, total);
    case smsLabel:
      return p.Label.isEmpty() ? ValueText(p.Value) : p.Label;
    case smsLabelPercent:
      return p.Label + u' ' + PercentText(p.Value, total);
    case smsLabelValue:
      return p.Label + u' ' + ValueText(p.Value);
  }
  return QString();
}

double SeriesTotal(const TChartSeries& s) {
  double total = 0;
  for (const TChartPoint& p : s.Points) total += std::abs(p.Value);
  return total;
}

void FillPolygon(TCanvas& c, const QList<TPoint>& points, TColor color) {
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(color);
  c.Pen().SetColor(clBlack);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  c.Polygon(points);
}

// The text when it fits in width pixels, else as much of its start as fits followed by an
// ellipsis; empty when not even one character and the ellipsis fit.
QString Elided(TCanvas& c, const QString& text, int width) {
  if (c.TextWidth(text) <= width) return text;
  for (qsizetype n = text.size() - 1; n > 0; --n) {
    const QString start = text.left(n).trimmed();
    if (start.isEmpty()) continue;
    const QString shortened = start + QChar(0x2026);
    if (c.TextWidth(shortened) <= width) return shortened;
  }
  return QString();
}

// Axis values: multiples of a step of 1, 2 or 5 times a power of ten, as many as fit along
// length pixels with labels of extent(value) pixels and a gap between any two.
std::vector<double> AxisTicks(double lo, double hi, int length,
                              const std::function<int(double)>& extent) {
  constexpr int kGap = 6;
  const double range = hi - lo;
  if (!(range > 0) || length <= 0) return {lo};
  double power = std::pow(10.0, std::floor(std::log10(range / 10)));
  for (int attempt = 0; attempt < 60; ++attempt, power *= 10)
    for (double factor : {1.0, 2.0, 5.0}) {
      const double step = factor * power;
      std::vector<double> ticks;
      for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; k += 1)
        ticks.push_back(std::round(k) * step);
      if (ticks.empty()) continue;
      const double spacing = step / range * length;
      int widest = 0;
      for (double t : ticks) widest = std::max(widest, extent(t));
      if (ticks.size() == 1 || spacing >= widest + kGap) return ticks;
    }
  return {lo};
}

}  // namespace

struct TChart::TextPlaces {
  bool Free(const TRect& r) const {
    return std::none_of(taken.begin(), taken.end(),
                        [&](const TRect& t) { return t.Intersects(r); });
  }
  std::vector<TRect> taken;
};

namespace {

// A label drawn only where it meets no text drawn before; false when it was left out.
bool PlaceLabel(TCanvas& c, int x, int y, const QString& text, const TRect& bounds,
                TChart::TextPlaces& places);

// A mark: the text in a small yellow box beside the point (x, y), centred above it, or right of
// it for horizontal bars. It stays inside bounds and clear of every text placed before: it
// moves below or to the other side, then further away, is shortened with an ellipsis, and is
// left out when there is no room at all.
void DrawMark(TCanvas& c, int x, int y, const QString& text, const TFontData& font,
              const TRect& bounds, bool beside, TChart::TextPlaces& places) {
  if (text.isEmpty()) return;
  c.Font().SetData(font);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int room = (bounds.Width() - 4) / (attempt + 1);
    const QString shown = Elided(c, text, room);
    if (shown.isEmpty()) return;
    const int w = c.TextWidth(shown) + 4;
    const int h = c.TextHeight(shown) + 2;
    if (w > bounds.Width() || h > bounds.Height()) return;
    auto clamp = [&](int left, int top) {
      left = std::max(bounds.Left, std::min(left, bounds.Right - w));
      top = std::max(bounds.Top, std::min(top, bounds.Bottom - h));
      return TRect(left, top, left + w, top + h);
    };
    std::vector<TRect> tries;
    for (int away = 0; away <= bounds.Height() / std::max(1, h / 2); ++away) {
      const int d = away * (h / 2);
      if (beside) {
        tries.push_back(clamp(x + 4, y - h / 2 - d));
        tries.push_back(clamp(x + 4, y - h / 2 + d));
        tries.push_back(clamp(x - w - 4, y - h / 2 - d));
        tries.push_back(clamp(x - w - 4, y - h / 2 + d));
      } else {
        tries.push_back(clamp(x - w / 2, y - h - 4 - d));
        tries.push_back(clamp(x - w / 2, y + 4 + d));
      }
    }
    for (const TRect& box : tries) {
      if (!places.Free(box)) continue;
      c.Brush().SetStyle(bsSolid);
      c.Brush().SetColor(TColor(0x80FFFF));
      c.Pen().SetColor(clGray);
      c.Rectangle(box);
      c.SetBkMode(TRANSPARENT);
      c.ExtTextOut(box.Left + 2, box.Top + 1, 0, nullptr, shown);
      places.taken.push_back(box);
      return;
    }
  }
}

bool PlaceLabel(TCanvas& c, int x, int y, const QString& text, const TRect& bounds,
                TChart::TextPlaces& places) {
  if (text.isEmpty()) return false;
  const int w = c.TextWidth(text), h = c.TextHeight(text);
  x = std::max(bounds.Left, std::min(x, bounds.Right - w));
  const TRect box(x, y, x + w, y + h);
  if (w > bounds.Width() || !places.Free(box.Inflate(1, 0))) return false;
  c.ExtTextOut(x, y, ETO_CLIPPED, &bounds, text);
  places.taken.push_back(box);
  return true;
}

}  // namespace

TChart::TChart()
    : TitleFont(ChartFont()),
      LegendFont(ChartFont()),
      LeftAxisFont(ChartFont()),
      RightAxisFont(ChartFont()),
      TopAxisFont(ChartFont()),
      BottomAxisFont(ChartFont()) {}

TChart::~TChart() = default;

TChartSeries& TChart::AddSeries(TChartSeriesKind kind) {
  Series.push_back(std::make_unique<TChartSeries>(kind));
  Series.back()->MarksFont = ChartFont();
  return *Series.back();
}

TColor TChart::PaletteColor(int i) {
  static const TColor palette[] = {clRed,  clGreen,   clYellow, clBlue,  clWhite,
                                   clGray, clFuchsia, clTeal,   clNavy,  clMaroon,
                                   clLime, clSilver,  clPurple, clOlive, clAqua};
  return palette[i % int(std::size(palette))];
}

void TChart::RenderToMetafile(TMetafile& metafile, int width, int height) const {
  metafile.SetWidth(width);
  metafile.SetHeight(height);
  TMetafileCanvas mc(metafile);
  Draw(mc, TRect(0, 0, width, height));
}

namespace {

constexpr char kPictureMagic[4] = {'Q', 'C', 'H', 'T'};

void WriteText(TMemoryStream& s, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  s.WriteInt32(qint32(utf8.size()));
  s.WriteBytes(utf8);
}

QString ReadText(TStream& s) {
  const qint32 n = s.ReadInt32();
  if (n < 0) throw EReadError(QStringLiteral("Рисунок диаграммы поврежден"));
  return QString::fromUtf8(s.ReadBytes(n));
}

void WriteFont(TMemoryStream& s, const TFontData& f) {
  WriteText(s, f.Name);
  s.WriteInt32(f.Height);
  s.WriteInt32(qint32(f.Style));
  s.WriteInt32(qint32(f.Color));
  s.WriteInt32(f.Charset);
}

TFontData ReadFont(TStream& s) {
  TFontData f;
  f.Name = ReadText(s);
  f.Height = s.ReadInt32();
  f.Style = TFontStyles(s.ReadInt32());
  f.Color = TColor(s.ReadInt32());
  f.Charset = quint8(s.ReadInt32());
  return f;
}

}  // namespace

QByteArray TChart::SavePicture(int width, int height) const {
  TMemoryStream s;
  s.WriteBytes(QByteArray(kPictureMagic, 4));
  s.WriteInt32(width);
  s.WriteInt32(height);
  const bool flags[] = {FrameVisible, LeftWallClear, BottomWallClear, BackWallClear, View3D,
                        View3DWalls,  LegendVisible, AxesVisible,     Orthogonal};
  for (bool f : flags) s.WriteInt32(f ? 1 : 0);
  s.WriteInt32(Elevation);
  s.WriteInt32(Rotation);
  s.WriteInt32(qint32(Color));
  for (const TFontData* f :
       {&TitleFont, &LegendFont, &LeftAxisFont, &RightAxisFont, &TopAxisFont, &BottomAxisFont})
    WriteFont(s, *f);
  s.WriteInt32(qint32(Series.size()));
  for (const auto& series : Series) {
    s.WriteInt32(series->Kind);
    WriteText(s, series->Title);
    s.WriteInt32(series->ColorEachPoint ? 1 : 0);
    s.WriteInt32(series->MarksVisible ? 1 : 0);
    s.WriteInt32(series->MarksStyle);
    WriteFont(s, series->MarksFont);
    s.WriteInt32(qint32(series->SeriesColor));
    s.WriteInt32(qint32(series->Points.size()));
    for (const TChartPoint& p : series->Points) {
      s.WriteDouble(p.Value);
      WriteText(s, p.Label);
      s.WriteInt32(qint32(p.Color));
    }
  }
  return s.Bytes();
}

void TChart::LoadPicture(const QByteArray& bytes, TMetafile& metafile) {
  TMemoryStream s;
  s.WriteBytes(bytes);
  s.SetPosition(0);
  try {
    if (s.ReadBytes(4) != QByteArray(kPictureMagic, 4))
      throw EReadError(QStringLiteral("Рисунок диаграммы поврежден"));
    TChart chart;
    const int width = s.ReadInt32(), height = s.ReadInt32();
    if (width <= 0 || height <= 0 || width > 100000 || height > 100000)
      throw EReadError(QStringLiteral("Рисунок диаграммы поврежден"));
    bool* flags[] = {&chart.FrameVisible,  &chart.LeftWallClear, &chart.BottomWallClear,
                     &chart.BackWallClear, &chart.View3D,        &chart.View3DWalls,
                     &chart.LegendVisible, &chart.AxesVisible,   &chart.Orthogonal};
    for (bool* f : flags) *f = s.ReadInt32() != 0;
    chart.Elevation = s.ReadInt32();
    chart.Rotation = s.ReadInt32();
    chart.Color = TColor(s.ReadInt32());
    for (TFontData* f : {&chart.TitleFont, &chart.LegendFont, &chart.LeftAxisFont,
                         &chart.RightAxisFont, &chart.TopAxisFont, &chart.BottomAxisFont})
      *f = ReadFont(s);
    const qint32 count = s.ReadInt32();
    if (count < 0 || count > s.Size())
      throw EReadError(QStringLiteral("Рисунок диаграммы поврежден"));
    for (qint32 i = 0; i < count; ++i) {
      const qint32 kind = s.ReadInt32();
      if (kind < skLine || kind > skPie)
        throw EReadError(QStringLiteral("Рисунок диаграммы поврежден"));
      TChartSeries& series = chart.AddSeries(TChartSeriesKind(kind));
      series.Title = ReadText(s);
      series.ColorEachPoint = s.ReadInt32() != 0;
      series.MarksVisible = s.ReadInt32() != 0;
      series.MarksStyle = TSeriesMarksStyle(std::clamp(s.ReadInt32(), 0, 4));
      series.MarksFont = ReadFont(s);
      series.SeriesColor = TColor(s.ReadInt32());
      const qint32 points = s.ReadInt32();
      if (points < 0 || points > s.Size())
        throw EReadError(QStringLiteral("Рисунок диаграммы поврежден"));
      for (qint32 k = 0; k < points; ++k) {
        TChartPoint p;
        p.Value = s.ReadDouble();
        p.Label = ReadText(s);
        p.Color = TColor(s.ReadInt32());
        series.Points.push_back(p);
      }
    }
    chart.RenderToMetafile(metafile, width, height);
  } catch (const EReadError&) {
    throw;
  } catch (const EStreamError&) {
    throw EReadError(QStringLiteral("Рисунок диаграммы поврежден"));
  }
}

void TChart::DrawLegend(TCanvas& c, TRect& area, TextPlaces& places) const {
  if (!LegendVisible || Series.empty()) return;
  struct Entry {
    QString text;
    TColor color;
  };
  std::vector<Entry> entries;
  if (Series.front()->Kind == skPie && Series.size() > 1) {
    // Several pies colour their slices alike by position: one entry a position, named by the
    // first label found there, else by its number.
    size_t count = 0;
    for (const auto& s : Series) count = std::max(count, s->Points.size());
    for (size_t i = 0; i < count; ++i) {
      QString text;
      for (const auto& s : Series)
        if (i < s->Points.size() && !s->Points[i].Label.isEmpty()) {
          text = s->Points[i].Label;
          break;
        }
      entries.push_back({text.isEmpty() ? QString::number(i + 1) : text, PaletteColor(int(i))});
    }
  } else if (Series.size() == 1) {
    const TChartSeries& s = *Series.front();
    for (size_t i = 0; i < s.Points.size(); ++i) {
      const TChartPoint& p = s.Points[i];
      const TColor color = p.Color != clTeeColor                   ? p.Color
                           : (s.ColorEachPoint || s.Kind == skPie) ? PaletteColor(int(i))
                                                                   : PaletteColor(0);
      entries.push_back({p.Label, color});
    }
  } else {
    for (size_t i = 0; i < Series.size(); ++i)
      entries.push_back({Series[i]->Title, PaletteColor(int(i))});
  }
  if (entries.empty()) return;
  c.Font().SetData(LegendFont);
  int textWidth = 0;
  for (const Entry& e : entries) textWidth = std::max(textWidth, c.TextWidth(e.text));
  const int rowHeight = std::max(12, c.TextHeight(QStringLiteral("Wg")) + 2);
  // At most a third of the chart; longer texts are shortened, rows that find no room left out.
  const int w = std::min(textWidth + 24, area.Width() / 3);
  if (w < 30) return;
  const int rows = std::min(int(entries.size()), (area.Height() - 6) / rowHeight);
  if (rows <= 0) return;
  const int h = rowHeight * rows + 6;
  const int left = area.Right - w;
  const int top = area.Top + std::max(0, (area.Height() - h) / 2);
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(clWhite);
  c.Pen().SetColor(clBlack);
  c.Rectangle(left, top, area.Right, top + h);
  for (int i = 0; i < rows; ++i) {
    const int y = top + 3 + i * rowHeight;
    c.Brush().SetColor(entries[size_t(i)].color);
    c.Rectangle(left + 4, y + 2, left + 14, y + 12);
    c.Font().SetData(LegendFont);
    c.SetBkMode(TRANSPARENT);
    const QString text = Elided(c, entries[size_t(i)].text, area.Right - 2 - (left + 18));
    const TRect clip(left + 18, y, area.Right - 2, y + rowHeight);
    c.ExtTextOut(left + 18, y, ETO_CLIPPED, &clip, text);
  }
  places.taken.push_back(TRect(left, top, area.Right, top + h));
  area.Right = left - kMargin;
}

void TChart::DrawPie(TCanvas& c, const TRect& area, TextPlaces& places) const {
  // Every series is a pie of its own, side by side in a grid, each under its title.
  const int n = int(Series.size());
  const int columns = int(std::ceil(std::sqrt(double(n))));
  const int rows = (n + columns - 1) / columns;
  for (int k = 0; k < n; ++k) {
    const int col = k % columns, row = k / columns;
    TRect cell(area.Left + area.Width() * col / columns, area.Top + area.Height() * row / rows,
               area.Left + area.Width() * (col + 1) / columns,
               area.Top + area.Height() * (row + 1) / rows);
    const TChartSeries& s = *Series[size_t(k)];
    if (n > 1 && !s.Title.isEmpty()) {
      c.Font().SetData(TitleFont);
      c.SetBkMode(TRANSPARENT);
      const int h = c.TextHeight(s.Title);
      const QString title = Elided(c, s.Title, cell.Width());
      PlaceLabel(c, cell.Left + (cell.Width() - c.TextWidth(title)) / 2, cell.Top, title, cell,
                 places);
      cell.Top += h + 2;
    }
    DrawOnePie(c, s, cell, places);
  }
}

void TChart::DrawOnePie(TCanvas& c, const TChartSeries& s, const TRect& area,
                        TextPlaces& places) const {
  const double total = SeriesTotal(s);
  if (total <= 0) return;
  const int depth = View3D ? std::max(4, area.Height() / 12) : 0;
  const int size = std::max(0, std::min(area.Width(), area.Height() - depth) - 2 * 24);
  if (size <= 4) return;
  const double rx = size / 2.0;
  const double ry = View3D ? rx * 0.6 : rx;  // tilted by the elevation
  const double cx = area.Left + area.Width() / 2.0;
  const double cy = area.Top + (area.Height() - depth) / 2.0;
  auto at = [&](double angle, double scale, int dy) {
    return TPoint(int(std::lround(cx + std::cos(angle) * rx * scale)),
                  int(std::lround(cy - std::sin(angle) * ry * scale)) + dy);
  };
  // The rim first, then the slices on top, then the marks.
  std::vector<std::pair<TPoint, QString>> marks;
  for (int pass = 0; pass < 2; ++pass) {
    double start = std::numbers::pi / 2;
    for (size_t i = 0; i < s.Points.size(); ++i) {
      const TChartPoint& p = s.Points[i];
      const double sweep = std::abs(p.Value) / total * 2 * std::numbers::pi;
      const TColor color = p.Color != clTeeColor ? p.Color : PaletteColor(int(i));
      QList<TPoint> poly;
      if (pass == 0) {
        if (depth == 0) {
          start -= sweep;
          continue;
        }
        for (double a = start; a >= start - sweep; a -= 0.05) poly << at(a, 1, 0);
        poly << at(start - sweep, 1, 0) << at(start - sweep, 1, depth);
        for (double a = start - sweep; a <= start; a += 0.05) poly << at(a, 1, depth);
        poly << at(start, 1, depth);
        FillPolygon(c, poly, Darker(color));
      } else {
        poly << TPoint(int(std::lround(cx)), int(std::lround(cy)));
        for (double a = start; a >= start - sweep; a -= 0.05) poly << at(a, 1, 0);
        poly << at(start - sweep, 1, 0);
        FillPolygon(c, poly, color);
        if (s.MarksVisible)
          marks.push_back({at(start - sweep / 2, 1.15, 0), MarkText(s, p, total)});
      }
      start -= sweep;
    }
  }
  for (const auto& [point, text] : marks)
    DrawMark(c, point.x(), point.y() + 8, text, s.MarksFont, area, false, places);
}

void TChart::DrawSeriesArea(TCanvas& c, const TRect& outer, TextPlaces& places) const {
  size_t count = 0;
  double lo = 0, hi = 0;
  for (const auto& s : Series) {
    count = std::max(count, s->Points.size());
    for (const TChartPoint& p : s->Points) {
      lo = std::min(lo, p.Value);
      hi = std::max(hi, p.Value);
    }
  }
  if (count == 0) return;
  if (hi == lo) hi = lo + 1;
  const bool horizontal = Series.front()->Kind == skHorizBar;
  TRect area = outer;
  c.Font().SetData(LeftAxisFont);
  const int labelHeight = c.TextHeight(QStringLiteral("0"));
  auto valueWidth = [&c, this](double v) {
    c.Font().SetData(LeftAxisFont);
    return c.TextWidth(ValueText(v));
  };
  std::vector<double> ticks;
  if (AxesVisible) {
    area.Bottom -= labelHeight + 6;
    if (horizontal) {
      // The categories take the room their longest name needs, at most a third of the chart;
      // only then are they shortened. Half the last value label stands right of the plot.
      c.Font().SetData(BottomAxisFont);
      int left = 0;
      for (const TChartPoint& p : Series.front()->Points)
        left = std::max(left, c.TextWidth(p.Label));
      area.Left += std::min(left + 8, outer.Width() / 3);
      area.Right -= valueWidth(hi) / 2 + 2;
      const int depth = View3D ? std::max(4, std::min(area.Width(), area.Height() - 16) / 14) : 0;
      ticks = AxisTicks(lo, hi, area.Width() - depth, valueWidth);
    } else {
      const int depth = View3D ? std::max(4, std::min(area.Width(), area.Height() - 16) / 14) : 0;
      ticks = AxisTicks(lo, hi, area.Height() - 16 - depth,
                        [labelHeight](double) { return labelHeight; });
      int left = 0;
      for (double t : ticks) left = std::max(left, valueWidth(t));
      area.Left += std::min(left + 8, outer.Width() / 3);
    }
  }
  // Marks stay in the plot: right of the value axis and above the category axis.
  const TRect plot = area;
  area.Top += 16;  // room for the marks above the highest point
  const int depth = View3D ? std::max(4, std::min(area.Width(), area.Height()) / 14) : 0;
  area.Right -= depth;
  area.Top += depth;
  if (area.Width() <= 4 || area.Height() <= 4) return;

  // Walls: the back wall behind the plot and, in 3D, the left and bottom walls.
  c.Pen().SetColor(clGray);
  c.Pen().SetStyle(psSolid);
  if (View3D && View3DWalls) {
    const TRect back(area.Left + depth, area.Top - depth, area.Right + depth, area.Bottom - depth);
    c.Brush().SetStyle(BackWallClear ? bsClear : bsSolid);
    c.Brush().SetColor(clSilver);
    c.Rectangle(back);
    c.Brush().SetStyle(LeftWallClear ? bsClear : bsSolid);
    c.Polygon({TPoint(area.Left, area.Top), TPoint(back.Left, back.Top),
               TPoint(back.Left, back.Bottom), TPoint(area.Left, area.Bottom)});
    c.Brush().SetStyle(BottomWallClear ? bsClear : bsSolid);
    c.Polygon({TPoint(area.Left, area.Bottom), TPoint(back.Left, back.Bottom),
               TPoint(back.Right, back.Bottom), TPoint(area.Right, area.Bottom)});
  }

  // Value to position along the value axis.
  auto valuePos = [&](double v) {
    if (horizontal) return area.Left + int(std::lround((v - lo) / (hi - lo) * area.Width()));
    return area.Bottom - int(std::lround((v - lo) / (hi - lo) * area.Height()));
  };
  const int slotCount = int(count);
  const int extent = horizontal ? area.Height() : area.Width();
  auto slotCentre = [&](int i) {
    const int pos = int(std::lround((i + 0.5) * extent / double(slotCount)));
    return horizontal ? area.Top + pos : area.Left + pos;
  };

  if (AxesVisible) {
    c.Pen().SetColor(clBlack);
    c.MoveTo(area.Left, area.Top);
    c.LineTo(area.Left, area.Bottom);
    c.LineTo(area.Right, area.Bottom);
    c.SetBkMode(TRANSPARENT);
    c.Font().SetData(LeftAxisFont);
    for (double v : ticks) {
      const QString t = ValueText(v);
      if (horizontal) {
        const int x = valuePos(v);
        PlaceLabel(c, x - c.TextWidth(t) / 2, area.Bottom + 3, t, outer, places);
      } else {
        const int y = valuePos(v);
        c.MoveTo(area.Left - 3, y);
        c.LineTo(area.Left, y);
        PlaceLabel(c, area.Left - 5 - c.TextWidth(t), y - labelHeight / 2, t, outer, places);
      }
    }
    c.Font().SetData(BottomAxisFont);
    const TChartSeries& first = *Series.front();
    const int slot = extent / slotCount;
    for (int i = 0; i < int(first.Points.size()); ++i) {
      const QString& name = first.Points[size_t(i)].Label;
      if (name.isEmpty()) continue;
      if (horizontal) {
        const TRect room(outer.Left, outer.Top, area.Left - 5, outer.Bottom);
        const QString t = Elided(c, name, room.Width());
        PlaceLabel(c, area.Left - 5 - c.TextWidth(t), slotCentre(i) - labelHeight / 2, t, room,
                   places);
      } else {
        const QString t = Elided(c, name, std::max(0, slot - 4));
        PlaceLabel(c, slotCentre(i) - c.TextWidth(t) / 2, area.Bottom + 3, t, outer, places);
      }
    }
  }

  // Marks go on top of every series.
  struct Mark {
    TPoint at;
    QString text;
    const TFontData* font;
  };
  std::vector<Mark> marks;
  const int nSeries = int(Series.size());
  const int zero = valuePos(std::clamp(0.0, lo, hi));
  for (int si = 0; si < nSeries; ++si) {
    const TChartSeries& s = *Series[size_t(si)];
    const double total = SeriesTotal(s);
    const TColor seriesColor = s.SeriesColor != clTeeColor ? s.SeriesColor : PaletteColor(si);
    auto pointColor = [&](int i) {
      const TChartPoint& p = s.Points[size_t(i)];
      if (p.Color != clTeeColor) return p.Color;
      return s.ColorEachPoint ? PaletteColor(i) : seriesColor;
    };
    const int n = int(s.Points.size());
    QList<TPoint> line;
    for (int i = 0; i < n; ++i) {
      const int centre = slotCentre(i);
      const int v = valuePos(s.Points[size_t(i)].Value);
      line << (horizontal ? TPoint(v, centre) : TPoint(centre, v));
    }
    switch (s.Kind) {
      case skBar:
      case skHorizBar: {
        const int slot = std::max(2, extent / slotCount);
        const int barWidth = std::max(1, slot * 2 / 3 / nSeries);
        for (int i = 0; i < n; ++i) {
          const int start = slotCentre(i) - slot / 3 + si * barWidth;
          const int v = horizontal ? line[i].x() : line[i].y();
          TRect bar =
              horizontal ? TRect(std::min(zero, v), start, std::max(zero, v) + 1, start + barWidth)
                         : TRect(start, std::min(zero, v), start + barWidth, std::max(zero, v) + 1);
          const TColor color = pointColor(i);
          if (depth > 0) {
            const int d = depth / 2;
            FillPolygon(c,
                        {TPoint(bar.Left, bar.Top), TPoint(bar.Left + d, bar.Top - d),
                         TPoint(bar.Right + d, bar.Top - d), TPoint(bar.Right, bar.Top)},
                        color);
            FillPolygon(c,
                        {TPoint(bar.Right, bar.Top), TPoint(bar.Right + d, bar.Top - d),
                         TPoint(bar.Right + d, bar.Bottom - d), TPoint(bar.Right, bar.Bottom)},
                        Darker(color));
          }
          FillPolygon(c,
                      {TPoint(bar.Left, bar.Top), TPoint(bar.Right, bar.Top),
                       TPoint(bar.Right, bar.Bottom), TPoint(bar.Left, bar.Bottom)},
                      color);
        }
        break;
      }
      case skArea: {
        if (n == 0) break;
        QList<TPoint> poly = line;
        poly << TPoint(line.back().x(), zero) << TPoint(line.front().x(), zero);
        FillPolygon(c, poly, seriesColor);
        break;
      }
      case skLine:
        c.Pen().SetColor(seriesColor);
        c.Pen().SetWidth(2);
        c.Polyline(line);
        c.Pen().SetWidth(1);
        break;
      case skPoint:
        for (int i = 0; i < n; ++i)
          FillPolygon(
              c,
              {TPoint(line[i].x() - 3, line[i].y() - 3), TPoint(line[i].x() + 3, line[i].y() - 3),
               TPoint(line[i].x() + 3, line[i].y() + 3), TPoint(line[i].x() - 3, line[i].y() + 3)},
              pointColor(i));
        break;
      case skPie:
        break;
    }
    if (s.MarksVisible)
      for (int i = 0; i < n; ++i)
        marks.push_back({line[i], MarkText(s, s.Points[size_t(i)], total), &s.MarksFont});
  }
  for (const Mark& m : marks)
    DrawMark(c, m.at.x(), m.at.y(), m.text, *m.font, plot, horizontal, places);
}

void TChart::Draw(TCanvas& c, const TRect& rect) const {
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(Color);
  c.FillRect(rect);
  if (FrameVisible) {
    c.Brush().SetColor(clBlack);
    c.FrameRect(rect);
  }
  TRect area(rect.Left + kMargin, rect.Top + kMargin, rect.Right - kMargin, rect.Bottom - kMargin);
  if (Series.empty() || area.Width() <= 0 || area.Height() <= 0) return;
  TextPlaces places;
  DrawLegend(c, area, places);
  if (Series.front()->Kind == skPie)
    DrawPie(c, area, places);
  else
    DrawSeriesArea(c, area, places);
}

}  // namespace quarnel
