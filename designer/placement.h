#pragma once
// Where the report library's windows and toolbars were: saved when they close and restored when
// they open, under the library's settings key of the current user's registry.
#include <QString>

namespace quarnel {

class TForm;
class TjqToolBar;

// The registry key (under the current user) holding the report library's settings; the designer
// extends it with the application's title.
extern QString jqSettingsKey;

// Section "Form\<class name>": XPosition, YPosition, Width, Height and Maximized.
void jqSaveFormPosition(const TForm& form);
// Restores the bounds in one change; a stored "not maximised" makes the window normal. Missing,
// damaged or out-of-range values keep the window's current ones.
void jqRestoreFormPosition(TForm& form);

// Section "ToolBar\<component name>": isFloat, isVisible, XPosition, YPosition (of the float
// window while floating), Width, Height and, in a dock, DockName.
void jqSaveToolBarPosition(const TjqToolBar& toolbar);
// Puts the toolbar back: floating at its place, or into the stored dock of its owner. A dock name
// that names no dock and out-of-range values leave the toolbar where it is.
void jqRestoreToolBarPosition(TjqToolBar& toolbar);

}  // namespace quarnel
