// The program as a new user meets it, offscreen: the help beside the program, with a page and
// an anchor for every topic a window asks for, and the manual's pictures; Qt's own dialogs in
// Russian; the first folder the program lists, and every report in it previewed over the sample
// database as `make run` prepares it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QAbstractProxyModel>
#include <QHash>
#include <QImage>
#include <QProcessEnvironment>
#include <QKeyEvent>
#include <QThread>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/tests/dialog_page_answer.h"
#include "app/db_form.h"
#include "app/help.h"
#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "components/directory_edit.h"
#include "designer/designer_form.h"
#include "designer/dock.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/files/prepared_pages.h"
#include "engine/preview/preview_form.h"
#include "engine/views/memo_view.h"
#include "platform/ui/qt_ui_service.h"
#include "platform/ui/scripted_ui_service.h"
#include "platform/ui/translations.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const QString kProgramDir = QStringLiteral(QUARNEL_PROGRAM_DIR);

QString HelpDir() { return kProgramDir + QStringLiteral("/help"); }

// The id attributes of a page, and the link targets (href and src) it holds.
struct PageParts {
  QSet<QString> Ids;
  QStringList Links;
};

PageParts ReadPage(const QString& path) {
  PageParts parts;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return parts;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (attributes.hasAttribute(QStringLiteral("id")))
      parts.Ids.insert(attributes.value(QStringLiteral("id")).toString());
    for (const char* name : {"href", "src"})
      if (attributes.hasAttribute(QLatin1String(name)))
        parts.Links << attributes.value(QLatin1String(name)).toString();
  }
  return parts;
}

// A target the opener was given, as "page.html" or "page.html#anchor" relative to the help.
QString HelpTarget(const QString& target) {
  const QUrl url = target.startsWith(QStringLiteral("file:")) ? QUrl(target)
                                                              : QUrl::fromLocalFile(target);
  const QString path = url.toLocalFile();
  QString relative = QDir(HelpDir()).relativeFilePath(path);
  if (url.hasFragment()) relative += u'#' + url.fragment();
  return relative;
}

// Whether "page.html#anchor" names a page of the help and an id on it.
bool TopicExists(const QString& relative) {
  const qsizetype hash = relative.indexOf(u'#');
  const QString page = HelpDir() + u'/' + relative.left(hash);
  if (!QFileInfo(page).isFile()) return false;
  return hash < 0 || ReadPage(page).Ids.contains(relative.mid(hash + 1));
}

TEST(HelpPages, AreWellFormedAndEveryLinkResolves) {
  const QStringList pages = QDir(HelpDir()).entryList({QStringLiteral("*.html")}, QDir::Files);
  for (const char* needed : {"index.html", "manual.html", "main.html", "designer.html",
                             "preview.html", "connections.html", "objects.html", "data.html",
                             "export.html"})
    EXPECT_TRUE(pages.contains(QLatin1String(needed))) << needed;
  for (const QString& page : pages) {
    SCOPED_TRACE(page.toStdString());
    const QString path = HelpDir() + u'/' + page;
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    const PageParts parts = ReadPage(path);
    EXPECT_FALSE(parts.Ids.isEmpty());
    for (const QString& link : parts.Links) {
      if (link.startsWith(QStringLiteral("http")) || link.startsWith(QStringLiteral("mailto:")))
        continue;
      const QString relative = link.startsWith(u'#') ? page + link : link;
      EXPECT_TRUE(TopicExists(relative)) << link.toStdString();
    }
  }
}

class FirstRunTest : public ::testing::Test {
 protected:
  FirstRunTest() {
    app_.CreateForms({});
    fMain->ExecutableFolder = kProgramDir;
  }
  ~FirstRunTest() override { app_.FreeForms(); }

