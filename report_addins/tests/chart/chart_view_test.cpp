// The chart object: data from the memo and from watched objects, value parsing, top-N rows,
// the stream block in both variants, the same records for preview, PDF and bitmap drawing, and
// the editor.
#include "report_addins/chart/chart_view.h"

#include <unistd.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <algorithm>

#include "designer/speed_button.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/metafile.h"
#include "platform/printing/cups_backend.h"
#include "platform/printing/printer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "report_addins/chart/chart_control.h"
#include "report_addins/editor_glyphs.h"
#include "report_addins/tests/addins_fixture.h"
#include "tests/common/private_cups.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class ChartViewTest : public AddInsTest {
 protected:
  // A report over three products whose data band prints a caption and a value object, and whose
  // summary prints a chart over them; the chart as it was printed.
  TjqChartView* BuildChartOver(
      const QString& valueText,
      const QString& sql = QStringLiteral(
          "SELECT product_id, name FROM products WHERE product_id <= 3 ORDER BY product_id")) {
    // The data set of a build before goes.
    for (const char* name : {"ProductsDS", "Products"})
      delete owner_.FindComponent(QString::fromLatin1(name));
    UseSampleProducts(sql);
    NewReport();
    AddDataBand(20, 20);
    auto* caption =
        Place(std::make_unique<TjqMemoView>(), QStringLiteral("Caption"), 10, 22, 100, 16);
    caption->Memo.Add(QStringLiteral("P[Products.product_id]"));
    auto* value =
        Place(std::make_unique<TjqMemoView>(), QStringLiteral("Value"), 120, 22, 100, 16);
    value->Memo.Add(valueText);
    auto summary = std::make_unique<TjqBandView>();
    summary->Name = QStringLiteral("Summary1");
    summary->SetBandType(btReportSummary);
    summary->SetBounds(0, 100, 700, 210);
    summary->Flags = 0;
    Page().Add(std::move(summary));
    auto* chart =
        Place(std::make_unique<TjqChartView>(), QStringLiteral("Chart1"), 10, 102, 300, 200);
    chart->LegendObject = QStringLiteral("caption");
    chart->ValueObject = QStringLiteral("VALUE");
    if (!report_->PrepareReport()) {
      ADD_FAILURE() << jqLoadErrorMessage.toStdString();
      return nullptr;
    }
    TjqChartView* printed = nullptr;
    for (TjqView* v : PreparedObjects(report_->PreparedPages->Count() - 1))
      if (auto* c = dynamic_cast<TjqChartView*>(v)) printed = c;
    return printed;
  }
};

QStringList TextItems(const TMetafile& mf) {
  QStringList out;
  for (const TMetaRecord& r : mf.Records())
    if (!r.Text.isEmpty()) out << r.Text;
  return out;
}

// Draws the view into a recording canvas and answers the recording.
std::unique_ptr<TMetafile> Record(TjqChartView& view, int width, int height) {
  auto mf = std::make_unique<TMetafile>();
  mf->SetWidth(width);
  mf->SetHeight(height);
  {
    TMetafileCanvas mc(*mf);
    jqDocMode = 1;
    view.Draw(&mc);
    jqDocMode = 0;
  }
  return mf;
}

TjqChartView& WithMemo(TjqChartView& view, std::initializer_list<const char*> lines) {
  view.Memo.Clear();
  for (const char* l : lines) view.Memo.Add(QString::fromUtf8(l));
  return view;
}

