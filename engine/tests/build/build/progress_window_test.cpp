// The build's progress window as the user reads it: in the second pass of a big report its
// label holds the page and the total whole, however many digits they have.
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "engine/tests/build/build/build_test_support.h"

namespace quarnel::test {
namespace {

class ProgressWindow : public BuildTest {};

TEST_F(ProgressWindow, SecondPassShowsTheWholeCountOfAnyLength) {
  TjqProgressForm* form = jqProgress();
  ASSERT_NE(form, nullptr);
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("3"));
  AddMemo(page, QStringLiteral("M"), 20, 100, 300, 18, QStringLiteral("[LINE#]"));
  report->BuildInTwoPasses = true;
  report->ShowProgress = true;

  // Counts as a report of 40,001 (and of 2,000,000,001) pages has them in its second pass.
  const struct {
    int page, total;
  } counts[] = {{37791, 40001}, {40001, 40001}, {1999999999, 2000000001}};
  struct Seen {
    QString text;
    int advance, labelWidth;
    bool inside, visible;
  };
  std::vector<Seen> seen;
  report->OnBeginBand = [&](TjqBand*) {
    if (!report->FinalPass || !seen.empty()) return;
    for (const auto& c : counts) {
      // The window repaints at a steady rate: the next count is shown once that time passed.
      QThread::msleep(60);
      jqTotalPages = c.total;
      report->ShowBuildProgress(c.page);
      QLabel* label = form->Label1;
      const QRect onForm(label->mapTo(form, QPoint(0, 0)), label->size());
      seen.push_back({label->text(), QFontMetrics(label->font()).horizontalAdvance(label->text()),
                      label->width(), form->rect().contains(onForm), form->isVisible()});
    }
  };
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_EQ(seen.size(), std::size(counts));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].text.toStdString());
    EXPECT_TRUE(seen[i].visible);
    EXPECT_EQ(seen[i].text, QStringLiteral("Формируется страница:  %1 из %2")
                                .arg(counts[i].page)
                                .arg(counts[i].total));
    EXPECT_LE(seen[i].advance, seen[i].labelWidth);
    EXPECT_TRUE(seen[i].inside);
  }
  // Cancel stays in the middle under the label.
  EXPECT_NEAR(form->Button1->geometry().center().x(), form->rect().center().x(), 1);
}

}  // namespace
}  // namespace quarnel::test