  // What the opener was last given, relative to the help folder; empty when it was not asked.
  QString Opened(size_t since) const {
    for (size_t i = ui_.Calls().size(); i > since; --i)
      if (ui_.Calls()[i - 1].Kind == ucOpenWithDesktop) return HelpTarget(ui_.Calls()[i - 1].Text);
    return {};
  }
  // A press on a control while the help tool of a window is armed: the topic's target.
  QString PressWithHelpTool(QWidget* form, QWidget* control, const std::function<void()>& arm) {
    // The press goes to the control; the armed window's filter sees it first.
    const size_t before = ui_.Calls().size();
    ui_.Queue(TUiAnswer::Button(1));
    arm();
    const QPoint at = control->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(control->mapTo(form, at)),
                      QPointF(control->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    return Opened(before);
  }

  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
  TQuarnelApplication app_;
};

TEST_F(FirstRunTest, TheMainWindowOpensTheContentsAndTheManual) {
  struct Row {
    QToolButton* button;
    const char* page;
  } rows[] = {{fMain->SpeedButton3, "index.html"}, {fMain->SpeedButton2, "manual.html"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    const size_t before = ui_.Calls().size();
    ui_.Queue(TUiAnswer::Button(1));
    row.button->click();
    EXPECT_EQ(Opened(before), QLatin1String(row.page));
  }
  // Without the help beside the program the user is told which file is missing.
  fMain->ExecutableFolder = scratchDir();
  ui_.Queue(TUiAnswer::Button(IDOK));
  fMain->SpeedButton3->click();
  EXPECT_EQ(ui_.Calls().back().Text,
            QStringLiteral("Файл %1/help/index.html не найден.").arg(scratchDir()));
  ui_.Queue(TUiAnswer::Button(IDOK));
  ShowHelpTopic(401);
  EXPECT_EQ(ui_.Calls().back().Text,
            QStringLiteral("Файл %1/help/designer.html не найден.").arg(scratchDir()));
}

// Every control of the designer that the help tool can hit, F1, and the preview's controls.
TEST_F(FirstRunTest, EveryTopicTheDesignerAndThePreviewAskForExists) {
  TjqReport* report = fReports->jqReport1;
  report->Pages->Add();
  jqCurReport = report;
  auto form = std::make_unique<TjqDesignerForm>(true);
  jqCurrentDesigner = form.get();
  form->resize(1000, 700);
  form->show();
  QApplication::processEvents();
  form->SelectionChanged();

  const size_t before = ui_.Calls().size();
  ui_.Queue(TUiAnswer::Button(1));
  form->N22Click();
  EXPECT_EQ(Opened(before), QStringLiteral("index.html"));
  // F1 typed in the designer reaches the same command through its shortcut.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const size_t beforeKey = ui_.Calls().size();
  ui_.Queue(TUiAnswer::Button(1));
  QTest::keyClick(form.get(), Qt::Key_F1);
  EXPECT_EQ(Opened(beforeKey), QStringLiteral("index.html"));

  QSet<QString> topics;
  int controls = 0;
  for (QWidget* widget : form->findChildren<QWidget*>()) {
    auto* component = dynamic_cast<TComponent*>(widget);
    if (component == nullptr || widget == static_cast<QWidget*>(form->HelpBtn)) continue;
    ++controls;
    const QString target =
        PressWithHelpTool(form.get(), widget, [&] { form->HelpBtnClick(); });
    ASSERT_FALSE(target.isEmpty()) << component->Name().toStdString();
    topics.insert(target);
    EXPECT_TRUE(TopicExists(target)) << target.toStdString() << " for "
                                     << component->Name().toStdString();
  }
  EXPECT_GT(controls, 60);
  // The palette's topics, the select tool's to the add-in objects' shared one.
  for (int topic = 429; topic <= 435; ++topic)
    EXPECT_TRUE(topics.contains(QStringLiteral("designer.html#t%1").arg(topic))) << topic;
  form.reset();
  jqCurrentDesigner = nullptr;

  // The preview's controls, through its own help tool.
  QSet<QString> previewTopics;
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    TjqPreviewForm* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = dynamic_cast<TjqPreviewForm*>(w); p && p->isVisible()) preview = p;
    if (preview == nullptr) return;
    timer->stop();
    timer->deleteLater();
    for (QWidget* widget : preview->findChildren<QWidget*>()) {
      if (!widget->property("Tag").isValid() || widget == preview->HelpBtn->Widget()) continue;
      if (!widget->isVisible()) continue;
      const size_t start = ui_.Calls().size();
      ui_.Queue(TUiAnswer::Button(1));
      preview->HelpBtnClick();
      const QPoint at = widget->mapTo(preview, widget->rect().center());
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(preview->mapToGlobal(at)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(preview, &press);
      const QString opened = Opened(start);
      previewTopics.insert(opened);
      EXPECT_TRUE(TopicExists(opened)) << opened.toStdString();
    }
    preview->Close();
  });
  timer->start();
  report->ShowReport();
  for (int i = 0; i < 100 && previewTopics.isEmpty(); ++i) QApplication::processEvents();
  EXPECT_GE(previewTopics.size(), 6);
  jqCurReport = nullptr;
}