TEST_F(ChartViewTest, PairedItemsGivePointsAndUnpairedOnesBackgroundAndFrame) {
  NewReport();
  struct Case {
    std::initializer_list<const char*> memo;
    bool single;
    bool drawn;
    int series;
    int points;
  } cases[] = {
      {{"A;B;C;", "1;2;3;"}, true, true, 1, 3},
      {{"A;B;C", "1;2;3"}, true, true, 1, 3},  // final ";" added
      {{"A;B;C;", "1;2;"}, true, false, 1, 0},
      {{"A;B;", ""}, true, false, 0, 0},
      {{"S1;S2;", "1;2;3;", "4;5;"}, false, true, 2, 3},
      {{"S1;S2;", "1;2;3;"}, false, false, 0, 0},  // a series line missing
  };
  for (const Case& c : cases) {
    TjqChartView view;
    view.SetBounds(0, 0, 300, 200);
    view.SingleSeries = c.single;
    WithMemo(view, c.memo);
    view.PrepareDraw(nullptr);
    auto mf = Record(view, 300, 200);
    EXPECT_EQ(view.ChartControl->Series.size(), size_t(c.series)) << *c.memo.begin();
    if (c.series > 0) {
      EXPECT_EQ(view.ChartControl->Series.front()->Points.size(), size_t(c.points));
    }
    const QStringList texts = TextItems(*mf);
    if (c.drawn && c.single) {
      for (const char* label : {"A", "B", "C"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << texts.join(u'|').toStdString();
    }
    if (!c.drawn) {
      EXPECT_TRUE(texts.isEmpty());
    }
  }
  // Unknown kinds and mark styles draw background and frame only.
  for (auto [kind, style] : {std::pair<quint8, quint8>{6, 0}, {0, 5}}) {
    TjqChartView view;
    view.SetBounds(0, 0, 300, 200);
    view.ChartKind = kind;
    view.MarksStyle = style;
    WithMemo(view, {"A;B;", "1;2;"});
    EXPECT_TRUE(TextItems(*Record(view, 300, 200)).isEmpty());
  }
}

// Every kind, with one series and with several: every text stands whole inside the chart
// (category labels of horizontal bars too), several pies are all drawn under their titles, and
// the legend's colours are those of what it names.
TEST_F(ChartViewTest, EveryKindDrawsItsLabelsInsideTheChart) {
  NewReport();
  constexpr int kW = 320, kH = 220;
  QImage scratch(1, 1, QImage::Format_RGB32);
  TImageCanvas measure(&scratch);
  for (quint8 kind = skLine; kind <= skPie; ++kind)
    for (bool single : {true, false}) {
      SCOPED_TRACE(std::to_string(kind) + (single ? " single" : " several series"));
      TjqChartView view;
      view.SetBounds(0, 0, kW, kH);
      view.ChartKind = kind;
      view.SingleSeries = single;
      view.ShowAxes = 1;
      view.View3D = 0;
      view.MarksStyle = smsLabelValue;
      if (single)
        WithMemo(view, {"North region;South;East coast;", "1200;700;3000;"});
      else
        WithMemo(view, {"Alpha;Beta;Gamma;", "1;2;3;", "4;5;6;", "7;8;9;"});
      auto mf = Record(view, kW, kH);
      QStringList texts;
      for (const TMetafileTextItem& t : mf->TextItems()) {
        SCOPED_TRACE(t.Text.toStdString());
        texts << t.Text;
        measure.Font().SetData(t.Font);
        const QSize full = measure.TextExtent(t.Text);
        EXPECT_GE(t.Bounds.Left, 0);
        EXPECT_GE(t.Bounds.Top, 0);
        EXPECT_LE(t.Bounds.Right, kW);
        EXPECT_LE(t.Bounds.Bottom, kH);
        EXPECT_GE(t.Bounds.Width(), full.width()) << "cut";
      }
      const QStringList names = single ? QStringList{"North region", "South", "East coast"}
                                       : QStringList{"Alpha", "Beta", "Gamma"};
      for (const QString& name : names)
        EXPECT_TRUE(texts.contains(name) ||
                    std::any_of(texts.begin(), texts.end(),
                                [&](const QString& t) { return t.startsWith(name + u' '); }))
            << name.toStdString() << " in " << texts.join(u'|').toStdString();
      if (kind != skPie) continue;
      // Slices are the filled polygons: one pie per series, each starting with the first
      // palette colour; the legend's boxes carry every slice colour.
      QSet<TColor> slices, boxes;
      int firstSlices = 0;
      for (const TMetaRecord& r : mf->Records()) {
        if (r.Kind == TMetaRecordKind::Polygon) {
          slices.insert(r.State->Brush.Color);
          firstSlices += r.State->Brush.Color == TChart::PaletteColor(0);
        }
        if (r.Kind == TMetaRecordKind::Rectangle) boxes.insert(r.State->Brush.Color);
      }
      EXPECT_EQ(firstSlices, single ? 1 : 3);
      EXPECT_EQ(slices.size(), 3u);
      for (TColor color : slices) EXPECT_TRUE(boxes.contains(color)) << color;
    }
}

// Long category names and large values, every kind, small and roomy: no two texts meet, no
// mark box covers another text, every text stands whole inside the chart; names are shortened
// with an ellipsis only when the chart is too small for them, and the legend keeps to a third
// of the width.
TEST_F(ChartViewTest, LongTextsNeverMeetNorLeaveTheChart) {
  NewReport();
  const QStringList names = {"Northern territories", "Southern provinces", "Eastern seaboard",
                             "Western highlands"};
  const QString ellipsis(QChar(0x2026));
  QImage scratch(1, 1, QImage::Format_RGB32);
  TImageCanvas measure(&scratch);
  struct Size {
    int w, h;
    bool roomy;
  } sizes[] = {{240, 180, false}, {320, 220, false}, {1000, 560, true}};
  for (quint8 kind = skLine; kind <= skPie; ++kind)
    for (const Size& size : sizes)
      for (quint8 style : {quint8(smsValue), quint8(smsLabel), quint8(smsLabelValue)})
        for (quint8 view3D : {0, 1}) {
          SCOPED_TRACE(QStringLiteral("kind %1, %2 x %3, marks %4, 3D %5")
                           .arg(kind)
                           .arg(size.w)
                           .arg(size.h)
                           .arg(style)
                           .arg(view3D)
                           .toStdString());
          TjqChartView view;
          view.SetBounds(0, 0, size.w, size.h);
          view.ChartKind = kind;
          view.ShowAxes = 1;
          view.View3D = view3D;
          view.MarksStyle = style;
          view.Memo.Clear();
          view.Memo.Add(names.join(u';') + u';');
          view.Memo.Add(QStringLiteral("7515;22530;15020;3005;"));
          auto mf = Record(view, size.w, size.h);
          const std::vector<TMetafileTextItem> texts = mf->TextItems();
          ASSERT_FALSE(texts.empty());
          QStringList shown;
          for (const TMetafileTextItem& t : texts) {
            SCOPED_TRACE(t.Text.toStdString());
            shown << t.Text;
            measure.Font().SetData(t.Font);
            EXPECT_GE(t.Bounds.Left, 0);
            EXPECT_GE(t.Bounds.Top, 0);
            EXPECT_LE(t.Bounds.Right, size.w);
            EXPECT_LE(t.Bounds.Bottom, size.h);
            EXPECT_GE(t.Bounds.Width(), measure.TextExtent(t.Text).width()) << "cut";
            if (size.roomy) {
              EXPECT_FALSE(t.Text.contains(ellipsis));
            }
            if (t.Text.endsWith(ellipsis)) {
              const QString start = t.Text.chopped(1).trimmed();
              EXPECT_FALSE(start.isEmpty());
              // A shortened name, or a mark's name and value shortened.
              EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& n) {
                return n.startsWith(start) || start.startsWith(n + u' ');
              }));
            }
            for (const TMetafileTextItem& other : texts) {
              if (&other == &t) continue;
              EXPECT_FALSE(t.Bounds.Intersects(other.Bounds))
                  << "meets " << other.Text.toStdString();
            }
          }
          for (const QString& name : names)
            if (size.roomy) {
              EXPECT_TRUE(shown.contains(name) ||
                          std::any_of(shown.begin(), shown.end(),
                                      [&](const QString& t) { return t.startsWith(name + u' '); }))
                  << name.toStdString();
            }
          for (const TMetaRecord& r : mf->Records()) {
            if (r.Kind != TMetaRecordKind::Rectangle) continue;
            const TRect box = r.Rect.Normalized();
            if (r.State->Brush.Color == clWhite && r.State->Brush.Style == bsSolid) {
              EXPECT_LE(box.Width(), size.w / 3 + 1) << "the legend";
            }
            if (r.State->Brush.Color != TColor(0x80FFFF)) continue;
            for (const TMetafileTextItem& t : texts) {
              if (!t.Bounds.Intersects(box)) continue;
              EXPECT_EQ(t.Bounds.Intersected(box), t.Bounds)
                  << "a mark over " << t.Text.toStdString();
            }
          }
        }
}

