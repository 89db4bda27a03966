// An object whose drawing fails on the design surface: its frame with the error mark, the
// message once for the object, the objects after it drawn, its geometry untouched.
#include <QTest>

#include "designer/tests/designer_test_support.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

namespace quarnel::test {
namespace {

// Fails half way through its drawing, after it scaled itself, as a view with bad data does.
class TFailingView final : public TjqView {
  QUARNEL_OBJECT(TFailingView, TjqView)

 public:
  void Draw(TCanvas* canvas) override {
    PrepareDraw(canvas);
    BeginDraw();
    Width = 1;
    if (Fail) throw Exception(QStringLiteral("Barcode must be numeric"));
    canvas->Brush().SetColor(clWhite);
    canvas->FillRect(TRect(Left, Top, Left + 101, Top + Height + 1));
    EndDraw();
  }
  bool Fail = true;
};

using DrawingErrorsTest = DesignerTestBase;

TEST_F(DrawingErrorsTest, AnObjectThatCannotBeDrawnIsMarkedAndReportedOnce) {
  report.Pages->Add();
  TjqPage* page = report.Pages->Pages(0);
  page->WithinMargins = false;
  auto failing = std::make_unique<TFailingView>();
  failing->Name = QStringLiteral("Bar1");
  failing->SetBounds(20, 20, 100, 60);
  TFailingView* bad = failing.get();
  page->Add(std::move(failing));
  TjqMemoView* after = AddMemo(page, QStringLiteral("Memo1"), 200, 20, 100, 60);
  after->FillColor = clBlack;
  auto form = std::make_unique<TjqDesignerForm>(true);
  form->resize(1000, 700);
  form->SetGridShow(false);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  for (int repaint = 0; repaint < 3; ++repaint) {
    form->Surface->DrawPage(10000, nullptr);
    QCoreApplication::processEvents();
  }
  const QImage& image = form->Surface->Image();
  const auto at = [&](int x, int y) { return QColorToColor(QColor::fromRgb(image.pixel(x, y))); };
  EXPECT_EQ(at(20, 40), clRed) << "the left side of the mark";
  EXPECT_EQ(at(70, 50), clRed) << "the cross";
  EXPECT_EQ(at(250, 50), clBlack) << "the object after it";
  EXPECT_EQ(bad->Width, 100);
  EXPECT_EQ(bad->Left, 20);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Bar1: Barcode must be numeric."));

  // Drawn well again, it is no longer marked; failing again, it is reported again.
  bad->Fail = false;
  form->Surface->DrawPage(10000, nullptr);
  EXPECT_NE(at(70, 50), clRed);
  bad->Fail = true;
  form->Surface->DrawPage(10000, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.Calls().size(), 2u);
  form.reset();
}

}  // namespace
}  // namespace quarnel::test
