#pragma once
// Window hooks: a component sees every event of a widget before and after the widget's own
// handling, without deriving from it. Hook components watching one widget share one
// TControlHook (an event filter on the widget), kept in the global THookList.
//
// Rules:
// - the hook registered last sees an event first; a before-handler that sets handled swallows
//   the event: the widget's own handling and the after-handlers do not run;
// - the destruction of a widget (its deferred delete) cannot be swallowed, and the widget is
//   gone afterwards, so no after-handler runs for it;
// - a handler's exception is shown by the application's exception handler and the others run;
// - filters installed on the widget after the hook run before it and stay when it goes;
//   filters installed before the hook do not see the events whose widget handling the hook
//   runs itself (those with after-handlers).
//
// The size limits of a window are asked for with a TMinMaxQuery event, sent when a hooked
// window shows, changes its state, or when RequeryMinMaxInfo is called: after-handlers adjust
// the record and the hook applies its tracking sizes as the window's size constraints; while
// the window is maximized its maximum size is also the answered maximized size, so a window
// manager that honours size hints maximizes it no larger. The maximized position is answered
// but not imposed: the window manager places a maximized window, and moving it would end its
// maximized state.
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/rect.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TControlHook;

// The event a hook handler sees; Result is what the widget's handling returned.
struct TMessage {
  QEvent* Event = nullptr;
  QEvent::Type Msg = QEvent::None;
  qintptr Result = 0;
};

using THookMessageEvent = std::function<void(TObject* sender, TMessage& msg, bool& handled)>;

// Size limits of a window in outer (frame) pixels, as the classic min/max record held them.
struct TMinMaxInfo {
  TPoint Reserved;
  TPoint MaxSize;
  TPoint MaxPosition;
  TPoint MinTrackSize;
  TPoint MaxTrackSize;
};

class TMinMaxQuery final : public QEvent {
 public:
  explicit TMinMaxQuery(const TMinMaxInfo& info) : QEvent(Kind()), Info(info) {}
  static QEvent::Type Kind();
  TMinMaxInfo Info;
};

// Asks the hooks of window for its size limits again and applies them; nothing when the window
// has no hook.
void RequeryMinMaxInfo(QWidget* window);

class TKzWindowHook : public TComponent {
  QUARNEL_OBJECT(TKzWindowHook, TComponent)

 public:
  explicit TKzWindowHook(TComponent* owner = nullptr);
  ~TKzWindowHook() override;

  bool Active() const { return active_; }
  void SetActive(bool value);
  // The watched widget: the registered control hook's, or the wanted one while unregistered.
  QWidget* WinControl() const;
  void SetWinControl(QWidget* value);

  // Called before and after the widget's own handling of each event.
  THookMessageEvent BeforeMessage;
  THookMessageEvent AfterMessage;

  // Registers with the watched widget's control hook again (after the widget changed).
  void HookControl();
  void UnhookControl();

 protected:
  virtual void DoBeforeMessage(TMessage& msg, bool& handled);
  virtual void DoAfterMessage(TMessage& msg, bool& handled);

 private:
  friend class TControlHook;
  void ControlDestroyed();

  bool active_ = true;
  TControlHook* controlHook_ = nullptr;
  QPointer<QWidget> wanted_;
  QMetaObject::Connection destroyedConnection_;
};

// The one event filter of a widget that its hook components share.
class TControlHook final : public QObject {
 public:
  TControlHook();
  ~TControlHook() override;

  QWidget* Control() const { return control_; }
  void SetControl(QWidget* control);
  int Count() const { return static_cast<int>(hooks_.size()); }
  bool Contains(const TKzWindowHook* hook) const;
  void Add(TKzWindowHook* hook);
  void Remove(TKzWindowHook* hook);
  bool Installed() const { return installed_; }

  // Installs the filter on the widget (when there is one and it is not being destroyed).
  void HookControl();
  // Removes the filter and gives the widget its own size limits back.
  void UnhookControl();
  void QueryMinMaxInfo();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CallHandlers(bool before, TMessage& msg, bool& handled);
  bool HasAfterHandlers() const;

  std::vector<TKzWindowHook*> hooks_;
  QPointer<QWidget> control_;
  bool installed_ = false;
  bool destroying_ = false;
  bool querying_ = false;
  QSize baseMinimum_;
  QSize baseMaximum_;
};

// The global list of control hooks (at most one per widget); it exists from the first use to
// the library's teardown.
class THookList final {
 public:
  static THookList* Instance(bool create);
  static void Free();

  TControlHook* Find(const QWidget* control) const;
  TControlHook* FindOrCreate(QWidget* control);
  bool Contains(const TControlHook* hook) const;
  // Frees the control hook later, when it is still listed and has no hook components then.
  void PostRelease(TControlHook* hook);
  int Count() const { return static_cast<int>(hooks_.size()); }

 private:
  THookList();
  ~THookList();
  friend class TControlHook;
  void Forget(TControlHook* hook);

  class Receiver;
  std::vector<TControlHook*> hooks_;  // owned
  std::unique_ptr<Receiver> receiver_;
};

}  // namespace quarnel