TEST_F(ChartViewTest, ValuesFollowTheLocaleSeparators) {
  TFormatSettings fs = DefaultFormatSettings();
  fs.ThousandSeparator = u',';
  fs.DecimalSeparator = u'.';
  {
    const TDefaultFormatSettingsScope scope(fs);
    EXPECT_DOUBLE_EQ(jqChartValue(QStringLiteral("$ 1,234.50")), 1234.5);
    EXPECT_DOUBLE_EQ(jqChartValue(QStringLiteral(" -7.25 kg")), -7.25);
    EXPECT_DOUBLE_EQ(jqChartValue(QStringLiteral("n/a")), 0);
  }
  // The default conventions: a non-breaking space between thousands, a decimal comma.
  EXPECT_DOUBLE_EQ(jqChartValue(QStringLiteral("1\u00A0234,5 руб.")), 1234.5);
  // A database's text of a total carries a point whatever the locale says: the chart draws
  // its height, not a zero.
  NewReport();
  TjqChartView view;
  view.SetBounds(0, 0, 300, 200);
  WithMemo(view, {"Jan;Feb;Mar;", "1752033.27;876016.635;-0.5;"});
  view.PrepareDraw(nullptr);
  Record(view, 300, 200);
  ASSERT_EQ(view.ChartControl->Series.size(), 1u);
  const auto& points = view.ChartControl->Series.front()->Points;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_DOUBLE_EQ(points[0].Value, 1752033.27);
  EXPECT_DOUBLE_EQ(points[1].Value, 876016.635);
  EXPECT_DOUBLE_EQ(points[2].Value, -0.5);
}

