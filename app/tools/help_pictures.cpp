// Makes the pictures of the user's manual (help/images) from the real program, offscreen: the
// main window on the program's folder, the connection list, the designer on the sample report
// "orders_list.jqf" (its report page and its dialog page) and the preview of that report.
//
//   help_pictures PROGRAM_DIR OUT_DIR
//
// The sample database and its alias must be prepared in the same settings folder first
// (sample_reports --prepare with the same QUARNEL_CONFIG_DIR).
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/db_form.h"
#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "designer/designer_form.h"
#include "designer/page_form.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/preview/preview_form.h"
#include "platform/ui/screen.h"
#include "platform/ui/translations.h"

using namespace quarnel;

namespace {

bool Save(QWidget* widget, const QString& file) {
  QApplication::processEvents();
  const bool saved = widget->grab().save(file, "PNG");
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quarnel"));
  InstallStandardDialogTranslations();
  const QStringList args = QApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "use: help_pictures PROGRAM_DIR OUT_DIR\n");
    return 2;
  }
  // Absolute: the main window makes its folder the current directory.
  const QString program = QDir(args[1]).absolutePath();
  const QDir out(QDir(args[2]).absolutePath());
  bool ok = true;
  {
    TQuarnelApplication quarnel;
    quarnel.CreateForms({});
    fMain->ExecutableFolder = program;
    fMain->Show();
    ok &= Save(fMain, out.filePath(QStringLiteral("main.png")));

    fDB->resize(560, 420);
    fDB->show();
    ok &= Save(fDB, out.filePath(QStringLiteral("connections.png")));
    fDB->hide();

    TjqReport* report = fReports->jqReport1;
    ok &= report->LoadFromFile(QDir(program).filePath(QStringLiteral("orders_list.jqf")));
    jqCurReport = report;
    {
      auto designer = std::make_unique<TjqDesignerForm>(true);
      jqCurrentDesigner = designer.get();
      designer->resize(900, 620);
      designer->show();
      designer->SwitchPage(0);
      designer->SelectionChanged();
      ok &= Save(designer.get(), out.filePath(QStringLiteral("designer-page.png")));
      designer->SwitchPage(1);
      // A dialog page is edited in a window of its own beside the designer.
      QWidget* dialogPage = designer->DialogPageForm;
      if (dialogPage != nullptr) dialogPage->resize(420, 260);
      ok &= Save(dialogPage != nullptr ? dialogPage : designer.get(),
                 out.filePath(QStringLiteral("designer-dialog.png")));
      jqCurrentDesigner = nullptr;
    }
    if (!report->PrepareReport()) {
      std::fprintf(stderr, "the sample report does not build\n");
      return 1;
    }
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = dynamic_cast<TjqPreviewForm*>(w); preview && preview->isVisible()) {
          preview->resize(820, 600);
          ok &= Save(preview, out.filePath(QStringLiteral("preview.png")));
          preview->Close();
        }
    });
    report->ShowPreparedReport();
    QApplication::processEvents();
    jqCurReport = nullptr;
  }
  return ok ? 0 : 1;
}
