#pragma once
// The button part that the edits with a button inside their right edge share: a holder widget
// on the edit that parents the button, the button filling the holder, its click routed to the
// edit and its enabled state following the edit's; and Enter and Escape sent to the form first.
#include <QRect>
#include <functional>

#include "components/custom_speed_button.h"

namespace quarnel {

class TEditButtonCore final {
 public:
  using TMakeButton = std::function<TCustomSpeedButton*(QWidget* holder)>;

  // The holder becomes a child of edit (the widget tree frees it and the button); makeButton
  // makes the button inside it; onClick runs on the button's click.
  TEditButtonCore(QWidget* edit, const TMakeButton& makeButton, std::function<void()> onClick);
  ~TEditButtonCore();
  TEditButtonCore(const TEditButtonCore&) = delete;
  TEditButtonCore& operator=(const TEditButtonCore&) = delete;

  QWidget* Holder() const { return holder_; }
  TCustomSpeedButton* Button() const { return button_; }
  // Places the holder in the edit; the button fills it.
  void Place(const QRect& holder);
  // The edit was enabled or disabled: the button follows.
  void EditEnabledChanged(bool enabled) { button_->SetEnabled(enabled); }

 private:
  QWidget* holder_;
  TCustomSpeedButton* button_;
};

// Sends Enter or Escape typed in edit to its form as a dialog key first, so that the form's
// default and cancel buttons act on it. True when the form took it.
bool SendDialogKey(QWidget* edit, int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace quarnel
