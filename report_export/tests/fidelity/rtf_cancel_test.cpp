// Cancel in the table RTF's own progress window ("Please wait ...") stops the export at the next
// row: the file it would have replaced keeps its bytes, no temporary file stays beside it and
// nothing more is said. Without Cancel the same export replaces the file whole.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include "report_export/matrix/progress.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/tests/rtf/rtf_fixture.h"

namespace quarnel::test {
namespace {

using RtfCancelTest = RtfExportTest;

TEST_F(RtfCancelTest, CancelInTheProgressWindowKeepsTheOldFile) {
  // Enough rows that the window is up for many steps.
  for (int page = 0; page < 3; ++page) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int row = 0; row < 40; ++row)
      for (int col = 0; col < 3; ++col)
        views.push_back(Text(QString(), QStringLiteral("r%1c%2").arg(row).arg(col), 20 + 150 * col,
                             20 + 20 * row, 140, 18));
    AddViews(std::move(views));
  }
  const QString folder = Out(QStringLiteral("cancel"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString target = folder + QStringLiteral("/doc.rtf");
  const QByteArray earlier("the earlier document");
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(earlier);
  }

  struct Case {
    const char* name;
    bool cancel;
  };
  for (const Case& c : {Case{"cancelled", true}, Case{"not cancelled", false}}) {
    SCOPED_TRACE(c.name);
    int shownAt = -1, maximum = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* progress = dynamic_cast<TjqProgress*>(w);
        // Pressed once the rows have started, as a user does. The window takes events at the
        // first row and then every few milliseconds, which these rows may never last.
        if (!progress || !progress->isVisible() || progress->Position < 1 || shownAt >= 0)
          continue;
        shownAt = progress->Position;
        maximum = progress->Max;
        if (c.cancel) progress->CancelBtn->click();
      }
    });
    timer.start(0);
    TjqRtfAdvExport filter;
    filter.ShowDialog = false;
    EXPECT_NO_THROW(report->ExportTo(&filter, target));
    timer.stop();
    ASSERT_GE(shownAt, 0) << "the progress window was never seen";
    EXPECT_LT(shownAt, maximum);
    if (c.cancel)
      EXPECT_EQ(FileBytes(target), earlier);
    else
      EXPECT_TRUE(FileBytes(target).contains("r39c2\\cell}")) << FileBytes(target).left(200).constData();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("doc.rtf")});
    // Nothing more is said.
    EXPECT_TRUE(ui.Calls().empty()) << ui.Calls().front().Text.toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
