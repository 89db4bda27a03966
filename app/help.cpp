#include "app/help.h"

#include <QCoreApplication>

#include "app/main_form.h"
#include "app/startup.h"
#include "engine/preview/preview_form.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace quarnel {

QString HelpTopicPage(int topic) {
  if (topic == kMainWindowHelpTopic) return QStringLiteral("main.html");
  if (topic == kConnectionsHelpTopic) return QStringLiteral("connections.html");
  if (topic == jqPreviewHelpTopic) return QStringLiteral("preview.html");
  if (topic >= 200 && topic <= 207) return QStringLiteral("preview.html#t%1").arg(topic);
  if (topic >= 400 && topic <= 499) return QStringLiteral("designer.html#t%1").arg(topic);
  return kHelpContentsPage;
}

void OpenHelpPage(const QString& programFolder, const QString& page) {
  const qsizetype hash = page.indexOf(u'#');
  TfMain::OpenFileIn(programFolder + QStringLiteral("/help"), page.left(hash),
                     hash < 0 ? QString() : page.mid(hash + 1));
}

void ShowHelpTopic(int topic) {
  const QString folder =
      fMain != nullptr ? fMain->ExecutableFolder : QCoreApplication::applicationDirPath();
  OpenHelpPage(folder, HelpTopicPage(topic));
}

void OpenTopicOnF1(TForm& window, int topic) {
  window.SetKeyPreview(true);
  window.OnKeyDown = [topic](TObject*, quint16& key, TShiftState shift) {
    if (key != VK_F1 || (shift & (ssShift | ssCtrl | ssAlt))) return;
    key = 0;
    RunShowingErrors([topic] { ShowHelpTopic(topic); });
  };
}

}  // namespace quarnel
