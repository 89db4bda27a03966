#pragma once
// TjqProgress: the small modeless progress window of the export matrix and the table-based
// writers: a message, an optional bar and an optional Cancel button on a borderless panel. The
// caller starts it with Execute, advances it with Tick or SetPosition and reads Terminated
// between steps. Every step processes pending events, so a click on Cancel (or Escape) reaches
// the window while the caller's loop runs, and the caller sees it at its next test.
// It is separate from the engine's progress window, which runs the page loop of an export.
#include <QElapsedTimer>
#include <QPoint>
#include <QString>

#include "platform/ui/form.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quarnel {

class TjqProgress final : public TForm {
  QUARNEL_OBJECT(TjqProgress, TForm)

 public:
  explicit TjqProgress(TComponent* owner = nullptr);
  ~TjqProgress() override;

  // Clears the cancel flag, shows or hides Cancel and the bar, resets the position, takes the
  // new maximum and message, and shows the window without making it modal.
  void Execute(int max, const QString& message, bool showCancel, bool showBar);
  void Tick() { SetPosition(Position + 1); }
  // A step of a loop that steps once a row: Position moves; the bar moves and events are
  // processed, as Tick does, at the first step after Execute and then at most every 20 ms.
  void Advance();
  void Reset() { SetPosition(Min); }
  // Moves the bar, brings the window to the front (at most every tenth of a second) and
  // processes pending events. (Hides TForm::SetPosition, the placement of the window.)
  void SetPosition(int value);
  void SetMax(int value);
  void SetMin(int value);
  void SetMessage(const QString& text);
  // True also hides the window.
  void SetTerminated(bool value);
  // The message sits at top 15 above a shown bar, at top 35 without one.
  void SetShowBar(bool value);
  void CancelBtnClick() { SetTerminated(true); }

  bool Terminated = false;
  int Max = 100;
  int Min = 0;
  int Position = 0;
  QString Message;
  bool ShowBar = true;

  QFrame* Panel1;
  QLabel* LMessage;
  QProgressBar* Bar;
  QPushButton* CancelBtn;

 protected:
  // The window has no caption: any point of its body drags it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FormCreate();

  bool dragging_ = false;
  QElapsedTimer raised_;  // since the window was last brought to the front
  QElapsedTimer processed_;  // since Advance last processed events
  QPoint dragOffset_;  // from the window's top-left corner to the grabbed point
};

}  // namespace quarnel
