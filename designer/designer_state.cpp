#include "designer/designer_state.h"

#include <algorithm>

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/insp_form.h"
#include "engine/files/design_page.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/engine_types.h"
#include "engine/views/band_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace quarnel {

int jqSelectedCount = 0;
TjqView* jqSelectionAnchor = nullptr;
bool jqSelectionBoundsValid = false;
TRect jqDragRect;
TRect jqDragStartRect;
bool jqStickyTool = false;
bool jqDragRectShown = false;
bool jqFirstMovePending = false;
TRegion jqSelectionRegion;
bool jqToolbarSync = false;
bool jqInspectorFrozen = false;

QString jqNewFontName;
int jqNewFontSize = 10;
TColor jqNewFontColor = clBlack;
int jqNewFontStyle = 0;
int jqNewCharset = 204;
int jqNewAlignment = 0;
int jqNewFrameType = 0;
double jqNewFrameWidth = 1.0;
double jqNewLineWidth = 2.0;
TColor jqNewFrameColor = clBlack;
TColor jqNewFillColor = clTransparent;

TBitmap* jqGridBrush = nullptr;
TjqSpeedButton* jqPaletteButton = nullptr;
std::vector<std::unique_ptr<TMemoryStream>>* jqDesignerClipboard = nullptr;

void jqClearDesignerClipboard() {
  if (jqDesignerClipboard) jqDesignerClipboard->clear();
}

namespace {

TjqPage* EditedPage() { return jqCurrentDesigner ? jqCurrentDesigner->EditedPage : nullptr; }

int BandTypeOf(const TjqView* view) {
  const auto* band = dynamic_cast<const TjqBandView*>(view);
  return band ? band->GetBandType() : -1;
}

bool IsCrossBand(int type) {
  return type == btCrossHeader || type == btCrossData || type == btCrossFooter;
}

}  // namespace

std::vector<TjqView*> jqDesignerObjects() {
  TjqPage* page = EditedPage();
  return page ? page->ObjectPointers() : std::vector<TjqView*>();
}

std::vector<TjqView*> jqSelectedViews(const TjqPage* page) {
  std::vector<TjqView*> result;
  if (!page) return result;
  for (TjqView* view : page->ObjectPointers()) {
    if (view->Selected) result.push_back(view);
  }
  return result;
}

int jqLastSelectedIndex() {
  const std::vector<TjqView*> objects = jqDesignerObjects();
  for (int i = int(objects.size()) - 1; i >= 0; --i) {
    if (objects[i]->Selected) return i;
  }
  return int(objects.size()) - 1;
}

bool jqIsBand(const TjqView* view) { return view->TypeCode == otBand; }

TjqView* jqCurrentAnchor() {
  if (!jqSelectionAnchor) return nullptr;
  const std::vector<TjqView*> objects = jqDesignerObjects();
  if (std::find(objects.begin(), objects.end(), jqSelectionAnchor) == objects.end())
    jqSelectionAnchor = nullptr;
  return jqSelectionAnchor;
}

bool jqPageHasBandType(int bandType) {
  for (TjqView* view : jqDesignerObjects()) {
    if (jqIsBand(view) && BandTypeOf(view) == bandType) return true;
  }
  return false;
}

int jqFirstFreeBandType() {
  for (int type = 0; type <= 21; ++type) {
    if (!jqPageHasBandType(type)) return type;
  }
  return btMasterData;
}

bool jqFindSelectedBand(TjqView*& band) {
  for (TjqView* view : jqDesignerObjects()) {
    if (view->Selected && jqIsBand(view)) {
      band = view;
      return true;
    }
  }
  band = nullptr;
  return false;
}

void jqArrangeBands() {
  TjqPage* page = EditedPage();
  if (!page) return;
  auto& list = page->ObjectList;
  const auto isBand = [](const std::unique_ptr<TjqView>& v) { return jqIsBand(v.get()); };
  std::stable_partition(list.begin(), list.end(), isBand);
  const auto bandsEnd = std::find_if_not(list.begin(), list.end(), isBand);
  const auto overlay = std::find_if(list.begin(), bandsEnd, [](const std::unique_ptr<TjqView>& v) {
    return BandTypeOf(v.get()) == btOverlay;
  });
  if (overlay != bandsEnd) std::rotate(list.begin(), overlay, overlay + 1);
  std::stable_partition(list.begin(), bandsEnd, [](const std::unique_ptr<TjqView>& v) {
    return !IsCrossBand(BandTypeOf(v.get()));
  });
}

void jqBuildSelectionRegion() {
  jqSelectionRegion = TRegion();
  for (TjqView* view : jqDesignerObjects()) {
    if (view->Selected) jqSelectionRegion.Union(view->GetClipRgn(true));
  }
  jqFirstMovePending = false;
}

void jqForgetDesignView(TjqReportDesigner* designer, const TjqView* view) {
  if (jqSelectionAnchor == view) jqSelectionAnchor = nullptr;
  auto* form = dynamic_cast<TjqDesignerForm*>(designer);
  if (!form) return;
  form->DeclaredStamps.remove(view);
  if (form->InspForm && form->InspForm->ListedObject == view) form->InspForm->ListedObject = nullptr;
  if (form->Surface) {
    auto& split = form->Surface->SplitLine;
    if (split.LeftView == view || split.RightView == view) {
      split.LeftView = nullptr;
      split.RightView = nullptr;
    }
  }
}

}  // namespace quarnel
