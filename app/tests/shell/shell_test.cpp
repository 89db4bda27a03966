// The application shell driven with real widgets offscreen: start-up and the holder, the report
// list and its commands on a scratch folder, the settings between runs, the command-line
// preview of a sample report over the SQLite data, help, the desktop entry and the real program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "app/tests/shell/sample_database.h"
#include "app/tests/shell/x_server.h"
#include "components/directory_edit.h"
#include "designer/designer.h"
#include "designer/dock.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/registries.h"
#include "engine/preview/preview_form.h"
#include "engine/views/memo_view.h"
#include "platform/db/bde/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_export/images/image_export.h"
#include "report_export/text/rtf_export.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

namespace {

void Touch(const QString& path, const QByteArray& bytes = {}) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QStringList Captions(QTreeWidget* list) {
  QStringList captions;
  for (int i = 0; i < list->topLevelItemCount(); ++i) captions << list->topLevelItem(i)->text(0);
  return captions;
}

QString Selected(QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? item->text(0) : QString();
}

QTreeWidgetItem* Entry(QTreeWidget* list, const QString& caption) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == caption) return list->topLevelItem(i);
  return nullptr;
}

void Select(QTreeWidget* list, const QString& caption) {
  QTreeWidgetItem* item = Entry(list, caption);
  ASSERT_NE(item, nullptr) << caption.toStdString();
  list->setCurrentItem(item);
  item->setSelected(true);
}

TjqPreviewForm* OpenPreview() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = dynamic_cast<TjqPreviewForm*>(w); form && form->isVisible()) return form;
  return nullptr;
}

// Runs action on the first modal window that opens (checked every few milliseconds).
void OnModal(std::function<bool()> action) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (action()) timer->deleteLater();
  });
  timer->start();
}

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : folder_(scratchDir()) {
    QDir(folder_).mkpath(QStringLiteral("reports"));
    reports_ = folder_ + QStringLiteral("/reports");
  }

  void Start(const QString& commandLine = {}) {
    app_.CreateForms(commandLine);
    fMain->ExecutableFolder = folder_;
    fMain->Show();
    QApplication::processEvents();
  }

  void ShowFolder(const QString& folder) {
    fMain->eDir->SetText(folder);
    fMain->RefreshList();
  }

  // A sample database and its alias in the scratch settings, and a copy of a sample report.
  QString SampleReport(const QString& name) {
    PrepareSampleDatabase(folder_);
    const QString copy = reports_ + u'/' + name;
    QFile::copy(QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports/") + name, copy);
    return copy;
  }

  QString folder_;
  QString reports_;
  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
  TQuarnelApplication app_;
};

