// Makes the pictures of the user's manual (help/images) from the real program, offscreen: the
// main window on the program's folder, the connection list, the designer on the sample report
// "orders_list.jqf" and the preview of that report, and the dialog page of "orders_by_status.jqf"
// in the designer and as the preview asks with it.
//
//   help_pictures PROGRAM_DIR OUT_DIR
//
// The sample database and its alias must be prepared in the same settings folder first
// (sample_reports --prepare with the same QUARNEL_CONFIG_DIR). help_pictures.sh runs it as a
// user has the program: on a copy of the program's folder in a home folder, with fresh settings.
// Each picture keeps in its text fields what it shows ("Folder": the folder the main window
// lists; "Report": the report file), so that the manual's tests can check them.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/db_form.h"
#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "components/directory_edit.h"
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

bool Save(QWidget* widget, const QString& file, const QString& key = {},
          const QString& value = {}) {
  QApplication::processEvents();
  QImage picture = widget->grab().toImage();
  if (!key.isEmpty()) picture.setText(key, value);
  const bool saved = picture.save(file, "PNG");
  std::printf("%s %s", saved ? "wrote" : "could not write", qPrintable(file));
  if (!key.isEmpty()) std::printf(" (%s: %s)", qPrintable(key), qPrintable(value));
  std::printf("\n");
  return saved;
}

// Calls act with the first visible top-level window of type W once it is shown; act returns
// whether it is done.
template <class W>
std::unique_ptr<QTimer> OnWindow(const std::function<bool(W*)>& act) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(20);
  QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* window = dynamic_cast<W*>(w); window && window->isVisible() && act(window)) {
        t->stop();
        return;
      }
  });
  timer->start();
  return timer;
}

// Lets the event loop run until done() holds, at most 30 seconds.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 30000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  return done();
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
    ok &= Save(fMain, out.filePath(QStringLiteral("main.png")), QStringLiteral("Folder"),
               fMain->eDir->Text());

    fDB->resize(560, 420);
    fDB->show();
    ok &= Save(fDB, out.filePath(QStringLiteral("connections.png")));
    fDB->hide();

    const QString pageReport = QStringLiteral("orders_list.jqf");
    const QString dialogReport = QStringLiteral("orders_by_status.jqf");
    TjqReport* report = fReports->jqReport1;
    jqCurReport = report;
    // The designer on one page of a sample report; the picture is the designer's window or, for
    // a dialog page, the page's own window beside it.
    const auto design = [&](const QString& name, int page, const QString& file) {
      ok &= report->LoadFromFile(QDir(program).filePath(name));
      auto designer = std::make_unique<TjqDesignerForm>(true);
      jqCurrentDesigner = designer.get();
      designer->resize(900, 620);
      designer->show();
      designer->SwitchPage(page);
      designer->SelectionChanged();
      QWidget* dialogPage = designer->DialogPageForm;
      ok &= Save(dialogPage != nullptr ? dialogPage : designer.get(), out.filePath(file),
                 QStringLiteral("Report"), name);
      jqCurrentDesigner = nullptr;
    };
    design(pageReport, 0, QStringLiteral("designer-page.png"));
    design(dialogReport, 1, QStringLiteral("designer-dialog.png"));

    // The preview of the list, and the window that asks for the status before the orders of
    // one status are previewed.
    const auto preview = [&](const QString& name, const QString& file) {
      ok &= report->LoadFromFile(QDir(program).filePath(name));
      bool shown = false;
      const auto watch = OnWindow<TjqPreviewForm>([&](TjqPreviewForm* window) {
        window->resize(820, 600);
        ok &= Save(window, out.filePath(file), QStringLiteral("Report"), name);
        shown = true;
        window->Close();
        return true;
      });
      report->ShowReport();
      if (!WaitFor([&] { return shown; })) {
        std::fprintf(stderr, "%s shows no preview\n", qPrintable(name));
        ok = false;
      }
    };
    preview(pageReport, QStringLiteral("preview.png"));
    const auto answer = OnWindow<TForm>([&](TForm* window) {
      if (QApplication::activeModalWidget() != window || dynamic_cast<TjqPreviewForm*>(window))
        return false;
      ok &= Save(window, out.filePath(QStringLiteral("dialog.png")), QStringLiteral("Report"),
                 dialogReport);
      for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("ОК")) button->click();
      return true;
    });
    preview(dialogReport, QStringLiteral("preview-status.png"));
    jqCurReport = nullptr;
  }
  return ok ? 0 : 1;
}
