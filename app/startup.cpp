#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <optional>

#include "app/db_form.h"
#include "app/help.h"
#include "app/main_form.h"
#include "app/reports_form.h"
#include "components/library.h"
#include "designer/designer.h"
#include "engine/build/build_driver.h"
#include "engine/build/progress_form.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/preview/export_filter.h"
#include "engine/preview/preview_form.h"
#include "engine/views/standard_views.h"
#include "oracle_direct/query.h"
#include "oracle_direct/session.h"
#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_published.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/application.h"
#include "platform/ui/console_ui_service.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/screen.h"
#include "platform/ui/translations.h"
#include "platform/ui/ui_service.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/chart/chart_view.h"
#include "report_addins/crosstab/cross_view.h"
#include "report_addins/ole/ole_view.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/bde/bde_adapters.h"
#include "report_data/dialog_controls/db_lookup_control.h"
#include "report_data/dialog_controls/std_control.h"
#include "report_data/direct/direct_adapters.h"
#include "report_data/ibx/ibx_adapters.h"
#include "report_data/oci/oci_adapters.h"

namespace quarnel {

TfMain* fMain = nullptr;
TfReports* fReports = nullptr;
TfDB* fDB = nullptr;

namespace {

struct TModule {
  void (*Start)();  // nullptr: the module only cleans up at the end
  void (*End)();
};

// The direct set's unit: the client loader's lock and the user's client preferences, the session
// list and pool, and the statement component with which sessions run their own SQL after logon.
void StartOracleDirect() {
  oradirect::InitOracleDirectUnit();
  oradirect::InstallQueryStatements();
}

// Logs off the sessions still connected and unloads the client.
void EndOracleDirect() {
  oradirect::DoneOracleDirectUnit();
  oradirect::SessionStatementFactory = nullptr;
}

// The modules in the order of the report holder's markers, so that the designer's palette and
// the filter list come out the same on every start. The lookup control belongs to the dialog
// controls; the rich-text object over the utility rich edit has no marker and goes with the
// rich-text module. Each Oracle set's own unit starts just before the adapters that use it.
// Shutdown runs the list backwards.
constexpr TModule kModules[] = {
    {jqRegisterDialogControls, jqUnRegisterDialogControls},
    {jqRegisterDBLookupControl, jqUnRegisterDBLookupControl},
    {jqRegisterBDEAdapters, jqUnRegisterBDEAdapters},
    {jqRegisterIBXAdapters, jqUnRegisterIBXAdapters},
    {jqRegisterKzRichView, jqUnRegisterKzRichView},
    {jqRegisterRichView, jqUnRegisterRichView},
    {jqRegisterCheckBoxView, jqUnRegisterCheckBoxView},
    {jqRegisterShapeView, jqUnRegisterShapeView},
    {jqRegisterBarCodeView, jqUnRegisterBarCodeView},
    {jqRegisterChartView, jqUnRegisterChartView},
    {jqRegisterRoundRectView, jqUnRegisterRoundRectView},
    {jqRegisterOLEView, jqUnRegisterOLEView},
    {jqRegisterCrossView, jqUnRegisterCrossView},
    {nullptr, oci::FreeOCI},  // the call-interface set loads its client on first use
    {jqRegisterOCIAdapters, jqUnRegisterOCIAdapters},
    {StartOracleDirect, EndOracleDirect},
    {jqRegisterVEKAdapters, jqUnRegisterVEKAdapters},
    {jqRegisterADOAdapters, jqUnRegisterADOAdapters},
};

// The preview's and the designer's help open their topic in the help beside the program.
void ShowHelpFile(int topic) {
  RunShowingErrors([topic] { ShowHelpTopic(topic); });
}

std::function<void(int)>& SavedHelpHook() {
  static std::function<void(int)> saved;
  return saved;
}

}  // namespace

TQuarnelApplication::TQuarnelApplication() {
  InitComponentsLibrary();
  oci::RegisterOCIPublished();
  jqRegisterStandardViews();
  jqRegisterReportModel();
  jqRegisterBuildDriver();
  jqRegisterProgressForm();
  jqRegisterExportDriver();
  jqRegisterPreview();
  jqInitEngine();
  jqInitPrinter();
  jqRegisterDesigner();
  {
    // The modules' windows made at registration put their stored choices in order (the rich
    // editor's recent fonts, ten values): one replacement of the settings file, not one per value.
    settings::WriteBatch batch;
    for (const TModule& module : kModules)
      if (module.Start != nullptr) module.Start();
    batch.Commit();
  }
  modulesRegistered_ = true;
  SavedHelpHook() = jqPreviewToolKit.ShowHelpTopic;
  jqPreviewToolKit.ShowHelpTopic = ShowHelpFile;
  jqDesignerHelpTopic = ShowHelpFile;
  // Dialogs' help buttons and the rich editor's context help ask the application.
  Application().OnHelp = [](int context) {
    ShowHelpFile(context);
    return true;
  };
  Application().SetTitle(QStringLiteral("Quarnel"));
}

TQuarnelApplication::~TQuarnelApplication() {
  FreeForms();
  // A call-interface connection hooked its error window into the application; it goes before
  // the screen it is listed in.
  oci::UnhookOCIError();
  // The logon dialog kept between logons is a window too: it goes while the application stands,
  // not among the library's statics at exit.
  oci::FreeOCILoginForm();
  jqPreviewToolKit.ShowHelpTopic = SavedHelpHook();
  jqDesignerHelpTopic = nullptr;
  Application().OnHelp = nullptr;
  for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it) it->End();
  jqDoneDesigner();
  jqDonePrinter();
  jqDoneEngine();
  oci::UnregisterOCIPublished();
  DoneComponentsLibrary();
}

