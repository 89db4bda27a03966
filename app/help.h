#pragma once
// The help beside the program: HTML pages in the folder "help" of the program's folder, opened
// through the desktop's opener at the page and anchor of a topic.
#include <QString>

namespace quarnel {

class TForm;

// The pages a window opens without a topic.
inline const QString kHelpContentsPage = QStringLiteral("index.html");
inline const QString kHelpManualPage = QStringLiteral("manual.html");

// The topics of whole windows, which F1 opens; the preview's is the engine's jqPreviewHelpTopic
// (199).
inline constexpr int kMainWindowHelpTopic = 100;
inline constexpr int kConnectionsHelpTopic = 101;

// The page, and the anchor after "#", of a topic number: 0 and numbers the help does not
// know open the contents; 100, 101 and 199 are the main window, the connection list and the
// preview, 200 to 207 the preview's controls, 400 and above the designer's.
QString HelpTopicPage(int topic);

// Makes F1 in window open a topic from the help beside the running program.
void OpenTopicOnF1(TForm& window, int topic);

// Opens a page ("page.html" or "page.html#anchor") of the help under programFolder. A missing
// page is named to the user, as is an opener that fails.
void OpenHelpPage(const QString& programFolder, const QString& page);

// Opens a topic from the help beside the running program (the main window's program folder).
void ShowHelpTopic(int topic);

}  // namespace quarnel
