// Bands of the edited page kept apart: a band's title tab stands in the room above the band,
// so a band that grows or moves into that room pushes the bands below it (and what they hold)
// down. An object is then always inside at most one band, the one drawn where it lies.
#include <algorithm>

#include "designer/designer_form.h"
#include "designer/designer_state.h"
#include "engine/files/design_page.h"
#include "engine/model/engine_types.h"
#include "engine/views/band_view.h"

namespace quarnel {

namespace {

// Horizontal bands of the page in list order.
std::vector<TjqBandView*> ListedBands(TjqPage& page) {
  std::vector<TjqBandView*> bands;
  for (TjqView* v : page.ObjectPointers()) {
    auto* band = dynamic_cast<TjqBandView*>(v);
    if (band && !band->IsCrossBand()) bands.push_back(band);
  }
  return bands;
}

// The same, top first (list order among equal tops).
std::vector<TjqBandView*> TopFirst(std::vector<TjqBandView*> bands) {
  std::stable_sort(bands.begin(), bands.end(),
                   [](const TjqBandView* a, const TjqBandView* b) { return a->Top < b->Top; });
  return bands;
}

std::vector<TjqBandView*> RowBands(TjqPage& page) { return TopFirst(ListedBands(page)); }

// Of topFirst, the band whose title tab covers the point.
TjqBandView* TitleAmong(const std::vector<TjqBandView*>& topFirst, int x, int y) {
  if (!jqShowBandTitles) return nullptr;
  for (TjqBandView* band : topFirst) {
    if (band->TitleRect().Contains(x, y)) return band;
  }
  return nullptr;
}

// Of bands in list order that overlap at y, the one drawn last is the one seen.
TjqBandView* SeenAmong(const std::vector<TjqBandView*>& listed, int y) {
  TjqBandView* seen = nullptr;
  for (TjqBandView* band : listed) {
    if (y >= band->Top && y <= band->Top + band->Height) seen = band;
  }
  return seen;
}

bool TopInside(const TjqView* v, const TjqView* band) {
  return v->Top >= band->Top && v->Top <= band->Top + band->Height;
}

// Room between a band and the band below: its title tab, and the line that ends the band above.
int BandSpacing() { return jqShowBandTitles ? TjqBandView::kTitleDepth + 1 : 1; }

}  // namespace

TjqBandView* TjqDesignerForm::BandTitleAt(int x, int y) const {
  if (!EditedPage || EditedPage->PageKind != ptReport) return nullptr;
  return TitleAmong(RowBands(*EditedPage), x, y);
}

TjqBandView* TjqDesignerForm::BandAt(int x, int y) const {
  if (!EditedPage || EditedPage->PageKind != ptReport) return nullptr;
  if (TjqBandView* titled = BandTitleAt(x, y)) return titled;
  return SeenAmong(ListedBands(*EditedPage), y);
}

std::vector<TjqBandView*> TjqDesignerForm::PageRowBands() const {
  if (!EditedPage || EditedPage->PageKind != ptReport) return {};
  return ListedBands(*EditedPage);
}

void TjqDesignerForm::PlaceOnBand(TjqView* view, int x, int y) {
  PlaceOnBand(view, x, y, PageRowBands());
}

void TjqDesignerForm::PlaceOnBand(TjqView* view, int x, int y,
                                  const std::vector<TjqBandView*>& bands) const {
  if (!view || jqIsBand(view) || bands.empty()) return;
  const std::vector<TjqBandView*> topFirst = TopFirst(bands);
  TjqBandView* band = TitleAmong(topFirst, x, y);
  if (!band) band = SeenAmong(bands, y);
  if (!band) band = TitleAmong(topFirst, view->Left, view->Top);
  if (band && view->Top < band->Top) view->Top = band->Top;
}

bool TjqDesignerForm::KeepBandTitlesClear(bool join) {
  if (!EditedPage || EditedPage->PageKind != ptReport) return false;
  const std::vector<TjqBandView*> bands = RowBands(*EditedPage);
  const std::vector<TjqView*> objects = EditedPage->ObjectPointers();
  const int spacing = BandSpacing();
  // Each band's push, worked out on the places as they are now: what a band holds is decided
  // before anything moves.
  std::vector<std::pair<TjqView*, int>> shifts;
  int previousBottom = 0;  // where the band above ends once pushed
  for (size_t i = 0; i < bands.size(); ++i) {
    TjqBandView* band = bands[i];
    const int delta = i == 0 ? 0 : std::max(0, previousBottom + spacing - band->Top);
    previousBottom = band->Top + delta + band->Height;
    if (delta == 0) continue;
    const TjqBandView* above = bands[i - 1];
    shifts.emplace_back(band, delta);
    // What the band holds goes with it; in the part it shares with the band above, only what
    // was moved or left together with it (both selected, or both not).
    for (TjqView* v : objects) {
      if (jqIsBand(v) || !TopInside(v, band)) continue;
      if (TopInside(v, above) && bool(v->Selected) != bool(band->Selected)) continue;
      const bool taken = std::any_of(shifts.begin(), shifts.end(),
                                     [v](const auto& shift) { return shift.first == v; });
      if (!taken) shifts.emplace_back(v, delta);
    }
  }
  if (shifts.empty()) return false;
  // The pushed objects join the step of the change that pushed them: one Undo puts all back.
  std::vector<TjqView*> moved;
  for (const auto& shift : shifts) moved.push_back(shift.first);
  if (!RecordUndoObjects(ukEdit, moved, join)) SetModified(true);
  for (const auto& [v, delta] : shifts) v->Top += delta;
  return true;
}

}  // namespace quarnel
