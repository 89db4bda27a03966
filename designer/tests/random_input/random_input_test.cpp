// A random user at the designer and the preview: clicks, drags, double clicks, keys, wheel turns
// and text on whatever window is in front, dialogs opened by that input and closed again. The
// run must end without a crash, a hang or a sanitizer report. QUARNEL_RANDOM_ACTIONS sets the
// number of actions per test, QUARNEL_RANDOM_SEED the seed (without it a few known seeds run
// too); a stalled run is aborted with the last action named.
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "designer/insp_form.h"
#include "designer/tests/designer_test_support.h"
#include "engine/build/build_driver.h"
#include "engine/build/progress_form.h"
#include "engine/files/prepared_pages.h"
#include "engine/model/registries.h"
#include "engine/preview/preview_form.h"
#include "engine/views/line_view.h"

namespace quarnel::test {
namespace {

int EnvNumber(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

// Ends the process when no action was taken for a while: a handler that never returns.
class TStallWatch final {
 public:
  explicit TStallWatch(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
  ~TStallWatch() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Step(int action, const char* what) {
    what_.store(what);
    progress_.store(action);
  }

 private:
  void Watch() {
    int last = -1;
    auto since = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    // Looks every 200 ms; the end of the run wakes it at once.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; })) {
      const int now = progress_.load();
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > limit_) {
        std::fprintf(stderr, "random input stalled after action %d: %s\n", now, what_.load());
        std::abort();
      }
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;  // under mutex_
  std::atomic<int> progress_{0};
  std::atomic<const char*> what_{""};
  std::thread thread_;
};

// The random user. Each action runs from its own zero timer, scheduled before the action starts,
// so that input goes on inside the modal loops the action opens.
class TRandomUser final : public QObject {
 public:
  TRandomUser(unsigned seed, int actions)
      : random_(seed), actions_(actions), watch_(std::chrono::seconds(120)) {}

  void Start() { Schedule(); }
  bool Finished() const { return done_ >= actions_; }
  int Done() const { return done_; }
  int Dialogs() const { return dialogs_; }
  int Previews() const { return previews_; }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  void Schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
      scheduled_ = false;
      Tick();
    });
  }

  static bool Usable(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->window()->windowHandle();
  }

  void Tick() {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = QApplication::activeModalWidget();
    if (Finished()) {
      // Winding down: everything in front is closed, down to the designer.
      if (popup || modal) Schedule();
      if (popup) {
        popup->close();
      } else if (auto* designer = qobject_cast<TjqDesignerForm*>(modal)) {
        designer->SetModified(false);
        designer->SetModalResult(mrCancel);
      } else if (auto* form = qobject_cast<TForm*>(modal)) {
        form->Close();
        if (form->IsModal()) form->SetModalResult(mrCancel);
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      }
      return;
    }
    Schedule();
    if (!popup && !modal) return;  // between windows: the test opens the next one
    ++done_;
    if (modal != lastModal_) {
      lastModal_ = modal;
      if (qobject_cast<TjqPreviewForm*>(modal)) {
        ++previews_;
      } else if (!qobject_cast<TjqDesignerForm*>(modal)) {
        ++dialogs_;
      }
    }
    if (popup) {
      OnPopup(popup);
    } else if (auto* designer = qobject_cast<TjqDesignerForm*>(modal)) {
      OnDesigner(designer);
    } else if (auto* preview = qobject_cast<TjqPreviewForm*>(modal)) {
      OnPreview(preview);
    } else {
      OnDialog(modal);
    }
  }

  void Step(const char* what) { watch_.Step(done_, what); }

  void OnPopup(QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    if (menu && Chance(60)) {
      const QList<QAction*> actions = menu->actions();
      if (!actions.isEmpty()) {
        QAction* action = actions[Pick(int(actions.size()))];
        const QRect r = menu->actionGeometry(action);
        if (!r.isEmpty()) {
          Step("menu item");
          QTest::mouseClick(menu, Qt::LeftButton, {}, r.center());
          return;
        }
      }
    }
    Step("popup escape");
    popup->close();
  }

