#pragma once
// The help beside the program: HTML pages in the folder "help" of the program's folder, opened
// through the desktop's opener at the page and anchor of a topic.
#include <QString>

namespace quarnel {

// The pages a window opens without a topic.
inline const QString kHelpContentsPage = QStringLiteral("index.html");
inline const QString kHelpManualPage = QStringLiteral("manual.html");

// The page, and the anchor after "#", of a topic number: 0 and numbers the help does not
// know open the contents; 200 to 207 are the preview's controls, 400 and above the designer's.
QString HelpTopicPage(int topic);

// Opens a page ("page.html" or "page.html#anchor") of the help under programFolder. A missing
// page is named to the user, as is an opener that fails.
void OpenHelpPage(const QString& programFolder, const QString& page);

// Opens a topic from the help beside the running program (the main window's program folder).
void ShowHelpTopic(int topic);

}  // namespace quarnel
