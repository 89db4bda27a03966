#pragma once
// TjqPrintForm: the dialog the preview shows before printing. The user picks the printer (and
// may open its document properties), the copies and collation, the page range and whether all,
// odd or even pages of it are printed. The dialog switches the engine's printer at once; the
// preview reads the other choices from the controls afterwards.
#include <QImage>

#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace quarnel {

// Fills combo with the platform's printers, each drawn with the printer icon (which image also
// holds, hidden), and selects the current one. Printer dialogs of other modules share it.
void jqFillPrinterCombo(QComboBox* combo, QLabel* image);

class TjqPrintForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqPrintForm, TForm)

 public:
  explicit TjqPrintForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqPrintForm() override;

  QGroupBox* GroupBox1;  // printer
  QLabel* Label4;
  QComboBox* CB1;  // the platform's printers, drawn with an icon
  QPushButton* PropButton;
  QLabel* Image1;        // the printer icon, hidden
  QGroupBox* GroupBox2;  // page range
  QRadioButton* RB1;     // all
  QRadioButton* RB2;     // current page
  QRadioButton* RB3;     // numbers
  QLineEdit* E2;         // numbers and ranges
  QLabel* Label2;
  QGroupBox* GroupBox3;  // copies
  QLabel* Label1;
  QLineEdit* E1;  // copies
  QFrame* Panel1;
  QToolButton* jqSpeedButton1;  // copies up
  QToolButton* jqSpeedButton2;  // copies down
  QCheckBox* CollateCB;
  QLabel* Label3;
  QWidget* PB1;        // the collation picture
  QLabel* CollateImg;  // hidden pictures
  QLabel* NonCollateImg;
  QLabel* Label5;
  QComboBox* CB2;        // 0 all pages of the range, 1 odd, 2 even
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel

  // The platform printer index when the dialog was created.
  int OldIndex = -1;

  void CB1Click();
  void PropButtonClick();
  void jqSpeedButton1Click();
  void jqSpeedButton2Click();
  void E2Click();
  void RB3Click();
  void Label3Click();
  void CollateCBClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void FormCreate();
  void FormDeactivate();
  void PB1Paint();
  void Localize();
  // Runs a handler; a failure is shown to the user instead of leaving the event handler.
  template <class F>
  void Guarded(F&& handler);

  int oldEngineIndex_ = 0;
  bool printerChosen_ = false;
  bool labelPressed_ = false;
  QImage collatePicture_;
  QImage nonCollatePicture_;
};

}  // namespace quarnel
