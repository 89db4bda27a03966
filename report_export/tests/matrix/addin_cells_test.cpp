// The export matrix over add-in objects (rich text as RTF text cells or as pictures, charts as
// pictures) and the progress window of its grid building.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <set>

#include "components/rich_edit.h"
#include "engine/model/globals.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/streams.h"
#include "report_addins/addins_registration.h"
#include "report_addins/chart/chart_view.h"
#include "report_addins/rich/rich_view.h"
#include "report_export/matrix/ie_matrix.h"
#include "report_export/matrix/progress.h"

namespace quarnel::test {
namespace {

class MatrixAddInTest : public ::testing::Test {
 protected:
  MatrixAddInTest() {
    jqRegisterStandardViews();
    jqRegisterAddIns();
  }
  ~MatrixAddInTest() override { jqUnRegisterAddIns(); }

  static std::unique_ptr<TjqRichView> Rich(const QString& text) {
    auto rich = std::make_unique<TjqRichView>();
    rich->SetBounds(20, 10, 120, 40);
    rich->RichControl->SetText(text);
    return rich;
  }
  static std::unique_ptr<TjqChartView> Chart() {
    auto chart = std::make_unique<TjqChartView>();
    chart->SetBounds(20, 60, 160, 100);
    chart->Memo.SetText(QStringLiteral("Север;Юг;Запад;\r\n10;25;5;"));
    return chart;
  }

  // What the view draws at (0, 0) on a white bitmap of the matrix picture's size.
  static QImage DrawnAlone(TjqView& view, int width, int height) {
    const int left = view.Left, top = view.Top;
    TBitmap bitmap(width, height);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect(0, 0, width, height));
    view.Left = 0;
    view.Top = 0;
    view.Draw(&bitmap.Canvas());
    view.Left = left;
    view.Top = top;
    return bitmap.Image().copy();
  }

  static int NonWhite(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++count;
    return count;
  }

  TjqEngineScope engine;
};

TEST_F(MatrixAddInTest, RichTextAsRtfOrPictureAndChartsAsPictures) {
  for (bool richAsText : {true, false}) {
    SCOPED_TRACE(richAsText ? "rich as text" : "rich as picture");
    auto rich = Rich(QStringLiteral("Привет, мир"));
    auto chart = Chart();
    TjqIEMatrix m;
    m.ShowProgressWindow = false;
    m.RichAsText = richAsText;
    m.AddView(rich.get());
    m.AddView(chart.get());
    m.BuildGrid();
    TjqIEMObject* text = m.ObjectByIndex(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->IsText, richAsText);
    EXPECT_EQ(text->IsRich, richAsText);
    if (richAsText) {
      const QString rtf = text->Text.join(QLatin1Char('\n'));
      EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf"))) << rtf.toStdString();
      // Read back through a rich edit, the RTF gives the text.
      TRichEdit back;
      TMemoryStream stream;
      stream.WriteBytes(rtf.toLatin1());
      stream.SetPosition(0);
      back.LoadFromStream(stream);
      EXPECT_EQ(back.Text().trimmed(), QStringLiteral("Привет, мир"));
      EXPECT_EQ(text->Picture, nullptr);
    } else {
      ASSERT_NE(text->Picture, nullptr);
      EXPECT_EQ(text->Picture->Width(), 121);
      EXPECT_EQ(text->Picture->Height(), 41);
      EXPECT_GT(NonWhite(text->Picture->Image()), 20);
      EXPECT_EQ(text->Picture->Image(), DrawnAlone(*rich, 121, 41));
      // The view is back at its place.
      EXPECT_EQ(rich->Left, 20);
      EXPECT_EQ(rich->Top, 10);
    }
    TjqIEMObject* picture = m.ObjectByIndex(1);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsText);
    ASSERT_NE(picture->Picture, nullptr);
    EXPECT_GT(NonWhite(picture->Picture->Image()), 200);
    EXPECT_EQ(picture->Picture->Image(), DrawnAlone(*chart, 161, 101));
  }
}

TEST_F(MatrixAddInTest, KzRichTextAsRtf) {
  auto kz = std::make_unique<TjqKzRichView>();
  kz->SetBounds(0, 0, 100, 30);
  kz->RichControl->SetText(QStringLiteral("Строка"));
  TjqIEMatrix m;
  m.ShowProgressWindow = false;
  m.RichAsText = true;
  m.AddView(kz.get());
  m.BuildGrid();
  TjqIEMObject* o = m.ObjectByIndex(0);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->IsText && o->IsRich);
  const QString rtf = o->Text.join(QLatin1Char('\n'));
  EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf"))) << rtf.toStdString();
  TRichEdit back;
  TMemoryStream stream;
  stream.WriteBytes(rtf.toLatin1());
  stream.SetPosition(0);
  back.LoadFromStream(stream);
  EXPECT_EQ(back.Text().trimmed(), QStringLiteral("Строка"));
}

TEST_F(MatrixAddInTest, BuildingTheGridTicksElevenTimes) {
  auto memo = std::make_unique<TjqMemoView>();
  memo->SetBounds(0, 0, 50, 20);
  TjqIEMatrix m;
  m.AddView(memo.get());
  // Every tick processes events: a zero timer sees each position the window shows.
  std::set<int> positions;
  int max = -1;
  QString message;
  bool cancelShown = true;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = dynamic_cast<TjqProgress*>(w); p && p->isVisible()) {
        positions.insert(p->Position);
        max = p->Max;
        message = p->Message;
        cancelShown = p->CancelBtn->isVisible();
      }
  });
  watch.start();
  m.BuildGrid();
  watch.stop();
  EXPECT_EQ(max, 11);
  EXPECT_EQ(message, QStringLiteral("Prepare export"));
  EXPECT_FALSE(cancelShown);
  for (int tick = 1; tick <= 11; ++tick) EXPECT_TRUE(positions.count(tick)) << tick;
  EXPECT_EQ(*positions.rbegin(), 11);
  // The window is gone afterwards.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<TjqProgress*>(w) && w->isVisible());
}

}  // namespace
}  // namespace quarnel::test
