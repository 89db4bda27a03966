// Dialog pages in a build, and the page-level events and flags around report pages.
#include <QApplication>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "engine/build/progress_form.h"
#include "engine/model/dialog_control.h"
#include "engine/model/scoped_value.h"
#include "engine/tests/build/build/build_test_support.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

namespace quarnel::test {
namespace {

// A dialog control with an edit box as its platform control; it refuses the text "bad".
class TTestEdit : public TjqControl {
  QUARNEL_OBJECT(TTestEdit, TjqControl)

 public:
  TTestEdit() { PlatformControl = new QLineEdit(jqDialogForm); }
  ~TTestEdit() override { delete PlatformControl; }
  void CheckInput() override {
    if (static_cast<QLineEdit*>(PlatformControl)->text() == u"bad")
      throw EConvertError(QStringLiteral("%1: так нельзя").arg(Name));
  }
};

class DialogsBuild : public BuildTest {
 protected:
  // The report is read back after the build: its classes must be known.
  DialogsBuild() { jqRegisterControl(jqViewClassOf<TTestEdit>(), nullptr, QStringLiteral("Edit")); }
  ~DialogsBuild() override { jqUnRegisterObject(jqViewClassOf<TTestEdit>()); }

  // A dialog page with one edit and the given script, then a report page printing [Answer].
  void MakeReport(const QString& dialogScript) {
    TjqPage* dialog = AddPage();
    dialog->PageKind = ptDialog;
    dialog->Script.SetText(dialogScript);
    auto edit = std::make_unique<TTestEdit>();
    edit->Name = QStringLiteral("Edit1");
    edit->SetBounds(10, 10, 100, 20);
    dialog->Add(std::move(edit));
    TjqPage* page = AddPage();
    AddBand(page, btReportTitle, QStringLiteral("Title"), 20, 20);
    AddMemo(page, QStringLiteral("M"), 20, 20, 300, 18, QStringLiteral("[Answer]"));
  }
};

TEST_F(DialogsBuild, ScriptResultDecidesWithoutShowingTheWindow) {
  struct Row {
    const char* name;
    const char* script;
    bool result;
    QStringList printed;
  } rows[] = {
      {"ok", "begin Answer := 'да'; ModalResult := mrOk end", true, {"да"}},
      {"cancel", "begin Answer := 'нет'; ModalResult := mrCancel end", false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    report->Pages->Clear();
    MakeReport(QString::fromUtf8(row.script));
    bool shown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget())) {
        shown = true;
        form->SetModalResult(mrCancel);
      }
    });
    closer.start(10);
    EXPECT_EQ(report->PrepareReport(), row.result);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Texts(Decode(), QStringLiteral("M")), row.printed);
    EXPECT_EQ(MessageBoxes(), 0);
    QApplication::processEvents();
  }
}

TEST_F(DialogsBuild, WindowIsShownWhenTheScriptLeavesTheResult) {
  MakeReport(QStringLiteral("Answer := 'окно'"));
  QString caption;
  // Closes the dialog once it is up.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget())) {
      caption = form->Caption();
      form->SetModalResult(mrOk);
    }
  });
  closer.start(10);
  report->Pages->Pages(0)->FormCaption = QStringLiteral("Параметры");
  EXPECT_TRUE(report->PrepareReport());
  EXPECT_EQ(caption, QStringLiteral("Параметры"));
  EXPECT_EQ(Texts(Decode(), QStringLiteral("M")), QStringList{QStringLiteral("окно")});
  // The edit went back to the hidden dialog form with the page window gone.
  EXPECT_EQ(dynamic_cast<TjqControl*>(report->FindObject(QStringLiteral("Edit1")))
                ->PlatformControl->parentWidget(),
            jqDialogForm);
}

// Input a control cannot use keeps the page open with the control's message when OK is
// pressed; Cancel is never refused.
TEST_F(DialogsBuild, RefusedInputKeepsThePageOpen) {
  for (const int last : {int(mrOk), int(mrCancel)}) {
    SCOPED_TRACE(last);
    report->Pages->Clear();
    MakeReport(QStringLiteral("Answer := 'окно'"));
    auto* edit = static_cast<QLineEdit*>(
        dynamic_cast<TjqControl*>(report->FindObject(QStringLiteral("Edit1")))->PlatformControl);
    const int before = MessageBoxes();
    int step = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
      if (!form || !form->isVisible()) return;
      if (step == 0) {
        edit->setText(QStringLiteral("bad"));
        form->SetModalResult(mrOk);
      } else if (step == 1) {
        // Still open, with the message shown once.
        EXPECT_EQ(MessageBoxes(), before + 1);
        if (last == mrOk) edit->setText(QStringLiteral("good"));
        form->SetModalResult(last);
      }
      ++step;
    });
    user.start(10);
    EXPECT_EQ(report->PrepareReport(), last == mrOk);
    EXPECT_EQ(step, 2);
    ASSERT_EQ(MessageBoxes(), before + 1);
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("Edit1: так нельзя")))
        << LastMessage().toStdString();
    QApplication::processEvents();
  }
}

