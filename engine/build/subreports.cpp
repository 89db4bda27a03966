#include "engine/build/subreports.h"

#include <algorithm>

#include "engine/build/band_engine.h"
#include "engine/build/build_state.h"
#include "engine/build/page_builder.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/views/band_view.h"

namespace quarnel {

namespace {

// The design page a sub-report object shows, or nullptr when its index names none.
TjqPageBuilder* SubReportPage(const TjqView* view) {
  const auto* sub = dynamic_cast<const TjqSubReportView*>(view);
  if (!sub || !jqCurReport || !jqCurReport->Pages) return nullptr;
  TjqPages& pages = *jqCurReport->Pages;
  if (sub->PageIndex < 0 || sub->PageIndex >= pages.Count()) return nullptr;
  return jqPageBuilder(pages.Pages(sub->PageIndex));
}

// Calls f(object index from FirstSubReport, sub-report page) for every visible sub-report.
template <class F>
void ForEachSubReport(TjqBand* band, F f) {
  for (size_t i = size_t(std::max(0, band->FirstSubReport)); i < band->BandObjects.size(); ++i) {
    TjqView* v = band->BandObjects[i];
    if (!v->Visible) continue;
    if (TjqPageBuilder* page = SubReportPage(v)) f(i - size_t(band->FirstSubReport), v, page);
  }
}

}  // namespace

void InitSubReports(TjqBand* band, int first) {
  TjqPageBuilder* p = band->Page;
  band->FirstSubReport = first;
  band->SubReportDone.assign(band->BandObjects.size() - size_t(first), true);
  ForEachSubReport(band, [&](size_t k, TjqView* v, TjqPageBuilder* sp) {
    sp->BuildMode = bmRecording;
    sp->ClearPlayList();
    sp->BuildPage();
    sp->CurY = v->Top + band->Top;
    sp->BottomY = p->BottomY;
    sp->LeftX = p->LeftX + v->Left;
    sp->Page->WithinMargins = p->Page->WithinMargins;
    sp->Page->PageMargins = p->Page->PageMargins;
    sp->Page->ColumnCount = 1;
    sp->PlayPosition = 0;
    band->SubReportDone[k] = false;
  });
  p->PendingBand = nullptr;
}

bool PlayBands(TjqPageBuilder* page) {
  while (page->PlayPosition < int(page->PlayList.size())) {
    const TjqPlayEntry entry = page->PlayList[size_t(page->PlayPosition)];
    TjqBand* band = entry.Band;
    switch (entry.Action) {
      case paShowBand:
        if (TjqBand* pending = page->PendingBand) {
          // A sub-report inside this one ran out of room: it continues first.
          ReplaySubReports(pending);
          if (page->PendingBand) return true;
        } else if (band->Show()) {
          return true;
        }
        break;
      case paDataStart:
        if (band->BandDataSet) band->BandDataSet->First();
        page->ResetLineCounter(band, 1);
        break;
      case paNextRecord:
        if (band->BandDataSet) band->BandDataSet->Next();
        ++page->RecordNo;
        ++band->LineThroughNo;
        ++band->LineNo;
        break;
      default:
        break;
    }
    ++page->PlayPosition;
  }
  return false;
}

void ReplaySubReports(TjqBand* band) {
  TjqPageBuilder* p = band->Page;
  do {
    const bool continuation = !band->SubReportsDone;
    if (continuation) {
      // A continuation on a new page: every sub-report goes on at the top of the free space.
      ForEachSubReport(band, [&](size_t, TjqView*, TjqPageBuilder* sp) {
        sp->CurY = p->CurY;
        sp->BottomY = p->BottomY;
      });
    }
    band->SubReportsDone = true;
    band->SubReportBottom = p->CurY;
    ForEachSubReport(band, [&](size_t k, TjqView*, TjqPageBuilder* sp) {
      if (band->SubReportDone[k]) return;
      int position = sp->PlayPosition;
      bool more = PlayBands(sp);
      // A band that does not fit even at the top of a new page never will: it is left out
      // rather than breaking pages for ever, and the rest goes on on this page.
      while (more && continuation && sp->PlayPosition == position && !sp->PendingBand) {
        position = ++sp->PlayPosition;
        more = PlayBands(sp);
      }
      if (more) {
        band->SubReportsDone = false;
      } else {
        band->SubReportDone[k] = true;
        band->SubReportBottom = std::max(band->SubReportBottom, sp->CurY);
      }
    });
    if (!band->SubReportsDone) {
      if (p->IsSubReportPage) {
        // The page holding this band continues it once its own holder has a new page.
        p->PendingBand = band;
        return;
      }
      band->RefuseBreakInFrame();
      if (jqCurBand) jqCurBand->SkipScriptOnce = true;
      p->NewPage();
    }
  } while (!band->SubReportsDone && !jqStopRequested());

  ForEachSubReport(band, [](size_t, TjqView*, TjqPageBuilder* sp) { sp->ClearPlayList(); });
  p->CurY += std::max(band->MaxHeight, band->SubReportBottom - p->CurY);
  p->PendingBand = nullptr;
}

}  // namespace quarnel
