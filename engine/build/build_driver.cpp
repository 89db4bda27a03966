#include "engine/build/build_driver.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <utility>

#include "engine/build/band_engine.h"
#include "engine/build/band_features.h"
#include "engine/build/build_state.h"
#include "engine/build/page_builder.h"
#include "engine/build/progress_form.h"
#include "engine/build/value_provider.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/link_cycle.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_layout.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

TDateTime jqBuildDate = 0;
TDateTime jqBuildTime = 0;
bool jqAppendToPrevPage = false;
bool jqDialogCancelled = false;

namespace {

// Links that no build could follow to an end: child bands or sub-reports that come round to
// where they started. The refusal names them; empty when there are none.
QString LinkCycleRefusal(const TjqReport& report) {
  const TjqPages& pages = *report.Pages;
  std::vector<std::vector<int>> shown(size_t(pages.Count()));
  for (int i = 0; i < pages.Count(); ++i) {
    const std::vector<TjqView*> objects = pages.Pages(i)->ObjectPointers();
    const QStringList children = jqChildBandCycle(objects);
    if (!children.isEmpty()) return jqBandCycleMessage(children);
    for (TjqView* v : objects) {
      const auto* sub = dynamic_cast<const TjqSubReportView*>(v);
      if (sub && sub->PageIndex >= 0 && sub->PageIndex < pages.Count())
        shown[size_t(i)].push_back(sub->PageIndex);
    }
  }
  const std::vector<int> cycle = jqFindLinkCycle(shown);
  if (cycle.empty()) return {};
  QStringList names;
  for (int page : cycle) names << pages.Pages(page)->Name;
  return jqSubReportCycleMessage(names);
}

// Milliseconds between two repaints of the build's progress window.
constexpr qint64 kProgressInterval = 40;
QElapsedTimer progressClock;
qint64 progressShownAt = -1;  // -1: the next count is shown at once

// The progress window brought up by a dialog page's long script, and whether the build had it
// in its own modal run (hidden by the page) or it came up for the script alone.
struct OfferedStop {
  QPointer<TjqProgressForm> form;
  bool ownRun = false;
};
OfferedStop offeredStop;

// What assignments of a script reach in the report being built.
class TjqBuildScriptHost final : public TjqScriptHost {
 public:
  bool SetDictionaryVariable(const QString& name, const Variant& value) override {
    if (!jqCurReport || !jqCurReport->Dictionary) return false;
    TjqDataDictionary& dictionary = *jqCurReport->Dictionary;
    if (!dictionary.IsVariable(name)) return false;
    dictionary.Variables.SetVariable(name, value);
    return true;
  }
  void SetModalResult(int value) override {
    TjqPageBuilder* page = jqCurPage ? jqFindPageBuilder(jqCurPage) : nullptr;
    if (page && page->PageForm) page->PageForm->SetModalResult(value);
  }
  void SetCurY(int value) override {
    TjqPageBuilder* page = jqCurPage ? jqFindPageBuilder(jqCurPage) : nullptr;
    if (page) page->CurY = value;
    if (jqCurBand && (jqCurBand->NewPageRequests > 0 || jqCurBand->NewColumnRequests > 0))
      jqCurBand->CurYSet = true;
  }
  void SetProgressText(const QString& text) override {
    if (TjqProgressForm* form = jqProgress()) {
      form->ShowText(form->Label2, text);
      ProcessMessages();  // repaints the label
    }
  }
  bool StopRequested() override { return jqStopRequested(); }
  void ScriptRunsLong(bool running) override;
};

QString ProgressCaption(const TjqReport& report);

// A dialog page's script that runs long (the page's own, or a control's OnClick while the page
// stands) has no window with Отмена: the page hides the build's progress window, or the build
// runs without one. The progress window comes up over the page for as long as the script runs,
// and a stop asked there closes the page as its Cancel would.
void TjqBuildScriptHost::ScriptRunsLong(bool running) {
  TjqProgressForm* form = jqProgress();
  if (running) {
    if (!form || !jqMasterReport || !jqCurPage || jqCurPage->PageKind != ptDialog ||
        form->isVisible() || offeredStop.form)
      return;
    offeredStop.form = form;
    offeredStop.ownRun = form->IsModal();
    if (!offeredStop.ownRun) {
      form->SetCaption(ProgressCaption(*jqMasterReport));
      form->Button1->setText(jqLoadStr(55001));
      form->ShowText(form->Label1, QString());
      form->Label2->clear();
      form->JobReport = jqMasterReport;
      form->SetModalResult(mrNone);
      form->setWindowModality(Qt::ApplicationModal);
    }
    form->Show();
    form->raise();
    form->activateWindow();
    return;
  }
  if (!offeredStop.form) return;
  form = offeredStop.form;
  const bool ownRun = std::exchange(offeredStop, OfferedStop{}).ownRun;
  form->Hide();
  if (!ownRun) {
    form->setWindowModality(Qt::NonModal);
    form->JobReport = nullptr;
  }
  if (!jqStopRequested() || !jqCurPage) return;
  // Also a page without controls, which never shows, ends as a cancelled one.
  jqDialogCancelled = true;
  if (TjqPageBuilder* page = jqFindPageBuilder(jqCurPage); page && page->PageForm)
    page->PageForm->SetModalResult(mrCancel);
}

TjqBuildScriptHost& BuildScriptHost() {
  static TjqBuildScriptHost host;
  return host;
}

// The parser asks the report that is being built; binding through jqCurReport keeps no pointer
// to a report that may be freed later.
void BindParserHooks() {
  jqParser->OnGetValue = [](const QString& name, Variant& value) {
    if (jqCurReport) jqCurReport->ResolveVariable(name, value);
  };
  jqParser->OnFunction = [](const QString& name, const Variant& p1, const Variant& p2,
                            const Variant& p3, Variant& value) {
    if (jqCurReport) jqCurReport->CallFunction(name, p1, p2, p3, value);
  };
}

bool NoProgressWindow(const TjqReport& report) {
  return static_cast<bool>(report.OnProgress) || !report.ShowProgress || !jqProgress();
}

QString ProgressCaption(const TjqReport& report) {
  QString caption = jqLoadStr(55203);
  if (!report.Title.isEmpty()) caption += QStringLiteral(" - ") + report.Title;
  return caption;
}

// Frees the run-time state of every page when a pass ends, also when an exception passes; the
// first failure to close a data set is reported when nothing else failed.
void DonePages(TjqReport& report) {
  std::exception_ptr failure;
  for (int kind : {ptReport, ptDialog})
    for (int i = 0; i < report.Pages->Count(); ++i) {
      TjqPage* page = report.Pages->Pages(i);
      if (page->PageKind != kind) continue;
      try {
        jqPageBuilder(page)->Done();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

bool jqRunPasses(TjqReport& report) {
  const TjqMeasureCacheScope measured;
  progressShownAt = -1;
  report.StopRequested = false;
  jqAppendToPrevPage = false;
  jqFirstPass = 0;
  report.FinalPass = true;
  jqPageNo = 0;
  report.PreparedPages->Clear();
  TjqProgressForm* form = jqProgress();
  // A build started while another job holds the window (its second pass excepted, which runs
  // inside the window of its first) builds without one.
  const bool secondPass = !report.BuildInTwoPasses && report.SavedBuildInTwoPasses;
  const bool noWindow = NoProgressWindow(report) || (!secondPass && form->Busy());
  const auto step = [&report](TjqProgressForm*) { jqPassStep(report); };

  if (report.BuildInTwoPasses) {
    jqFirstPass = 1;
    report.FinalPass = false;
    if (noWindow) {
      jqPassStep(report);
      return true;
    }
    form->SetCaption(ProgressCaption(report));
    form->BaseText = jqLoadStr(55204);
    form->ShowText(form->Label1, form->BaseText + QStringLiteral("  1"));
    form->OnStep = step;
    return form->Execute(&report) != mrCancel;
  }

  if (noWindow) {
    report.BuildInTwoPasses = report.SavedBuildInTwoPasses != 0;
    if (!report.SavedBuildInTwoPasses) jqTotalPages = 0;
    jqPassStep(report);
    return true;
  }
  form->SetCaption(ProgressCaption(report));
  form->BaseText = jqLoadStr(55205);
  form->ShowText(form->Label1, form->BaseText + QStringLiteral("  1"));
  if (report.SavedBuildInTwoPasses) {
    // The second pass runs inside the window the first pass opened (its step is running now).
    report.BuildInTwoPasses = true;
    jqPassStep(report);
    return true;
  }
  jqTotalPages = 0;
  form->OnStep = step;
  return form->Execute(&report) != mrCancel;
}

void jqPassStep(TjqReport& report) {
  TjqProgressForm* form = jqProgress();
  report.DoBuildReport();
  if (report.FinalPass) {
    if (form) form->SetModalResult(report.StopRequested ? mrCancel : mrOk);
    return;
  }
  jqTotalPages = report.PreparedPages->Count();
  report.BuildInTwoPasses = false;
  struct Back {
    TjqReport& report;
    ~Back() { report.BuildInTwoPasses = true; }
  } back{report};
  if (report.StopRequested) {
    report.PreparedPages->Clear();
    if (form) form->SetModalResult(mrCancel);
  } else {
    jqRunPasses(report);
  }
}

bool TjqReport::PrepareReport() {
  if (const QString refusal = LinkCycleRefusal(*this); !refusal.isEmpty()) {
    Application().MessageBox(refusal, jqLoadStr(55206), MB_OK | MB_ICONERROR);
    PreparedPages->Clear();
    return false;
  }
  SelectPrinter(PrinterName);
  jqDocMode = 1;
  jqBuildDate = Date();
  jqBuildTime = Time();
  Pages->PrepareAlignment();
  jqCurPage = nullptr;
  jqCurBand = nullptr;
  jqMasterReport = jqCurReport = this;
  SavedBuildInTwoPasses = BuildInTwoPasses ? 1 : 0;
  BindParserHooks();

  TMemoryStream saved;
  saved.SetUtf8Strings(true);
  try {
    SaveToStream(saved);
  } catch (const std::exception& e) {
    // Without its saved copy the report could not be restored: nothing is built.
    jqDocMode = 0;
    const auto* ours = dynamic_cast<const Exception*>(&e);
    Application().MessageBox(ours ? ours->Message() : QString::fromUtf8(e.what()), jqLoadStr(55206),
                             MB_OK | MB_ICONERROR);
    return false;
  }

  TInterpretator* interpreter = jqInterpreter;
  TjqScriptHost* previousHost = interpreter ? interpreter->Host : nullptr;
  if (interpreter) interpreter->Host = &BuildScriptHost();

  bool result = false;
  const bool outerBuild = jqBuildRunning;
  jqBuildRunning = true;
  if (!outerBuild) {
    jqBuildLogonEnded = false;
    jqBuildNotices.clear();
  }
  try {
    if (OnBeginDoc) OnBeginDoc();
    result = jqRunPasses(*this);
    if (OnEndDoc) OnEndDoc();
  } catch (const std::exception& e) {
    // A script or data-set failure that the build did not catch itself: the report is still
    // restored below and the error shown once.
    jqExprError(e);
    result = false;
    try {
      DonePages(*this);
    } catch (const std::exception&) {
      // The first failure is the one reported.
    }
    if (Dataset() && ReportType == rtMultiple) {
      try {
        Dataset()->Exit();
      } catch (const std::exception&) {
      }
    }
  }
  jqBuildRunning = outerBuild;
  if (interpreter) interpreter->Host = previousHost;
  jqFreePageBuilders();
  jqCurPage = nullptr;
  jqCurBand = nullptr;
  jqCurView = nullptr;
  jqScriptPageName.clear();

  const quint8 error = jqLoadError;
  const QString errorMessage = jqLoadErrorMessage;
  saved.SetPosition(0);
  LoadFromStream(saved, TjqLoadOrigin::InternalCopy);
  // The controls the dialog pages showed are freed with the objects read back just now.
  jqReleasePageForms();
  jqDocMode = 0;

  FinalPass = false;
  if (jqDialogCancelled) result = false;
  // Reloaded with it still set, the report's databases log on no more in this build.
  if (!outerBuild) jqBuildLogonEnded = false;
  if (error) {
    result = false;
    Application().MessageBox(errorMessage, jqLoadStr(55206), MB_OK | MB_ICONERROR);
    PreparedPages->Clear();
  } else if (jqDialogCancelled) {
    PreparedPages->Clear();
  }
  if (!outerBuild && !jqBuildNotices.isEmpty()) {
    const QString notices = jqBuildNotices.join(QLatin1Char('\r'));
    jqBuildNotices.clear();
    Application().MessageBox(notices, jqLoadStr(55206), MB_OK | MB_ICONWARNING);
  }
  jqFirstPass = 0;
  jqCurBand = nullptr;
  PagesIncomplete = StopRequested && PreparedPages->Count() > 0;
  return result;
}

void TjqReport::DoBuildReport() {
  ProcessMessages();
  Rebuildable = true;
  jqDocMode = 1;
  jqCurReport = this;
  Dictionary->ClearCache();
  BindParserHooks();
  jqLoadError = 0;

  TjqDataset* records = Dataset() && ReportType == rtMultiple ? Dataset() : nullptr;
  if (records) {
    records->Init();
    records->First();
  }
  const bool finalOfTwo = jqFinalOfTwoPasses();
  if (!finalOfTwo) {
    if (jqWatchList) jqWatchList->clear();
    for (int i = 0; i < Pages->Count(); ++i)
      if (TjqPageBuilder* b = jqFindPageBuilder(Pages->Pages(i))) b->IsSubReportPage = false;
    jqDialogCancelled = false;
  }

  // A dialog page stopped (Отмена while its script ran, or its error) ends the build there.
  for (int i = 0; i < Pages->Count() && !jqDialogCancelled && !jqBuildLogonEnded &&
                  !jqStopRequested();
       ++i) {
    TjqPage* page = Pages->Pages(i);
    if (page->PageKind == ptDialog) jqPageBuilder(page)->PrepareForBuild();
  }

  if (!jqDialogCancelled && !jqBuildLogonEnded && !jqStopRequested()) {
    if (!finalOfTwo && OnBeforeBuildPages) OnBeforeBuildPages();
    for (int i = 0; i < Pages->Count(); ++i)
      if (Pages->Pages(i)->PageKind == ptReport) jqPageBuilder(Pages->Pages(i))->PrepareForBuild();
    for (int i = 0; i < Pages->Count(); ++i)
      if (Pages->Pages(i)->PageKind == ptReport) jqPageBuilder(Pages->Pages(i))->PrepareBindings();

    do {
      ShowBuildProgress(jqPageNo + 1);
      for (int j = 0; j < Pages->Count(); ++j) {
        TjqPage* page = Pages->Pages(j);
        CurrentPage = page;
        jqCurPage = page;
        // An invisible page's script may make it visible.
        if (!page->Visible) page->ExecScript(page->Script);
        TjqPageBuilder* builder = jqPageBuilder(page);
        if (!builder->IsSubReportPage && page->PageKind == ptReport && page->Visible) {
          builder->BuildMode = bmNormal;
          builder->BuildPage();
          jqAppendToPrevPage = false;
          if (j + 1 < Pages->Count() && Pages->Pages(j + 1)->PrintToPrevPage) {
            --jqPageNo;
            jqAppendToPrevPage = true;
          }
          if (!jqAppendToPrevPage) {
            jqPageNo = jqMasterReport->PreparedPages->Count();
            ShowBuildProgress(jqPageNo);
          }
        }
        if (jqStopRequested()) break;
      }
      ShowBuildProgress(jqPageNo);
      if (records) records->Next();
    } while (records && !jqStopRequested() && !records->Eof());
  }

  DonePages(*this);
  if (records) records->Exit();
}

void TjqReport::ShowBuildProgress(int n) {
  if (OnProgress) {
    OnProgress(n);
    return;
  }
  TjqProgressForm* form = jqProgress();
  if (!ShowProgress || !form) return;
  QString text = form->BaseText + QStringLiteral("  ") + QString::number(n);
  if ((BuildInTwoPasses && FinalPass) || ActiveExportFilter)
    text += QLatin1Char(' ') + jqLoadStr(55199) + QLatin1Char(' ') + QString::number(jqTotalPages);
  form->ShowText(form->Label1, text);
  // Pages come far faster than a window repaints: the window is painted, and the Cancel button
  // taken, at a steady rate whatever the number of pages.
  if (!progressClock.isValid()) progressClock.start();
  const qint64 now = progressClock.elapsed();
  if (progressShownAt >= 0 && now - progressShownAt < kProgressInterval) return;
  progressShownAt = now;
  ProcessMessages();
}

void jqRegisterBuildDriver() {
  jqRegisterBandEngine();
  jqRegisterBandFeatures();
  jqRegisterValueProvider();
}

}  // namespace quarnel
