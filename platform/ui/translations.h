#pragma once
// Qt's own dialogs (file, colour, font, print, the message boxes' buttons) speak Russian like
// every window of the system, whatever the host's locale says.

namespace quarnel {

// Loads Qt's Russian translations into the running application, once; the translators belong
// to the application object. False when the translation files are not installed (the dialogs
// then stay in English).
bool InstallStandardDialogTranslations();

}  // namespace quarnel
