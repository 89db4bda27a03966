// The real program on a private X server previews a report whose dialog page's OK button runs an
// endless loop: the build's progress window comes back over the page while the script runs, and
// its Отмена ends the loop, the page and the build, with the program still at the user's hand.
#include <gtest/gtest.h>

#include <QProcess>
#include <memory>

#include "app/tests/shell/x_server.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "report_data/dialog_controls/controls.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const QString kPageCaption = QStringLiteral("Параметры отчета");

// A title band with one memo, and a dialog page whose OK button loops for ever.
QString LoopingReport(const QString& folder) {
  TjqEngineScope engine;
  TComponent owner;
  TjqReport report(&owner);
  jqCurReport = &report;
  TjqPage& page = *report.Pages->Pages(report.Pages->Add());
  TjqPage& dialog = *report.Pages->Pages(report.Pages->Add());
  dialog.PageKind = ptDialog;
  dialog.FormCaption = kPageCaption;
  dialog.FormWidth = 300;
  dialog.FormHeight = 150;
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("Band1");
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 700, 40);
  page.Add(std::move(band));
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Memo1");
  memo->SetBounds(10, 22, 300, 16);
  memo->Memo.Add(QStringLiteral("не должно быть построено"));
  page.Add(std::move(memo));
  auto button = std::make_unique<TjqButtonControl>();
  TjqButtonControl* ok = button.get();
  dialog.Add(std::move(button));
  ok->SetPropValue(QStringLiteral("Name"), QStringLiteral("Button1"));
  // The whole page, so that a click in its middle lands on it.
  ok->SetBounds(0, 0, 300, 150);
  ok->SetPropValue(QStringLiteral("CAPTION"), QStringLiteral("ОК"));
  ok->SetPropValue(QStringLiteral("MODALRESULT"), 1);
  ok->Script.SetText(QStringLiteral("while 1 do x := 1"));
  const QString file = folder + QStringLiteral("/loop.jqf");
  report.SaveToFile(file);
  jqCurReport = nullptr;
  return file;
}

TEST(DialogLoopX11, CancelStopsALoopingButtonAndTheBuild) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString report = LoopingReport(folder);
  QProcess program;
  const quint32 main = x.StartMain(program, folder + QStringLiteral("/config"), {report});
  ASSERT_NE(main, 0u) << "the program did not start";

  const quint32 page = x.Window(kPageCaption);
  ASSERT_NE(page, 0u);
  // The OK button, whose script then loops.
  x.ClickFromCorner(page, 150, 75);
  const quint32 progress = x.Window(QStringLiteral("Подготовка отчета"));
  ASSERT_NE(progress, 0u) << "nothing offers to stop the loop";
  // Отмена, in the middle of the window's lower part.
  x.ClickFromCorner(progress, 139, 30);
  EXPECT_TRUE(x.AwaitWindows(QStringLiteral("Подготовка отчета"), 0).isEmpty());
  EXPECT_TRUE(x.AwaitWindows(kPageCaption, 0).isEmpty());
  // Nothing was built, nor anything told.
  EXPECT_TRUE(x.Windows(QStringLiteral("Предварительный просмотр")).isEmpty());
  EXPECT_TRUE(x.Windows(QStringLiteral("Ошибка")).isEmpty());

  ASSERT_TRUE(x.CloseProgram(program, main)) << "the program still runs";
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace quarnel::test
