#include "components/window_hook.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace quarnel {

namespace {

THookList* g_hookList = nullptr;

const QEvent::Type kReleaseEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TReleaseEvent final : public QEvent {
 public:
  explicit TReleaseEvent(TControlHook* hook) : QEvent(kReleaseEvent), Hook(hook) {}
  TControlHook* Hook;
};

QSize FrameExtra(const QWidget* window) {
  return window->frameGeometry().size() - window->geometry().size();
}

}  // namespace

QEvent::Type TMinMaxQuery::Kind() {
  static const QEvent::Type kind = static_cast<QEvent::Type>(QEvent::registerEventType());
  return kind;
}

void RequeryMinMaxInfo(QWidget* window) {
  THookList* list = THookList::Instance(false);
  if (list == nullptr) return;
  if (TControlHook* hook = list->Find(window)) hook->QueryMinMaxInfo();
}

// The list's receiver of posted release events.
class THookList::Receiver final : public QObject {
 public:
  explicit Receiver(THookList* list) : list_(list) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() != kReleaseEvent) return QObject::event(event);
    try {
      TControlHook* hook = static_cast<TReleaseEvent*>(event)->Hook;
      if (list_->Contains(hook) && hook->Count() == 0) delete hook;
    } catch (const std::exception& e) {
      Application().ShowException(e);
    }
    return true;
  }

 private:
  THookList* list_;
};

THookList::THookList() : receiver_(std::make_unique<Receiver>(this)) {}

THookList::~THookList() {
  while (!hooks_.empty()) delete hooks_.back();  // each leaves the list
}

THookList* THookList::Instance(bool create) {
  if (g_hookList == nullptr && create) g_hookList = new THookList();
  return g_hookList;
}

void THookList::Free() {
  // The control hooks leave the list through g_hookList while it is freed.
  delete g_hookList;
  g_hookList = nullptr;
}

TControlHook* THookList::Find(const QWidget* control) const {
  for (TControlHook* hook : hooks_)
    if (hook->Control() == control) return hook;
  return nullptr;
}

TControlHook* THookList::FindOrCreate(QWidget* control) {
  if (TControlHook* hook = Find(control)) return hook;
  auto hook = std::make_unique<TControlHook>();
  hook->SetControl(control);
  hooks_.push_back(hook.release());
  return hooks_.back();
}

bool THookList::Contains(const TControlHook* hook) const {
  return std::find(hooks_.begin(), hooks_.end(), hook) != hooks_.end();
}

void THookList::PostRelease(TControlHook* hook) {
  QCoreApplication::postEvent(receiver_.get(), new TReleaseEvent(hook));
}

void THookList::Forget(TControlHook* hook) { std::erase(hooks_, hook); }

TControlHook::TControlHook() = default;

TControlHook::~TControlHook() {
  destroying_ = true;
  if (g_hookList != nullptr) g_hookList->Forget(this);
  while (!hooks_.empty()) hooks_.back()->UnhookControl();
  UnhookControl();
  control_ = nullptr;
}

void TControlHook::SetControl(QWidget* control) {
  if (control == control_) return;
  UnhookControl();
  control_ = control;
  if (!hooks_.empty()) HookControl();
}

bool TControlHook::Contains(const TKzWindowHook* hook) const {
  return std::find(hooks_.begin(), hooks_.end(), hook) != hooks_.end();
}

void TControlHook::Add(TKzWindowHook* hook) {
  if (!Contains(hook)) hooks_.push_back(hook);
}

void TControlHook::Remove(TKzWindowHook* hook) {
  std::erase(hooks_, hook);
  if (hooks_.empty()) UnhookControl();
}

void TControlHook::HookControl() {
  if (control_ == nullptr || destroying_ || installed_) return;
  if (const auto* component = dynamic_cast<const TComponent*>(control_.data())) {
    if (component->IsDesigning() || component->IsDestroying()) return;
  }
  baseMinimum_ = control_->minimumSize();
  baseMaximum_ = control_->maximumSize();
  control_->installEventFilter(this);
  installed_ = true;
  QueryMinMaxInfo();
}

void TControlHook::UnhookControl() {
  if (!installed_) return;
  installed_ = false;
  if (control_ == nullptr) return;
  control_->removeEventFilter(this);
  if (control_->isWindow()) {
    control_->setMinimumSize(baseMinimum_);
    control_->setMaximumSize(baseMaximum_);
  }
}