  void OnDesigner(TjqDesignerForm* designer) {
    const int what = Pick(100);
    if (what < 45) {
      OnArea(designer->Surface, "surface");
    } else if (what < 60) {
      Key(designer);
    } else if (what < 85) {
      ClickAny(designer);
    } else if (what < 90 && designer->InspForm) {
      OnArea(designer->InspForm, "inspector");
    } else if (what < 92) {
      Step("preview key");
      QKeyEvent key(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
      QApplication::sendEvent(designer, &key);
    } else {
      OnArea(designer, "designer window");
    }
  }

  void OnPreview(TjqPreviewForm* preview) {
    if (Chance(2)) {
      Step("preview close");
      preview->Close();
      return;
    }
    const int what = Pick(100);
    if (what < 50) {
      OnArea(preview->PageBox, "page box");
    } else if (what < 75) {
      Key(preview);
    } else {
      ClickAny(preview);
    }
  }

  void OnDialog(QWidget* dialog) {
    if (Chance(8)) {
      Step("dialog close");
      if (Chance(50)) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
      } else if (auto* form = qobject_cast<TForm*>(dialog)) {
        form->Close();
      } else if (auto* d = qobject_cast<QDialog*>(dialog)) {
        d->reject();
      }
      return;
    }
    if (Chance(70)) {
      ClickAny(dialog);
    } else {
      Key(dialog);
    }
  }

  // A click on any control of the window, now and then followed by some text.
  void ClickAny(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (Usable(w) && w->width() > 0 && w->height() > 0) controls << w;
    }
    if (controls.isEmpty()) return;
    QPointer<QWidget> w = controls[Pick(int(controls.size()))];
    const QPoint at(Pick(w->width()), Pick(w->height()));
    if (Chance(10)) {
      Step("double click");
      QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    } else if (Chance(10)) {
      Step("right click");
      QTest::mouseClick(w, Qt::RightButton, {}, at);
    } else {
      Step("click");
      QTest::mouseClick(w, Qt::LeftButton, {}, at);
    }
    if (Usable(w) && Chance(30)) Type(w);
  }

  Qt::KeyboardModifiers Modifiers() {
    static const Qt::KeyboardModifiers kinds[] = {
        Qt::NoModifier,    Qt::NoModifier,      Qt::NoModifier,
        Qt::ShiftModifier, Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier,
        Qt::AltModifier};
    return kinds[Pick(int(std::size(kinds)))];
  }

  void Key(QWidget* window) {
    static const Qt::Key keys[] = {
        Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,       Qt::Key_Down,   Qt::Key_Delete,
        Qt::Key_Insert, Qt::Key_Tab,    Qt::Key_Return,   Qt::Key_Escape, Qt::Key_Home,
        Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Space,  Qt::Key_Backspace,
        Qt::Key_F1,     Qt::Key_F2,     Qt::Key_F3,       Qt::Key_F4,     Qt::Key_F5,
        Qt::Key_F6,     Qt::Key_F7,     Qt::Key_F8,       Qt::Key_F9,     Qt::Key_F10,
        Qt::Key_F11,    Qt::Key_F12,    Qt::Key_A,        Qt::Key_C,      Qt::Key_V,
        Qt::Key_X,      Qt::Key_Z,      Qt::Key_Y,        Qt::Key_D,      Qt::Key_G,
        Qt::Key_1,      Qt::Key_Plus,   Qt::Key_Minus,    Qt::Key_Period};
    QWidget* target = window->focusWidget();
    if (!Usable(target) || target->window() != window) target = window;
    const Qt::Key key = keys[Pick(int(std::size(keys)))];
    const Qt::KeyboardModifiers mods = Modifiers();
    // Letters, digits and signs carry their text unless a modifier other than Shift is down.
    QString text;
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(mods & ~Qt::ShiftModifier)) {
      const QChar c = QChar(int(key));
      text = mods & Qt::ShiftModifier ? QString(c) : QString(c.toLower());
    }
    Step("key");
    QPointer<QWidget> w = target;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    if (!w) return;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
  }

  void Type(QWidget* w) {
    static const char* texts[] = {"1",      "0",         "-5", "12.5", "1e5", "abc",
                                  "[DATE]", "999999999", "(",  "'",    "",    "Мемо"};
    Step("type");
    QPointer<QWidget> target = w;
    for (QChar c : QString::fromUtf8(texts[Pick(int(std::size(texts)))])) {
      if (!target) return;
      const Qt::Key key = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      if (!target) return;
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &release);
    }
  }

  // Mouse work on an area: clicks, double clicks, drags with any button, moves and wheel turns.
  void OnArea(QWidget* area, const char* name) {
    QPointer<QWidget> w = area;
    if (!Usable(w)) return;
    const auto point = [&] {
      return QPoint(Pick(std::max(w->width(), 1)), Pick(std::max(w->height(), 1)));
    };
    const int what = Pick(100);
    const Qt::KeyboardModifiers mods = Modifiers();
    Step(name);
    if (what < 35) {
      QTest::mouseClick(w, Chance(85) ? Qt::LeftButton : Qt::RightButton, mods, point());
    } else if (what < 45) {
      QTest::mouseDClick(w, Qt::LeftButton, mods, point());
    } else if (what < 80) {
      const Qt::MouseButton button = Chance(90) ? Qt::LeftButton : Qt::RightButton;
      QTest::mousePress(w, button, mods, point());
      for (int i = Pick(6); i >= 0 && Usable(w); --i) {
        const QPoint at = point();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                         button, mods);
        QApplication::sendEvent(w, &move);
      }
      if (Usable(w)) QTest::mouseRelease(w, button, mods, point());
    } else if (what < 92) {
      const QPoint at = point();
      QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                       Qt::NoButton, mods);
      QApplication::sendEvent(w, &move);
    } else {
      const QPoint at = point();
      QWheelEvent wheel(QPointF(at), w->mapToGlobal(QPointF(at)), QPoint(),
                        QPoint(0, Chance(50) ? 120 : -120), Qt::NoButton, mods, Qt::NoScrollPhase,
                        false);
      QApplication::sendEvent(w, &wheel);
    }
  }

  std::mt19937 random_;
  int actions_;
  int done_ = 0;
  int dialogs_ = 0;
  int previews_ = 0;
  bool scheduled_ = false;
  QPointer<QWidget> lastModal_;
  TStallWatch watch_;
};

