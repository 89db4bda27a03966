#pragma once
// The OK and Cancel buttons of the designer's small dialogs (75 x 25, string-table captions).
#include <QPushButton>

namespace quarnel {

class TForm;

// OK: modal result 1, the default button unless isDefault is false.
QPushButton* jqOkButton(TForm* form, const char* name, int x, int y, bool isDefault = true);
// A small fixed dialog centred on the screen: name, caption from the string table, the classic
// 8-point dialog font and the client size.
void jqSetupDialog(TForm* form, const char* name, int caption, int width, int height);
// Cancel: modal result 2, also the button that Escape presses.
QPushButton* jqCancelButton(TForm* form, const char* name, int x, int y);

}  // namespace quarnel
