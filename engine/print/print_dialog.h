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

// The printer group of the printer dialogs (this one and the export filters' own): a group box
// with the name label, the platform's printers drawn with the printer icon, the driver's
// properties button and the hidden icon. Choosing a printer selects it at once; Undo selects
// again the printer that was current when the group was filled. The widgets belong to parent.
class TjqPrinterGroup final {
 public:
  TjqPrinterGroup(QWidget* parent, int width);

  QGroupBox* GroupBox1;
  QLabel* Label4;
  QComboBox* CB1;
  QPushButton* PropButton;
  QLabel* Image1;  // the printer icon, hidden

  // Lists the printers and remembers the current one (the platform's index is returned).
  int Fill();
  // CB1's choice becomes the engine's printer.
  void Choose();
  // The driver's document properties of the current printer.
  void Properties();
  // Puts back the printer of Fill when another was chosen since.
  void Undo();

 private:
  int oldIndex_ = -1;
  int oldEngineIndex_ = 0;
  bool chosen_ = false;
};

class TjqPrintForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqPrintForm, TForm)

 public:
  explicit TjqPrintForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqPrintForm() override;

  TjqPrinterGroup Printers;  // first: the other controls follow it in the tab order
  QGroupBox* GroupBox1;      // the printer controls of Printers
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
  // Grows the window until its hints and its list show their whole texts.
  void FitToTexts();
  bool labelPressed_ = false;
  QImage collatePicture_;
  QImage nonCollatePicture_;
};

}  // namespace quarnel