TEST_F(ChartViewTest, TopRowsAreTheLargestValues) {
  struct Case {
    const char* captions;
    const char* values;
    int n;
    const char* other;
    QStringList keptCaptions;
    QList<double> keptValues;
  } cases[] = {
      {"a;b;c;d;", "5;1;9;3;", 2, "Rest", {"c", "a", "Rest"}, {9, 5, 4}},
      {"a;b;c;d;", "5;1;9;3;", 2, "", {"c", "a"}, {9, 5}},
      // Negative values and values of 1e8 or more keep their numeric order.
      {"a;b;c;d;", "-5;-1;-9;2;", 2, "R", {"d", "b", "R"}, {2, -1, -14}},
      {"a;b;c;", "150000000;99;2000000000;", 2, "R", {"c", "a", "R"}, {2e9, 1.5e8, 99}},
  };
  for (const Case& c : cases) {
    QString cs = QString::fromUtf8(c.captions), vs = QString::fromUtf8(c.values);
    jqChartTopN(cs, vs, c.n, QString::fromUtf8(c.other));
    QStringList caps = cs.split(u';');
    caps.removeLast();
    QStringList vals = vs.split(u';');
    vals.removeLast();
    EXPECT_EQ(caps, c.keptCaptions) << c.values;
    ASSERT_EQ(vals.size(), c.keptValues.size());
    for (qsizetype i = 0; i < vals.size(); ++i)
      EXPECT_DOUBLE_EQ(jqChartValue(vals[i]), c.keptValues[i]);
  }
  // The kept value is the formatted text, twelve columns wide.
  QString cs = QStringLiteral("x;y;"), vs = QStringLiteral("1;2;");
  jqChartTopN(cs, vs, 1, QString());
  EXPECT_EQ(vs, QStringLiteral("       2,000;"));

  // A count not below the number of points draws all points in their order.
  NewReport();
  TjqChartView view;
  view.SetBounds(0, 0, 300, 200);
  view.TopCount = 4;
  WithMemo(view, {"a;b;c;d;", "5;1;9;3;"});
  Record(view, 300, 200);
  QStringList labels;
  for (const TChartPoint& p : view.ChartControl->Series.front()->Points) labels << p.Label;
  EXPECT_EQ(labels, QStringList({"a", "b", "c", "d"}));
}

