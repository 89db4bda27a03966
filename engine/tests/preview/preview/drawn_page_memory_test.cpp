// One drawn page of a report whose page header holds thirty thousand memos, each a look of its
// own, far beyond the looks the pages share (a hundred thousand behave alike): the preview
// draws it and finds the object under the mouse in the compact records the build keeps, with
// some tens of bytes a memo while it does, not a whole view a memo, and draws what the page
// read back whole draws.
#include <QImage>
#include <QRegularExpression>

#include "engine/build/band_engine.h"
#include "engine/build/build_driver.h"
#include "engine/tests/preview/preview/preview_fixture.h"
#include "engine/views/band_view.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/screen.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// A canvas over an image that notes the most heap in use while texts are drawn on it.
class TMeasuringCanvas final : public TImageCanvas {
 public:
  explicit TMeasuringCanvas(QImage* image) : TImageCanvas(image) {}
  qint64 most = 0;

 protected:
  void DoText(int x, int y, unsigned options, const TRect* clip, const QString& text) override {
    if (texts_++ % 500 == 0) most = std::max(most, HeapInUse());
    TImageCanvas::DoText(x, y, options, clip, text);
  }

 private:
  int texts_ = 0;
};

class DrawnPageMemory : public PreviewTest {};

TEST_F(DrawnPageMemory, ThirtyThousandMemosInAPageHeader) {
  constexpr int kMemos = 30000;
  AddPrinter(QStringLiteral("Office"));
  jqRegisterBuildDriver();
  TjqPage* design = report->Pages->Pages(0);
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("PageHeader1");
  band->SetBandType(btPageHeader);
  band->SetBounds(0, 20, 700, 600);
  band->Flags = bfOnFirstPage;
  design->Add(std::move(band));
  // Memos of three looks laid over each other, some of two lines, and a link on top of them.
  const auto add = [&](const QString& name, int left, int top, int width, const QString& text) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = name;
    memo->SetBounds(left, top, width, 18);
    memo->Memo.SetText(text);
    TjqMemoView* added = memo.get();
    design->Add(std::move(memo));
    return added;
  };
  for (int i = 0; i < kMemos; ++i) {
    TjqMemoView* memo =
        add(QStringLiteral("M%1").arg(i), 10 + i % 640, 20 + i / 640 * 3, 40, QStringLiteral("T%1").arg(i));
    if (i % 3 == 1) memo->Font.SetStyle(fsBold);
    if (i % 3 == 2) memo->FrameTyp = 15;
    if (i % 7 == 0) memo->Memo.Add(QStringLiteral("второй"));
  }
  add(QStringLiteral("URL1"), 300, 300, 100, QStringLiteral("ссылка"));
  ASSERT_TRUE(report->PrepareReport());
  TjqEMFPages& pages = *report->PreparedPages;
  ASSERT_EQ(pages.Count(), 1);
  const TRect area(0, 0, 794, 1123);
  pages.Pages(0).Visible = 1;  // as the preview marks the pages it shows

  QImage image(area.Width(), area.Height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  const qint64 before = HeapInUse();
  qint64 most = 0;
  {
    TMeasuringCanvas canvas(&image);
    QStringList errors;
    pages.Draw(0, canvas, area, errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    most = canvas.most;
  }
  // The mouse over the link, and over memos: the one found takes its own place and text.
  QString hovered;
  report->OnMouseOverObject = [&](TjqView* view, int&) {
    most = std::max(most, HeapInUse());
    hovered = view->Name + u':' + view->Memo.Text().trimmed();
  };
  QString text;
  int cursor = 0;
  EXPECT_TRUE(pages.ObjectAtPoint(0, TPoint(350, 310), text, cursor, false));
  EXPECT_EQ(hovered, QStringLiteral("URL1:ссылка"));
  EXPECT_EQ(cursor, crHandPoint);
  for (const TPoint at : {TPoint(12, 40), TPoint(200, 100), TPoint(600, 150)}) {
    hovered.clear();
    EXPECT_TRUE(pages.ObjectAtPoint(0, at, text, cursor, false));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^M(\\d+):T(\\d+)")).match(hovered);
    EXPECT_TRUE(m.hasMatch() && m.captured(1) == m.captured(2)) << hovered.toStdString();
  }
  const qint64 after = HeapInUse();
  // A view a memo took a kilobyte and more: some forty megabytes held by the drawn page.
  EXPECT_LT(most - before, qint64(kMemos) * 200) << "most " << (most - before);
  // What stays is the looks met last and what drawing caches: some hundred kilobytes.
  EXPECT_LT(after - before, qint64(kMemos) * 64) << "kept " << (after - before);
  EXPECT_EQ(pages.Pages(0).Page, nullptr);

  // The same page read back whole draws the same pixels.
  pages.RebuildPage(0);
  QImage whole(area.Width(), area.Height(), QImage::Format_RGB32);
  whole.fill(Qt::white);
  {
    TImageCanvas canvas(&whole);
    pages.Draw(0, canvas, area);
  }
  EXPECT_TRUE(whole == image);
}

}  // namespace
}  // namespace quarnel::test
