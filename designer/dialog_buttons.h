#pragma once
// The OK and Cancel buttons (75 x 25) and the check boxes of the designer's small dialogs, with
// string-table captions.
#include <QPushButton>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quarnel {

class TForm;

// OK: modal result 1, the default button unless isDefault is false.
QPushButton* jqOkButton(TForm* form, const char* name, int x, int y, bool isDefault = true);
// A small fixed dialog centred on the screen: name, caption from the string table, the classic
// 8-point dialog font and the client size.
void jqSetupDialog(TForm* form, const char* name, int caption, int width, int height);
// Cancel: modal result 2, also the button that Escape presses.
QPushButton* jqCancelButton(TForm* form, const char* name, int x, int y);
// A check box 17 pixels high with the string-table caption text (none for 0).
QCheckBox* jqCheckBox(QWidget* parent, const char* name, int text, int x, int y, int width);

// A bad value in a dialog's edit: a message names the value, the field (the label's text) and
// what it must be; the edit gets the focus with its text selected. Returns false, so that a
// close query can take the answer.
bool jqRefuseValue(TForm* form, QLineEdit* edit, const QLabel* label, const QString& rule);
// True when the edit holds a whole number from low to high (blanks around it allowed).
bool jqWholeNumberIn(const QLineEdit* edit, int low, int high);

}  // namespace quarnel