TEST(StandardDialogs, TheSaveAsDialogSpeaksRussian) {
  ASSERT_TRUE(InstallStandardDialogTranslations());
  QtUiService service;
  TFileDialogRequest request;
  request.Title = QStringLiteral("Сохранить как");
  request.Filter = QStringLiteral("Файл RTF (*.rtf)|*.rtf");
  request.InitialDir = scratchDir();
  QStringList texts;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (dialog == nullptr) continue;
      for (QLabel* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->objectName() + u'=' + label->text();
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (!button->text().isEmpty()) texts << QStringLiteral("button=") + button->text();
      dialog->reject();
    }
  });
  EXPECT_FALSE(service.SaveFileDialog(request));
  const QString all = texts.join(u'\n');
  for (const char* russian : {"lookInLabel=Перейти к:", "fileNameLabel=&Имя файла:",
                              "fileTypeLabel=Типы файлов:", "button=&Сохранить", "button=Отмена"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(russian))) << russian << "\n" << all.toStdString();
  for (const char* english : {"Look in", "File name", "Files of type", "Cancel", "Save"})
    EXPECT_FALSE(all.contains(QLatin1String(english))) << english << "\n" << all.toStdString();
}

// The list of a file dialog speaks Russian whatever the machine's locale: the type of a folder,
// sizes and dates.
TEST(StandardDialogs, TheFileListSpeaksRussian) {
  ASSERT_TRUE(InstallStandardDialogTranslations());
  const QString folder = scratchDir() + QStringLiteral("/files");
  QDir(folder).mkpath(QStringLiteral("Отчеты"));
  QFile file(folder + QStringLiteral("/orders.rtf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(5000, 'x'));
  file.close();
  QtUiService service;
  TFileDialogRequest request;
  request.Filter = QStringLiteral("Все файлы (*)|*");
  request.InitialDir = folder;
  QStringList rows;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      auto* files = dialog->findChild<QFileSystemModel*>();
      QAbstractProxyModel* shown = dialog->proxyModel();
      for (int i = 0; i < 200 && files && files->rowCount(files->index(folder)) < 2; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
      }
      if (files && shown) {
        const QModelIndex root = files->index(folder);
        for (int r = 0; r < files->rowCount(root); ++r) {
          QStringList cells;
          for (int c = 0; c < 4; ++c)
            cells << shown->mapFromSource(files->index(r, c, root)).data().toString();
          rows << cells.join(u'|');
        }
      }
      dialog->reject();
    }
  });
  EXPECT_FALSE(service.OpenFileDialog(request));
  rows.sort();
  const QString today = QFileInfo(file).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
  ASSERT_EQ(rows.size(), 2) << rows.join(u'\n').toStdString();
  const QStringList shownFile = rows[0].split(u'|');
  const QStringList shownFolder = rows[1].split(u'|');
  EXPECT_EQ(shownFile[0], QStringLiteral("orders.rtf"));
  EXPECT_EQ(shownFile[1], QStringLiteral("4,88 КБ"));
  EXPECT_EQ(shownFile[3], today);
  EXPECT_EQ(shownFolder[0], QStringLiteral("Отчеты"));
  EXPECT_EQ(shownFolder[2], QStringLiteral("Папка"));
  for (const char* english : {"Folder", "KiB", "unknown", "Dec", "Jan"})
    EXPECT_FALSE(rows.join(u' ').contains(QLatin1String(english))) << english;
}

