#pragma once
// TjqPrnInit: the printer dialog of the dot-matrix text export. The user picks the printer, the
// copies, the printer type and which of its commands are on; the choice works directly on the
// owner filter's printer-type table and can be loaded from and saved to template files.
#include "engine/print/print_dialog.h"
#include "platform/ui/form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace quarnel {

class TjqTextAdvExport;

class TjqPrnInit final : public TForm {
  QUARNEL_OBJECT(TjqPrnInit, TForm)

 public:
  // owner is the filter whose table the dialog edits; it must outlive the dialog.
  explicit TjqPrnInit(TjqTextAdvExport* owner, QWidget* parent = nullptr);
  ~TjqPrnInit() override;

  TjqPrinterGroup Printers;
  QGroupBox* GroupBox1;  // the printer controls of Printers
  QLabel* Label4;
  QComboBox* CB1;
  QPushButton* PropButton;
  QLabel* Image1;
  QGroupBox* GroupBox3;  // copies
  QLabel* Label2;
  QLineEdit* E1;
  QSpinBox* UpDown1;
  QGroupBox* GroupBox2;  // printer settings
  QLabel* Label1;
  QComboBox* ComboBox1;  // printer types
  QListWidget* CheckListBox1;
  QToolButton* Button1;  // load a template
  QToolButton* Button2;  // save a template
  QPushButton* OK;
  QPushButton* Cancel;

  // The platform printer index when the dialog was created.
  int OldIndex = -1;

  void ComboBox1Change();
  void CheckListBox1ClickCheck(QListWidgetItem* item);
  void Button1Click();
  void Button2Click();

 private:
  void CreateControls();
  void FormCreate();
  void FormDeactivate();
  void FillCommands();
  // Widens the printer-type list to its longest name; what lies right of it moves along.
  void FitToTexts();

  TjqTextAdvExport& filter_;
};

}  // namespace quarnel
