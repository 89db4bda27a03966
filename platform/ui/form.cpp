#include "platform/ui/form.h"

#include <algorithm>
#include <vector>

#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QTimer>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace quarnel {

namespace {

// The window manager's request to close the main window (the close box), heard on X11 also
// while a modal window blocks the main window, where Qt drops it: closing the main window ends
// the program, and the modal windows are asked first.
// A child of the application object, so it goes with it and its base takes it off the event
// dispatcher; a later application object in the same process gets a filter of its own.
class TCloseBoxFilter final : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit TCloseBoxFilter(QObject* application) : QObject(application) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    TForm* main = Application().MainForm();
    if (main == nullptr || client->format != 32 || QApplication::activeModalWidget() == nullptr ||
        main->windowHandle() == nullptr || main->winId() != client->window ||
        client->data.data32[0] != DeleteWindowAtom())
      return false;
    QTimer::singleShot(0, main, [main] { RunShowingErrors([main] { main->Close(); }); });
    return true;
  }

 private:
  static xcb_atom_t DeleteWindowAtom() {
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom != XCB_ATOM_NONE) return atom;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return XCB_ATOM_NONE;
    xcb_connection_t* connection = x11->connection();
    static const char kName[] = "WM_DELETE_WINDOW";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
    if (reply != nullptr) atom = reply->atom;
    free(reply);
    return atom;
  }
};

void ListenToTheCloseBox() {
  if (qApp == nullptr) return;
  for (const QObject* child : qApp->children())
    if (dynamic_cast<const TCloseBoxFilter*>(child) != nullptr) return;
  qApp->installNativeEventFilter(new TCloseBoxFilter(qApp));
}

// The forms whose modal loops run, the innermost last.
std::vector<TForm*>& ModalForms() {
  static std::vector<TForm*> forms;
  return forms;
}

void ForgetModal(TForm* form) {
  auto& forms = ModalForms();
  forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

}  // namespace

TForm::TForm(TComponent* owner, QWidget* parent) : QDialog(parent), TComponent(owner) {
  ListenToTheCloseBox();
  ApplyWindowFlags();
  Screen().AddForm(this);
}

TForm::~TForm() {
  if (modalLoop_ != nullptr) modalLoop_->quit();
  ForgetModal(this);
  if (OnDestroy) OnDestroy(this);
  if (keyPreview_) qApp->removeEventFilter(this);
  if (Application().MainForm() == this) Application().SetMainForm(nullptr);
  Screen().RemoveForm(this);
  // Owned components go before the child widgets some of them may refer to.
  DestroyComponents();
}

void TForm::SetName(const QString& name) {
  TComponent::SetName(name);
  setObjectName(name);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  move(left, top);
  SetClientSize(width - (frame.width() - client.width()),
                height - (frame.height() - client.height()));
}

bool TForm::Sizeable() const { return borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin; }