// F1 opens the help page of the window it is pressed in.
TEST_F(FirstRunTest, F1OpensTheTopicOfItsWindow) {
  const auto pressF1 = [&](QWidget* window) {
    const size_t before = ui_.Calls().size();
    ui_.Queue(TUiAnswer::Button(1));
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    return Opened(before);
  };
  fMain->Show();
  QApplication::processEvents();
  EXPECT_EQ(pressF1(fMain), QStringLiteral("main.html"));
  fDB->show();
  QApplication::processEvents();
  EXPECT_EQ(pressF1(fDB), QStringLiteral("connections.html"));
  fDB->hide();

  TjqReport* report = fReports->jqReport1;
  report->Pages->Add();
  jqCurReport = report;
  QString fromPreview;
  bool pressed = false;
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* preview = dynamic_cast<TjqPreviewForm*>(w); preview && preview->isVisible()) {
        timer->stop();
        timer->deleteLater();
        fromPreview = pressF1(preview);
        pressed = true;
        preview->Close();
        return;
      }
  });
  timer->start();
  report->ShowReport();
  EXPECT_TRUE(QTest::qWaitFor([&] { return pressed; }, 10000));
  EXPECT_EQ(fromPreview, QStringLiteral("preview.html"));
  for (const QString& page : {QStringLiteral("main.html"), QStringLiteral("connections.html"),
                              QStringLiteral("preview.html")})
    EXPECT_TRUE(TopicExists(page)) << page.toStdString();
  jqCurReport = nullptr;
}