TEST_F(ShellTest, StartUpCreatesTheFormsAndTheHolderInOrder) {
  const int addIns = jqAddInsCount;
  EXPECT_GT(addIns, 0);
  EXPECT_EQ(jqFiltersCount, 0);
  app_.CreateForms({});
  EXPECT_EQ(Application().Title(), QStringLiteral("Quarnel"));
  EXPECT_EQ(Application().MainForm(), fMain);
  int mainAt = -1, holderAt = -1;
  for (int i = 0; i < Screen().FormCount(); ++i) {
    if (Screen().Forms(i) == fMain) mainAt = i;
    if (Screen().Forms(i) == fReports) holderAt = i;
  }
  ASSERT_GE(mainAt, 0);
  EXPECT_GT(holderAt, mainAt);

  EXPECT_EQ(fReports->Caption(), QStringLiteral("Отчеты"));
  EXPECT_FALSE(fReports->isVisible());
  QStringList names;
  for (int i = 0; i < fReports->ComponentCount(); ++i) names << fReports->Components(i)->Name();
  EXPECT_EQ(names.join(u' ').toStdString(),
            std::string("jqReport1 jqDesigner1 jqDialogControls1 jqBDEComponents1 "
                        "jqIBXComponents1 jqRTFExport1 jqCSVExport1 "
                        "jqTextExport1 jqHTMExport1 jqRichObject1 "
                        "jqCheckBoxObject1 jqShapeObject1 jqBarCodeObject1 jqChartObject1 "
                        "jqRoundRectObject1 jqDBDataSet1 jqUserDataset1 jqOLEObject1 "
                        "jqCrossObject1 jqOCIComponents1 jqVEKComponents1 jqRoundRectObject2 "
                        "jqBMPExport1 jqExcelExport1 jqRTF_rsExport1 ZkJqExcelExport1 "
                        "jqADOComponents1 jqTextAdvExport1 jqRtfAdvExport1 "
                        "jqJPEGExport1 jqTIFFExport1 jqXMLExcelExport1 jqOLEExcelExport1"));
  // The filters registered themselves in the holder's order (the XML spreadsheet filter offers
  // two file kinds).
  QStringList filters;
  for (int i = 0; i < jqFiltersCount; ++i) filters << jqFilters[i].Filter->ClassName();
  EXPECT_EQ(filters.join(u' ').toStdString(),
            std::string("TjqRTFExport TjqCSVExport TjqTextExport TjqHTMExport TjqBMPExport "
                        "TjqExcelExport TjqRTF_rsExport TZkJqExcelExport TjqTextAdvExport "
                        "TjqRtfAdvExport TjqJPEGExport TjqTIFFExport TjqXMLExcelExport "
                        "TjqXMLExcelExport TjqOLEExcelExport"));
  auto* rtf = dynamic_cast<TjqRTFExport*>(fReports->FindComponent(QStringLiteral("jqRTFExport1")));
  ASSERT_NE(rtf, nullptr);
  EXPECT_EQ(rtf->ScaleX, 1.3);
  auto* bmp = dynamic_cast<TjqBMPExport*>(fReports->FindComponent(QStringLiteral("jqBMPExport1")));
  ASSERT_NE(bmp, nullptr);
  EXPECT_FALSE(bmp->ShowDialog);
  TjqReport* report = fReports->jqReport1;
  EXPECT_EQ(report->InitialZoom, pzDefault);
  EXPECT_EQ(report->PreviewButtons, pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbHelp | pbExit);
  EXPECT_FALSE(report->RebuildPrinter);
  EXPECT_EQ(report->PreparedPages->Count(), 0);
  EXPECT_EQ(fReports->jqDBDataSet1->DataSet(), nullptr);
  EXPECT_EQ(jqDesignerComponent, fReports->jqDesigner1);
  try {
    TjqDesigner second;
    FAIL() << "a second designer component was made";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "You already have one TjqDesigner component");
  }

  EXPECT_EQ(fMain->Caption(), QStringLiteral("Quarnel"));
  EXPECT_EQ(fMain->size(), QSize(577, 424));
  EXPECT_EQ(fMain->minimumSize(), QSize(536, 368));
  EXPECT_EQ(fMain->Action1->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F6));
  EXPECT_EQ(fMain->eFile->headerItem()->text(2), QStringLiteral("размер"));
  app_.FreeForms();
  EXPECT_EQ(jqDesignerComponent, nullptr);
}

TEST(ShellShutdown, RegistriesAreEmptyAfterShutdown) {
  {
    TQuarnelApplication app;
    app.CreateForms({});
    EXPECT_GT(jqAddInsCount, 0);
    EXPECT_GT(jqFiltersCount, 10);
  }
  EXPECT_EQ(jqFiltersCount, 0);
  EXPECT_EQ(jqDesignerComponent, nullptr);
}

