// The designer's file, page and preview commands with scripted answers and files in a scratch
// folder.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "designer/combo_box.h"
#include "designer/des_options_form.h"
#include "designer/insp_form.h"
#include "designer/memo_form.h"
#include "designer/object_editors.h"
#include "designer/pgopt_form.h"
#include "designer/tests/editing_support.h"
#include "engine/build/build_driver.h"
#include "engine/build/progress_form.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/password_dialog.h"
#include "engine/model/string_table.h"
#include "engine/preview/preview_form.h"
#include "platform/rtl/exceptions.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/tests/ui/ui_test_support.h"
#include "platform/ui/form.h"

namespace quarnel::test {
namespace {

class CommandsTest : public EditingTestBase {
 public:
  // The table of cases below reaches the window and its report.
  using DesignerTestBase::report;
  using DesignerTestBase::ui;
  using EditingTestBase::form;
  using EditingTestBase::page;

  CommandsTest() {
    jqRegisterBuildDriver();
    jqRegisterProgressForm();
    report.ShowProgress = false;
    page->Name = QStringLiteral("Page1");
    Memo(QStringLiteral("Memo1"), 10, 10, 100, 20);
    form->SwitchPage(0);
  }

  QString Scratch(const QString& name) const { return dir.filePath(name); }
  int Objects() const { return report.Pages->Pages(0)->Count(); }
  // A report saved in the scratch folder, opened as the document.
  QString SavedDocument() {
    const QString file = Scratch(QStringLiteral("saved.jqf"));
    report.SaveToFile(file);
    form->SetDocumentName(file);
    form->SetModified(false);
    return file;
  }
  void AddPages(int count) {
    while (report.Pages->Count() < count) report.Pages->Add();
    form->SwitchPage(0);
  }
  TjqSubReportView* SubReport(int onPage, const QString& name, int showsPage) {
    auto sub = std::make_unique<TjqSubReportView>();
    sub->Name = name;
    sub->PageIndex = showsPage;
    sub->SetBounds(10, 200, 50, 20);
    TjqSubReportView* result = sub.get();
    report.Pages->Pages(onPage)->Add(std::move(sub));
    return result;
  }
  // Index of every sub-report by name.
  std::map<QString, int> SubReports() const {
    std::map<QString, int> result;
    for (int p = 0; p < report.Pages->Count(); ++p) {
      for (TjqView* v : report.Pages->Pages(p)->ObjectPointers()) {
        if (auto* sub = dynamic_cast<TjqSubReportView*>(v)) result[sub->Name] = sub->PageIndex;
      }
    }
    return result;
  }
  int MessageBoxes() const {
    int n = 0;
    for (const TUiCall& call : ui.Calls()) n += call.Kind == ucMessageBox;
    return n;
  }
  // A mouse event as the window system hands it to the control.
  static void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, {});
    QApplication::sendEvent(w, &event);
  }
  // One undo step on the first page's first object.
  void RecordStep() {
    Select({report.Pages->Pages(0)->Objects(0)});
    form->RecordUndo(ukEdit);
    ASSERT_EQ(form->UndoList.size(), 1u);
  }
  void AnswerModal(int result) {
    WhenModal<TForm>([result](TForm* f) { f->SetModalResult(result); });
  }

  QTemporaryDir dir;
};

// The behaviours the commands promise, each from a shown window over a one-page report.
struct CommandCase {
  const char* name;
  std::function<void(CommandsTest&)> run;
};

class CommandCases : public CommandsTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandCases, Behaves) { GetParam().run(*this); }

