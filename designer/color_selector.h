#pragma once
// Two small drop-downs of the designer: TColorSelector, the palette under the colour tool
// buttons (sixteen swatches, transparent, and the colour dialog), and TjqPopupListBox, the
// borderless list the property window drops below its edit box.
#include <QListWidget>
#include <array>

#include "designer/tool_control.h"
#include "platform/graphics/color.h"
#include "platform/ui/form.h"

namespace quarnel {

class TjqSpeedButton;

// The palette's colours by button Tag 0..15.
extern const std::array<TColor, 16> jqPaletteColors;

class TColorSelector : public TjqCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TColorSelector, TjqCustomControl)

 public:
  // The owner is a window and becomes the parent.
  explicit TColorSelector(TForm* owner);
  ~TColorSelector() override;

  // Presses the button of a palette colour or transparent; any other colour is shown on the
  // other-colour button. The colour dialog starts from it.
  void ShowColor(TColor color);
  // The click of all 18 buttons: Tag 0..15 palette, 16 transparent, 17 the colour dialog.
  void ButtonClick(TObject* sender);

  TColor SelectedColor = clBlack;
  // The colour ShowColor was given: the colour dialog closed with OK and no change gives it
  // back, so the objects keep the colour they have.
  TColor ShownColor = clBlack;
  TjqSpeedButton* OtherButton = nullptr;
  TNotifyEvent OnColorPicked;

  TjqSpeedButton* Buttons(int tag) const { return buttons_[tag]; }

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  std::array<TjqSpeedButton*, 18> buttons_{};
};

class TjqPopupListBox : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqPopupListBox, TForm)

 public:
  explicit TjqPopupListBox(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqPopupListBox() override;

  // Sized, filled and bound by its owner.
  QListWidget* List;
};

}  // namespace quarnel
