// A page header whose script asks for a new page, previewed from the designer on a real X
// server by mouse and keys: the build is refused with a message naming the band, and the
// designer stays open with the author's unsaved change.
#include <QApplication>

#include "designer/tests/designer_test_support.h"
#include "designer/tests/x11/x11_session.h"
#include "engine/build/build_driver.h"
#include "engine/build/progress_form.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"

namespace quarnel::test {
namespace {

const char* const kPageBreakChildVariable = "QUARNEL_X11_PAGE_BREAK_CHILD";

class PageBreakChild : public DesignerTestBase {
 public:
  void Run() {
    jqRegisterBuildDriver();
    // The report here has no form to own it; the build looks its names up in one.
    const auto savedOwner = jqModelLinks.ReportOwner;
    jqModelLinks.ReportOwner = [this](TjqReport*) { return &owner; };
    TjqPage* page = report.Pages->Pages(report.Pages->Add());
    auto header = std::make_unique<TjqBandView>();
    header->Name = QStringLiteral("PageHeader1");
    header->SetBandType(btPageHeader);
    header->SetBounds(0, 40, 700, 40);
    header->Flags = 0x10;  // on the first page too
    header->Script.SetText(QStringLiteral("NewPage"));
    page->Add(std::move(header));
    memo = AddMemo(page, QStringLiteral("Memo1"), 20, 50, 160, 20);
    memo->Memo.SetText(QStringLiteral("Заголовок"));
    form = std::make_unique<TjqDesignerForm>(true);
    ASSERT_TRUE(ShowDesigner(*form));
    form->SetModified(false);
    AnswerQuestions([this](const QString& question) { Answer(question); });
    form.reset();
    jqCurrentDesigner = nullptr;
    jqModelLinks.ReportOwner = savedOwner;
  }

 private:
  void TestBody() override {}

  void Answer(const QString& what) {
    if (what == u"memo") {
      Say(ScreenPoint(form->Surface->mapToGlobal(QPoint(memo->Left + 60, memo->Top + 10))));
    } else if (what == u"state") {
      // The designer as the author left it, and what the build told.
      memo = dynamic_cast<TjqMemoView*>(report.FindObject(QStringLiteral("Memo1")));
      QStringList told;
      for (const TUiCall& call : ui.Calls())
        if (call.Kind == ucMessageBox) told << call.Text;
      Say(QStringLiteral("%1 %2 %3|%4")
              .arg(form->isVisible())
              .arg(form->IsModified())
              .arg(memo ? memo->Left : -1)
              .arg(told.join(u' ').replace(u'\r', u' ')));
    } else {
      Say(QStringLiteral("unknown"));
    }
  }

  TComponent owner;
  std::unique_ptr<TjqDesignerForm> form;
  TjqMemoView* memo = nullptr;
};

TEST(PageBreakChild, Run) {
  if (!qEnvironmentVariableIsSet(kPageBreakChildVariable))
    GTEST_SKIP() << "the X11 tests' child part";
  PageBreakChild child;
  child.Run();
}

TEST(PageBreak, APageHeaderAskingForANewPageLeavesTheDesignerWithItsWork) {
  X11Session x;
  ASSERT_NO_FATAL_FAILURE(x.StartServer());
  ASSERT_NO_FATAL_FAILURE(
      x.StartChild(kPageBreakChildVariable, QStringLiteral("PageBreakChild.Run")));
  // The author moves the memo one pixel to the right: unsaved work.
  x.ClickAt(x.Ask("memo"));
  x.Key(QStringLiteral("ctrl+Right"));
  const QString before = x.Ask("state");
  ASSERT_TRUE(before.startsWith(QStringLiteral("1 1 21|"))) << before.toStdString();
  x.Key(QStringLiteral("ctrl+p"));
  // The build runs once the click arrives: asked until it has told something.
  const QString after = x.AskUntil("state", [](const QString& a) { return !a.endsWith(u'|'); });
  EXPECT_TRUE(after.startsWith(QStringLiteral("1 1 21|"))) << after.toStdString();
  EXPECT_TRUE(after.contains(QStringLiteral("Бэнд PageHeader1 входит в оформление каждой страницы")))
      << after.toStdString();
  x.Finish();
}

}  // namespace
}  // namespace quarnel::test
