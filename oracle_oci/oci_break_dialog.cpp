#include "oracle_oci/oci_break_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "oracle_oci/oci_database.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

int OCIBreakDelay = 200;

namespace {

std::unique_ptr<TQKOciBreakFrm> g_breakForm;

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

// Drops input for every window but the stop window while events are pumped during a call.
class InputGate final : public QObject {
 public:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (!IsInput(event->type())) return false;
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr) {
      // Input to a window handle: dropped unless it is the stop window's.
      auto* window = qobject_cast<QWindow*>(target);
      return window == nullptr || !g_breakForm || g_breakForm->windowHandle() != window;
    }
    return !g_breakForm || widget->window() != g_breakForm.get();
  }
};

}  // namespace

TQKOciBreakFrm::TQKOciBreakFrm() {
  SetName(QStringLiteral("QKOciBreakFrm"));
  SetCaption(QStringLiteral("Выполнение..."));
  SetFormStyle(fsStayOnTop);
  SetBorderStyle(bsSingle);
  SetBorderIcons({});
  SetKeyPreview(true);
  SetPosition(poScreenCenter);
  SetClientSize(200, 60);
  BitBtn1 = new QPushButton(this);
  BitBtn1->setGeometry(20, 14, 160, 32);
  BitBtn1->setText(QStringLiteral("Остановить !"));
  QFont bold = BitBtn1->font();
  bold.setBold(true);
  BitBtn1->setFont(bold);
  Timer = new QTimer(this);
  QObject::connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  QObject::connect(BitBtn1, &QPushButton::clicked, this,
                   [this] { RunShowingErrors([this] { Button1Click(); }); });
  OnKeyDown = [this](TObject*, quint16& key, TShiftState) { FormKeyDown(key); };
}

TQKOciBreakFrm::~TQKOciBreakFrm() {
  Timer->stop();
  GiveBackWindows();
}

void TQKOciBreakFrm::GiveBackWindows() {
  for (const QPointer<QWidget>& w : disabled_)
    if (w) w->setEnabled(true);
  disabled_.clear();
}

void TQKOciBreakFrm::SetBreakState(bool show, TOCICustomDatabase* database) {
  database_ = database;
  if (wanted_ == show) return;
  if (show && (database == nullptr || !database->Connected())) return;
  wanted_ = show;
  Timer->start(OCIBreakDelay);
}

void TQKOciBreakFrm::TimerTimer() {
  if (isVisible() == wanted_ || IsDestroying()) return;
  if (wanted_) {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == this || !w->isVisible() || !w->isEnabled()) continue;
      w->setEnabled(false);
      disabled_ << w;
    }
    show();
    raise();
    activateWindow();
  } else {
    GiveBackWindows();
    hide();
  }
  Timer->stop();
  OCIPumpMessages();
}

void TQKOciBreakFrm::Button1Click() {
  if (database_ != nullptr) database_->Break();
}

void TQKOciBreakFrm::FormKeyDown(quint16& key) {
  if (key != 27) return;
  key = 0;
  RunShowingErrors([this] { Button1Click(); });
}

void SetBreakState(bool show, TOCICustomDatabase* database) {
  if (database == nullptr || database->IsDestroying()) {
    if (g_breakForm && (database == nullptr || g_breakForm->Database() == database ||
                        g_breakForm->Database() == nullptr)) {
      g_breakForm->GiveBackWindows();
      g_breakForm.reset();
    }
    return;
  }
  if (g_breakForm) g_breakForm->SetBreakState(show, database);
}

void ShowBreakForm(TOCICustomDatabase* database) {
  if (!g_breakForm) g_breakForm = std::make_unique<TQKOciBreakFrm>();
  SetBreakState(true, database);
}

void HideBreakForm(TOCICustomDatabase* database) {
  if (g_breakForm) SetBreakState(false, database);
}

TQKOciBreakFrm* OCIBreakForm() { return g_breakForm.get(); }

void OCIPumpMessages() {
  if (QCoreApplication::instance() == nullptr) return;
  InputGate gate;
  QCoreApplication::instance()->installEventFilter(&gate);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::instance()->removeEventFilter(&gate);
}

}  // namespace quarnel::oci