TEST_F(FirstRunTest, TheFirstFolderHoldsTheSampleReportsAndNoBuildFolder) {
  fMain->Show();
  QApplication::processEvents();
  EXPECT_EQ(fMain->eDir->Text(), kProgramDir);
  QStringList folders, reports;
  for (int i = 0; i < fMain->eFile->topLevelItemCount(); ++i) {
    const QString caption = fMain->eFile->topLevelItem(i)->text(0);
    (caption.endsWith(QStringLiteral(".jqf")) ? reports : folders) << caption;
  }
  EXPECT_EQ(folders, (QStringList{QStringLiteral(".."), QStringLiteral("help"),
                                  QStringLiteral("oracle_home")}));
  QStringList samples =
      QDir(QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports"))
          .entryList({QStringLiteral("*.jqf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  // The example program's own report reads a query only that program makes: it stays there.
  samples.removeAll(QStringLiteral("customer_orders.jqf"));
  EXPECT_EQ(reports, samples);
  // Nothing else stands there but the program itself.
  for (const QString& name : QDir(kProgramDir).entryList(QDir::Files))
    EXPECT_TRUE(name == QStringLiteral("quarnel") || name.endsWith(QStringLiteral(".jqf")))
        << name.toStdString();
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// The manual shows the program as a user has it: the folder of the main window is the program's
// folder in a user's home, never one of the build's own folders, and the dialog page is a real
// one with its controls.
TEST(ManualPictures, ShowTheProgramAsAUserHasIt) {
  const QString images = QStringLiteral(QUARNEL_SOURCE_DIR "/help/images/");
  const QImage main(images + QStringLiteral("main.png"));
  ASSERT_FALSE(main.isNull());
  const QString folder = main.text(QStringLiteral("Folder"));
  EXPECT_TRUE(folder.startsWith(QStringLiteral("/home/")) &&
              folder.endsWith(QStringLiteral("/build/bin")))
      << folder.toStdString();
  for (const QString& ours : {QStringLiteral(QUARNEL_SOURCE_DIR), kProgramDir, QDir::tempPath(),
                              QStringLiteral("/tmp/")})
    EXPECT_FALSE(folder.startsWith(ours)) << folder.toStdString();

  const QImage dialog(images + QStringLiteral("designer-dialog.png"));
  ASSERT_FALSE(dialog.isNull());
  EXPECT_EQ(dialog.text(QStringLiteral("Report")), QStringLiteral("orders_by_status.jqf"));
  // The grid is two colours (the page and its dots); the controls are everything else.
  QHash<QRgb, int> colours;
  for (int y = 0; y < dialog.height(); ++y)
    for (int x = 0; x < dialog.width(); ++x) ++colours[dialog.pixel(x, y)];
  QList<int> counts = colours.values();
  std::sort(counts.begin(), counts.end(), std::greater<>());
  const int all = dialog.width() * dialog.height();
  const int grid = counts.value(0) + counts.value(1);
  EXPECT_GT(all - grid, all / 10) << "the dialog page shows almost nothing but its grid";
}

// The texts of the first page a preview window holds.
QStringList FirstPageTexts(TjqPreviewForm& preview) {
  QStringList texts;
  if (preview.HeldPages->Count() == 0) return texts;
  preview.HeldPages->RebuildPage(0);
  for (const auto& v : preview.HeldPages->Pages(0).Page->ObjectList)
    if (auto* memo = dynamic_cast<TjqMemoView*>(v.get())) texts << memo->Memo.Text().trimmed();
  return texts;
}

// Every report that stands in the program's folder, previewed from the main window as a user
// does it, shows rows of the sample database made as `make run` makes it (a fresh home folder,
// the real sample_reports --prepare); a dialog the report asks with is answered "ОК".
TEST_F(FirstRunTest, EveryReportInTheProgramFolderPreviewsItsData) {
  QProcess prepare;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString home = scratchDir() + QStringLiteral("/home");
  QDir().mkpath(home);
  environment.insert(QStringLiteral("HOME"), home);
  environment.remove(QStringLiteral("XDG_DATA_HOME"));
  prepare.setProcessEnvironment(environment);
  prepare.start(QStringLiteral(SAMPLE_REPORTS_EXE), {QStringLiteral("--prepare")});
  ASSERT_TRUE(prepare.waitForFinished(60000));
  ASSERT_EQ(prepare.exitCode(), 0) << prepare.readAllStandardError().toStdString();
  const QString database = home + QStringLiteral("/.local/share/quarnel/sample.db");
  ASSERT_TRUE(QFileInfo(database).isFile()) << prepare.readAllStandardOutput().toStdString();

  // Values that only the sample database holds, as a text prints them whole: order numbers and
  // the names of customers and products.
  QProcess sqlite;
  sqlite.start(QStringLiteral("sqlite3"),
               {database, QStringLiteral("SELECT order_id FROM orders UNION ALL SELECT name FROM "
                                         "customers UNION ALL SELECT name FROM products")});
  ASSERT_TRUE(sqlite.waitForFinished(30000));
  const QStringList values =
      QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GT(values.size(), 100);
  const QSet<QString> known(values.begin(), values.end());
  const auto holdsData = [&known](const QStringList& texts) {
    return std::any_of(texts.begin(), texts.end(),
                       [&known](const QString& text) { return known.contains(text); });
  };

  fMain->Show();
  QApplication::processEvents();
  const QStringList reports =
      QDir(kProgramDir).entryList({QStringLiteral("*.jqf")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(reports.isEmpty());
  const size_t callsBefore = ui_.Calls().size();
  for (const QString& name : reports) {
    SCOPED_TRACE(name.toStdString());
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < fMain->eFile->topLevelItemCount(); ++i)
      if (fMain->eFile->topLevelItem(i)->text(0) == name) item = fMain->eFile->topLevelItem(i);
    ASSERT_NE(item, nullptr);
    fMain->eFile->setCurrentItem(item);
    item->setSelected(true);
    QStringList texts;
    bool previewed = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = dynamic_cast<TjqPreviewForm*>(w); preview && preview->isVisible()) {
          watch.stop();
          texts = FirstPageTexts(*preview);
          previewed = true;
          preview->Close();
          return;
        }
      // A dialog page asks first: its "ОК".
      AnswerDialogPageOk();
    });
    watch.start();
    fMain->bPreview->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return previewed; }, 30000));
    watch.stop();
    EXPECT_TRUE(holdsData(texts)) << texts.join(u'|').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // No error was shown on the way.
  for (size_t i = callsBefore; i < ui_.Calls().size(); ++i)
    ADD_FAILURE() << ui_.Calls()[i].Text.toStdString();
}

}  // namespace
}  // namespace quarnel::test