class RandomInputTest : public DesignerTestBase {
 protected:
  RandomInputTest() {
    jqRegisterBuildDriver();
    jqRegisterProgressForm();
    jqRegisterPreview();
    designed->SetName(QStringLiteral("Report1"));
    designed->ShowProgress = false;
    jqCurReport = designed;
    designed->Pages->Add();
    TjqPage* page = designed->Pages->Pages(0);
    AddBand(page, QStringLiteral("ReportTitle1"), btReportTitle, 20, 60, QString());
    AddBand(page, QStringLiteral("MasterData1"), btMasterData, 100, 40, QStringLiteral("5"));
    AddMemo(page, QStringLiteral("Memo1"), 30, 30, 200, 30)->Memo.Add(QStringLiteral("Title"));
    AddMemo(page, QStringLiteral("Memo2"), 30, 105, 150, 20)->Memo.Add(QStringLiteral("[LINE#]"));
    AddMemo(page, QStringLiteral("Memo3"), 200, 105, 150, 20)
        ->Memo.Add(QStringLiteral("[LINE# * 1.5]"));
    auto line = std::make_unique<TjqLineView>();
    line->Name = QStringLiteral("Line1");
    line->SetBounds(30, 135, 300, 0);
    page->Add(std::move(line));
  }

  static void AddBand(TjqPage* page, const QString& name, int type, int top, int height,
                      const QString& records) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = name;
    band->SetBandType(type);
    band->SetBounds(0, top, 700, height);
    band->FormatStr = records;
    page->Add(std::move(band));
  }

  // Opens the window with open until the random user has done its actions in it and in what
  // it opened, then reports the figures of the run. Without a seed asked for, the usual seed
  // runs in full, then the seeds that once found faults in the designer, each a sixth as long:
  // other first steps for half the time again.
  void Run(const char* what, unsigned runSeed, const std::function<void()>& open) {
    if (seedAsked) return RunSeed(what, runSeed, actions, open);
    RunSeed(what, runSeed, actions, open);
    for (const unsigned more : {5047u, 5137u, 5151u})
      RunSeed(what, runSeed - seed + more, std::max(1, actions / 6), open);
  }

  void RunSeed(const char* what, unsigned runSeed, int runActions,
               const std::function<void()>& open) {
    TRandomUser user(runSeed, runActions);
    QElapsedTimer clock;
    clock.start();
    while (!user.Finished()) {
      user.Start();
      open();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("%s: %d actions, %d dialogs, %d previews in %s s (seed %u)\n", what, user.Done(),
                user.Dialogs(), user.Previews(),
                QByteArray::number(clock.elapsed() / 1000.0, 'f', 1).constData(), runSeed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }

  TComponent owner;
  TjqReport* designed = new TjqReport(&owner);
  const bool seedAsked = EnvNumber("QUARNEL_RANDOM_SEED", 0) > 0;
  const unsigned seed = unsigned(EnvNumber("QUARNEL_RANDOM_SEED", 72));
  const int actions = EnvNumber("QUARNEL_RANDOM_ACTIONS", 600);
};

TEST_F(RandomInputTest, DesignerSurvivesRandomInput) {
  Run("designer", seed, [this] { designed->DesignReport(); });
}

TEST_F(RandomInputTest, PreviewSurvivesRandomInput) {
  designed->ModalPreview = true;
  ASSERT_TRUE(designed->PrepareReport()) << jqLoadErrorMessage.toStdString();
  ASSERT_GT(designed->PreparedPages->Count(), 0);
  Run("preview", seed + 1, [this] {
    // The preview takes the pages with it: every opening builds them again.
    if (designed->PrepareReport()) designed->ShowPreparedReport();
  });
}

}  // namespace
}  // namespace quarnel::test