// Leaving the program while a build waits on its dialog page asks only the page: the build's
// progress window, hidden meanwhile, shows no work to stop, and the page then ends as Cancel
// ends it.
TEST_F(DialogsBuild, LeavingWhileThePageStandsAsksNothingMore) {
  MakeReport(QStringLiteral("Answer := 'окно'"));
  TjqProgressForm* progress = jqProgress();
  ASSERT_NE(progress, nullptr);
  const TjqScopedValue<bool> shown(report->ShowProgress, true);
  const int before = MessageBoxes();
  bool asked = false, leaves = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* page = dynamic_cast<TForm*>(QApplication::activeModalWidget());
    if (!page || page == progress || !page->isVisible() || asked) return;
    asked = true;
    leaves = page->CloseQuery() && progress->CloseQuery();
    page->SetModalResult(mrCancel);
  });
  user.start(10);
  EXPECT_FALSE(report->PrepareReport());
  EXPECT_TRUE(asked);
  EXPECT_TRUE(leaves);
  EXPECT_EQ(MessageBoxes(), before);
}

// An endless loop in a dialog page's script, of any kind, stops at Отмена: the progress window
// comes up over the page while the script runs, whether the build shows it or not; the page
// never shows and nothing is built or told.
TEST_F(DialogsBuild, AnEndlessLoopInThePageScriptStopsAtCancel) {
  TjqProgressForm* progress = jqProgress();
  ASSERT_NE(progress, nullptr);
  const struct {
    const char* loop;
    bool window;
    bool pageShows;  // an invisible page only runs its script
  } cases[] = {{"while 1 do x := 1", true, true},    {"while 1 do ShowBand('Title')", true, true},
               {"while 1 do NewPage", true, true},   {"while 1 do CurY := 5", true, true},
               {"while 1 do x := 1", false, true},   {"while 1 do x := 1", false, false}};
  for (const auto& [loop, window, pageShows] : cases) {
    {
      SCOPED_TRACE(std::string(loop) + (window ? ", with the window" : ", without it") +
                   (pageShows ? "" : ", invisible page"));
      report->Pages->Clear();
      MakeReport(QStringLiteral("begin Started := 1; %1 end").arg(QString::fromUtf8(loop)));
      report->Pages->Pages(0)->Visible = pageShows;
      const TjqScopedValue<bool> shown(report->ShowProgress, window);
      jqVariables->SetVariable(QStringLiteral("Started"), 0);
      const int before = MessageBoxes();
      bool pageShown = false, cancelled = false;
      QElapsedTimer clock;
      clock.start();
      QTimer user;
      QObject::connect(&user, &QTimer::timeout, [&] {
        auto* modal = QApplication::activeModalWidget();
        if (modal && modal != progress && modal->isVisible()) {
          pageShown = true;
          dynamic_cast<TForm*>(modal)->SetModalResult(mrCancel);
        }
        // Nothing offered a way out: the test ends the loop itself, and fails.
        if (clock.elapsed() > 10000) report->StopRequested = true;
        const Variant* started = jqVariables->FindVariable(QStringLiteral("Started"));
        if (cancelled || !started || *started != Variant(1) || !progress->isVisible()) return;
        cancelled = true;
        QTest::keyClick(progress, Qt::Key_Escape);
      });
      user.start(10);
      EXPECT_FALSE(report->PrepareReport());
      EXPECT_TRUE(cancelled);
      EXPECT_LT(clock.elapsed(), 5000);
      EXPECT_FALSE(pageShown);
      EXPECT_FALSE(progress->isVisible());
      EXPECT_EQ(report->PreparedPages->Count(), 0);
      EXPECT_EQ(MessageBoxes(), before);
    }
  }
}

