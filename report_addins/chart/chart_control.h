#pragma once
// TChart: the business-chart control the chart report object holds. It keeps series of six
// kinds (line, area, point, bar, horizontal bar, pie) with titles, points, labels and colours,
// and draws itself (legend, axes, walls, marks, optional 3D look) through a TCanvas, so a chart
// recorded into a metafile prints and exports exactly as it previews.
#include <QString>
#include <memory>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/rect.h"

namespace quarnel {

class TCanvas;
class TMetafile;

enum TChartSeriesKind : quint8 { skLine, skArea, skPoint, skBar, skHorizBar, skPie };
enum TSeriesMarksStyle : quint8 { smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue };

// The colour a point takes from the chart's palette.
constexpr TColor clTeeColor = TColor(0x20000000);

struct TChartPoint {
  double Value = 0;
  QString Label;
  TColor Color = clTeeColor;
};

class TChartSeries {
 public:
  explicit TChartSeries(TChartSeriesKind kind) : Kind(kind) {}
  void AddY(double value, const QString& label = QString(), TColor color = clTeeColor) {
    Points.push_back({value, label, color});
  }

  TChartSeriesKind Kind;
  QString Title;
  std::vector<TChartPoint> Points;
  bool ColorEachPoint = false;
  bool MarksVisible = true;
  TSeriesMarksStyle MarksStyle = smsLabel;
  TFontData MarksFont;
  TColor SeriesColor = clTeeColor;  // the palette colour of its index unless set
};

class TChart {
 public:
  TChart();
  ~TChart();

  void RemoveAllSeries() { Series.clear(); }
  TChartSeries& AddSeries(TChartSeriesKind kind);

  // Draws the whole chart into rect.
  void Draw(TCanvas& canvas, const TRect& rect) const;
  // Records the chart drawn at (0, 0, width, height) into metafile.
  void RenderToMetafile(TMetafile& metafile, int width, int height) const;

  // The chart's picture in its stream form: the settings and series, drawn again at width x
  // height when read. LoadPicture raises EReadError on damaged bytes and records the chart into
  // metafile.
  QByteArray SavePicture(int width, int height) const;
  static void LoadPicture(const QByteArray& bytes, TMetafile& metafile);

  // The palette colour of index i.
  static TColor PaletteColor(int i);

  // The boxes of the texts drawn so far: a label goes only where it meets none of them.
  struct TextPlaces;

  std::vector<std::unique_ptr<TChartSeries>> Series;
  bool FrameVisible = true;
  bool LeftWallClear = false;
  bool BottomWallClear = false;
  bool BackWallClear = false;
  bool View3D = true;
  bool View3DWalls = true;
  bool LegendVisible = true;
  bool AxesVisible = true;
  int Elevation = 345;
  int Rotation = 345;
  bool Orthogonal = true;
  TColor Color = clWhite;
  TFontData TitleFont, LegendFont, LeftAxisFont, RightAxisFont, TopAxisFont, BottomAxisFont;

 private:
  void DrawLegend(TCanvas& canvas, TRect& area, TextPlaces& places) const;
  void DrawPie(TCanvas& canvas, const TRect& area, TextPlaces& places) const;
  void DrawOnePie(TCanvas& canvas, const TChartSeries& series, const TRect& area,
                  TextPlaces& places) const;
  void DrawSeriesArea(TCanvas& canvas, const TRect& area, TextPlaces& places) const;
};

}  // namespace quarnel
