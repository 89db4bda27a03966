#pragma once
// TjqBarCodeForm: the barcode object's editor. Created for one use; ShowEditor loads the view,
// shows the dialog modally and, on OK, stores the settings. OK first draws the code with a test
// generator and keeps the dialog open with "Ошибка в коде" when that fails.
#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace quarnel {

class TjqBarCodeView;
class TjqComboEdit;
class TjqSpeedButton;

class TjqBarCodeForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqBarCodeForm, TForm)

 public:
  explicit TjqBarCodeForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqBarCodeForm() override;

  // Loads the view's settings, shows the dialog and stores them on OK; the modal result.
  int ShowEditor(TjqBarCodeView* view);

  QLabel* Label1 = nullptr;
  TjqComboEdit* M1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cbType = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* ckCheckSum = nullptr;
  QCheckBox* ckViewText = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* eZoom = nullptr;
  QWidget* Panel1 = nullptr;
  TjqSpeedButton* bZoomUp = nullptr;
  TjqSpeedButton* bZoomDown = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* RB1 = nullptr;
  QRadioButton* RB2 = nullptr;
  QRadioButton* RB3 = nullptr;
  QRadioButton* RB4 = nullptr;
  QPushButton* bOk = nullptr;
  QPushButton* bCancel = nullptr;

 private:
  void FormCreate();
  void StepZoom(int delta);
  void OkClick();
  // Paints the entered code with a test generator; false after telling the user it failed.
  bool CodeDraws();
};

}  // namespace quarnel
