#pragma once
// TForm: the base of every window. It is a QDialog and a TComponent at once: it owns the
// non-visual components created with it as owner (freed before its child widgets), Screen lists
// it, and ShowModal runs the classic modal loop: the form stays modal until its ModalResult
// becomes non-zero and its close query agrees, and hiding the form does not end the loop.
#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <functional>

#include "platform/rtl/component.h"
#include "platform/ui/keys.h"

class QEventLoop;

namespace quarnel {

// Modal results (the classic button codes).
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;

enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBorderIcons)
enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm : public QDialog, public TComponent {
  Q_OBJECT
  QUARNEL_OBJECT(TForm, TComponent)

 public:
  // owner (a component, often another form) frees the form with itself; parent is the window
  // the form stays above.
  explicit TForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  // Fires OnDestroy first, while the form's widgets still exist. A derived form's own members
  // are gone by then: a derived class does its own clean-up in its destructor.
  ~TForm() override;

  void SetName(const QString& name) override;

  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& caption) { setWindowTitle(caption); }

  // Outer bounds (with the frame) and the client size.
  int Left() const { return frameGeometry().x(); }
  int Top() const { return frameGeometry().y(); }
  int Width() const { return frameGeometry().width(); }
  int Height() const { return frameGeometry().height(); }
  void SetBounds(int left, int top, int width, int height);
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  void SetClientSize(int width, int height);

  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool on);

  // The focused control of the form, or null.
  QWidget* ActiveControl() const;
  void SetActiveControl(QWidget* control);

  // Shows the form and runs the modal loop; returns the modal result. Raises
  // EInvalidOperation "Cannot make a visible window modal" for a form that is already shown.
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  // Non-zero ends a running modal loop (after the close query).
  void SetModalResult(int result);
  bool IsModal() const { return modalLoop_ != nullptr; }

  void Show() { show(); }
  void Hide() { hide(); }
  bool Visible() const { return isVisible(); }
  // A modal form gets the modal result mrCancel; any other asks OnCloseQuery, then OnClose, and
  // hides (or minimises or frees) itself as the action says.
  void Close();
  bool CloseQuery();
  // Frees the form once the events now queued have been handled.
  void Release();

  // Clicking button sets the modal result; Escape clicks the cancel button.
  void BindModalResult(QAbstractButton* button, int result);
  void SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnDestroy;
  std::function<void(TObject* sender, bool& canClose)> OnCloseQuery;
  std::function<void(TObject* sender, TCloseAction& action)> OnClose;
  // Key events: setting key to 0 consumes it. With KeyPreview they run before the focused
  // control sees the key; otherwise only for keys that no control took.
  std::function<void(TObject* sender, quint16& key, TShiftState shift)> OnKeyDown;
  std::function<void(TObject* sender, quint16& key, TShiftState shift)> OnKeyUp;
  std::function<void(TObject* sender, QChar& key)> OnKeyPress;

  // QDialog's own entry points lead into the classic ones.
  int exec() override { return ShowModal(); }
  void done(int result) override { SetModalResult(result); }
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyWindowFlags();
  void ApplyPosition();
  void SetActive(bool active);
  // Runs the key events for event; true when a handler consumed the key.
  bool HandleKey(QKeyEvent* event);
  bool FirstReceiver(const QWidget* widget) const;
  bool Sizeable() const;
  bool CloseModal();

  int modalResult_ = mrNone;
  QEventLoop* modalLoop_ = nullptr;
  TPosition position_ = poDesigned;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TFormStyle formStyle_ = fsNormal;
  bool keyPreview_ = false;
  bool active_ = false;
  QPointer<QAbstractButton> cancelButton_;
};

}  // namespace quarnel
