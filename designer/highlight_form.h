#pragma once
// TjqHilightForm: the conditional highlight of a memo (condition, font style and colour,
// background). The designer's highlight command fills it and applies the result.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/graphics/color.h"
#include "platform/ui/form.h"

namespace quarnel {

class TColorDialog;
class TjqComboEdit;
class TjqSpeedButton;

class TjqHilightForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqHilightForm, TForm)

 public:
  explicit TjqHilightForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  qint32 FontColor = clBlack;
  qint32 FillColor = clTransparent;

  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
  TjqComboEdit* Edit1;
  TjqSpeedButton* SpeedButton1;
  TjqSpeedButton* SpeedButton2;
  QCheckBox *CB1, *CB2, *CB3;
  QRadioButton *RB1, *RB2;
  QPushButton* Button3;
  QPushButton* Button4;
  TColorDialog* ColorDialog1;

  void SpeedButton1Click();
  void SpeedButton2Click();
  void RB1Click();
  void Edit1ButtonClick();

 private:
  void FormActivate();
};

}  // namespace quarnel