const CommandCase kCommandCases[] = {
    {"NewOnUnmodifiedReport",
     [](CommandsTest& t) {
       t.form->FileBtn1Click();
       EXPECT_EQ(t.MessageBoxes(), 0);
       ASSERT_EQ(t.report.Pages->Count(), 1);
       EXPECT_EQ(t.report.Pages->Pages(0)->Name, QStringLiteral("Page1"));
       EXPECT_EQ(t.Objects(), 0);
       EXPECT_TRUE(t.form->Caption().endsWith(QStringLiteral(" - Untitled")));
       EXPECT_FALSE(t.form->IsModified());
     }},
    {"NewOnModifiedReportAsksAndCancelStops",
     [](CommandsTest& t) {
       t.form->SetModified(true);
       t.ui.Queue(TUiAnswer::Button(IDCANCEL));
       t.form->FileBtn1Click();
       ASSERT_EQ(t.MessageBoxes(), 1);
       EXPECT_EQ(t.ui.Calls()[0].Text, QStringLiteral("Сохранить изменения в Untitled?"));
       EXPECT_EQ(t.ui.Calls()[0].Caption, QStringLiteral("Подтверждение"));
       EXPECT_EQ(t.ui.Calls()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
       EXPECT_EQ(t.Objects(), 1);
       EXPECT_TRUE(t.form->IsModified());
     }},
    {"SaveOnNewReportShowsSaveAsAndCancelKeepsModified",
     [](CommandsTest& t) {
       t.form->SetModified(true);
       t.form->FileBtn3Click();
       ASSERT_EQ(t.ui.Calls().size(), 1u);
       const TUiCall& call = t.ui.Calls()[0];
       EXPECT_EQ(call.Kind, ucSaveFile);
       EXPECT_EQ(call.File.Filter,
                 QStringLiteral("Форма Quorvellan (*.jqf)|*.jqf|Форма Quorvellan3 (*.jq3)|*.jq3|"
                                "Шаблон Quorvellan (*.jqt)|*.jqt|Словарь данных Quorvellan "
                                "(*.jqd)|*.jqd"));
       EXPECT_EQ(call.File.FileName, QStringLiteral("Untitled"));
       EXPECT_TRUE(t.form->IsModified());
       EXPECT_FALSE(t.form->Saved);
     }},
    {"SaveAsTemplateCancelledKeepsNameAndModified",
     [](CommandsTest& t) {
       const QString document = t.SavedDocument();
       t.form->SetModified(true);
       t.ui.Queue(TUiAnswer::File(t.Scratch(QStringLiteral("t.jqf")), 3));
       t.AnswerModal(mrCancel);
       t.form->N20Click();
       EXPECT_EQ(t.form->DocumentName, document);
       EXPECT_TRUE(t.form->IsModified());
       EXPECT_FALSE(QFile::exists(t.Scratch(QStringLiteral("t.jqt"))));
     }},
    {"SaveAsTemplateConfirmedWritesTemplateKeepsName",
     [](CommandsTest& t) {
       const QString document = t.SavedDocument();
       t.form->SetModified(true);
       t.ui.Queue(TUiAnswer::File(t.Scratch(QStringLiteral("t.jqf")), 3));
       t.AnswerModal(mrOk);
       t.form->N20Click();
       EXPECT_EQ(t.form->DocumentName, document);
       EXPECT_FALSE(t.form->IsModified());
       EXPECT_TRUE(QFile::exists(t.Scratch(QStringLiteral("t.jqt"))));
     }},
    {"OpenDictionaryReplacesOnlyTheDictionaryAndMarksModified",
     [](CommandsTest& t) {
       const QString document = t.SavedDocument();
       TjqDataDictionary other;
       other.Variables.SetVariable(QStringLiteral("Total"), Variant(QStringLiteral("[Sum]")));
       const QString file = t.Scratch(QStringLiteral("d.jqd"));
       other.SaveToFile(file);
       t.ui.Queue(TUiAnswer::File(file, 2));
       t.form->FileBtn2Click();
       ASSERT_FALSE(t.ui.Calls().empty());
       EXPECT_EQ(t.ui.Calls()[0].File.Filter,
                 QStringLiteral("Форма Quorvellan (*.jqf)|*.jqf|Словарь данных Quorvellan "
                                "(*.jqd)|*.jqd"));
       EXPECT_EQ(t.report.Dictionary->Variables.Count(), 1);
       EXPECT_EQ(t.form->DocumentName, document);
       EXPECT_EQ(t.Objects(), 1);
       EXPECT_TRUE(t.form->IsModified());
     }},
    {"CloseModifiedWithoutCloseQueryGivesNoPrompt",
     [](CommandsTest& t) {
       TjqDesigner component;
       component.CloseQuery = false;
       t.form->SetModified(true);
       EXPECT_TRUE(t.form->FormCloseQuery());
       EXPECT_EQ(t.MessageBoxes(), 0);
     }},
    {"CloseModifiedAsksNoClosesWithCancelAndYesSaves",
     [](CommandsTest& t) {
       const QString document = t.SavedDocument();
       t.form->SetModified(true);
       t.ui.Queue(TUiAnswer::Button(IDCANCEL));
       EXPECT_FALSE(t.form->FormCloseQuery());
       t.ui.Queue(TUiAnswer::Button(IDNO));
       EXPECT_TRUE(t.form->FormCloseQuery());
       EXPECT_EQ(t.form->ModalResult(), mrCancel);
       QFile::remove(document);
       t.ui.Queue(TUiAnswer::Button(IDYES));
       EXPECT_TRUE(t.form->FormCloseQuery());
       EXPECT_TRUE(QFile::exists(document));
       EXPECT_FALSE(t.form->IsModified());
     }},
    {"AddPageCancelledRemovesItAgain",
     [](CommandsTest& t) {
       t.AddPages(2);
       t.form->SwitchPage(1);
       t.AnswerModal(mrCancel);
       t.form->PgB1Click();
       EXPECT_EQ(t.report.Pages->Count(), 2);
       EXPECT_EQ(t.form->EditedPageIndex, 1);
       EXPECT_EQ(t.form->EditedPage, t.report.Pages->Pages(1));
       EXPECT_EQ(t.form->Tab1->count(), 2);
     }},
    {"AddPageConfirmedShowsTheNewPage",
     [](CommandsTest& t) {
       t.AnswerModal(mrOk);
       t.form->PgB1Click();
       ASSERT_EQ(t.report.Pages->Count(), 2);
       EXPECT_EQ(t.report.Pages->Pages(1)->Name, QStringLiteral("Page2"));
       EXPECT_EQ(t.form->EditedPageIndex, 1);
       EXPECT_EQ(t.form->Tab1->currentIndex(), 1);
       EXPECT_TRUE(t.form->IsModified());
     }},
    {"AddDialogFormAsksNothing",
     [](CommandsTest& t) {
       t.form->PgB4Click();
       ASSERT_EQ(t.report.Pages->Count(), 2);
       EXPECT_EQ(t.report.Pages->Pages(1)->PageKind, ptDialog);
       EXPECT_EQ(t.form->EditedPageIndex, 1);
       EXPECT_NE(t.form->DialogPageForm, nullptr);
       EXPECT_TRUE(t.form->IsModified());
       t.form->SwitchPage(0);
     }},
    {"DeletePageFixesSubReports",
     [](CommandsTest& t) {
       t.AddPages(4);
       t.SubReport(0, QStringLiteral("ShowsTwo"), 2);
       t.SubReport(0, QStringLiteral("ShowsOne"), 1);
       t.SubReport(0, QStringLiteral("ShowsThree"), 3);
       t.form->SwitchPage(0);
       t.RecordStep();
       t.form->SwitchPage(2);
       t.ui.Queue(TUiAnswer::Button(IDYES));
       t.form->PgB2Click();
       ASSERT_EQ(t.MessageBoxes(), 1);
       EXPECT_EQ(t.ui.Calls()[0].Text, QStringLiteral("Удалить страницу?"));
       EXPECT_EQ(t.report.Pages->Count(), 3);
       EXPECT_EQ(t.SubReports(), (std::map<QString, int>{{QStringLiteral("ShowsOne"), 1},
                                                         {QStringLiteral("ShowsThree"), 2}}));
       EXPECT_EQ(t.form->EditedPageIndex, 0);
       EXPECT_EQ(t.form->Tab1->count(), 3);
       EXPECT_TRUE(t.form->UndoList.empty());
       EXPECT_TRUE(t.form->IsModified());
     }},
    {"DeletePageAnsweredNoOrOnlyPageKeepsIt",
     [](CommandsTest& t) {
       t.form->PgB2Click();
       EXPECT_EQ(t.MessageBoxes(), 0);
       t.AddPages(2);
       t.ui.Queue(TUiAnswer::Button(IDNO));
       t.form->PgB2Click();
       EXPECT_EQ(t.report.Pages->Count(), 2);
     }},
    {"DragFirstTabOntoThirdOfThree",
     [](CommandsTest& t) {
       t.AddPages(3);
       TjqPage* pages[] = {t.report.Pages->Pages(0), t.report.Pages->Pages(1),
                           t.report.Pages->Pages(2)};
       t.SubReport(1, QStringLiteral("ShowsZero"), 0);
       t.SubReport(0, QStringLiteral("ShowsTwo"), 2);
       t.RecordStep();
       t.form->SetModified(false);
       ASSERT_TRUE(t.form->Tab1DragDrop(t.form->Tab1->tabRect(2).center()));
       EXPECT_EQ(t.report.Pages->Pages(0), pages[1]);
       EXPECT_EQ(t.report.Pages->Pages(1), pages[2]);
       EXPECT_EQ(t.report.Pages->Pages(2), pages[0]);
       EXPECT_EQ(t.SubReports(), (std::map<QString, int>{{QStringLiteral("ShowsZero"), 2},
                                                         {QStringLiteral("ShowsTwo"), 1}}));
       EXPECT_EQ(t.form->EditedPageIndex, 2);
       EXPECT_EQ(t.form->Tab1->currentIndex(), 2);
       EXPECT_EQ(t.form->EditedPage, pages[0]);
       EXPECT_EQ(t.form->Tab1->tabText(2), QStringLiteral("ShowsZero"));
       EXPECT_TRUE(t.form->UndoList.empty());
       EXPECT_TRUE(t.form->IsModified());
     }},
    {"DropBesideTheTabsChangesNothing",
     [](CommandsTest& t) {
       t.AddPages(3);
       TjqPage* first = t.report.Pages->Pages(0);
       t.SubReport(1, QStringLiteral("ShowsZero"), 0);
       t.RecordStep();
       t.form->SetModified(false);
       const QRect last = t.form->Tab1->tabRect(2);
       EXPECT_FALSE(t.form->Tab1DragDrop(QPoint(last.right() + 40, last.center().y())));
       EXPECT_EQ(t.report.Pages->Pages(0), first);
       EXPECT_EQ(t.SubReports().at(QStringLiteral("ShowsZero")), 0);
       EXPECT_EQ(t.form->UndoList.size(), 1u);
       EXPECT_FALSE(t.form->IsModified());
     }},
    {"RightClickOnTabsOpensPopupWithoutSwitching",
     [](CommandsTest& t) {
       t.AddPages(2);
       QTest::mouseClick(t.form->Tab1, Qt::RightButton, {}, t.form->Tab1->tabRect(1).center());
       EXPECT_TRUE(t.form->Popup2->isVisible());
       t.form->Popup2->hide();
       EXPECT_EQ(t.form->EditedPageIndex, 0);
       EXPECT_EQ(t.form->Tab1->currentIndex(), 0);
     }},
    {"ReportPasswordsThatDifferLeaveItUnprotected",
     [](CommandsTest& t) {
       WhenModal<TjqDocOptForm>([](TjqDocOptForm* f) {
         f->CB3->setChecked(true);
         WhenModal<TjqPasswForm>([](TjqPasswForm* p) {
           p->E1->setText(QStringLiteral("first"));
           WhenModal<TjqPasswForm>([](TjqPasswForm* again) {
             again->E1->setText(QStringLiteral("second"));
             again->SetModalResult(mrOk);
           });
           p->SetModalResult(mrOk);
         });
         f->SetModalResult(mrOk);
       });
       t.form->N8Click();
       EXPECT_EQ(t.report.InfoProtected, 0);
       EXPECT_TRUE(t.report.InfoPassword.isEmpty());
       EXPECT_TRUE(t.form->IsModified());
     }},
};

INSTANTIATE_TEST_SUITE_P(Designer, CommandCases, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                           return std::string(info.param.name);
                         });