TEST_F(ChartViewTest, StreamBlockInBothVariants) {
  NewReport();
  TjqChartView view;
  view.Name = QStringLiteral("Chart1");
  view.SetBounds(0, 0, 200, 120);
  view.ChartKind = 3;
  view.TopCount = 7;
  view.LegendObject = QStringLiteral("Caption");
  view.ValueObject = QStringLiteral("Value");
  view.OtherCaption = QStringLiteral("Прочие");
  TMemoryStream a;
  view.SaveToStream(a);
  a.SetPosition(0);
  TjqChartView copy;
  copy.LoadFromStream(a);
  EXPECT_EQ(a.Position(), a.Size());
  EXPECT_EQ(copy.ChartKind, 3);
  EXPECT_EQ(copy.TopCount, 7);
  EXPECT_EQ(copy.OtherCaption, QStringLiteral("Прочие"));
  TMemoryStream b;
  copy.SaveToStream(b);
  EXPECT_EQ(b.Bytes(), a.Bytes());

  // Without data the chart is stored as its picture, and drawn from it.
  TjqChartView pictured;
  pictured.SetBounds(0, 0, 200, 120);
  WithMemo(pictured, {"P;Q;", "3;4;"});
  Record(pictured, 200, 120);
  pictured.Memo.Clear();
  TMemoryStream p;
  pictured.SaveToStream(p);
  p.SetPosition(0);
  TjqChartView restored;
  restored.LoadFromStream(p);
  EXPECT_EQ(p.Position(), p.Size());
  EXPECT_GT(restored.SavedPicture->Width(), 0);
  EXPECT_EQ(restored.Memo.Count(), 0);
  const QStringList texts = TextItems(*Record(restored, 200, 120));
  EXPECT_TRUE(texts.contains(QStringLiteral("P")) && texts.contains(QStringLiteral("Q")))
      << texts.join(u'|').toStdString();
  // Read and saved again (a prepared report opened and saved), the picture is what was read.
  TMemoryStream again;
  restored.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), p.Bytes());

  // A picture size beyond the stream, and a damaged picture, are read errors.
  QByteArray bytes = p.Bytes();
  for (qsizetype cut : {bytes.size() - 1, bytes.size() - 40}) {
    TMemoryStream in;
    in.WriteBytes(bytes.left(cut));
    in.SetPosition(0);
    TjqChartView target;
    EXPECT_THROW(target.LoadFromStream(in), EReadError) << cut;
  }
}