// A window of the size a form or a script may ask for would take gigabytes off the screen: the
// page keeps it to the screen and says so, naming itself.
TEST_F(DialogsBuild, WindowStaysOnTheScreenWhateverTheSizeAskedFor) {
  MakeReport(QStringLiteral("Answer := 'окно'"));
  TjqPage* dialog = report->Pages->Pages(0);
  dialog->Name = QStringLiteral("Dialog1");
  const QSize screen(Screen().Width(), Screen().Height());
  ASSERT_GT(screen.width(), 0);
  const int before = MessageBoxes();
  dialog->SetPropValue(QStringLiteral("Width"), 30000);
  dialog->SetPropValue(QStringLiteral("HEIGHT"), 30000);
  EXPECT_EQ(dialog->FormWidth, screen.width());
  EXPECT_EQ(dialog->FormHeight, screen.height());
  EXPECT_EQ(dialog->FormLeft, 0);
  EXPECT_EQ(dialog->FormTop, 0);
  ASSERT_EQ(MessageBoxes(), before + 2);
  EXPECT_EQ(ui.Calls().back().Text,
            QStringLiteral("Dialog1: значения Height, Top ограничены размерами экрана (%1 × %2)")
                .arg(screen.width())
                .arg(screen.height()));
  QSize shown;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget())) {
      shown = form->size();  // inside its frame
      form->SetModalResult(mrOk);
    }
  });
  closer.start(10);
  EXPECT_TRUE(report->PrepareReport());
  EXPECT_LE(shown.width(), screen.width());
  EXPECT_LE(shown.height(), screen.height());
  EXPECT_GT(shown.width(), 0);
}

TEST_F(DialogsBuild, PageEventsComeOncePerPreparedPage) {
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("Data"), 100, 300, QStringLiteral("7"));
  AddMemo(page, QStringLiteral("R"), 20, 100, 100, 18, QStringLiteral("[LINE#]"));
  TjqBandView* footer = AddBand(page, btPageFooter, QStringLiteral("Footer"), 500, 20);
  footer->Flags = bfOnLastPage;
  AddMemo(page, QStringLiteral("F"), 20, 500, 100, 18, QStringLiteral("[PAGE#]"));
  QStringList events;
  report->OnBeginPage = [&](int n) { events << QStringLiteral("begin %1").arg(n); };
  report->OnEndPage = [&](int n) { events << QStringLiteral("end %1").arg(n); };
  int docEvents = 0;
  report->OnBeginDoc = [&] { ++docEvents; };
  report->OnEndDoc = [&] { docEvents += 10; };
  ASSERT_TRUE(report->PrepareReport());
  const int pages = report->PreparedPages->Count();
  ASSERT_GT(pages, 2);
  QStringList expected;
  for (int i = 0; i < pages; ++i)
    expected << QStringLiteral("begin %1").arg(i) << QStringLiteral("end %1").arg(i);
  EXPECT_EQ(events, expected);
  EXPECT_EQ(docEvents, 11);
  // Without OnFirstPage the first page has no footer; the last one has it (OnLastPage).
  QStringList footers = Texts(Decode(), QStringLiteral("F"));
  EXPECT_EQ(footers.first(), QStringLiteral("2"));
  EXPECT_EQ(footers.last(), QString::number(pages));
  EXPECT_EQ(footers.size(), pages - 1);
}

TEST_F(DialogsBuild, InvisiblePageScriptMayShowIt) {
  TjqPage* hidden = AddPage();
  hidden->Visible = false;
  hidden->Script.SetText(QStringLiteral("Page1.Visible := True"));
  AddBand(hidden, btReportTitle, QStringLiteral("Title"), 20, 20);
  AddMemo(hidden, QStringLiteral("M"), 20, 20, 100, 18, QStringLiteral("shown"));
  TjqPage* never = AddPage();
  never->Visible = false;
  AddBand(never, btReportTitle, QStringLiteral("Title2"), 20, 20);
  AddMemo(never, QStringLiteral("N"), 20, 20, 100, 18, QStringLiteral("never"));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  EXPECT_EQ(Texts(items, QStringLiteral("M")), QStringList{QStringLiteral("shown")});
  EXPECT_TRUE(Texts(items, QStringLiteral("N")).isEmpty());
}

TEST_F(DialogsBuild, EmptyMasterSkipsThePageUnlessPrintIfEmpty) {
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT name FROM customers WHERE customer_id < 0"));
  TjqPage* page = AddPage();
  AddBand(page, btReportTitle, QStringLiteral("Title"), 20, 20);
  AddMemo(page, QStringLiteral("T"), 20, 20, 100, 18, QStringLiteral("title"));
  AddBand(page, btMasterData, QStringLiteral("Data"), 100, 18, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("R"), 20, 100, 100, 18, QStringLiteral("[Q.name]"));
  report->PrintIfEmpty = false;
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(report->PreparedPages->Count(), 0);
  report->PrintIfEmpty = true;
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(Texts(Decode(), QStringLiteral("T")), QStringList{QStringLiteral("title")});
}

}  // namespace
}  // namespace quarnel::test