void TForm::SetClientSize(int width, int height) {
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(width, height);
  if (!Sizeable() && isVisible()) setFixedSize(width, height);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
  borderIcons_ = icons;
  ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
  const bool wasVisible = isVisible();
  Qt::WindowFlags flags;
  switch (borderStyle_) {
    case bsNone:
      flags = Qt::Window | Qt::FramelessWindowHint;
      break;
    case bsToolWindow:
    case bsSizeToolWin:
      flags = Qt::Tool | Qt::WindowTitleHint;
      break;
    case bsDialog:
      flags = Qt::Dialog | Qt::WindowTitleHint;
      break;
    default:
      flags = Qt::Window | Qt::WindowTitleHint;
      break;
  }
  if (borderStyle_ != bsNone && borderIcons_.testFlag(biSystemMenu)) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Dialog frames never carry minimise and maximise boxes.
    if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
      if (borderIcons_.testFlag(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
      if (borderIcons_.testFlag(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    }
    if (borderIcons_.testFlag(biHelp)) flags |= Qt::WindowContextHelpButtonHint;
  }
  if (formStyle_ == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (!Sizeable()) flags |= Qt::MSWindowsFixedSizeDialogHint;
  setWindowFlags(flags | Qt::CustomizeWindowHint);
  // A fixed frame takes its size when shown, so that sizes set before stay free to change.
  SetClientSize(width(), height());
  if (wasVisible) show();
}

TWindowState TForm::WindowState() const {
  const Qt::WindowStates state = windowState();
  if (state & Qt::WindowMinimized) return wsMinimized;
  if (state & Qt::WindowMaximized) return wsMaximized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  Qt::WindowStates flags = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == wsMinimized) flags |= Qt::WindowMinimized;
  if (state == wsMaximized) flags |= Qt::WindowMaximized;
  setWindowState(flags);
}

void TForm::SetKeyPreview(bool on) {
  if (on == keyPreview_) return;
  keyPreview_ = on;
  if (on) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

QWidget* TForm::ActiveControl() const {
  QWidget* focus = focusWidget();
  return focus != nullptr && focus != this ? focus : nullptr;
}

void TForm::SetActiveControl(QWidget* control) {
  if (control != nullptr) control->setFocus(Qt::OtherFocusReason);
}

void TForm::ApplyPosition() {
  QRect area;
  QWidget* centreOn = nullptr;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->geometry();
      break;
    case poMainFormCenter:
      centreOn = Application().MainForm();
      break;
    case poOwnerFormCenter:
      centreOn = dynamic_cast<TForm*>(Owner());
      break;
    default:
      return;
  }
  if (centreOn != nullptr && centreOn != this) {
    area = centreOn->frameGeometry();
  } else if (area.isNull()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->geometry();
  }
  const int w = Width();
  const int h = Height();
  move(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2);
}

int TForm::ShowModal() {
  if (isVisible() || IsModal()) {
    throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
  }
  // The program is ending: nothing more is asked.
  if (Application().Terminated()) return mrCancel;
  modalResult_ = mrNone;
  setWindowModality(Qt::ApplicationModal);
  QPointer<TForm> self(this);
  QEventLoop loop;
  modalLoop_ = &loop;
  ModalForms().push_back(this);
  // However the loop is left, the form forgets it and stops being modal: nothing may reach the
  // loop once this frame is gone.
  struct ModalEnd {
    QPointer<TForm> form;
    ~ModalEnd() {
      if (!form) return;
      ForgetModal(form);
      form->modalLoop_ = nullptr;
      form->hide();
      form->setWindowModality(Qt::NonModal);
    }
  } modalEnd{self};
  show();
  raise();
  activateWindow();
  // Modal forms are active while shown, whenever the window system gets round to saying so.
  SetActive(true);
  // The classic loop: handle events until a modal result sticks (the close query may refuse).
  // A result set while showing (by OnShow) ends it at once. A handler's failure that reaches the
  // loop is shown and the form stays usable, as the classic loop did.
  for (;;) {
    if (modalResult_ == mrNone && !Application().Terminated()) {
      try {
        loop.exec();
      } catch (const std::exception& error) {
        if (self) Application().ShowException(error);
      }
    }
    if (!self) return mrCancel;  // freed by a handler while it ran
    if (Application().Terminated()) {
      // The close queries were asked before the program was ended; the form only closes.
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
      try {
        TCloseAction action = caHide;
        if (OnClose) OnClose(this, action);
        if (action == caFree) Release();
      } catch (const std::exception& error) {
        Application().ShowException(error);
      }
      break;
    }
    if (modalResult_ != mrNone) {
      if (CloseModal()) break;
      modalResult_ = mrNone;
    }
  }
  return modalResult_;
}

bool TForm::CloseModal() {
  // A failing handler is shown and keeps the form open, as the classic loop did.
  try {
    if (!CloseQuery()) return false;
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return false;
    if (action == caFree) Release();
    return true;
  } catch (const std::exception& error) {
    Application().ShowException(error);
    return false;
  }
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  // The modal loop looks at the result once the running handler returns.
  if (modalLoop_ != nullptr && result != mrNone) modalLoop_->quit();
}

void TForm::Close() {
  if (IsModal()) {
    SetModalResult(mrCancel);
    return;
  }
  // Closing the main form ends the program; the modal windows over it are asked first, the
  // innermost first (the designer about unsaved changes), and any of them may refuse.
  const bool ending = Application().MainForm() == this;
  if (ending) {
    const std::vector<TForm*> modal = ModalForms();
    for (auto it = modal.rbegin(); it != modal.rend(); ++it) {
      QPointer<TForm> form(*it);
      if (form && !form->CloseQuery()) return;
    }
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (ending && (action == caHide || action == caFree)) Application().Terminate();
  switch (action) {
    case caHide:
      hide();
      break;
    case caMinimize:
      SetWindowState(wsMinimized);
      break;
    case caFree:
      Release();
      break;
    case caNone:
      break;
  }
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TForm::Release() { deleteLater(); }

void TForm::BindModalResult(QAbstractButton* button, int result) {
  connect(button, &QAbstractButton::clicked, this, [this, result] { SetModalResult(result); });
}

void TForm::reject() {
  if (cancelButton_ && cancelButton_->isVisible() && cancelButton_->isEnabled()) {
    cancelButton_->click();
  }
}

void TForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    if (!Sizeable()) setFixedSize(size());
    ApplyPosition();
    if (OnShow) OnShow(this);
  }
  QDialog::showEvent(event);
}

void TForm::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) {
    // A hidden window is no longer active, whether or not the platform says so.
    SetActive(false);
    if (OnHide) OnHide(this);
  }
  QDialog::hideEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
  // The close box: the classic Close decides, the window itself stays until then.
  event->ignore();
  Close();
}

void TForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) SetActive(isActiveWindow());
  QDialog::changeEvent(event);
}

void TForm::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  const TNotifyEvent& handler = active ? OnActivate : OnDeactivate;
  if (handler) handler(this);
}

bool TForm::FirstReceiver(const QWidget* widget) const {
  const QWidget* focus = focusWidget();
  return focus != nullptr ? focus == widget : widget == this;
}

bool TForm::HandleKey(QKeyEvent* event) {
  const TShiftState shift = ShiftStateOf(*event);
  quint16 key = VirtualKeyOf(*event);
  if (event->type() == QEvent::KeyRelease) {
    if (!OnKeyUp || key == 0) return false;
    OnKeyUp(this, key, shift);
    return key == 0;
  }
  if (OnKeyDown && key != 0) {
    OnKeyDown(this, key, shift);
    if (key == 0) return true;
  }
  if (OnKeyPress && !event->text().isEmpty()) {
    QChar c = event->text().front();
    OnKeyPress(this, c);
    if (c.isNull()) return true;
  }
  return false;
}

// The form's handlers see a key first with KeyPreview (through the filter, at the focused
// control); without it only when the form itself has the focus.
void TForm::keyPressEvent(QKeyEvent* event) {
  if (FirstReceiver(this) && HandleKey(event)) return;
  QDialog::keyPressEvent(event);
}

void TForm::keyReleaseEvent(QKeyEvent* event) {
  if (FirstReceiver(this) && HandleKey(event)) return;
  QDialog::keyReleaseEvent(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (keyPreview_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget != this && widget->window() == this && FirstReceiver(widget)) {
      return HandleKey(static_cast<QKeyEvent*>(event));
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quarnel