TEST_F(ChartViewTest, BuildCollectsFromCaptionAndValueObjects) {
  TjqChartView* printed = BuildChartOver(QStringLiteral("[Products.product_id * 10]"));
  ASSERT_NE(printed, nullptr);
  ASSERT_EQ(printed->Memo.Count(), 2);
  EXPECT_EQ(printed->Memo.Get(0), QStringLiteral("P1;P2;P3;"));
  EXPECT_EQ(printed->Memo.Get(1), QStringLiteral("10;20;30;"));
  // The design object starts collecting anew.
  for (const auto& v : Page().ObjectList)
    if (auto* c = dynamic_cast<TjqChartView*>(v.get())) {
      EXPECT_EQ(c->Memo.Count(), 0);
      EXPECT_EQ(c->SeriesCounter, 0);
    }
  const QStringList texts = TextItems(*Record(*printed, 300, 200));
  for (const char* label : {"P1", "P2", "P3"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << texts.join(u'|').toStdString();
}

// A chart collects each point from the band as it prints: the cost of a point does not grow
// with the points before it (a copy of the whole collection per point made 30,000 points cost
// nine times 10,000).
TEST_F(ChartViewTest, CollectingPointsCostsInProportionToTheirNumber) {
  const auto seconds = [&](int points) {
    const QString sql = QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < %1) SELECT i AS product_id FROM n")
                            .arg(points);
    const double start = ThreadSeconds();
    TjqChartView* printed = BuildChartOver(QStringLiteral("[Products.product_id]"), sql);
    const double spent = ThreadSeconds() - start;
    EXPECT_NE(printed, nullptr);
    if (printed != nullptr) {
      EXPECT_EQ(printed->Memo.Get(1).count(u';'), points);
      EXPECT_TRUE(printed->Memo.Get(1).endsWith(QStringLiteral(";%1;").arg(points)));
    }
    return spent;
  };
  // Three times the points take about three times as long; the first build is the floor. The
  // processor time of the better of two builds each: a loaded machine stretches single ones.
  // The bound leaves room above three for the sanitizer build under load, whose allocator and
  // page faults cost more as the memory held grows (4.1 times in a CI run), and stays far below
  // the nine times of a copy per point.
  const auto best = [&](int points) { return std::min(seconds(points), seconds(points)); };
  const double small = best(10000), large = best(30000);
  EXPECT_LT(large, 4.5 * small) << small << " s against " << large << " s";
}

// A value object whose text holds no number (a date here) would draw as a zero: the printed
// chart says which text of which object it is, in place of a chart of zeros.
TEST_F(ChartViewTest, AValueTextThatIsNoNumberIsNamedInTheChart) {
  TjqChartView* printed =
      BuildChartOver(QStringLiteral("0[Products.product_id].05.2024"));
  ASSERT_NE(printed, nullptr);
  const QStringList texts = TextItems(*Record(*printed, 300, 200));
  EXPECT_TRUE(texts.join(u' ').contains(
      QStringLiteral("Текст «01.05.2024» объекта VALUE не является числом")))
      << texts.join(u'|').toStdString();
  EXPECT_FALSE(texts.contains(QStringLiteral("P1"))) << texts.join(u'|').toStdString();
  // Texts of numbers in either separator, blanks and units around them, are numbers.
  for (const char* number : {"1752033.27", "1\u00A0234,5 руб.", "$ 1,234.50", " -7 ", ""})
    EXPECT_TRUE(jqChartNumber(QString::fromUtf8(number)).has_value()) << number;
  for (const char* text : {"n/a", "1.234,5.6", "12 и 13", "-"})
    EXPECT_FALSE(jqChartNumber(QString::fromUtf8(text)).has_value()) << text;
}

TEST_F(ChartViewTest, PreviewPdfAndBitmapDrawTheSameChart) {
  NewReport();
  TjqChartView view;
  view.SetBounds(0, 0, 300, 200);
  view.ShowAxes = 1;
  WithMemo(view, {"North;South;East;", "12;7;30;"});
  const QStringList preview = TextItems(*Record(view, 300, 200));
  ASSERT_FALSE(preview.isEmpty());

  // A bitmap canvas, as page-image exports draw: the text items are the recorded ones.
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TImageCanvas canvas(&image);
    jqDocMode = 1;
    view.Draw(&canvas);
    jqDocMode = 0;
    canvas.EndPaint();
  }
  int colored = 0;
  for (int y = 0; y < 200; y += 2)
    for (int x = 0; x < 300; x += 2)
      colored += qRed(image.pixel(x, y)) != qGreen(image.pixel(x, y));
  EXPECT_GT(colored, 50);
  EXPECT_EQ(TextItems(*Record(view, 300, 200)), preview);

  // A PDF device at printer resolution: pdftotext finds the labels.
  const QString pdf = scratchDir() + QStringLiteral("/chart.pdf");
  {
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    TDeviceCanvas canvas(&writer);
    view.ScaleX = view.ScaleY = 600.0 / 96.0;
    view.PrinterOutput = 1;
    jqDocMode = 1;
    view.Draw(&canvas);
    jqDocMode = 0;
    view.ScaleX = view.ScaleY = 1;
    view.PrinterOutput = 0;
    canvas.EndDoc();
  }
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString found = QString::fromUtf8(text.readAllStandardOutput());
  for (const char* label : {"North", "South", "East"})
    EXPECT_TRUE(found.contains(QString::fromUtf8(label))) << found.toStdString();
}

