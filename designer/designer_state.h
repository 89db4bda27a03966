#pragma once
// The designer's state kept beside its window: one designer edits at a time, and the surface,
// the commands, undo and the menus share the selection and the attributes of new objects. The
// unit routines work on the edited page of jqCurrentDesigner.
#include <QString>
#include <memory>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/rect.h"
#include "platform/graphics/region.h"

namespace quarnel {

class TBitmap;
class TMemoryStream;
class TjqSpeedButton;
class TjqPage;
class TjqView;

// The largest font size the size box takes: text beyond it only takes time to lay out.
inline constexpr int jqMaxFontSize = 1638;

extern int jqSelectedCount;
extern TjqView* jqSelectionAnchor;
// jqDragRect holds the bounds of a multiple selection.
extern bool jqSelectionBoundsValid;
extern TRect jqDragRect;
extern TRect jqDragStartRect;
extern bool jqStickyTool;
extern bool jqDragRectShown;
extern bool jqFirstMovePending;
// The selected objects' grown areas, handed to the next partial repaint.
extern TRegion jqSelectionRegion;
// Set while toolbar controls follow the selection; toolbar commands ignore clicks meanwhile.
extern bool jqToolbarSync;
extern bool jqInspectorFrozen;

// Attributes of newly inserted objects.
extern QString jqNewFontName;
extern int jqNewFontSize;
extern TColor jqNewFontColor;
extern int jqNewFontStyle;
extern int jqNewCharset;
extern int jqNewAlignment;
extern int jqNewFrameType;
extern double jqNewFrameWidth;
extern double jqNewLineWidth;
extern TColor jqNewFrameColor;
extern TColor jqNewFillColor;

// 8 x 8 pattern of the design surface's grid; created by jqRegisterDesigner.
extern TBitmap* jqGridBrush;
// The colour button whose palette is open.
extern TjqSpeedButton* jqPaletteButton;
// The internal clipboard: streams of copied objects (filled by the clipboard commands).
extern std::vector<std::unique_ptr<TMemoryStream>>* jqDesignerClipboard;
void jqClearDesignerClipboard();

// The edited page's object list (empty without a designer or page).
std::vector<TjqView*> jqDesignerObjects();
// The selection's anchor while it is an object of the edited page; forgotten once it is not (the
// page was read anew by a build or a load).
TjqView* jqCurrentAnchor();
// The selected objects of a page in list order (none without a page).
std::vector<TjqView*> jqSelectedViews(const TjqPage* page);
// Index of the highest selected object; without a selection the last index (-1 when empty).
int jqLastSelectedIndex();
bool jqPageHasBandType(int bandType);
// The first band type 0..21 the page lacks; master data (5) when it holds all.
int jqFirstFreeBandType();
// Whether the object is a band.
bool jqIsBand(const TjqView* view);
// The first selected band in list order.
bool jqFindSelectedBand(TjqView*& band);
// Bands to the front (overlay first, cross bands last among them), other objects after them,
// both in their own order.
void jqArrangeBands();
// jqSelectionRegion := the grown areas of the selected objects.
void jqBuildSelectionRegion();

class TjqReportDesigner;
// An object is freed: the designer window and the designer's shared state forget it (the
// engine calls it for every designer window alive).
void jqForgetDesignView(TjqReportDesigner* designer, const TjqView* view);

}  // namespace quarnel