void TControlHook::QueryMinMaxInfo() {
  if (!installed_ || control_ == nullptr || !control_->isWindow() || querying_) return;
  querying_ = true;
  const QSize extra = FrameExtra(control_);
  TMinMaxInfo info;
  info.MaxSize = TPoint(Screen().Width(), Screen().Height());
  info.MaxPosition = TPoint(0, 0);
  info.MinTrackSize =
      TPoint(baseMinimum_.width() + extra.width(), baseMinimum_.height() + extra.height());
  // An unlimited size stays unlimited whatever the frame adds.
  auto outer = [](int client, int frame) {
    return client >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : client + frame;
  };
  auto inner = [](int outerSize, int frame) {
    return outerSize >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX
                                        : std::clamp(outerSize - frame, 0, QWIDGETSIZE_MAX);
  };
  info.MaxTrackSize = TPoint(outer(baseMaximum_.width(), extra.width()),
                             outer(baseMaximum_.height(), extra.height()));
  TMinMaxQuery query(info);
  QCoreApplication::sendEvent(control_, &query);
  if (control_ != nullptr) {
    const TMinMaxInfo& got = query.Info;
    // A maximized window keeps within the answered maximized size as well: a window manager
    // that honours the size hints maximizes it no larger. Its position stays the window
    // manager's: moving a maximized window ends its maximized state.
    const bool maximized = control_->windowState().testFlag(Qt::WindowMaximized);
    const bool placed = got.MaxSize != info.MaxSize || got.MaxPosition != info.MaxPosition;
    TPoint maxOuter = got.MaxTrackSize;
    if (maximized && placed) {
      maxOuter = TPoint(std::min(maxOuter.x(), std::max(got.MaxSize.x(), 0)),
                        std::min(maxOuter.y(), std::max(got.MaxSize.y(), 0)));
    }
    control_->setMinimumSize(std::max(0, got.MinTrackSize.x() - extra.width()),
                             std::max(0, got.MinTrackSize.y() - extra.height()));
    control_->setMaximumSize(inner(maxOuter.x(), extra.width()),
                             inner(maxOuter.y(), extra.height()));
  }
  querying_ = false;
}

bool TControlHook::HasAfterHandlers() const {
  return std::any_of(hooks_.begin(), hooks_.end(),
                     [](const TKzWindowHook* h) { return static_cast<bool>(h->AfterMessage); });
}

void TControlHook::CallHandlers(bool before, TMessage& msg, bool& handled) {
  if (hooks_.empty() || control_ == nullptr || destroying_) return;
  if (const auto* component = dynamic_cast<const TComponent*>(control_.data())) {
    if (component->IsDestroying()) return;
  }
  const std::vector<TKzWindowHook*> visit = hooks_;
  for (auto it = visit.rbegin(); it != visit.rend(); ++it) {
    if (!Contains(*it)) continue;  // unregistered by an earlier handler
    try {
      if (before) {
        (*it)->DoBeforeMessage(msg, handled);
      } else {
        (*it)->DoAfterMessage(msg, handled);
      }
    } catch (const std::exception& e) {
      Application().ShowException(e);
    }
    if (handled || control_ == nullptr) break;
  }
}

bool TControlHook::eventFilter(QObject* watched, QEvent* event) {
  if (watched != control_ || destroying_) return false;
  TMessage msg{event, event->type(), 0};
  bool handled = false;
  CallHandlers(true, msg, handled);
  if (event->type() == QEvent::DeferredDelete) return false;  // the widget goes in any case
  if (handled) return true;
  const bool requery = event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange;
  if (!HasAfterHandlers() && !requery) return false;
  // The widget's own handling now, so that the after-handlers follow it.
  QPointer<QObject> alive(watched);
  msg.Result = static_cast<QObject*>(watched)->event(event) ? 1 : 0;
  if (alive == nullptr) return true;
  handled = false;
  CallHandlers(false, msg, handled);
  if (requery && alive != nullptr) QueryMinMaxInfo();
  return true;
}

TKzWindowHook::TKzWindowHook(TComponent* owner) : TComponent(owner) {}

TKzWindowHook::~TKzWindowHook() {
  SetActive(false);
  SetWinControl(nullptr);
}

QWidget* TKzWindowHook::WinControl() const {
  return controlHook_ != nullptr ? controlHook_->Control() : wanted_.data();
}

void TKzWindowHook::SetActive(bool value) {
  if (value == active_) return;
  if (value) {
    HookControl();
  } else {
    UnhookControl();
  }
}

void TKzWindowHook::HookControl() {
  if (wanted_ != nullptr && !IsDestroying()) {
    TControlHook* hook = THookList::Instance(true)->FindOrCreate(wanted_);
    if (!hook->Contains(this)) {
      hook->Add(this);
      controlHook_ = hook;
    }
    hook->HookControl();
  }
  active_ = true;
}

void TKzWindowHook::UnhookControl() {
  if (controlHook_ != nullptr) {
    TControlHook* hook = controlHook_;
    controlHook_ = nullptr;
    hook->Remove(this);
    // A control hook nobody uses any more is freed later, outside the event that got here.
    THookList* list = THookList::Instance(false);
    if (hook->Count() == 0 && list != nullptr && list->Contains(hook)) list->PostRelease(hook);
  }
  active_ = false;
}

void TKzWindowHook::SetWinControl(QWidget* value) {
  if (value == WinControl() && value == wanted_) return;
  const bool wasActive = active_;
  UnhookControl();
  QObject::disconnect(destroyedConnection_);
  wanted_ = value;
  if (value != nullptr) {
    destroyedConnection_ =
        QObject::connect(value, &QObject::destroyed, [this] { ControlDestroyed(); });
  }
  if (wasActive) HookControl();
}

void TKzWindowHook::ControlDestroyed() {
  destroyedConnection_ = QMetaObject::Connection();
  SetWinControl(nullptr);
}

void TKzWindowHook::DoBeforeMessage(TMessage& msg, bool& handled) {
  if (BeforeMessage) BeforeMessage(this, msg, handled);
}

void TKzWindowHook::DoAfterMessage(TMessage& msg, bool& handled) {
  if (AfterMessage) AfterMessage(this, msg, handled);
}

}  // namespace quarnel