// A form the engine cannot read (damaged, written by a newer version, or missing) leaves the
// document, its page and its state as they were, so that the next Save cannot overwrite it.
TEST_F(CommandsTest, FailedOpenKeepsTheReport) {
  const QString document = SavedDocument();
  const QString damaged = Scratch(QStringLiteral("damaged.jqf"));
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QFile original(document);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    file.write(original.readAll().left(30));
  }
  const QString newer = Scratch(QStringLiteral("newer.jqf"));
  {
    QFile file(newer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1, char(jqCurrentStreamVersion + 1)) + QByteArray(40, '\0'));
  }
  const QString missing = Scratch(QStringLiteral("missing.jqf"));
  const struct {
    const char* name;
    QString file;
    QString message;  // a part of the message shown
  } rows[] = {
      {"damaged", damaged, QString()},
      {"newer", newer, QString()},
      {"missing", missing, missing},
  };
  form->SwitchPage(0);
  Select({page->Objects(0)});
  form->RecordUndo(ukEdit);
  ASSERT_EQ(form->UndoList.size(), 1u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    form->SetModified(true);
    ui.Queue(TUiAnswer::Button(IDNO));
    ui.Queue(TUiAnswer::File(row.file, 1));
    const size_t before = ui.Calls().size();
    form->FileBtn2Click();
    ASSERT_GE(ui.Calls().size(), before + 3) << "prompt, dialog, error";
    const TUiCall& error = ui.Calls().back();
    EXPECT_EQ(error.Kind, ucMessageBox);
    if (!row.message.isEmpty()) {
      EXPECT_TRUE(error.Text.contains(row.message));
    }
    EXPECT_EQ(form->DocumentName, document);
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(form->UndoList.size(), 1u);
    EXPECT_EQ(Objects(), 1);
    EXPECT_EQ(form->EditedPage, report.Pages->Pages(0));
    EXPECT_FALSE(form->Surface->DrawingSuspended);
  }
  // A good file opens as the document.
  ui.Queue(TUiAnswer::Button(IDNO));
  ui.Queue(TUiAnswer::File(document, 1));
  form->FileBtn2Click();
  EXPECT_EQ(form->DocumentName, document);
  EXPECT_FALSE(form->IsModified());
  EXPECT_TRUE(form->UndoList.empty());
}