TEST_F(ShellTest, ListShowsFoldersThenReportsSorted) {
  for (const char* name : {"a.jqf", "B.jqf", "c.JQF", "readme.txt"})
    Touch(reports_ + u'/' + QString::fromLatin1(name), "x");
  QDir(reports_).mkdir(QStringLiteral("Sub"));
  Start();
  ShowFolder(reports_);
  EXPECT_EQ(Captions(fMain->eFile), (QStringList{"..", "Sub", "a.jqf", "B.jqf"}));
  QTreeWidgetItem* a = Entry(fMain->eFile, QStringLiteral("a.jqf"));
  EXPECT_EQ(a->text(2), QStringLiteral("1"));
  EXPECT_EQ(a->text(1).size(), 16);  // dd.mm.yyyy hh:nn
  EXPECT_FALSE(Entry(fMain->eFile, QStringLiteral("Sub"))->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(a->flags() & Qt::ItemIsEditable);

  const struct {
    const char* a;
    const char* b;
    int sign;
  } order[] = {{"abc", "ABD", -1}, {"ABC", "abc", 0}, {"Я", "а", -1},    {"ё", "а", -1},
               {"_x", "ax", 1},    {"z", "Ж", -1},    {"ab", "abc", -1}, {"Б", "б", -1}};
  for (const auto& row : order) {
    SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
    const int c = TfMain::CompareNames(QString::fromUtf8(row.a), QString::fromUtf8(row.b));
    EXPECT_EQ((c > 0) - (c < 0), row.sign);
  }
}

TEST_F(ShellTest, DotDotSelectsTheFolderJustLeft) {
  QDir(reports_).mkpath(QStringLiteral("Sub/Deeper"));
  Start();
  ShowFolder(reports_ + QStringLiteral("/Sub"));
  fMain->OpenEntry(Entry(fMain->eFile, QStringLiteral("..")));
  EXPECT_EQ(fMain->eDir->Text(), reports_);
  EXPECT_EQ(Selected(fMain->eFile), QStringLiteral("Sub"));
  fMain->OpenEntry(Entry(fMain->eFile, QStringLiteral("Sub")));
  EXPECT_EQ(fMain->eDir->Text(), reports_ + QStringLiteral("/Sub"));
  EXPECT_EQ(Selected(fMain->eFile), QStringLiteral(".."));
  EXPECT_EQ(Captions(fMain->eFile), (QStringList{"..", "Deeper"}));
}

TEST_F(ShellTest, NewCreatesOnlyFreshReportsInsideTheFolder) {
  Touch(reports_ + QStringLiteral("/old.jqf"), "keep");
  Start();
  ShowFolder(reports_);
  // A good name: the empty file is made, selected, and the designer opens on it. Left without
  // saving, the empty file goes again.
  QString designed;
  bool madeWhileDesigned = false;
  QString selectedWhileDesigned;
  OnModal([&] {
    if (!jqCurrentDesigner) return false;
    designed = fReports->jqReport1->ReportFileName;
    madeWhileDesigned = QFile::exists(reports_ + QStringLiteral("/fresh.jqf"));
    selectedWhileDesigned = Selected(fMain->eFile);
    jqCurrentDesigner->SetModalResult(mrCancel);
    return true;
  });
  ui_.Queue(TUiAnswer::Input(QStringLiteral("fresh")));
  // Closed unsaved, the designer asks first; "No" lets the empty file go.
  ui_.Queue(TUiAnswer::Button(IDNO));
  fMain->NewClick();
  EXPECT_TRUE(std::any_of(ui_.Calls().begin(), ui_.Calls().end(), [](const TUiCall& call) {
    return call.Kind == ucMessageBox && call.Text.contains(QStringLiteral("fresh.jqf"));
  }));
  EXPECT_TRUE(std::any_of(ui_.Calls().begin(), ui_.Calls().end(), [](const TUiCall& call) {
    return call.Caption == u"Новый отчет" &&
           call.Text == u"Введите название нового отчета (без .jqf):";
  }));
  EXPECT_TRUE(madeWhileDesigned);
  EXPECT_EQ(designed, reports_ + QStringLiteral("/fresh.jqf"));
  EXPECT_EQ(selectedWhileDesigned, QStringLiteral("fresh.jqf"));
  EXPECT_FALSE(QFile::exists(reports_ + QStringLiteral("/fresh.jqf")));
  EXPECT_EQ(Entry(fMain->eFile, QStringLiteral("fresh.jqf")), nullptr);
  // Saved in the designer, it stays.
  OnModal([&] {
    if (!jqCurrentDesigner) return false;
    fReports->jqReport1->SaveToFile(reports_ + QStringLiteral("/kept.jqf"));
    jqCurrentDesigner->SetModalResult(mrCancel);
    return true;
  });
  ui_.Queue(TUiAnswer::Input(QStringLiteral("kept")));
  ui_.Queue(TUiAnswer::Button(IDNO));
  fMain->NewClick();
  EXPECT_GT(QFileInfo(reports_ + QStringLiteral("/kept.jqf")).size(), 0);
  // The list shows the saved file's size once the designer closes.
  ASSERT_NE(Entry(fMain->eFile, QStringLiteral("kept.jqf")), nullptr);
  EXPECT_EQ(Entry(fMain->eFile, QStringLiteral("kept.jqf"))->text(2),
            QString::number(QFileInfo(reports_ + QStringLiteral("/kept.jqf")).size()));

  const struct {
    const char* name;
    const char* answer;
    const char* message;  // part of the message shown
  } rows[] = {{"existing", "old", "уже существует"},
              {"slash", "../escape", "Недопустимое"},
              {"dot dot", "..", "Недопустимое"},
              {"empty", "", "Недопустимое"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = ui_.Calls().size();
    ui_.Queue(TUiAnswer::Input(QString::fromUtf8(row.answer)));
    ui_.Queue(TUiAnswer::Button(IDOK));
    fMain->NewClick();
    ASSERT_EQ(ui_.Calls().size(), before + 2);
    EXPECT_TRUE(ui_.Calls().back().Text.contains(QString::fromUtf8(row.message)))
        << ui_.Calls().back().Text.toStdString();
  }
  QFile old(reports_ + QStringLiteral("/old.jqf"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("keep"));
  EXPECT_EQ(Selected(fMain->eFile), QStringLiteral("old.jqf"));
  EXPECT_FALSE(QFile::exists(folder_ + QStringLiteral("/escape.jqf")));
  // Cancel ends the command.
  ui_.Queue(TUiAnswer::Cancel());
  const QStringList listed = Captions(fMain->eFile);
  fMain->NewClick();
  EXPECT_EQ(Captions(fMain->eFile), listed);
}

TEST_F(ShellTest, RenameKeepsTheExtensionAndNeverReplaces) {
  const struct {
    const char* name;
    const char* text;
    const char* result;  // the caption afterwards
    bool renamed;
  } rows[] = {{"plain", "new", "new.jqf", true},
              {"upper extension", "new.JQF", "new.JQF.jqf", true},
              {"with extension", "other.jqf", "other.jqf", true},
              {"existing target", "taken", "old.jqf", false},
              {"slash", "../out", "old.jqf", false},
              {"dot dot", "..", "old.jqf", false}};
  Start();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QDir(reports_).removeRecursively();
    QDir().mkpath(reports_);
    Touch(reports_ + QStringLiteral("/old.jqf"), "old");
    Touch(reports_ + QStringLiteral("/taken.jqf"), "taken");
    ShowFolder(reports_);
    QTreeWidgetItem* item = Entry(fMain->eFile, QStringLiteral("old.jqf"));
    ASSERT_NE(item, nullptr);
    ui_.Queue(TUiAnswer::Button(IDOK));
    item->setText(0, QString::fromUtf8(row.text));  // the end of an in-place edit
    EXPECT_EQ(item->text(0), QString::fromUtf8(row.result));
    EXPECT_EQ(QFile::exists(reports_ + QStringLiteral("/old.jqf")), !row.renamed);
    EXPECT_TRUE(QFile::exists(reports_ + u'/' + QString::fromUtf8(row.result)));
    QFile taken(reports_ + QStringLiteral("/taken.jqf"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("taken"));
    EXPECT_FALSE(QFile::exists(folder_ + QStringLiteral("/out.jqf")));
  }
  // Folders are never edited in place.
  QDir(reports_).mkdir(QStringLiteral("Sub"));
  ShowFolder(reports_);
  Select(fMain->eFile, QStringLiteral("Sub"));
  fMain->Action1->trigger();
  EXPECT_FALSE(fMain->eFile->isPersistentEditorOpen(Entry(fMain->eFile, QStringLiteral("Sub"))));
}

TEST_F(ShellTest, SettingsAreWrittenAtCloseAndReadAtTheNextStart) {
  Touch(reports_ + QStringLiteral("/one.jqf"));
  Touch(reports_ + QStringLiteral("/two.jqf"));
  Start();
  // First start: no stored folder, the program's folder is listed.
  EXPECT_EQ(fMain->eDir->Text(), folder_);
  ShowFolder(reports_);
  Select(fMain->eFile, QStringLiteral("two.jqf"));
  fMain->CurFile = QStringLiteral("two.jqf");
  fMain->eFile->setColumnWidth(0, 180);
  fMain->Close();
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Halvick\\Quarnel"), false));
  EXPECT_EQ(registry.ReadString(QStringLiteral("CurDir")), reports_);
  EXPECT_EQ(registry.ReadString(QStringLiteral("CurFile")), QStringLiteral("two.jqf"));
  EXPECT_EQ(registry.ReadString(QStringLiteral("WidthFile")), QStringLiteral("180"));
  registry.CloseKey();

  Start();
  EXPECT_EQ(fMain->eDir->Text(), reports_);
  EXPECT_EQ(Selected(fMain->eFile), QStringLiteral("two.jqf"));
  EXPECT_EQ(fMain->eFile->columnWidth(0), 180);
  EXPECT_EQ(QDir::currentPath(), reports_);
  // A folder that does not exist is not stored; the file is.
  fMain->eDir->SetText(folder_ + QStringLiteral("/gone"));
  fMain->CurFile = QStringLiteral("one.jqf");
  fMain->Close();
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Halvick\\Quarnel"), false));
  EXPECT_EQ(registry.ReadString(QStringLiteral("CurDir")), reports_);
  EXPECT_EQ(registry.ReadString(QStringLiteral("CurFile")), QStringLiteral("one.jqf"));
}

TEST_F(ShellTest, CommandLinePreviewsTheSampleFromTheDatabase) {
  SampleReport(QStringLiteral("orders_list.jqf"));
  QStringList texts;
  bool libraryButtons = false;
  QPoint firstPlace;
  OnModal([&] {
    TjqPreviewForm* form = OpenPreview();
    if (!form) return false;
    libraryButtons = dynamic_cast<TjqTBButton*>(form->ZoomBtn->Widget()) != nullptr &&
                     dynamic_cast<TjqTBButton*>(form->ExitBtn->Widget()) != nullptr;
    form->HeldPages->RebuildPage(0);
    for (const auto& v : form->HeldPages->Pages(0).Page->ObjectList)
      if (auto* memo = dynamic_cast<TjqMemoView*>(v.get())) texts << memo->Memo.Text().trimmed();
    form->SetWindowState(wsNormal);
    form->move(140, 90);
    firstPlace = form->pos();
    form->Close();
    return true;
  });
  // Named relative to the current directory, as a shell gives it.
  QDir::setCurrent(folder_);
  Start(QStringLiteral("reports/orders_list.jqf"));
  for (int i = 0; i < 200 && texts.isEmpty(); ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  EXPECT_EQ(fMain->eDir->Text(), reports_);
  EXPECT_EQ(Selected(fMain->eFile), QStringLiteral("orders_list.jqf"));
  EXPECT_TRUE(libraryButtons);
  // The first rows of the orders table, as sqlite3 reads them.
  QProcess sqlite;
  sqlite.start(QStringLiteral("sqlite3"),
               {folder_ + QStringLiteral("/sample.db"),
                QStringLiteral("SELECT order_id FROM orders ORDER BY order_id LIMIT 3")});
  ASSERT_TRUE(sqlite.waitForFinished(30000));
  const QStringList ids =
      QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(ids.size(), 3);
  for (const QString& id : ids) EXPECT_TRUE(texts.contains(id)) << id.toStdString();

  // The closed window goes with the next turn of the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  // The second preview opens where the first was closed.
  QPoint secondPlace;
  OnModal([&] {
    TjqPreviewForm* form = OpenPreview();
    if (!form) return false;
    secondPlace = form->pos();
    form->Close();
    return true;
  });
  Select(fMain->eFile, QStringLiteral("orders_list.jqf"));
  fMain->PreviewClick();
  EXPECT_EQ(secondPlace, firstPlace);
}

TEST_F(ShellTest, EverySampleReportBuildsFromTheDatabase) {
  Start();
  for (const char* name : {"orders_by_customer.jqf", "orders_list.jqf", "product_cards.jqf"}) {
    SCOPED_TRACE(name);
    TjqReport* report = fReports->jqReport1;
    ASSERT_TRUE(report->LoadFromFile(SampleReport(QString::fromLatin1(name))));
    ASSERT_TRUE(report->PrepareReport());
    EXPECT_GT(report->PreparedPages->Count(), 0);
  }
  EXPECT_TRUE(ui_.Calls().empty()) << ui_.Calls()[0].Text.toStdString();
}

TEST_F(ShellTest, MissingCommandLineFileIsNamedAndNotPreviewed) {
  const QString missing = reports_ + QStringLiteral("/nothing.jqf");
  ui_.Queue(TUiAnswer::Button(IDOK));
  Start(missing);
  for (int i = 0; i < 50 && ui_.Calls().empty(); ++i) QApplication::processEvents();
  ASSERT_EQ(ui_.Calls().size(), 1u);
  EXPECT_EQ(ui_.Calls()[0].Text, QStringLiteral("Файл %1 не существует.").arg(missing));
  EXPECT_EQ(OpenPreview(), nullptr);
  EXPECT_EQ(fMain->eDir->Text(), reports_);
}

// A report removed after the list was read: each command on it says so, naming the file, and
// nothing is previewed, designed or renamed.
TEST_F(ShellTest, CommandsOnAVanishedReportSaySo) {
  Start();
  const QString gone = reports_ + QStringLiteral("/gone.jqf");
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"preview", [] { fMain->PreviewClick(); }},
      {"design", [] { fMain->DesignClick(); }},
      {"rename",
       [] { Entry(fMain->eFile, QStringLiteral("gone.jqf"))->setText(0, QStringLiteral("new")); }},
  };
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    Touch(gone, "report");
    ShowFolder(reports_);
    Select(fMain->eFile, QStringLiteral("gone.jqf"));
    ASSERT_TRUE(QFile::remove(gone));
    const size_t before = ui_.Calls().size();
    ui_.Queue(TUiAnswer::Button(IDOK));
    command();
    ASSERT_EQ(ui_.Calls().size(), before + 1);
    EXPECT_EQ(ui_.Calls().back().Text, QStringLiteral("Файл %1 не существует.").arg(gone));
    EXPECT_EQ(OpenPreview(), nullptr);
    EXPECT_FALSE(QFile::exists(reports_ + QStringLiteral("/new.jqf")));
  }
}

// A folder named on the command line is listed, with nothing selected, asked or previewed.
TEST_F(ShellTest, CommandLineFolderIsListed) {
  Touch(reports_ + QStringLiteral("/one.jqf"));
  Start(reports_);
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  EXPECT_TRUE(ui_.Calls().empty()) << ui_.Calls()[0].Text.toStdString();
  EXPECT_EQ(OpenPreview(), nullptr);
  EXPECT_EQ(fMain->eDir->Text(), reports_);
  EXPECT_NE(Entry(fMain->eFile, QStringLiteral("one.jqf")), nullptr);
  // The date column shows whole dates.
  const QTreeWidgetItem* entry = Entry(fMain->eFile, QStringLiteral("one.jqf"));
  EXPECT_GE(fMain->eFile->columnWidth(1),
            fMain->eFile->fontMetrics().horizontalAdvance(entry->text(1)) + 6);
}

TEST_F(ShellTest, HelpOpensTheFileBesideTheProgram) {
  Start();
  QDir(folder_).mkpath(QStringLiteral("help"));
  Touch(folder_ + QStringLiteral("/help/index.html"), "help");
  Touch(folder_ + QStringLiteral("/help/designer.html"), "help");
  ui_.Queue(TUiAnswer::Button(1));
  fMain->SpeedButton3->click();
  ASSERT_EQ(ui_.Calls().size(), 1u);
  EXPECT_EQ(ui_.Calls()[0].Kind, ucOpenWithDesktop);
  EXPECT_EQ(ui_.Calls()[0].Text, folder_ + QStringLiteral("/help/index.html"));
  // The manual is missing: the user is told which file.
  ui_.Queue(TUiAnswer::Button(IDOK));
  fMain->SpeedButton2->click();
  ASSERT_EQ(ui_.Calls().size(), 2u);
  EXPECT_EQ(ui_.Calls()[1].Kind, ucMessageDlg);
  EXPECT_TRUE(ui_.Calls()[1].Text.contains(folder_ + QStringLiteral("/help/manual.html")));
  // A failing opener is reported too.
  ui_.Queue(TUiAnswer::Button(0));
  ui_.Queue(TUiAnswer::Button(IDOK));
  fMain->SpeedButton3->click();
  ASSERT_EQ(ui_.Calls().size(), 4u);
  EXPECT_TRUE(ui_.Calls()[3].Text.contains(QStringLiteral("index.html")));
  // The preview's and the designer's help open their topic: the page's URL with its anchor.
  ASSERT_TRUE(jqPreviewToolKit.ShowHelpTopic);
  ui_.Queue(TUiAnswer::Button(1));
  jqPreviewToolKit.ShowHelpTopic(452);
  ASSERT_EQ(ui_.Calls().size(), 5u);
  EXPECT_EQ(ui_.Calls()[4].Text,
            QUrl::fromLocalFile(folder_ + QStringLiteral("/help/designer.html")).toString() +
                QStringLiteral("#t452"));
}

TEST_F(ShellTest, DesktopEntryIsValidAndStartsTheProgram) {
  const QString config = folder_ + QStringLiteral("/xdg");
  const QString desk = folder_ + QStringLiteral("/Desk top");
  QDir().mkpath(config);
  QDir().mkpath(desk);
  Touch(config + QStringLiteral("/user-dirs.dirs"),
        ("XDG_DESKTOP_DIR=\"" + desk + "\"\n").toUtf8());
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", config.toUtf8());
  Start();
  fMain->SpeedButton1->click();
  const QString entry = desk + QStringLiteral("/Quarnel.desktop");
  ASSERT_TRUE(QFile::exists(entry));
  EXPECT_EQ(std::filesystem::status(entry.toStdString()).permissions(),
            std::filesystem::perms(0755));
  QProcess validate;
  validate.start(QStringLiteral("desktop-file-validate"), {entry});
  ASSERT_TRUE(validate.waitForFinished(30000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
  // The entry made for the built program, with a path that needs quoting.
  const QString program = QStringLiteral(QUARNEL_EXE);
  const QString text = TfMain::DesktopEntry(program);
  EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + program + QStringLiteral("\"\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Comment=Quarnel - оболочка Quorvellan")));
  const QString odd = TfMain::DesktopEntry(QStringLiteral("/opt/a b/$x%.bin"));
  EXPECT_TRUE(odd.contains(QStringLiteral("Exec=\"/opt/a b/\\\\$x%%.bin\""))) << odd.toStdString();

  // Without a desktop folder the user is told and nothing is written.
  qputenv("XDG_CONFIG_HOME", (folder_ + QStringLiteral("/none")).toUtf8());
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", (folder_ + QStringLiteral("/nohome")).toUtf8());
  ui_.Queue(TUiAnswer::Button(IDOK));
  fMain->SpeedButton1->click();
  qputenv("HOME", savedHome);
  qputenv("XDG_CONFIG_HOME", savedConfig);
  ASSERT_FALSE(ui_.Calls().empty());
  EXPECT_TRUE(ui_.Calls().back().Text.contains(QStringLiteral("рабочего стола")));
}

// The program started on a report shows its preview and stays when the preview is closed: the
// main window is still there, and the program runs until it is left.
TEST_F(ShellTest, ProgramKeepsRunningWithThePreviewOfANamedReport) {
  const QString report = SampleReport(QStringLiteral("product_cards.jqf"));
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), x.Display());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  program.setProcessEnvironment(env);
  x.Hold();
  program.start(QStringLiteral(QUARNEL_EXE), {report});
  ASSERT_TRUE(program.waitForStarted(30000));
  const quint32 main = x.Window(QStringLiteral("Quarnel"));
  ASSERT_NE(main, 0u) << program.readAllStandardError().toStdString();
  // The preview's title begins with its caption and goes on with the report's title.
  const auto previews = [&x] { return x.WindowsMatching(QStringLiteral("^Предварительный просмотр")); };
  QElapsedTimer clock;
  clock.start();
  QList<quint32> shown;
  while ((shown = previews()).isEmpty() && clock.elapsed() < 20000) QThread::msleep(20);
  ASSERT_EQ(shown.size(), 1) << program.readAllStandardError().toStdString();
  EXPECT_EQ(program.state(), QProcess::Running);
  clock.restart();
  for (qint64 asked = -1000; !previews().isEmpty() && clock.elapsed() < 20000;) {
    if (clock.elapsed() - asked >= 1000) {  // again when a request got lost
      x.AskToClose(shown.first());
      asked = clock.elapsed();
    }
    QThread::msleep(20);
  }
  EXPECT_TRUE(previews().isEmpty()) << "the preview did not close";
  EXPECT_EQ(x.Windows(QStringLiteral("Quarnel")), QList<quint32>{main});
  EXPECT_EQ(program.state(), QProcess::Running);
  program.kill();
  program.waitForFinished(10000);
  EXPECT_FALSE(program.readAllStandardError().contains("rror"));
}

}  // namespace

}  // namespace quarnel::test
