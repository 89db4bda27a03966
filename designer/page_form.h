#pragma once
// TjqPageForm: the window that stands for a dialog page while the designer edits it. The design
// surface lies in it; moving or resizing it reports the new bounds through OnResize.
#include "platform/ui/form.h"

namespace quarnel {

class TjqPageForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqPageForm, TForm)

 public:
  // parent: the designer window, so that the page window stays above it.
  explicit TjqPageForm(QWidget* parent);
  ~TjqPageForm() override;

  // Called after the window was moved or resized.
  TNotifyEvent OnResize;

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace quarnel
