#include "engine/preview/export_filter.h"

#include <QLabel>
#include <optional>

#include "engine/build/progress_form.h"
#include "engine/files/pages_lent.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "engine/views/memo_layout.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/file_replacement.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace quarnel {

TjqTextRec::~TjqTextRec() {
  std::unique_ptr<TjqTextRec> rest = std::move(Next);
  while (rest) rest = std::move(rest->Next);
}

TjqExportFilter::TjqExportFilter(TComponent* owner) : TComponent(owner) {}

TjqExportFilter::~TjqExportFilter() {
  ClearLines();
  int kept = 0;
  for (int i = 0; i < jqFiltersCount; ++i)
    if (jqFilters[i].FilterObject != this) jqFilters[kept++] = jqFilters[i];
  for (int i = kept; i < jqFiltersCount; ++i) jqFilters[i] = TjqExportFilterInfo{};
  jqFiltersCount = kept;
}

void TjqExportFilter::ClearLines() { TextChains.clear(); }

int TjqExportFilter::ShowModal() { return mrOk; }
void TjqExportFilter::OnBeginDoc() {}
void TjqExportFilter::OnEndDoc() {}
void TjqExportFilter::OnBeginPage() {}
void TjqExportFilter::OnEndPage() {}
void TjqExportFilter::OnData(int, int, TjqView*) {}
void TjqExportFilter::OnText(const TRect&, int, TjqView*, int, const QString&, int) {}

void TjqExportFilter::ReleaseDocument() { ClearLines(); }

void TjqExportFilter::TakeOverAfterExport(TAfterExportEvent ownStep, bool userFirst) {
  if (!afterTakenOver_) userAfterExport_ = OnAfterExport;
  afterTakenOver_ = true;
  OnAfterExport = [this, ownStep = std::move(ownStep), userFirst](const QString& name) {
    if (userFirst && userAfterExport_) userAfterExport_(name);
    ownStep(name);
    if (!userFirst && userAfterExport_) userAfterExport_(name);
  };
}

void TjqExportFilter::GiveBackAfterExport() {
  if (!afterTakenOver_) return;
  afterTakenOver_ = false;
  OnAfterExport = std::move(userAfterExport_);
  userAfterExport_ = nullptr;
}

namespace {

// The export's progress window names the filter as the save dialog lists it; a filter that is
// not registered (a private one) gets the general words.
QString ExportCaption(const TjqExportFilter* filter) {
  for (int i = 0; i < jqFiltersCount; ++i)
    if (jqFilters[i].FilterObject == filter && !jqFilters[i].Description.isEmpty())
      return QStringLiteral("Экспорт: ") + jqFilters[i].Description;
  return QStringLiteral("Экспорт отчета");
}

// The page loop of an export: every prepared page in order until the report is asked to stop,
// then the end of the document.
void ExportPages(TjqReport& report, TjqExportFilter& filter) {
  // The memos' texts are measured once, as the build measures them.
  const TjqMeasureCacheScope measured;
  ProcessMessages();
  TjqEMFPages& pages = *report.PreparedPages;
  for (int i = 0; i < pages.Count() && !report.StopRequested; ++i) {
    filter.OnBeginPage();
    pages.ExportPage(i, filter.TakesSharedViews);
    report.ShowBuildProgress(i + 1);
    ProcessMessages();
    filter.OnEndPage();
  }
  filter.OnEndDoc();
}

}  // namespace

