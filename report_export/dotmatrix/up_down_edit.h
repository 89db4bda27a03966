#pragma once
// An edit with an up-down beside it, as the printer-text dialogs use them: the number stands in
// the edit, the up-down shows only its arrows.
class QLineEdit;
class QSpinBox;
class QWidget;

namespace quarnel {

// Arrows only, min..max in steps of step, starting at value.
QSpinBox* jqCreateUpDown(QWidget* parent, int min, int max, int step, int value);
// The edit shows the up-down's value; a number within its range typed into the edit moves it.
void jqAssociateUpDown(QLineEdit* edit, QSpinBox* upDown);

}  // namespace quarnel