// A protected report opened with a wrong password is emptied by the engine: the designer goes
// on as New does.
TEST_F(CommandsTest, WrongPasswordOpensAsNew) {
  report.InfoProtected = 1;
  report.SetOpenPassword(QStringLiteral("right"));
  const QString document = SavedDocument();
  report.InfoProtected = 0;
  WhenModal<TjqPasswForm>([](TjqPasswForm* p) {
    p->E1->setText(QStringLiteral("wrong"));
    p->SetModalResult(mrOk);
  });
  ui.Queue(TUiAnswer::File(document, 1));
  form->FileBtn2Click();
  EXPECT_EQ(form->DocumentName, QStringLiteral("Untitled"));
  EXPECT_FALSE(form->IsModified());
  EXPECT_EQ(Objects(), 0);
  EXPECT_EQ(form->EditedPage, report.Pages->Pages(0));
}

// Save as the successor format writes an export: the document stays the form.
TEST_F(CommandsTest, SaveAsJq3IsAnExport) {
  const QString document = SavedDocument();
  form->SetModified(true);
  const QString target = Scratch(QStringLiteral("export.jqf"));
  ui.Queue(TUiAnswer::File(target, 2));
  form->N20Click();
  const QString written = Scratch(QStringLiteral("export.jq3"));
  ASSERT_TRUE(QFile::exists(written));
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_EQ(form->DocumentName, document);
  EXPECT_TRUE(form->IsModified());
  EXPECT_FALSE(form->Saved);
  QProcess xmllint;
  xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), written});
  ASSERT_TRUE(xmllint.waitForFinished(30000)) << "xmllint (package libxml2-utils)";
  EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
  // The next Save writes the form under its own name.
  form->FileBtn3Click();
  EXPECT_TRUE(form->Saved);
  EXPECT_FALSE(form->IsModified());
}

// Save as a form replaces the extension and makes the file the document.
TEST_F(CommandsTest, SaveAsFormAndDictionary) {
  form->SetModified(true);
  ui.Queue(TUiAnswer::File(Scratch(QStringLiteral("report.txt")), 1));
  form->N20Click();
  const QString saved = Scratch(QStringLiteral("report.jqf"));
  EXPECT_TRUE(QFile::exists(saved));
  EXPECT_EQ(form->DocumentName, saved);
  EXPECT_TRUE(form->Saved);
  EXPECT_FALSE(form->IsModified());
  EXPECT_TRUE(form->Caption().endsWith(QStringLiteral(" - report.jqf")));

  form->SetModified(true);
  ui.Queue(TUiAnswer::File(Scratch(QStringLiteral("vars")), 4));
  form->N20Click();
  EXPECT_TRUE(QFile::exists(Scratch(QStringLiteral("vars.jqd"))));
  EXPECT_EQ(form->DocumentName, saved);
  EXPECT_FALSE(form->Saved);
  EXPECT_TRUE(form->IsModified());
}

