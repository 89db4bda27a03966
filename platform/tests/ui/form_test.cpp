#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/tests/ui/ui_test_support.h"
#include "platform/ui/application.h"
#include "platform/ui/data_module.h"
#include "platform/ui/screen.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

// A small OK/Cancel dialog in the way the system's dialogs are built.
class TTestDialog : public TForm {
  QUARNEL_OBJECT(TTestDialog, TForm)

 public:
  explicit TTestDialog(TComponent* owner = nullptr) : TForm(owner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(249, 96);
    E1 = new QLineEdit(this);
    E1->setGeometry(4, 32, 241, 21);
    OK = new QPushButton(QStringLiteral("ОК"), this);
    OK->setGeometry(100, 68, 69, 21);
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Cancel->setGeometry(176, 68, 69, 21);
    BindModalResult(OK, mrOk);
    BindModalResult(Cancel, mrCancel);
    SetCancelButton(Cancel);
  }

  QLineEdit* E1;
  QPushButton* OK;
  QPushButton* Cancel;
};

TEST(Form, QueuedClickAnswersTheModalDialog) {
  TTestDialog dialog;
  QStringList events;
  dialog.OnShow = [&](TObject* sender) {
    EXPECT_EQ(sender, &dialog);
    events << QStringLiteral("show");
  };
  dialog.OnHide = [&](TObject*) { events << QStringLiteral("hide"); };
  dialog.OnActivate = [&](TObject*) { events << QStringLiteral("activate"); };
  dialog.OnDeactivate = [&](TObject*) {
    events << QStringLiteral("deactivate %1").arg(dialog.ModalResult());
  };
  test::WhenModal<TTestDialog>([](TTestDialog* shown) {
    EXPECT_TRUE(shown->IsModal());
    QTest::keyClicks(shown->E1, QStringLiteral("secret"));
    QTest::mouseClick(shown->OK, Qt::LeftButton);
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(dialog.ModalResult(), mrOk);
  EXPECT_EQ(dialog.E1->text(), QStringLiteral("secret"));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.IsModal());
  // The classic dialogs read the modal result when they lose activation.
  EXPECT_EQ(events, (QStringList{QStringLiteral("show"), QStringLiteral("activate"),
                                 QStringLiteral("deactivate 1"), QStringLiteral("hide")}));

  // The same form can be shown again; Escape clicks the cancel button.
  test::WhenModal<TTestDialog>([](TTestDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST(Form, KeysAndCloseBoxEndTheLoopAsClassicDialogsDo) {
  struct Row {
    const char* name;
    std::function<void(TTestDialog*)> act;
    int expected;
  };
  const Row rows[] = {
      {"Enter clicks the default button",
       [](TTestDialog* d) {
         d->E1->setFocus();
         QTest::keyClick(d->E1, Qt::Key_Return);
       },
       mrOk},
      {"close box gives Cancel", [](TTestDialog* d) { d->close(); }, mrCancel},
      {"Close() gives Cancel", [](TTestDialog* d) { d->Close(); }, mrCancel},
      {"QDialog::accept gives OK", [](TTestDialog* d) { d->accept(); }, mrOk},
      {"any modal result", [](TTestDialog* d) { d->SetModalResult(mrRetry); }, mrRetry},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TTestDialog dialog;
    test::WhenModal<TTestDialog>(row.act);
    EXPECT_EQ(dialog.ShowModal(), row.expected);
  }
}

TEST(Form, CloseQueryCanRefuseAndOnCloseCanKeepTheForm) {
  TTestDialog dialog;
  int asked = 0;
  dialog.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
  test::WhenModal<TTestDialog>([&](TTestDialog* shown) {
    QTest::mouseClick(shown->OK, Qt::LeftButton);  // refused: the loop goes on
    QTimer::singleShot(20, shown, [shown] {
      EXPECT_TRUE(shown->isVisible());
      EXPECT_EQ(shown->ModalResult(), mrNone);
      QTest::mouseClick(shown->Cancel, Qt::LeftButton);
    });
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);

  TTestDialog kept;
  int closes = 0;
  kept.OnClose = [&](TObject*, TCloseAction& action) {
    if (++closes == 1) action = caNone;
  };
  test::WhenModal<TTestDialog>([](TTestDialog* shown) {
    shown->SetModalResult(mrOk);
    QTimer::singleShot(20, shown, [shown] { shown->SetModalResult(mrNo); });
  });
  EXPECT_EQ(kept.ShowModal(), mrNo);
  EXPECT_EQ(closes, 2);
}

TEST(Form, AResultSetWhileShowingEndsTheLoopAtOnce) {
  TTestDialog dialog;
  dialog.OnShow = [&](TObject*) { dialog.SetModalResult(mrCancel); };
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(Form, AFailingCloseQueryIsShownAndKeepsTheFormOpen) {
  TScriptedUiService script;
  TUiServiceScope scope(script);
  TTestDialog dialog;
  int asked = 0;
  dialog.OnCloseQuery = [&](TObject*, bool&) {
    if (++asked == 1) throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
  };
  test::WhenModal<TTestDialog>([](TTestDialog* shown) {
    QTest::mouseClick(shown->OK, Qt::LeftButton);
    QTimer::singleShot(20, shown, [shown] { QTest::mouseClick(shown->OK, Qt::LeftButton); });
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(script.Calls().size(), 1u);
  EXPECT_EQ(script.Calls()[0].Text, QStringLiteral("'x' is not a valid integer value."));
}

// The progress window's way: the job starts from the window's own loop, may hide and show the
// window (a dialog page does), and ends it by setting the modal result.
TEST(Form, AJobInsideTheModalLoopEndsItWithoutTheUser) {
  TForm progress;
  progress.SetBorderIcons({});
  bool ranInsideLoop = false;
  QMetaObject::invokeMethod(
      &progress,
      [&] {
        ranInsideLoop = progress.IsModal() && progress.isVisible();
        progress.Hide();
        ProcessMessages();
        progress.Show();
        ProcessMessages();
        EXPECT_TRUE(progress.IsModal());
        progress.SetModalResult(mrOk);
      },
      Qt::QueuedConnection);
  EXPECT_EQ(progress.ShowModal(), mrOk);
  EXPECT_TRUE(ranInsideLoop);
  EXPECT_FALSE(progress.isVisible());
}

TEST(Form, NestedModalFormsReturnInOrder) {
  TTestDialog outer;
  TTestDialog inner(&outer);
  int innerResult = -1;
  QMetaObject::invokeMethod(
      &outer,
      [&] {
        test::WhenModal<TTestDialog>([&](TTestDialog* shown) {
          EXPECT_EQ(shown, &inner);
          QTest::mouseClick(shown->Cancel, Qt::LeftButton);
        });
        innerResult = inner.ShowModal();
        EXPECT_TRUE(outer.IsModal());
        outer.SetModalResult(mrYes);
      },
      Qt::QueuedConnection);
  EXPECT_EQ(outer.ShowModal(), mrYes);
  EXPECT_EQ(innerResult, mrCancel);
}

// A control whose handlers raise when told to, as a failing handler of the system would.
class TRaisingControl final : public QWidget {
 public:
  explicit TRaisingControl(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(4, 4, 60, 20);
  }
  QEvent::Type FailOn = QEvent::None;

 protected:
  void paintEvent(QPaintEvent*) override {
    Fail(QEvent::Paint);
    QPainter(this).fillRect(rect(), Qt::white);
  }
  void mousePressEvent(QMouseEvent*) override { Fail(QEvent::MouseButtonPress); }
  void keyPressEvent(QKeyEvent*) override { Fail(QEvent::KeyPress); }
  void timerEvent(QTimerEvent* event) override {
    killTimer(event->timerId());
    Fail(QEvent::Timer);
  }

 private:
  void Fail(QEvent::Type type) {
    if (type != FailOn) return;
    FailOn = QEvent::None;
    throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
  }
};

// An exception leaving any handler run by the modal loop is shown once; the loop goes on, the
// form stays usable and ends normally, and freeing it afterwards touches nothing that is gone.
TEST(Form, AFailingHandlerInTheModalLoopIsShownOnceAndTheFormStaysUsable) {
  struct Row {
    const char* name;
    QEvent::Type failOn;  // None: the form's OnShow raises
    std::function<void(TRaisingControl*)> trigger;
  };
  const Row rows[] = {
      {"OnShow", QEvent::None, nullptr},
      {"paint", QEvent::Paint, [](TRaisingControl* c) { c->repaint(); }},
      {"mouse", QEvent::MouseButtonPress,
       [](TRaisingControl* c) { QTest::mouseClick(c, Qt::LeftButton); }},
      {"key", QEvent::KeyPress, [](TRaisingControl* c) { QTest::keyClick(c, Qt::Key_A); }},
      {"timer", QEvent::Timer, [](TRaisingControl* c) { c->startTimer(0); }},
      {"button slot", QEvent::None, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TScriptedUiService script;
    TUiServiceScope scope(script);
    auto dialog = std::make_unique<TTestDialog>();
    auto* control = new TRaisingControl(dialog.get());
    auto* failing = new QPushButton(QStringLiteral("!"), dialog.get());
    bool showRaised = false;
    if (QByteArray(row.name) == "OnShow") {
      dialog->OnShow = [&](TObject*) {
        if (showRaised) return;
        showRaised = true;
        throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
      };
    }
    QObject::connect(failing, &QPushButton::clicked, [] {
      throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
    });
    test::WhenModal<TTestDialog>([&](TTestDialog* shown) {
      if (row.trigger) {
        control->FailOn = row.failOn;
        row.trigger(control);
      } else if (QByteArray(row.name) == "button slot") {
        QTest::mouseClick(failing, Qt::LeftButton);
      }
      QTimer::singleShot(30, shown, [shown] {
        EXPECT_TRUE(shown->IsModal());
        QTest::mouseClick(shown->OK, Qt::LeftButton);
      });
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(script.Calls().size(), 1u);
    EXPECT_EQ(script.Calls()[0].Text, QStringLiteral("'x' is not a valid integer value."));
    dialog.reset();
    ProcessMessages();
  }
}

// A failure while an error is being shown (a paint under the error box) is logged, not shown
// again: the boxes never pile up.
TEST(Form, AFailureWhileAnErrorIsShownIsNotShownAgain) {
  TForm form;
  auto* control = new TRaisingControl(&form);
  form.show();
  int shown = 0;
  Application().OnException = [&](const std::exception&) {
    ++shown;
    control->FailOn = QEvent::MouseButtonPress;
    QTest::mouseClick(control, Qt::LeftButton);
  };
  control->FailOn = QEvent::KeyPress;
  QTest::keyClick(control, Qt::Key_A);
  Application().OnException = nullptr;
  EXPECT_EQ(shown, 1);
  form.hide();
}

TEST(Form, ShowingAVisibleFormModallyFails) {
  TTestDialog dialog;
  dialog.Show();
  try {
    dialog.ShowModal();
    FAIL() << "nothing raised";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot make a visible window modal"));
  }
  dialog.Hide();
}

TEST(Form, PositionAndSize) {
  TTestDialog dialog;
  EXPECT_EQ(dialog.ClientWidth(), 249);
  EXPECT_EQ(dialog.ClientHeight(), 96);
  dialog.Show();
  EXPECT_EQ(dialog.Left(), (Screen().Width() - dialog.Width()) / 2);
  EXPECT_EQ(dialog.Top(), (Screen().Height() - dialog.Height()) / 2);
  // A dialog frame keeps its size, but the program may still change it.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  dialog.SetClientSize(300, 120);
  EXPECT_EQ(dialog.ClientWidth(), 300);
  EXPECT_EQ(dialog.minimumSize(), QSize(300, 120));
  dialog.SetBorderStyle(bsSizeable);  // a sizeable frame lets the user resize again
  EXPECT_EQ(dialog.minimumSize(), QSize(0, 0));
  EXPECT_EQ(dialog.ClientWidth(), 300);
  dialog.Hide();

  TForm owner;
  owner.SetBounds(10, 20, 400, 300);
  TForm child(&owner);
  child.SetPosition(poOwnerFormCenter);
  child.SetClientSize(100, 50);
  child.Show();
  EXPECT_EQ(child.Left(), 10 + (400 - child.Width()) / 2);
  EXPECT_EQ(child.Top(), 20 + (300 - child.Height()) / 2);
  child.Hide();
}

TEST(Form, ScreenListsFormsAndDataModulesAndOwnersFreeThem) {
  const int before = Screen().FormCount();
  auto owner = std::make_unique<TForm>();
  owner->SetName(QStringLiteral("jqHolder"));
  QPointer<TForm> child = new TForm(owner.get());
  child->SetName(QStringLiteral("jqChild"));
  auto* component = new TComponent(child.data());
  component->SetName(QStringLiteral("Report1"));
  auto module = std::make_unique<TDataModule>();
  module->SetName(QStringLiteral("Data"));
  auto* table = new TComponent(module.get());
  table->SetName(QStringLiteral("Table1"));

  ASSERT_EQ(Screen().FormCount(), before + 2);
  EXPECT_EQ(Screen().Forms(before), owner.get());
  EXPECT_EQ(Screen().Forms(before + 1), child.data());
  EXPECT_EQ(child->objectName(), QStringLiteral("jqChild"));
  EXPECT_EQ(child->FindComponent(QStringLiteral("report1")), component);
  EXPECT_EQ(owner->FindComponent(QStringLiteral("JQCHILD")), child.data());
  ASSERT_EQ(Screen().DataModuleCount(), 1);
  EXPECT_EQ(Screen().DataModules(0)->FindComponent(QStringLiteral("Table1")), table);
  EXPECT_THROW(Screen().Forms(before + 2), EListError);
  EXPECT_EQ(child->ClassName(), QStringLiteral("TForm"));
  EXPECT_TRUE(child->InheritsFrom(QStringLiteral("TComponent")));

  bool destroyed = false;
  child->OnDestroy = [&](TObject*) { destroyed = true; };
  owner.reset();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(child.isNull());
  EXPECT_EQ(Screen().FormCount(), before);
  module.reset();
  EXPECT_EQ(Screen().DataModuleCount(), 0);
}

TEST(Form, CloseWithCaFreeReleasesTheForm) {
  QPointer<TForm> form = new TForm;
  form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  form->Show();
  form->Close();
  EXPECT_FALSE(form.isNull());  // freed only once the queued events ran
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());

  TForm hidden;
  hidden.Show();
  hidden.Close();
  EXPECT_FALSE(hidden.isVisible());
}

TEST(Form, KeyPreviewSeesKeysBeforeTheFocusedControl) {
  TTestDialog dialog;
  QList<quint16> keys;
  dialog.OnKeyDown = [&](TObject*, quint16& key, TShiftState shift) {
    keys << key;
    if (key == VK_F5 || (key == 'A' && shift == ssCtrl)) key = 0;  // consumed
  };
  dialog.Show();
  dialog.E1->setFocus();

  QTest::keyClick(dialog.E1, Qt::Key_X);
  EXPECT_TRUE(keys.isEmpty());  // without preview the edit alone sees its keys

  dialog.SetKeyPreview(true);
  QTest::keyClick(dialog.E1, Qt::Key_Y);
  QTest::keyClick(dialog.E1, Qt::Key_F5);
  QTest::keyClick(dialog.E1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(keys, (QList<quint16>{'Y', VK_F5, VK_CONTROL, 'A'}));
  EXPECT_EQ(dialog.E1->text(), QStringLiteral("xy"));
  EXPECT_FALSE(dialog.E1->hasSelectedText());  // Ctrl+A was consumed before the edit

  QString typed;
  dialog.OnKeyPress = [&](TObject*, QChar& c) {
    typed += c;
    if (c == u'z') c = QChar();
  };
  QTest::keyClicks(dialog.E1, QStringLiteral("wz"));
  EXPECT_EQ(typed, QStringLiteral("wz"));
  EXPECT_EQ(dialog.E1->text(), QStringLiteral("xyw"));
  dialog.Hide();
}

TEST(Form, VirtualKeysOfQtKeys) {
  struct Row {
    int qtKey;
    Qt::KeyboardModifiers mods;
    quint16 vk;
  };
  const Row rows[] = {
      {Qt::Key_Return, {}, VK_RETURN},
      {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
      {Qt::Key_Escape, {}, VK_ESCAPE},
      {Qt::Key_Delete, {}, VK_DELETE},
      {Qt::Key_PageDown, {}, VK_NEXT},
      {Qt::Key_Left, {}, VK_LEFT},
      {Qt::Key_A, {}, 'A'},
      {Qt::Key_7, {}, '7'},
      {Qt::Key_7, Qt::KeypadModifier, 0x67},
      {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
      {Qt::Key_F1, {}, VK_F1},
      {Qt::Key_F12, {}, VK_F12},
      {Qt::Key_Plus, {}, VK_OEM_PLUS},
      {Qt::Key_Comma, {}, VK_OEM_COMMA},
      {Qt::Key_Pause, {}, VK_PAUSE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.qtKey);
    const QKeyEvent event(QEvent::KeyPress, row.qtKey, row.mods);
    EXPECT_EQ(VirtualKeyOf(event), row.vk);
    if (row.vk != 0 && !(row.mods & Qt::KeypadModifier)) {
      EXPECT_EQ(VirtualKeyOf(QKeyEvent(QEvent::KeyPress, QtKeyOf(row.vk), {})), row.vk);
    }
  }
  const QKeyEvent ctrlShift(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ShiftStateOf(ctrlShift), ssCtrl | ssShift);
}

}  // namespace
}  // namespace quarnel
