// The designer's tool windows on a real X server: a private Xvfb, this executable run again as
// a child on the xcb platform, and xdotool as the user. The child shows the designer and answers
// the parent's questions on its standard output; the parent moves the mouse and types.
#include "designer/color_selector.h"
#include "designer/combo_box.h"
#include "designer/insp_form.h"
#include "designer/memo_form.h"
#include "designer/speed_button.h"
#include "designer/tests/designer_test_support.h"
#include "designer/tests/x11/x11_session.h"

namespace quarnel::test {
namespace {

const char* const kChildVariable = "QUARNEL_X11_CHILD";

int RowOf(TjqInspForm* insp, const QString& name) {
  for (int i = 0; i < insp->RowCount(); ++i) {
    if (insp->RowName(i) == name) return i;
  }
  return -1;
}

// ---- the child: the designer on the X server, answering one question per input line

class X11Child : public DesignerTestBase {
 public:
  void Run() {
    report.Pages->Add();
    memo = AddMemo(report.Pages->Pages(0), QStringLiteral("Memo1"), 20, 20, 120, 20);
    form = std::make_unique<TjqDesignerForm>(true);
    jqCurrentDesigner = form.get();
    form->setGeometry(40, 40, 900, 640);
    form->show();
    static_cast<void>(QTest::qWaitForWindowExposed(form.get()));
    memo->Selected = 1;
    jqSelectedCount = 1;
    form->SelectionChanged();
    insp = form->InspForm;
    insp->move(980, 60);
    static_cast<void>(QTest::qWaitForWindowExposed(insp));

    AnswerQuestions([this](const QString& question) { Answer(question); });
    form.reset();
    jqCurrentDesigner = nullptr;
  }

 private:
  void TestBody() override {}

  // A point of the design surface in screen coordinates.
  QString At(QPoint onSurface) const {
    const QPoint at = form->Surface->mapToGlobal(onSurface);
    return QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
  }

  void Answer(const QString& question) {
    if (question == QLatin1String("edit")) {
      insp->SelectRow(RowOf(insp, QStringLiteral("FrameWidth")));
      Say(Center(insp->Edit1));
    } else if (question == QLatin1String("away")) {
      // A point of the designer window away from the page and the tool windows.
      Say(Center(form->StatusBar1));
    } else if (question == QLatin1String("framewidth")) {
      Say(QString::number(double(memo->FrameWidth)));
    } else if (question == QLatin1String("colorrow")) {
      insp->SelectRow(RowOf(insp, QStringLiteral("FillColor")));
      Say(Center(insp->ComboBtn));
    } else if (question == QLatin1String("popup")) {
      // Shown, and its right and top edges against where the property window places it: the
      // list ends at the grid's right edge and starts under the value.
      QWidget* list = insp->PopupList;
      const int right = insp->mapToGlobal(QPoint(insp->PaintWidth + 2, 0)).x();
      const int top = insp->Edit1->mapToGlobal(QPoint(0, insp->Edit1->height())).y();
      Say(QStringLiteral("%1 %2 %3")
              .arg(list->isVisible())
              .arg(list->geometry().x() + list->geometry().width() - right)
              .arg(list->geometry().y() - top));
    } else if (question == QLatin1String("fontbox")) {
      TjqFontComboBox* box = form->C2;
      Say(QStringLiteral("%1 %2")
              .arg(box->mapToGlobal(QPoint(box->width() - 5, box->height() / 2)).x())
              .arg(box->mapToGlobal(QPoint(box->width() - 5, box->height() / 2)).y()));
    } else if (question == QLatin1String("preview")) {
      TjqFontComboBox* box = form->C2;
      QWidget* preview = box->FontPreview.get();
      const QPoint corner = box->mapToGlobal(QPoint(box->width(), box->height()));
      Say(QStringLiteral("%1 %2 %3")
              .arg(preview && preview->isVisible())
              .arg(preview ? preview->geometry().x() - corner.x() : -1)
              .arg(preview ? preview->geometry().y() - corner.y() : -1));
    } else if (question == QLatin1String("memo")) {
      Say(At(QPoint(memo->Left + 60, memo->Top + 10)));
    } else if (question == QLatin1String("blank")) {
      Say(At(QPoint(400, 300)));
    } else if (question == QLatin1String("selected")) {
      int marked = 0;
      for (TjqView* v : report.Pages->Pages(0)->ObjectPointers()) marked += v->Selected ? 1 : 0;
      Say(QStringLiteral("%1 %2").arg(jqSelectedCount).arg(marked));
    } else if (question == QLatin1String("editor")) {
      // The memo editor that a double click opened, closed as Cancel would.
      Say(QString::number(CancelOpenTextEditors()));
    } else {
      Say(QStringLiteral("unknown"));
    }
  }

  std::unique_ptr<TjqDesignerForm> form;
  TjqInspForm* insp = nullptr;
  TjqMemoView* memo = nullptr;
};

TEST(X11Test, ToolWindows) {
  if (qEnvironmentVariableIsSet(kChildVariable)) {
    X11Child child;
    child.Run();
    return;
  }
  X11Session x;
  ASSERT_NO_FATAL_FAILURE(x.StartServer());
  ASSERT_NO_FATAL_FAILURE(x.StartChild(kChildVariable, QStringLiteral("X11Test.ToolWindows")));

  // A value typed into the property window is committed when the designer is clicked.
  const QString edit = x.Ask("edit");
  x.ClickAt(edit);
  x.Do({QStringLiteral("key"), QStringLiteral("ctrl+a")});
  x.Do({QStringLiteral("type"), QStringLiteral("3")});
  EXPECT_EQ(x.Ask("framewidth"), QStringLiteral("1"));
  x.ClickAt(x.Ask("away"));
  EXPECT_EQ(x.Ask("framewidth"), QStringLiteral("3"));

  // The colour list opens under the value and closes on a click outside it.
  x.ClickAt(x.Ask("colorrow"));
  EXPECT_EQ(x.Ask("popup"), QStringLiteral("1 0 0"));
  x.ClickAt(x.Ask("away"));
  EXPECT_TRUE(x.Ask("popup").startsWith(QLatin1Char('0')));

  // The font list shows its preview at the box's lower right corner and both close on a click
  // outside.
  x.ClickAt(x.Ask("fontbox"));
  EXPECT_EQ(x.Ask("preview"), QStringLiteral("1 0 0"));
  x.ClickAt(x.Ask("away"));
  EXPECT_TRUE(x.Ask("preview").startsWith(QLatin1Char('0')));

  // A double click on the memo opens its editor; once it is closed the next click on the page
  // reaches the page: nothing stays selected.
  const QStringList memo = x.Ask("memo").split(QLatin1Char(' '));
  ASSERT_EQ(memo.size(), 2);
  x.Do({QStringLiteral("mousemove"), memo[0], memo[1]});
  x.Do({QStringLiteral("click"), QStringLiteral("1")});
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("1 1"));
  x.Do({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
        QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
  EXPECT_EQ(x.Ask("editor"), QStringLiteral("1"));
  // Closed, and gone from the screen.
  ASSERT_EQ(x.AskUntil("editor", [](const QString& a) { return a == u"0"; }), QStringLiteral("0"));
  ASSERT_TRUE(x.Sync());
  x.ClickAt(x.Ask("blank"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("0 0"));
  x.ClickAt(x.Ask("memo"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("1 1"));
  x.Finish();
}

}  // namespace
}  // namespace quarnel::test
