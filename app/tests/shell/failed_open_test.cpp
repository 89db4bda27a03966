// A damaged file opened where the user opens files, with real clicks and keys: the designer
// (Open, then Save), the main window's preview and design, and the preview's Open. The user's
// report stays whole and its file byte for byte; the refusal names the file in Russian.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "app/tests/shell/sample_database.h"
#include "components/directory_edit.h"
#include "designer/designer_form.h"
#include "designer/dock.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/preview/preview_form.h"
#include "platform/tests/ui/ui_test_support.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/named_pipe.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

class FailedOpenTest : public ::testing::Test {
 protected:
  FailedOpenTest() : folder_(scratchDir()), reports_(folder_ + QStringLiteral("/reports")) {
    QDir(folder_).mkpath(QStringLiteral("reports"));
    PrepareSampleDatabase(folder_);
    // The user's report, and a copy cut in its last byte: every object of it loads, data
    // objects included, before the load fails.
    report_ = reports_ + QStringLiteral("/orders.jqf");
    damaged_ = reports_ + QStringLiteral("/damaged.jqf");
    QFile::copy(QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports/orders_by_customer.jqf"),
                report_);
    QFile(report_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = FileBytes(report_);
    QFile cut(damaged_);
    EXPECT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.chopped(1));
  }
  ~FailedOpenTest() override { app_.FreeForms(); }

  void Start() {
    app_.CreateForms({});
    fMain->ExecutableFolder = folder_;
    fMain->Show();
    fMain->eDir->SetText(reports_);
    fMain->RefreshList();
    QApplication::processEvents();
  }
  void Select(const QString& name) {
    QTreeWidget* list = fMain->eFile;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      if (list->topLevelItem(i)->text(0) != name) continue;
      list->setCurrentItem(list->topLevelItem(i));
      list->topLevelItem(i)->setSelected(true);
      return;
    }
    ADD_FAILURE() << "not listed: " << name.toStdString();
  }
  // The messages shown since count calls, which must name file in Russian.
  void ExpectRefusalOf(const QString& file, size_t since) {
    ASSERT_GT(ui_.Calls().size(), since) << "no message";
    QString text = ui_.Calls().back().Text;
    EXPECT_TRUE(text.contains(file)) << text.toStdString();
    text.remove(file);
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,} [A-Za-z]{3,}"))))
        << text.toStdString();
  }
  // The form's bytes without the time of its save, its last eight bytes.
  static QByteArray Form(const QString& file) { return FileBytes(file).chopped(8); }

  QString folder_;
  QString reports_;
  QString report_;
  QString damaged_;
  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
  TQuarnelApplication app_;
};

TEST_F(FailedOpenTest, DesignerOpenThenSaveKeepsTheReportAndItsFile) {
  Start();
  QByteArray saved;
  bool ran = false;
  WhenModal<TjqDesignerForm>([&](TjqDesignerForm* f) {
    ran = true;
    // Saved once as it is: the bytes the report must go on saving.
    QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    saved = Form(report_);
    const size_t before = ui_.Calls().size();
    ui_.Queue(TUiAnswer::File(damaged_, 1));
    ui_.Queue(TUiAnswer::Button(IDOK));
    QTest::keyClick(f, Qt::Key_O, Qt::ControlModifier);
    ExpectRefusalOf(damaged_, before);
    EXPECT_EQ(f->DocumentName, report_);
    QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    Click(f->ExitB);
  });
  Select(QStringLiteral("orders.jqf"));
  Click(fMain->bDesign);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ui_.Unanswered(), 0);
  ASSERT_FALSE(saved.isEmpty());
  EXPECT_EQ(Form(report_), saved);
  // What was saved still reaches its database and builds.
  TjqReport* report = fReports->jqReport1;
  ASSERT_TRUE(report->LoadFromFile(report_));
  EXPECT_TRUE(report->PrepareReport());
  EXPECT_GT(report->PreparedPages->Count(), 0);
}

TEST_F(FailedOpenTest, MainWindowNeitherPreviewsNorDesignsADamagedReport) {
  Start();
  const QByteArray original = FileBytes(report_);
  // Nothing opens for a damaged file: whatever does is closed and counted.
  int opened = 0;
  auto* watch = new QTimer(qApp);
  QObject::connect(watch, &QTimer::timeout, [&opened] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* preview = dynamic_cast<TjqPreviewForm*>(modal)) {
      ++opened;
      preview->Close();
    } else if (auto* designer = dynamic_cast<TjqDesignerForm*>(modal)) {
      ++opened;
      Click(designer->ExitB);
    }
  });
  watch->start(20);
  // The report loaded first is the one the holder keeps when the damaged one fails.
  Select(QStringLiteral("orders.jqf"));
  Click(fMain->bPreview);
  EXPECT_EQ(opened, 1);
  for (QPushButton* button : {fMain->bPreview, fMain->bDesign}) {
    SCOPED_TRACE(button->text().toStdString());
    const size_t before = ui_.Calls().size();
    Select(QStringLiteral("damaged.jqf"));
    Click(button);
    EXPECT_EQ(opened, 1);
    ExpectRefusalOf(damaged_, before);
  }
  delete watch;
  EXPECT_EQ(FileBytes(report_), original);
}

TEST_F(FailedOpenTest, PreviewOpenOfNoPreparedReportKeepsThePagesShown) {
  Start();
  NamedPipe pipe(reports_ + QStringLiteral("/pipe.jqp"));
  ASSERT_TRUE(pipe.Created());
  const QString empty = reports_ + QStringLiteral("/empty.jqp");
  QFile(empty).open(QIODevice::WriteOnly);
  bool ran = false;
  WhenModal<TjqPreviewForm>([&](TjqPreviewForm* preview) {
    ran = true;
    const int pages = preview->PageCount();
    EXPECT_GT(pages, 1);
    for (const QString& file : {pipe.Path(), empty}) {
      SCOPED_TRACE(file.toStdString());
      const size_t before = ui_.Calls().size();
      ui_.Queue(TUiAnswer::File(file, 1));
      Click(preview->LoadBtn->Widget());
      ExpectRefusalOf(file, before);
      EXPECT_EQ(preview->PageCount(), pages);
    }
    preview->Close();
  });
  Select(QStringLiteral("orders.jqf"));
  Click(fMain->bPreview);
  ASSERT_TRUE(ran);
  EXPECT_FALSE(pipe.Opened());
}

}  // namespace
}  // namespace quarnel::test