void TjqReport::ExportTo(TjqExportFilter* filter, const QString& fileName) {
  if (!filter) return;
  // A filter's options dialog may export this report again through a private filter (a live
  // preview) while this run waits in ShowModal: the inner run puts back the filter it replaced
  // and, when nested, the stop flag, so that the outer run goes on as if nothing happened.
  const bool nested = ActiveExportFilter != nullptr;
  TjqScopedValue<TjqExportFilter*> keepFilter(ActiveExportFilter, filter);
  std::optional<TjqScopedValue<bool>> keepStop;
  if (nested) keepStop.emplace(StopRequested);
  jqDocMode = 1;
  // The filter's options dialog works on the current report (its live preview exports it).
  jqCurReport = jqMasterReport = this;
  filter->ExportFileName = fileName;
  TjqScopeExit giveBack([filter] {
    filter->GiveBackAfterExport();
    filter->ReleaseDocument();
  });

  const TjqPanelPagesLent lent(*this);

  bool proceed = true;
  if (filter->OnBeforeExport) filter->OnBeforeExport(filter->ExportFileName, proceed);
  if (!proceed) return;
  if (filter->ShowModal() != mrOk) return;

  // The file takes the name as the before-export event left it. The run writes beside it and
  // replaces it only when the run ends well: a failed or cancelled export leaves an existing
  // file as it was and no partial one. A target the user cannot write is refused here, before
  // any filter step runs.
  const QString target = filter->ExportFileName;
  TFileReplacement replacement(target);
  auto file = std::make_unique<TReplacementStream>(replacement);
  filter->OutputStream = file.get();
  filter->DocumentAfterExport = false;
  TjqScopeExit closeOutput([filter, &file] {
    filter->OutputStream = nullptr;
    file.reset();
  });
  jqCurReport = jqMasterReport = this;
  jqTotalPages = PreparedPages->Count();
  StopRequested = false;

  try {
    filter->OnBeginDoc();
    // Only the progress window's Cancel abandons the file; a filter that sets the stop flag
    // itself ends its run early and keeps what it wrote.
    bool cancelled = false;
    TjqProgressForm* form = ShowProgress ? jqProgress() : nullptr;
    if (form) {
      // The window names the export, not the build: the user is asked about stopping it.
      QString caption = ExportCaption(filter);
      if (!Title.isEmpty()) caption += QStringLiteral(" - ") + Title;
      form->SetCaption(caption);
      const TjqScopedValue<QString> question(form->StopQuestion,
                                             QStringLiteral("Прервать экспорт отчета?"));
      form->BaseText = jqLoadStr(55205);
      form->ShowText(form->Label1, form->BaseText + QStringLiteral("  1"));
      form->OnStep = [this, filter](TjqProgressForm* f) {
        ExportPages(*this, *filter);
        if (f->ModalResult() != mrCancel) f->SetModalResult(mrOk);
      };
      TjqScopeExit dropStep([form] { form->OnStep = nullptr; });
      cancelled = form->Execute(this) != mrOk;
    } else {
      ExportPages(*this, *filter);
    }

    if (cancelled) return;
    filter->OutputStream = nullptr;
    file->Close();
  } catch (const EAbort&) {
    return;  // Cancel in one of the filter's own windows
  } catch (...) {
    // A write the system refused is told with the target's name and the system's reason, not
    // as the stream error a filter's step raised over it.
    if (!file->WriteFailure().isEmpty()) replacement.Fail(file->WriteFailure());
    throw;
  }
  file.reset();
  if (!filter->DocumentAfterExport) replacement.Commit();
  // A copy: the handler may replace the event while it runs.
  const TAfterExportEvent after = filter->OnAfterExport;
  try {
    if (after) after(filter->ExportFileName);
  } catch (const EAbort&) {
    // Cancelled while the document was written: the writer left the target as it was.
  }
}

void TjqReport::ExportData(TjqView* view) {
  if (ActiveExportFilter && view) ActiveExportFilter->OnData(view->Left, view->Top, view);
}

void TjqReport::ExportTextLine(const TRect& drawRect, int pos1, TjqView* view, int lineFrameTyp,
                               const QString& text, int pos2) {
  if (ActiveExportFilter)
    ActiveExportFilter->OnText(drawRect, pos1, view, lineFrameTyp, text, pos2);
}

void jqRegisterExportDriver() {
  jqModelLinks.ExportData = [](TjqReport* report, TjqView* view) { report->ExportData(view); };
  jqModelLinks.ExportTakesLines = [](TjqReport* report) {
    return !report->ActiveExportFilter || report->ActiveExportFilter->TakesTextLines;
  };
  jqModelLinks.ExportTextLine = [](TjqReport* report, const TRect& drawRect, int pos1,
                                   TjqView* view, int lineFrameTyp, const QString& text, int pos2) {
    report->ExportTextLine(drawRect, pos1, view, lineFrameTyp, text, pos2);
  };
}

}  // namespace quarnel
