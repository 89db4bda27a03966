#pragma once
// TjqDesignerPage: the design surface. It shows the edited page (white paper of the page's size,
// or the client area of the dialog-page window) with its objects, grid, margins, columns and
// selection marks. Everything is drawn into a back buffer through Canvas(); paintEvent only
// copies it, so XOR marks drawn at any moment are removed exactly by drawing them again. The
// buffer holds the part of the page that can be seen (with a margin), never a whole large page.
#include <QHash>
#include <QImage>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

#include "designer/designer_page_canvas.h"
#include "designer/tool_control.h"
#include "engine/views/memo_layout.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/region.h"
#include "platform/ui/screen.h"

namespace quarnel {

// The line tool's pencil: the number under which the designer window registers its cursor
// picture with the screen.
inline constexpr TCursor kPencilCursor = 11;

class TjqDesignerForm;
class TjqView;

class TjqDesignerPage : public TjqCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDesignerPage, TjqCustomControl)

 public:
  TjqDesignerPage(TjqDesignerForm* designer, QWidget* parent);
  ~TjqDesignerPage() override;

  // Places and sizes the surface in its parent by the page and PagePosition.
  void Layout();
  // Paints the page. Objects above limit are not drawn but still cover what lies under them;
  // region is the area to repaint (nullptr: the canvas's clip rectangle).
  void DrawPage(int limit, const TRegion* region);
  // Kind 1: the selection marks; kind 2: the XOR frames of the selected objects.
  void DrawMarks(int kind);
  // index: the view's place in the page's list when the caller knows it, else -1.
  void DrawObjectMarks(TjqView* view, int index = -1);
  // Draws one object; one that fails shows its frame with the error mark, and its message is
  // shown once for that object (again only when the message changes).
  void DrawObject(TjqView* view, TCanvas& canvas);
  void DrawXorFrame(TjqView* view);
  void XorRect(const TRect& rect);
  void XorLine(const TRect& rect);
  void DrawLinePreview(const TRect& rect);
  static void NormalizeView(TjqView* view);
  static void NormalizeRect(TRect& rect);
  // Bounds of a multiple selection and the object that carries its resize handle.
  void ComputeSelectionBounds();

  // The mouse state back to rest: nothing pressed, default cursor, no grip.
  void ResetMouseState();
  // With GridAlign: down to the grid (toward zero).
  void SnapToGrid(int& x, int& y);
  // False when both steps are below the grid step; otherwise cut to whole grid steps.
  bool SnapDelta(int& dx, int& dy);
  // Moves the point onto the nearest object corner closer than the grid step.
  bool SnapToCorner(int& x, int& y);
  // Escape: the mouse leaves (the insertion frame goes) and a plain move to (0, 0) follows.
  void CancelTool();
  // The surface's interaction mode (crDefault, crCross, the pencil, the sizing cursors).
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  // The canvas of the back buffer, drawn on in surface coordinates.
  TCanvas& Canvas();
  // The back buffer as it stands: the pixels of BufferArea.
  const QImage& Image();
  // The part of the surface the back buffer holds: what can be seen of it and a margin around,
  // so that memory follows the window and not the page. Small pages are held whole.
  QRect BufferArea() const { return area_; }
  // The scroll box moved or resized: a buffer that no longer holds what is seen is made anew.
  void VisibleAreaChanged();

  bool Pressed = false;
  bool Moved = false;
  bool SkipNextDown = false;
  bool RubberBand = false;
  quint8 ToolMode = 1;
  quint8 ResizeCorner = 0;
  TPoint LastPoint;
  struct {
    TRect Line;
    int X = 0;
    TjqView* LeftView = nullptr;
    TjqView* RightView = nullptr;
  } SplitLine;
  int GroupHandleIndex = -1;
  TPoint SelectionTopLeft;
  bool BandFirstMove = false;
  bool CtrlAtDown = false;
  TjqDesignerForm* Designer;
  bool FieldDrag = false;
  bool DrawingSuspended = false;

  // The page's background: white, or FormColor on a dialog page.
  TColor Color = clWhite;

 protected:
  void Paint(TCanvas& canvas) override;
  void paintEvent(QPaintEvent* event) override;
  void Resized() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void MouseLeave() override;
  // A database field dragged from the insert-fields window becomes a memo.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Makes the back buffer hold what is seen of the surface; true when it was made anew (then
  // it is to be painted whole).
  bool EnsureBuffer();
  // The surface's rectangle cut by its parents' (the scroll box's viewport).
  QRect VisibleArea() const;
  // Fills plan_'s drawn, clips and uncovered from its objects, shapes, reach and area.
  void MakeClipPlan();
  void DrawBackground(TCanvas& canvas, const TRegion& area);
  void DrawMarginsAndColumns(TCanvas& canvas);

  // Mouse handling steps.
  bool Snapping(TShiftState shift) const;
  bool MarkHit(int mx, int my, int x, int y, int e) const;
  void MoveSelection(int dx, int dy, TShiftState shift);
  void ScaleGroup(int dx, int dy);
  void ResizeOne(int dx, int dy);
  // Inserts the armed tool's object; at is where the button was released (a field dropped).
  void Insert(TPoint at);
  void InsertLine();
  void EndRubberBand();
  // Redraw mode: the selection's grown area before a change; XOR mode: the frames are erased.
  TRegion BeginSelectionChange();
  // Repaints the old and new areas, or draws the frames again.
  void EndSelectionChange(const TRegion& before);
  // Repaints the union of the grown areas before and after a change.
  void RepaintChanged(const TRegion& before);
  TRegion SelectedArea() const;

  // A drag carrying a database field, over a report page.
  bool AcceptsField(const QDropEvent* event) const;

  TCursor cursor_ = crDefault;
  TSurfaceBuffer buffer_;
  QRect area_;
  int bufferGeneration_ = 0;  // counts the buffers made
  // The clip regions of the last redraw with what they were made from: a redraw of the same
  // objects in the same places over the same area draws with the same clips.
  struct ClipPlan {
    std::vector<TjqView*> objects;
    std::vector<QRegion> shapes;
    std::vector<QRect> reach;
    std::vector<bool> selected;
    QRegion area;
    int limit = 0;
    QSize size;
    // Per object: drawn or not, and its clip (none: the canvas's clip stays).
    std::vector<bool> drawn;
    std::vector<std::optional<QRegion>> clips;
    QRegion uncovered;
  };
  ClipPlan plan_;
  // Set while the page is drawn again because an object changed its size as it drew.
  bool redrawing_ = false;
  // The memos' text widths, kept from one redraw to the next: a redraw mostly measures the
  // texts the last one did.
  TjqMeasureCacheStore measures_;
  // Drawing errors shown, by object name.
  QHash<QString, QString> drawErrors_;
};

}  // namespace quarnel
