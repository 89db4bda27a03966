#pragma once
// The options dialogs of the text, HTML and CSV exports. Each is created for one ShowModal of
// its filter, which loads the controls before and reads them back after, whatever the result.
#include "platform/ui/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quarnel {

// What the three dialogs share: the options group, its scaling label and the OK and Cancel
// buttons below it (modal results 1 and 2).
class TjqTextExportDialog : public TForm {
  QUARNEL_OBJECT(TjqTextExportDialog, TForm)

 public:
  QGroupBox* GroupBox1;
  QCheckBox* CB1;  // kill empty lines
  QLabel* Label1;  // scaling factor
  QPushButton* Button1;
  QPushButton* Button2;

 protected:
  // A dialog of the given client size whose group box has the given height.
  TjqTextExportDialog(int clientHeight, int groupHeight);
  QCheckBox* AddCheckBox(const char* name, int left, int top, const QString& text);
  QLabel* AddLabel(const char* name, int left, int top, const QString& text);
  QLineEdit* AddEdit(const char* name, int left, int top, int width, const QString& text);
  // The texts common to every dialog, from the string table.
  void Localize(int captionId);
  // Widens the group box and the window until every check box shows its whole text.
  void FitToTexts();
};

class TjqTXTExportForm final : public TjqTextExportDialog {
  QUARNEL_OBJECT(TjqTXTExportForm, TjqTextExportDialog)

 public:
  TjqTXTExportForm();

  QCheckBox* CB2;  // convert to OEM
  QCheckBox* CB3;  // export frames
  QCheckBox* CB4;  // use pseudographic, enabled with CB3
  QCheckBox* CB5;  // page breaks
  QLabel* Label2;  // "X"
  QLabel* Label3;  // "Y"
  QLineEdit* E1;   // ScaleX
  QLineEdit* E2;   // ScaleY

  void CB3Click();
};

class TjqRTFExportForm final : public TjqTextExportDialog {
  QUARNEL_OBJECT(TjqRTFExportForm, TjqTextExportDialog)

 public:
  TjqRTFExportForm();

  QCheckBox* CB2;  // export bitmaps
  QCheckBox* CB3;  // convert to table
  QCheckBox* CB5;  // page breaks
  QLabel* Label2;  // "X"
  QLabel* Label3;  // "Y"
  QLineEdit* E1;   // ScaleX
  QLineEdit* E2;   // ScaleY
};

class TjqHTMExportForm final : public TjqTextExportDialog {
  QUARNEL_OBJECT(TjqHTMExportForm, TjqTextExportDialog)

 public:
  TjqHTMExportForm();

  QCheckBox* CB2;  // export pictures
  QLabel* Label3;  // "Y"
  QLineEdit* E2;   // ScaleY
};

class TjqCSVExportForm final : public TjqTextExportDialog {
  QUARNEL_OBJECT(TjqCSVExportForm, TjqTextExportDialog)

 public:
  TjqCSVExportForm();

  QCheckBox* CB2;  // convert to OEM
  QLabel* Label2;  // "X"
  QLabel* Label3;  // "Y"
  QLineEdit* E1;   // ScaleX
  QLineEdit* E2;   // ScaleY
  QLabel* Label4;  // delimiter, focusing E3
  QLineEdit* E3;   // Delimiter
};

}  // namespace quarnel