void TQuarnelApplication::CreateForms(const QString& commandLine) {
  FreeForms();
  main_ = std::make_unique<TfMain>(commandLine);
  fMain = main_.get();
  Application().SetMainForm(fMain);
  reports_ = std::make_unique<TfReports>();
  fReports = reports_.get();
  fMain->Reports = fReports;
  db_ = std::make_unique<TfDB>();
  fDB = db_.get();
  fMain->DB = fDB;
}

void TQuarnelApplication::FreeForms() {
  if (Application().MainForm() == main_.get()) Application().SetMainForm(nullptr);
  fMain = nullptr;
  fReports = nullptr;
  fDB = nullptr;
  // The reverse of creation: the connection list goes first, then the holder.
  if (main_) main_->Reports = nullptr;
  if (main_) main_->DB = nullptr;
  db_.reset();
  reports_.reset();
  main_.reset();
}

int TQuarnelApplication::Run(const QString& commandLine) {
  CreateForms(commandLine);
  fMain->Show();
  const int result = Application().Run();
  // Previews still open close as the user would close them (they keep their placement); what
  // they free goes before the holder whose report they show.
  for (int i = Screen().FormCount() - 1; i >= 0; --i) {
    if (i >= Screen().FormCount()) continue;
    TForm* form = Screen().Forms(i);
    if (form != fMain && form->isVisible()) RunShowingErrors([form] { form->Close(); });
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FreeForms();
  return result;
}

int RunQuarnel(int argc, char** argv) {
  // The Oracle client's character set: UTF-8 keeps every character, unless the user chose one.
  if (qEnvironmentVariableIsEmpty("NLS_LANG")) qputenv("NLS_LANG", kDefaultNlsLang);
  TGuardedApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quarnel"));
  InstallStandardDialogTranslations();
  // Nobody could answer a dialog on a platform that shows nothing: messages go to stderr.
  TConsoleUiService console;
  std::optional<TUiServiceScope> consoleScope;
  if (PlatformShowsNoWindows()) consoleScope.emplace(console);
  TQuarnelApplication quarnel;
  const QStringList args = QApplication::arguments();
  return quarnel.Run(args.size() > 1 ? args[1] : QString());
}

}  // namespace quarnel
