#pragma once
// TjqComboEdit: a one-line edit with a small square button inside its right edge, for values
// that are typed or picked through an editor dialog (OnButtonClick opens it). Enter and Escape
// reach the form the way the utility library's combo edits send them.
#include <QString>
#include <memory>

#include "components/edit_button_core.h"
#include "designer/speed_button.h"

class QLineEdit;

namespace quarnel {

class TjqComboEdit : public TjqCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TjqComboEdit, TjqCustomControl)

 public:
  explicit TjqComboEdit(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqComboEdit() override;

  QString Text() const;
  void SetText(const QString& text);

  TBitmap& GetGlyph() { return button_->GetGlyph(); }
  void SetGlyph(const TBitmap* bitmap) { button_->SetGlyph(bitmap); }
  bool ButtonEnabled() const { return button_->Enabled(); }
  void SetButtonEnabled(bool value) { button_->SetEnabled(value); }
  const QString& GetButtonHint() const { return button_->Hint(); }
  void SetButtonHint(const QString& hint) { button_->SetHint(hint); }
  // The height of one line of the edit: the font's text height.
  int ItemHeight() const;

  QLineEdit* Edit() const { return edit_; }
  QWidget* ButtonPanel() const { return panel_; }
  TjqSpeedButton* Button() const { return button_; }

  TNotifyEvent OnButtonClick;

 protected:
  void Paint(TCanvas& canvas) override;
  void Resized() override;
  void FontChanged() override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void PlaceButton();
  void ButtonClick();

  std::unique_ptr<TEditButtonCore> core_;
  QLineEdit* edit_ = nullptr;  // child widgets: the widget tree frees them
  QWidget* panel_ = nullptr;
  TjqSpeedButton* button_ = nullptr;
  bool created_ = false;
};

}  // namespace quarnel
