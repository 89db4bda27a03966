// The real program on a private X server previews a report over a table whose middle row holds
// a picture that cannot be decoded: the user is told once, and the preview of the whole report
// follows, where the build used to stop at that row.
#include <gtest/gtest.h>

#include <QProcess>
#include <memory>

#include "app/tests/shell/user_report.h"
#include "app/tests/shell/x_server.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "report_data/bde/bde_adapters.h"
#include "tests/common/picture_table.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// A master band over the table with the row's number and its picture.
QString PictureReport(const QString& folder, const QString& database) {
  TjqEngineScope engine;
  TComponent owner;
  TjqReport report(&owner);
  jqCurReport = &report;
  TjqPage& page = *report.Pages->Pages(report.Pages->Add());
  AddDialogQuery(report, database, QStringLiteral("SELECT id, img FROM pics ORDER BY id"));
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("Band1");
  band->SetBandType(btMasterData);
  band->SetBounds(0, 20, 700, 40);
  band->FormatStr = QStringLiteral("DialogForm._Query1");
  page.Add(std::move(band));
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Memo1");
  memo->SetBounds(10, 22, 100, 16);
  memo->Memo.Add(QStringLiteral("[DialogForm.Query1.\"id\"]"));
  page.Add(std::move(memo));
  auto picture = std::make_unique<TjqPictureView>();
  picture->Name = QStringLiteral("Picture1");
  picture->SetBounds(120, 22, 40, 30);
  picture->Memo.Add(QStringLiteral("[DialogForm.Query1.\"img\"]"));
  page.Add(std::move(picture));
  const QString file = folder + QStringLiteral("/pictures.jqf");
  report.SaveToFile(file);
  jqCurReport = nullptr;
  return file;
}

TEST(DamagedPictureX11, ThePreviewTellsTheRowAndShowsTheRest) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString report =
      PictureReport(folder, WritePictureTable(folder + QStringLiteral("/pictures.db"), 3, {2}));
  QProcess program;
  const quint32 main = x.StartMain(program, folder + QStringLiteral("/config"), {report});
  ASSERT_NE(main, 0u) << "the program did not start";

  // One box for the build (its words are pinned by the build's own tests: a message box here
  // gives its text to no one).
  const quint32 box = x.Window(QStringLiteral("Ошибка"));
  ASSERT_NE(box, 0u);
  x.Key(box, QStringLiteral("Return"));

  // The report of every row is previewed, and no second box came.
  EXPECT_NE(x.Window(QStringLiteral("Предварительный просмотр")), 0u);
  EXPECT_TRUE(x.Windows(QStringLiteral("Ошибка")).isEmpty());

  ASSERT_TRUE(x.CloseProgram(program, main)) << "the program still runs";
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace quarnel::test