// The chart of a built report printed through the spooler: a private scheduler with a cups-pdf
// queue takes the job, and the page of the PDF it writes shows the chart.
TEST_F(ChartViewTest, PrintsThroughTheSpooler) {
  for (const QString& tool : {PrivateCups::PdfBackend(), PrivateCups::PdfDriver(),
                              PrivateCups::PdfConfig(), QStringLiteral("/usr/bin/pdftoppm")}) {
    if (!QFile::exists(tool)) GTEST_SKIP() << tool.toStdString() << " is not installed";
  }
  if (geteuid() != 0) GTEST_SKIP() << "the PDF queue's back end runs only for root";
  PrivateCups cups(QDir(scratchDir()).filePath(QStringLiteral("cups-chart")));
  const QString reason = cups.Start();
  if (!reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
  ASSERT_TRUE(cups.Run(QStringLiteral("lpadmin"),
                       {QStringLiteral("-p"), QStringLiteral("ChartPDF"), QStringLiteral("-v"),
                        QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                        PrivateCups::PdfDriver(), QStringLiteral("-E")}))
      << cups.LastError().toStdString();
  ASSERT_TRUE(
      cups.Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("ChartPDF")}))
      << cups.LastError().toStdString();

  // The engine's printer moves onto the scheduler for this test and back afterwards.
  TCupsPrintBackend backend;
  TPrinter platform(backend);
  jqDonePrinter();
  struct Restore {
    ~Restore() { jqInitPrinter(); }
  } restore;
  TPrinterScope scope(platform);
  jqInitPrinter();
  struct Done {
    ~Done() { jqDonePrinter(); }
  } done;
  ASSERT_EQ(jqGlobalPrinter->DeviceName, "ChartPDF");

  NewReport();
  auto title = std::make_unique<TjqBandView>();
  title->Name = QStringLiteral("ReportTitle1");
  title->SetBandType(btReportTitle);
  title->SetBounds(0, 20, 700, 220);
  title->Flags = 0;
  Page().Add(std::move(title));
  auto* chart = Place(std::make_unique<TjqChartView>(), QStringLiteral("Chart1"), 10, 22, 400, 200);
  chart->ShowAxes = 1;
  WithMemo(*chart, {"Northern;Southern;Eastern;", "12;7;30;"});
  report_->Title = QStringLiteral("Chart %1").arg(QCoreApplication::applicationPid());
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  report_->PrintPreparedReport(QString(), 1, true, ppAll);
  const int id = backend.LastJobId();
  ASSERT_GT(id, 0);
  ASSERT_EQ(PrivateCups::WaitForJob(id), IPP_JSTATE_COMPLETED) << cups.LogTail().toStdString();

  const QDir out(PrivateCups::PdfOutputFolder(QString::fromLocal8Bit(cupsUser())));
  const QStringList made = out.entryList(
      {QStringLiteral("*_%1*-job_%2.pdf").arg(QCoreApplication::applicationPid()).arg(id)},
      QDir::Files);
  ASSERT_EQ(made.size(), 1) << "no PDF in " << out.path().toStdString();
  const QString pdf = out.filePath(made[0]);
  // The scheduler's PDF is made by ghostscript from PostScript, which renames the glyphs of the
  // fonts: its text layer no longer reads as the labels, so the page is looked at instead.
  const QString png = QDir(scratchDir()).filePath(QStringLiteral("chart_job"));
  QProcess raster;
  raster.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), pdf, png});
  ASSERT_TRUE(raster.waitForFinished(60000));
  QFile::remove(pdf);
  const QImage page(png + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  // The series line is red, the walls are silver and the labels are black text.
  int red = 0, silver = 0, ink = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb c = page.pixel(x, y);
      red += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
      silver += qRed(c) == 192 && qGreen(c) == 192 && qBlue(c) == 192;
      ink += qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64;
    }
  EXPECT_GT(red, 40);
  EXPECT_GT(silver, 2000);
  EXPECT_GT(ink, 200);
}