// A save that cannot write shows the error and does not count as saved: the prompt keeps the
// window open.
TEST_F(CommandsTest, FailedSaveIsNotSaved) {
  std::vector<QString> targets;
  // A folder that is a file cannot hold the report.
  const QString notFolder = Scratch(QStringLiteral("plain"));
  {
    QFile file(notFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  targets.push_back(notFolder + QStringLiteral("/report.jqf"));
  const QString readOnly = Scratch(QStringLiteral("read-only"));
  if (geteuid() != 0) {  // root writes into read-only folders anyway
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    targets.push_back(readOnly + QStringLiteral("/report.jqf"));
  }
  for (const QString& target : targets) {
    SCOPED_TRACE(target.toStdString());
    form->SetDocumentName(target);
    form->SetModified(true);
    const size_t before = ui.Calls().size();
    form->FileBtn3Click();
    ASSERT_EQ(ui.Calls().size(), before + 1);
    EXPECT_EQ(ui.Calls().back().Kind, ucMessageBox);
    EXPECT_EQ(ui.Calls().back().Flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_FALSE(form->Saved);
    EXPECT_TRUE(form->IsModified());
    EXPECT_FALSE(QFile::exists(target));
    ui.Queue(TUiAnswer::Button(IDYES));
    EXPECT_FALSE(form->FormCloseQuery());
  }
  if (geteuid() != 0) {
    QFile::setPermissions(readOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

// Save over a file that someone else changed since the designer opened or saved it asks
// first, and replaces it only when the user says so; the designer's own saves ask nothing.
TEST_F(CommandsTest, SaveAsksBeforeReplacingAFileChangedOnDisk) {
  const QString document = SavedDocument();
  const auto changeOnDisk = [&](const QByteArray& bytes) {
    QFile::remove(document);  // a new file, as an editor that writes a copy leaves it
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  const QString question =
      QStringLiteral("Файл \"%1\" изменён на диске после того, как был открыт здесь. "
                     "Заменить его?")
          .arg(document);
  struct Row {
    const char* name;
    int answer;
    bool replaced;
  } rows[] = {{"no", IDNO, false}, {"yes", IDYES, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    changeOnDisk("someone else's report");
    form->SetModified(true);
    const size_t before = ui.Calls().size();
    ui.Queue(TUiAnswer::Button(row.answer));
    form->FileBtn3Click();
    ASSERT_EQ(ui.Calls().size(), before + 1);
    EXPECT_EQ(ui.Calls().back().Text, question);
    EXPECT_EQ(ui.Calls().back().Flags & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_EQ(form->Saved, row.replaced);
    EXPECT_EQ(form->IsModified(), !row.replaced);
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll() == "someone else's report", !row.replaced);
  }
  // Saved here last: the next save asks nothing.
  form->SetModified(true);
  const size_t before = ui.Calls().size();
  form->FileBtn3Click();
  EXPECT_EQ(ui.Calls().size(), before);
  EXPECT_TRUE(form->Saved);
}

// The designer component's events replace the dialogs.
TEST_F(CommandsTest, ComponentEventsLoadAndSave) {
  TjqDesigner component;
  QString asked;
  bool refuse = false;
  component.OnSaveReport = [&](TjqReport*, QString& name, bool saveAs, bool& saved) {
    asked = name + (saveAs ? QStringLiteral(" as") : QString());
    name = QStringLiteral("elsewhere.jqf");
    saved = !refuse;
  };
  form->SetDocumentName(QStringLiteral("/x/doc.jqf"));
  form->SetModified(true);
  form->FileBtn3Click();
  EXPECT_EQ(asked, QStringLiteral("/x/doc.jqf"));
  EXPECT_EQ(form->DocumentName, QStringLiteral("/x/doc.jqf"));
  EXPECT_FALSE(form->IsModified());
  form->N20Click();
  EXPECT_EQ(asked, QStringLiteral("/x/doc.jqf as"));
  EXPECT_EQ(form->DocumentName, QStringLiteral("elsewhere.jqf"));
  refuse = true;
  form->SetModified(true);
  ui.Queue(TUiAnswer::Button(IDYES));
  EXPECT_FALSE(form->FormCloseQuery());
  EXPECT_TRUE(form->IsModified());

  component.OnLoadReport = [&](TjqReport* r, QString& name, bool& opened) {
    r->Pages->Pages(0)->Clear();
    name = QStringLiteral("loaded.jqf");
    opened = true;
  };
  ui.Queue(TUiAnswer::Button(IDNO));
  form->FileBtn2Click();
  EXPECT_EQ(form->DocumentName, QStringLiteral("loaded.jqf"));
  EXPECT_EQ(Objects(), 0);
  EXPECT_FALSE(form->IsModified());
  EXPECT_EQ(ui.Pending(), 0);
}

// The preview restores the window in every case; the report's own preview panel stays.
TEST_F(CommandsTest, PreviewRestoresTheWindow) {
  TComponent panel;
  report.SetPreview(&panel);
  int shows = 0;
  TjqDesigner component;
  component.OnShow = [&](TObject*) { ++shows; };
  const struct {
    const char* name;
    bool fails;
    bool modalPreview;
  } rows[] = {{"built", false, false}, {"failing build", true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AddPages(2);
    form->SwitchPage(1);
    jqMemoEditor = nullptr;
    report.ModalPreview = row.modalPreview;
    report.OnBeginDoc = [&] {
      EXPECT_EQ(form->EditedPage, nullptr);
      EXPECT_TRUE(form->Surface->DrawingSuspended);
      ASSERT_NE(form->InspForm, nullptr);
      EXPECT_TRUE(form->InspForm->Frozen);
      EXPECT_TRUE(report.ModalPreview);
      if (row.fails) throw Exception(QStringLiteral("no data"));
    };
    bool previewed = false;
    if (!row.fails) {
      WhenModal<TjqPreviewForm>([&](TjqPreviewForm* preview) {
        previewed = true;
        preview->SetModalResult(mrCancel);
      });
    }
    const int before = shows;
    form->FileBtn4Click();
    EXPECT_EQ(previewed, !row.fails);
    EXPECT_EQ(form->EditedPageIndex, 1);
    EXPECT_EQ(form->EditedPage, report.Pages->Pages(1));
    EXPECT_FALSE(form->Surface->DrawingSuspended);
    EXPECT_FALSE(form->InspForm->Frozen);
    EXPECT_TRUE(jqMemoEditor);
    EXPECT_EQ(report.ModalPreview, row.modalPreview);
    EXPECT_EQ(report.Preview(), &panel);
    EXPECT_EQ(shows, before + 1);
  }
  report.OnBeginDoc = nullptr;
  report.SetPreview(nullptr);
}

// Found by the random user: a preview asked for while the last one is still closing finds the
// report's objects replaced by the build; the object inspector must not list the old page.
TEST_F(CommandsTest, PreviewAgainWhileThePreviewCloses) {
  AddPages(1);
  form->SwitchPage(0);
  ASSERT_EQ(form->InspForm->ListedObject, report.Pages->Pages(0));
  int previews = 0;
  std::function<void(TjqPreviewForm*)> close = [&](TjqPreviewForm* preview) {
    preview->SetModalResult(mrCancel);
    if (++previews > 1) return;
    QTimer::singleShot(0, form.get(), [&] {
      WhenModal<TjqPreviewForm>(close);
      form->FileBtn4Click();
    });
  };
  WhenModal<TjqPreviewForm>(close);
  form->FileBtn4Click();
  EXPECT_EQ(previews, 2);
  EXPECT_EQ(form->EditedPage, report.Pages->Pages(0));
}

// Found by the random user: the preview opened from the designer edits a prepared page and
// builds the report again while the designer waits. The build reads the report anew: the
// designer must neither paint nor point at the objects it freed, and afterwards it shows its page
// again and its commands work on it.
TEST_F(CommandsTest, PreviewThatBuildsAgainLeavesTheDesignerWhole) {
  TjqMemoView* second = Memo(QStringLiteral("Memo2"), 10, 60, 100, 20);
  second->Memo.Add(QStringLiteral("two"));
  form->SwitchPage(0);
  // Page options opened and closed twice, the open dialog left unanswered.
  for (int result : {mrCancel, mrOk}) {
    WhenModal<TjqPgoptForm>([result](TjqPgoptForm* options) { options->SetModalResult(result); });
    form->PgB3Click();
  }
  ui.Queue(TUiAnswer::Cancel());
  form->FileBtn2Click();
  // One action on the page: a click on the memo makes it the selection's anchor.
  const QPoint memo(page->Objects(0)->Left + 20, page->Objects(0)->Top + 10);
  Press(memo);
  Release(memo);
  ASSERT_EQ(jqSelectedCount, 1);

  report.ModifyPrepared = true;
  bool checked = false;
  WhenModal<TjqPreviewForm>([&](TjqPreviewForm* preview) {
    // A prepared page edited in a designer of its own, then the report built once more, as the
    // preview's page setup and its printing for another printer do.
    WhenModal<TjqDesignerForm>([](TjqDesignerForm* edit) { edit->SetModalResult(mrCancel); });
    preview->EditBtnClick();
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(form->EditedPage, nullptr);
    form->PBox1->repaint();
    form->Surface->repaint();
    checked = true;
    preview->SetModalResult(mrCancel);
  });
  form->FileBtn4Click();
  EXPECT_TRUE(checked);
  ASSERT_EQ(report.Pages->Count(), 1);
  EXPECT_EQ(form->EditedPage, report.Pages->Pages(0));
  // The designer's commands act on the objects now shown: both memos selected, the first is
  // aligned to the other.
  page = report.Pages->Pages(0);
  page->Objects(1)->Left = 40;
  form->SelAllBClick();
  ASSERT_EQ(jqSelectedCount, 2);
  form->AlignClick(1);
  EXPECT_EQ(page->Objects(0)->Left, page->Objects(1)->Left);
  form->PBox1->repaint();
}

// Object records name their page in one byte: the designer adds no page beyond that count, by
// neither page command nor the sub-report tool's new page.
TEST_F(CommandsTest, NoPageIsAddedBeyondWhatAFormHolds) {
  AddPages(jqMaxPages);
  const size_t calls = ui.Calls().size();
  form->PgB4Click();
  EXPECT_EQ(report.Pages->Count(), jqMaxPages);
  ASSERT_EQ(ui.Calls().size(), calls + 1);
  EXPECT_EQ(ui.Calls().back().Text, jqTooManyPagesMessage());
  EXPECT_EQ(form->EditedPage, report.Pages->Pages(0));
}

// Found by the random user: keys and clicks that reach the designer while its preview runs act
// on pages and objects the build has just replaced. They are held back; afterwards the
// designer works on the report as it is.
TEST_F(CommandsTest, KeysAndClicksDuringThePreviewDoNoHarm) {
  AddPages(2);
  const QPoint memo(page->Objects(0)->Left + 20, page->Objects(0)->Top + 10);
  Press(memo);
  Release(memo);
  ASSERT_EQ(jqSelectedCount, 1);
  form->RefreshInspector();
  // While the build runs (it lets window messages through), a click on the other page's tab:
  // that page goes when the build reads the report back.
  bool clicked = false;
  report.OnBeginDoc = [&] {
    QTest::mouseClick(form->Tab1, Qt::LeftButton, {}, form->Tab1->tabRect(1).center());
    clicked = true;
  };
  bool typed = false;
  WhenModal<TjqPreviewForm>([&](TjqPreviewForm* preview) {
    const std::vector<QWidget*> targets{form.get(), form->InspForm->Edit1, form->Surface};
    for (QWidget* target : targets) {
      for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Right, Qt::Key_Return})
        QTest::keyClick(target, key);
      QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(target, Qt::Key_5, Qt::ControlModifier);
    }
    Press(memo);
    DragTo(memo + QPoint(30, 30));
    Release(memo + QPoint(30, 30));
    QTest::mouseDClick(form->InspForm->PaintBox1, Qt::LeftButton, {}, QPoint(20, 10));
    typed = true;
    preview->SetModalResult(mrCancel);
  });
  form->FileBtn4Click();
  report.OnBeginDoc = nullptr;
  ASSERT_TRUE(clicked);
  ASSERT_TRUE(typed);
  page = report.Pages->Pages(0);
  ASSERT_EQ(Objects(), 1);
  EXPECT_EQ(page->Objects(0)->Left, 10);
  EXPECT_EQ(page->Objects(0)->FrameWidth, 1.0f);
  EXPECT_EQ(form->EditedPage, page);
  EXPECT_EQ(form->InspForm->ListedObject, page);
  // The same keys now reach the page shown.
  form->SelAllBClick();
  QTest::keyClick(form.get(), Qt::Key_Delete);
  EXPECT_EQ(Objects(), 0);
}

// Protection asks the password twice and stores only the engine's verifier; unchecking removes
// it.
TEST_F(CommandsTest, ReportOptionsPassword) {
  const auto options = [&](bool protect, std::vector<QString> passwords) {
    WhenModal<TjqDocOptForm>([protect, passwords](TjqDocOptForm* f) {
      f->E1->setText(QStringLiteral("Sales"));
      f->CB3->setChecked(protect);
      if (!passwords.empty()) {
        WhenModal<TjqPasswForm>([passwords](TjqPasswForm* p) {
          p->E1->setText(passwords[0]);
          WhenModal<TjqPasswForm>([passwords](TjqPasswForm* again) {
            EXPECT_EQ(again->L1->text(), again->L2->text());
            EXPECT_TRUE(again->E1->text().isEmpty());
            again->E1->setText(passwords[1]);
            again->SetModalResult(mrOk);
          });
          p->SetModalResult(mrOk);
        });
      }
      f->SetModalResult(mrOk);
    });
    form->N8Click();
  };
  options(true, {QStringLiteral("secret"), QStringLiteral("secret")});
  EXPECT_EQ(report.InfoName, QStringLiteral("Sales"));
  EXPECT_EQ(report.InfoProtected, 1);
  EXPECT_FALSE(report.InfoPassword.isEmpty());
  EXPECT_FALSE(report.InfoPassword.contains(QStringLiteral("secret")));
  EXPECT_TRUE(report.CheckOpenPassword(QStringLiteral("secret")));
  EXPECT_FALSE(report.CheckOpenPassword(QStringLiteral("other")));
  // Checked again on a protected report: no question, the password stays.
  options(true, {});
  EXPECT_TRUE(report.CheckOpenPassword(QStringLiteral("secret")));
  options(false, {});
  EXPECT_EQ(report.InfoProtected, 0);
  EXPECT_TRUE(report.InfoPassword.isEmpty());
  // The first password dialog cancelled.
  WhenModal<TjqDocOptForm>([](TjqDocOptForm* f) {
    f->CB3->setChecked(true);
    WhenModal<TjqPasswForm>([](TjqPasswForm* p) { p->SetModalResult(mrCancel); });
    f->SetModalResult(mrOk);
  });
  form->N8Click();
  EXPECT_EQ(report.InfoProtected, 0);
}

// Help topics go to the shell's hook: the contents, and the help tool's next click.
TEST_F(CommandsTest, HelpTopics) {
  std::vector<int> topics;
  jqDesignerHelpTopic = [&](int topic) { topics.push_back(topic); };
  form->N22Click();
  const auto click = [&](QWidget* control) {
    form->HelpBtnClick();
    EXPECT_TRUE(form->HelpBtn->Down());
    EXPECT_EQ(Screen().Cursor(), crHelp);
    Mouse(control, QEvent::MouseButtonPress, QPoint(3, 3));
    EXPECT_FALSE(form->HelpBtn->Down());
    EXPECT_EQ(Screen().Cursor(), crDefault);
  };
  click(form->FileBtn1);
  click(form->OB1);
  click(form->OB3);
  click(form->HelpBtn);
  jqDesignerHelpTopic = nullptr;
  EXPECT_EQ(topics, (std::vector<int>{0, 440, 429, 432}));
  // Without a hook nothing is shown.
  form->N22Click();
  EXPECT_TRUE(ui.Calls().empty());
}

// Select all, the units toggle of the status bar and the Toolbars submenu.
TEST_F(CommandsTest, SmallCommands) {
  Memo(QStringLiteral("Memo2"), 10, 40, 100, 20);
  form->SelAllBClick();
  EXPECT_EQ(jqSelectedCount, 2);
  EXPECT_TRUE(form->CutB->isEnabled());

  const int units = form->Units;
  const auto doubleClick = [&](QPoint at) {
    Mouse(form->StatusBar1, QEvent::MouseButtonPress, at);
    Mouse(form->StatusBar1, QEvent::MouseButtonRelease, at);
    Mouse(form->StatusBar1, QEvent::MouseButtonDblClick, at);
    Mouse(form->StatusBar1, QEvent::MouseButtonRelease, at);
  };
  doubleClick(QPoint(100, 5));
  EXPECT_EQ(form->Units, units);
  for (int expected : {1, 2, 3}) {
    doubleClick(QPoint(20, 5));
    EXPECT_EQ(form->Units, (units + expected) % 3);
  }
  EXPECT_EQ(form->StatusText(0), jqLoadStr(55330 + form->Units));

  form->N37Click();
  EXPECT_TRUE(form->Pan2->isChecked());
  EXPECT_EQ(form->Pan8->isChecked(), !form->InsFieldsWindow.isNull());
  form->Pan2Click(form->Pan2);
  EXPECT_FALSE(form->Panel2->IsShown());
  form->Pan2Click(form->Pan2);
  EXPECT_TRUE(form->Panel2->IsShown());
  form->Pan2Click(form->Pan6);
  EXPECT_FALSE(form->Panel5->IsShown());
  form->Pan2Click(form->Pan5);
  EXPECT_FALSE(form->InspForm->isVisible());
  form->N37Click();
  EXPECT_FALSE(form->Pan5->isChecked());
  EXPECT_FALSE(form->Pan6->isChecked());
  EXPECT_TRUE(form->Pan2->isChecked());
}

// The options dialog shows the designer's settings and applies them in one go on OK.
TEST_F(CommandsTest, OptionsApplyGridUnitsAndEditors) {
  page->Clear();
  form->SwitchPage(0);
  ASSERT_TRUE(form->SyntaxHighlight);
  WhenModal<TjqDesOptionsForm>([&](TjqDesOptionsForm* d) {
    EXPECT_EQ(d->CB1->isChecked(), form->GridShow);
    EXPECT_TRUE(d->RB1->isChecked());
    EXPECT_TRUE(d->RB6->isChecked());
    EXPECT_TRUE(d->RB9->isChecked());
    EXPECT_TRUE(d->CB9->isChecked());
    EXPECT_TRUE(d->CB6->isChecked());
    QTest::mouseClick(d->Label1, Qt::LeftButton);
    EXPECT_FALSE(d->CB6->isChecked());
    d->CB1->setChecked(true);
    d->RB3->setChecked(true);
    d->RB8->setChecked(true);
    d->RB11->setChecked(true);
    d->CB9->setChecked(false);
    d->SetModalResult(mrOk);
  });
  form->N14Click();
  EXPECT_EQ(form->GridStep.x, 18);
  EXPECT_TRUE(form->GridShow);
  EXPECT_EQ(form->Units, 2);
  EXPECT_EQ(form->PagePosition, 4);
  EXPECT_EQ(form->Selection, 0);
  EXPECT_FALSE(form->SyntaxHighlight);
  EXPECT_EQ(form->SyntaxEditor, nullptr);
  EXPECT_NE(form->PlainEditor, nullptr);
  // The 18-pixel grid: single dots.
  form->Surface->DrawPage(10000, nullptr);
  const QImage& image = form->Surface->Image();
  for (QPoint p : {QPoint(18, 18), QPoint(36, 54)}) {
    EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
  }
  for (QPoint p : {QPoint(19, 18), QPoint(27, 27), QPoint(18, 19)}) {
    EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
  }
  // Checked again, the highlighting editor comes back; Cancel changes nothing.
  WhenModal<TjqDesOptionsForm>([](TjqDesOptionsForm* d) {
    d->CB9->setChecked(true);
    d->SetModalResult(mrOk);
  });
  form->N14Click();
  EXPECT_TRUE(form->SyntaxHighlight);
  EXPECT_NE(form->SyntaxEditor, nullptr);
  EXPECT_EQ(form->PlainEditor, nullptr);
  WhenModal<TjqDesOptionsForm>([](TjqDesOptionsForm* d) {
    d->RB1->setChecked(true);
    d->SetModalResult(mrCancel);
  });
  form->N14Click();
  EXPECT_EQ(form->GridStep.x, 18);
}

// The editor fonts: samples follow the boxes, the registry is written only on OK.
TEST_F(CommandsTest, OptionsEditorFontsWrittenOnlyOnOk) {
  const QString section = QStringLiteral("Form\\TjqDesignerForm");
  const auto stored = [&](const char* name) {
    TRegIniFile ini(jqSettingsKey);
    return ini.ReadString(section, QString::fromLatin1(name), QStringLiteral("(none)"));
  };
  WhenModal<TjqDesOptionsForm>([](TjqDesOptionsForm* d) {
    EXPECT_EQ(d->TextFontSizeCB->currentText(), QStringLiteral("10"));
    EXPECT_EQ(d->ScriptFontSizeCB->currentText(), QStringLiteral("10"));
    EXPECT_TRUE(d->ERB1->isChecked());
    EXPECT_FALSE(d->TextFontNameCB->isEnabled());
    EXPECT_FALSE(d->Label2->isEnabled());
    EXPECT_TRUE(d->ScriptFontNameCB->isEnabled());
    d->ERB2->click();
    EXPECT_TRUE(d->TextFontNameCB->isEnabled());
    EXPECT_TRUE(d->Label3->isEnabled());
    d->TextFontSizeCB->setCurrentText(QStringLiteral("12"));
    EXPECT_EQ(d->SampleTextPanel->font().pointSize(), 12);
    d->TextFontSizeCB->setCurrentText(QStringLiteral("1x"));
    EXPECT_EQ(d->SampleTextPanel->font().pointSize(), 12);
    d->ScriptFontSizeCB->setCurrentText(QStringLiteral("14"));
    EXPECT_EQ(d->SampleScriptPanel->font().pointSize(), 14);
    d->SetModalResult(mrCancel);
  });
  form->N14Click();
  for (const char* name :
       {"TextFontName", "TextFontSize", "ScriptFontName", "ScriptFontSize", "UseDefaultFont"}) {
    EXPECT_EQ(stored(name), QStringLiteral("(none)")) << name;
  }
  WhenModal<TjqDesOptionsForm>([](TjqDesOptionsForm* d) {
    d->ERB2->click();
    d->TextFontSizeCB->setCurrentText(QStringLiteral("12"));
    d->SetModalResult(mrOk);
  });
  form->N14Click();
  EXPECT_EQ(stored("TextFontSize"), QStringLiteral("12"));
  EXPECT_EQ(stored("ScriptFontSize"), QStringLiteral("10"));
  TRegIniFile ini(jqSettingsKey);
  EXPECT_FALSE(ini.ReadBool(section, QStringLiteral("UseDefaultFont"), true));
  // The next dialog starts from what was stored.
  WhenModal<TjqDesOptionsForm>([](TjqDesOptionsForm* d) {
    EXPECT_TRUE(d->ERB2->isChecked());
    EXPECT_EQ(d->TextFontSizeCB->currentText(), QStringLiteral("12"));
    d->SetModalResult(mrCancel);
  });
  form->N14Click();
}

// The Toolbars submenu marks the insert-fields window while it exists; switching it off frees
// it.
TEST_F(CommandsTest, ToolbarsMenuAndTheInsertFieldsWindow) {
  // The window opens with the designer unless it was closed last time.
  form->N37Click();
  ASSERT_EQ(form->Pan8->isChecked(), !form->InsFieldsWindow.isNull());
  if (form->Pan8->isChecked()) form->Pan2Click(form->Pan8);
  EXPECT_TRUE(form->InsFieldsWindow.isNull());
  form->N37Click();
  EXPECT_FALSE(form->Pan8->isChecked());
  form->Pan2Click(form->Pan8);
  ASSERT_FALSE(form->InsFieldsWindow.isNull());
  QPointer<QWidget> fields = form->InsFieldsWindow.data();
  form->N37Click();
  EXPECT_TRUE(form->Pan8->isChecked());
  form->Pan2Click(form->Pan8);
  EXPECT_FALSE(form->Pan8->isChecked());
  EXPECT_TRUE(fields.isNull());
}

// A double click into the font-name box edits the selected memo's font.
TEST_F(CommandsTest, FontBoxDoubleClickEditsTheFont) {
  Select({page->Objects(0)});
  QWidget* box = form->C2->lineEdit() ? static_cast<QWidget*>(form->C2->lineEdit())
                                      : static_cast<QWidget*>(form->C2);
  Mouse(box, QEvent::MouseButtonDblClick, QPoint(5, 5));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucFontDialog);
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// A report opened on an empty file (one the shell's «Новый...» has just made) can be saved at
// once, and closing it unchanged asks before it is dropped.
TEST_F(CommandsTest, ReportOfAnEmptyFileCanBeSavedAtOnce) {
  const QString file = Scratch(QStringLiteral("new.jqf"));
  {
    QFile empty(file);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  }
  CloseWindow();
  report.ReportFileName = file;
  OpenWindow();
  EXPECT_EQ(form->DocumentName, file);
  EXPECT_TRUE(form->IsModified());
  EXPECT_TRUE(form->N20->isEnabled());
  const size_t before = ui.Calls().size();
  ui.Queue(TUiAnswer::Button(IDCANCEL));
  EXPECT_FALSE(form->FormCloseQuery());
  EXPECT_EQ(ui.Calls().size(), before + 1);
  form->FileBtn3Click();
  EXPECT_TRUE(form->Saved);
  EXPECT_FALSE(form->IsModified());
  EXPECT_GT(QFileInfo(file).size(), 0);
  // A report read from a file that holds one opens unchanged.
  CloseWindow();
  OpenWindow();
  EXPECT_FALSE(form->IsModified());
}

}  // namespace
}  // namespace quarnel::test
