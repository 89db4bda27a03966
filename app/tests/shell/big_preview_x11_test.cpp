// The real program on a private X server closes the preview of a report of more than a hundred
// thousand pages (a quarter of them in the sanitizers' build) and takes the user's next click on its main window at once: freeing the pages
// costs time linear in their count, not a pause that grows with its square.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <memory>

#include "app/tests/shell/preview_search.h"
#include "app/tests/shell/x_server.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// The sanitizers' build checks every access: it builds and searches a quarter of the pages
// within the time the program's windows are waited for, and is given more time to free them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBigPreviewPages = 30000;
constexpr qint64 kClickBound = 5000;
#else
constexpr int kBigPreviewPages = 120000;
constexpr qint64 kClickBound = 1000;
#endif

// A report of rows counted by its data band, a row a page (the band is taller than half the
// page), each row a few texts; it builds without any database.
QString BigReport(const QString& folder) {
  TComponent owner;
  auto* report = new TjqReport(&owner);
  jqCurReport = report;
  TjqPage* page = report->Pages->Pages(report->Pages->Add());
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("MasterData1");
  band->SetBandType(btMasterData);
  band->SetBounds(0, 40, 700, 600);
  band->FormatStr = QString::number(kBigPreviewPages);
  page->Add(std::move(band));
  const QStringList texts = {QStringLiteral("Строка [LINE#]"), QStringLiteral("Заказ №[LINE#]"),
                             QStringLiteral("Итого: [LINE#]"), QStringLiteral("Москва"),
                             QStringLiteral("Отгружен")};
  for (int i = 0; i < texts.size(); ++i) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo%1").arg(i + 1);
    memo->SetBounds(20, 40 + 30 * i, 300, 20);
    memo->Memo.Add(texts[i]);
    page->Add(std::move(memo));
  }
  const QString file = folder + QStringLiteral("/big.jqf");
  report->SaveToFile(file);
  jqCurReport = nullptr;
  return file;
}

TEST(BigPreviewX11, ClosingAHundredThousandPagesGivesTheMainWindowBackAtOnce) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString report = BigReport(folder);
  QProcess program;
  const quint32 main = x.StartMain(program, folder + QStringLiteral("/config"), {report});
  ASSERT_NE(main, 0u) << "the program did not start";
  const quint32 preview = x.Window(QStringLiteral("Предварительный просмотр"));
  ASSERT_NE(preview, 0u) << "the report was not previewed";
  // Every page is there: the preview's own search finds the last row's number, which no other
  // page holds, scanning every page before it.
  ASSERT_NE(AskPreviewSearch(x, preview, QString::number(kBigPreviewPages)), 0u);
  ASSERT_TRUE(AwaitSearchMark(x, preview, folder + QStringLiteral("/shot.png")))
      << "the last page's text was not found";

  // Closed as a window manager closes it; then "Соединения..." (the fourth button of the
  // window's right column, at a fixed place in a window of a fixed size) is clicked until the
  // list it opens shows: a click in a window's first instant is now and then lost on this X
  // server.
  const QString listTitle = QStringLiteral("Список соединений с базами данных");
  QElapsedTimer clock;
  clock.start();
  x.AskToClose(preview);
  while (!x.Windows(QStringLiteral("Предварительный просмотр")).isEmpty() &&
         clock.elapsed() < 60000)
    QThread::msleep(5);
  quint32 list = 0;
  while (list == 0 && clock.elapsed() < 60000) {
    x.Tool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(main),
            QStringLiteral("512"), QStringLiteral("168"), QStringLiteral("click"),
            QStringLiteral("1")});
    QElapsedTimer wait;
    wait.start();
    while (list == 0 && wait.elapsed() < 250) {
      const QList<quint32> shown = x.Windows(listTitle);
      if (shown.isEmpty())
        QThread::msleep(5);
      else
        list = shown.first();
    }
  }
  const qint64 taken = clock.elapsed();
  ASSERT_NE(list, 0u) << "the main window took no click";
  // About 0.15 s on a quiet machine.
  EXPECT_LT(taken, kClickBound) << "the click was taken " << taken << " ms after the close";

  x.AskToClose(list);
  x.AwaitWindows(listTitle, 0);
  ASSERT_TRUE(x.CloseProgram(program, main)) << "the program still runs";
}

}  // namespace
}  // namespace quarnel::test
