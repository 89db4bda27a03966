// Cancel, clicked as a user clicks it (through the window system, which drops clicks on windows
// that a modal window blocks), in the preview's save under a modal preview: the progress window
// of the page loop for every filter, and each progress window of its own for the filters that
// have one. The export stops and leaves the target, and the page files of an earlier export,
// byte for byte as they were; nothing new stays in the folder and nothing is said.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest/QTest>

#include "engine/build/progress_form.h"
#include "engine/model/globals.h"
#include "engine/model/scoped_value.h"
#include "engine/preview/preview_form.h"
#include "report_export/matrix/progress.h"
#include "report_export/tests/every_filter.h"
#include "report_export/tests/page_export_fixture.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// A click at the middle of a button, delivered as the window system delivers it.
void ClickAsUser(QPushButton* button) {
  QWidget* window = button->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    button->mapTo(window, button->rect().center()));
}

// The page a progress window of the page loop shows: the first number of its label.
int ShownPage(const TjqProgressForm& form) {
  static const QRegularExpression number(QStringLiteral("\\d+"));
  return number.match(form.Label1->text()).captured().toInt();
}

class ExportCancelTest : public PageExportTest {
 protected:
  ExportCancelTest() {
    // Pages of many rows, so that every window stays up for many steps.
    for (int page = 0; page < 6; ++page) {
      std::vector<std::unique_ptr<TjqView>> views;
      for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 3; ++col)
          views.push_back(Memo({QStringLiteral("p%1 r%2 c%3").arg(page).arg(row).arg(col),
                                TRect(20 + 150 * col, 20 + 20 * row, 160 + 150 * col, 38 + 20 * row),
                                frAll}));
      AddViews(std::move(views));
    }
    report->ShowProgress = true;
    report->ModalPreview = true;
  }

  // The engine's progress window, as the program has it.
  std::unique_ptr<TjqProgressForm> progressForm = std::make_unique<TjqProgressForm>();
  TjqScopedValue<TForm*> useProgressForm{jqProgressForm, progressForm.get()};
};

struct WindowRow {
  const char* filter;   // a row of EveryFilter
  const char* message;  // the filter's own window by its message; nullptr: the page loop's
};

std::vector<WindowRow> EveryWindow() {
  std::vector<WindowRow> rows;
  for (const FilterRow& f : EveryFilter()) rows.push_back({f.name, nullptr});
  const WindowRow own[] = {
      {"table rtf", "Please wait ..."},
      {"late-bound spreadsheet", "Please wait"},
      {"late-bound spreadsheet", "Progress columns"},
      {"late-bound spreadsheet", "Progress styles"},
      {"late-bound spreadsheet", "Progress objects"},
      {"xml spreadsheet", "Exporting pages"},
      {"external-layout spreadsheet", "Please wait ..."},
  };
  rows.insert(rows.end(), std::begin(own), std::end(own));
  return rows;
}

class ExportCancelWindowTest : public ExportCancelTest,
                               public testing::WithParamInterface<WindowRow> {};

TEST_P(ExportCancelWindowTest, KeepsTheTargetAndTheEarlierPageFiles) {
  const WindowRow& row = GetParam();
  const std::vector<FilterRow> filters = EveryFilter();
  const FilterRow& f = *std::find_if(filters.begin(), filters.end(), [&](const FilterRow& r) {
    return qstrcmp(r.name, row.filter) == 0;
  });
  {
    const QString folder = Out(QString::fromLatin1(
        testing::UnitTest::GetInstance()->current_test_info()->name()).replace(u'/', u'-'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString extension = QLatin1String(f.extension);
    const QString target = folder + QStringLiteral("/doc.") + extension;
    // The target, and the pages an earlier export of three pages left beside it.
    std::map<QString, QByteArray> before{{target, "the earlier document"}};
    if (f.perPage)
      for (int page = 1; page <= 3; ++page)
        before[folder + QStringLiteral("/doc_%1.").arg(page) + extension] =
            QStringLiteral("the earlier page %1").arg(page).toLatin1();
    for (const auto& [path, bytes] : before) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }

    std::unique_ptr<TjqExportFilter> filter = f.make();
    int index = -1;
    for (int i = 0; i < jqFiltersCount; ++i)
      if (jqFilters[size_t(i)].FilterObject == filter.get()) index = i;
    if (index < 0) {
      // A filter that registers only under its own class name is offered through a copy of it.
      jqRegisterExportFilter(filter.get(), QString::fromLatin1(f.name),
                             QStringLiteral("*.") + extension);
      index = jqFiltersCount - 1;
    }

    bool clicked = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (clicked) return;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (!row.message) {
          auto* form = dynamic_cast<TjqProgressForm*>(w);
          // Pressed once pages have been written.
          if (form && ShownPage(*form) >= 3) {
            clicked = true;
            ClickAsUser(form->Button1);
            return;
          }
        } else if (auto* progress = dynamic_cast<TjqProgress*>(w)) {
          if (progress->Message == QLatin1String(row.message) && progress->Position >= 1 &&
              progress->CancelBtn->isVisible()) {
            clicked = true;
            ClickAsUser(progress->CancelBtn);
            return;
          }
        }
      }
    });
    watcher.start(0);
    const int calls = int(ui.Calls().size());
    ui.Queue(TUiAnswer::File(target, index + 2));
    // The user saves from the modal preview and closes it.
    QTimer::singleShot(0, [&] {
      auto* form = dynamic_cast<TjqPreviewForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      quint16 key = 'S';
      form->FormKeyDown(key, ssCtrl);
      form->Close();
    });
    report->ShowPreparedReport();
    watcher.stop();
    jqUnRegisterExportFilter(filter.get());

    EXPECT_TRUE(clicked) << "the window was never seen";
    for (const auto& [path, bytes] : before)
      EXPECT_EQ(FileBytes(path), bytes) << path.toStdString();
    QStringList expected;
    for (const auto& [path, bytes] : before) expected << QFileInfo(path).fileName();
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDir::Name).join(u' ').toStdString(),
              expected.join(u' ').toStdString());
    for (size_t i = size_t(calls); i < ui.Calls().size(); ++i)
      EXPECT_NE(ui.Calls()[i].Kind, ucMessageBox) << ui.Calls()[i].Text.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, ExportCancelWindowTest, testing::ValuesIn(EveryWindow()),
                         [](const testing::TestParamInfo<WindowRow>& info) {
                           QString name = QString::fromLatin1(info.param.filter) + u'_' +
                                          QString::fromLatin1(info.param.message
                                                                  ? info.param.message
                                                                  : "page loop");
                           name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                        QStringLiteral("_"));
                           return name.toStdString();
                         });

}  // namespace
}  // namespace quarnel::test