TEST_F(ChartViewTest, KindButtonsShowTheirGlyphs) {
  TjqChartForm* form = jqChartForm();
  ASSERT_NE(form, nullptr);
  QList<QImage> glyphs;
  for (TjqSpeedButton* button : form->SB) {
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_TRUE(button->Caption().isEmpty());
    const QImage glyph = button->GetGlyph().Image().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(glyph.isNull());
    EXPECT_EQ(glyph, jqEditorGlyph(button->objectName()));
    EXPECT_FALSE(glyphs.contains(glyph)) << "each kind has its own picture";
    glyphs << glyph;
  }
  // The pie's yellow reaches the screen, the olive background does not.
  TjqSpeedButton* pie = form->SB[5];
  pie->resize(30, 26);
  const QImage shown = pie->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int yellow = 0, olive = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      yellow += (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFF00;
      olive += (shown.pixel(x, y) & 0xFFFFFF) == 0x808000;
    }
  EXPECT_GT(yellow, 5);
  EXPECT_EQ(olive, 0);
}

TEST_F(ChartViewTest, EditorLoadsStoresAndRefusesABadTopCount) {
  NewReport();
  TjqChartView view;
  view.ChartKind = 5;
  view.MarksStyle = 3;
  view.TopCount = 4;
  view.OtherCaption = QStringLiteral("old");
  TjqChartForm* form = jqChartForm();
  ASSERT_NE(form, nullptr);
  QTimer::singleShot(0, form, [form] {
    EXPECT_TRUE(form->SB[5]->Down());
    EXPECT_TRUE(form->RB[3]->isChecked());
    EXPECT_EQ(form->E3->text(), QStringLiteral("4"));
    form->SB[2]->SetDown(true);
    form->RB[1]->setChecked(true);
    form->CB[0]->setChecked(false);
    form->E1->setText(QStringLiteral("Cap"));
    form->E3->setText(QStringLiteral("2a"));
    form->E4->setText(QStringLiteral("new"));
    form->Button1->click();  // refused: the dialog stays open
    EXPECT_TRUE(form->IsModal());
    form->E3->setText(QStringLiteral("3"));
    form->Button1->click();
  });
  ui_.Queue(TUiAnswer::Button(1));
  view.ShowEditor();
  ASSERT_FALSE(ui_.Calls().empty());
  EXPECT_FALSE(ui_.Calls().back().Text.isEmpty());  // the conversion error was shown
  EXPECT_EQ(view.ChartKind, 2);
  EXPECT_EQ(view.MarksStyle, 1);
  EXPECT_EQ(view.View3D, 0);
  EXPECT_EQ(view.LegendObject, QStringLiteral("Cap"));
  EXPECT_EQ(view.TopCount, 3);
  EXPECT_EQ(view.OtherCaption, QStringLiteral("new"));
  EXPECT_EQ(form->Caption(), QStringLiteral("Диаграмма"));

  // Cancel keeps everything.
  QTimer::singleShot(0, form, [form] {
    form->E3->setText(QStringLiteral("9"));
    form->Button2->click();
  });
  view.ShowEditor();
  EXPECT_EQ(view.TopCount, 3);
}

}  // namespace
}  // namespace quarnel::test
