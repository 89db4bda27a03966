#pragma once
// TjqIEMatrix: lays the objects of exported pages into one rectangular grid of cells for the
// table-based writers. Every object edge becomes a column or row boundary; boundaries within
// EdgeTolerance merge into the larger one, rows above MaxRowHeight are divided, each object
// spans a rectangle of cells and an object covered by later ones is cut into pieces. Pages are
// stacked downwards, each starting below the lowest bottom of everything added before.
//
// Coordinates are engine page pixels held as long double (80-bit on our compiler); every
// equality test on them is exact, as the writers' merging and frame rules expect.
// Ownership: the matrix owns its objects (in its object store) and styles; a placement and the
// objects only refer to them. An object's text and picture are its own.
#include <QStringList>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "report_export/matrix/sorted_edges.h"

namespace quarnel {

class TBitmap;
class TjqProgress;
class TjqView;
class TjqMemoView;

// The empty gap between rows (page pixels) that the sheets join into the row above.
inline constexpr long double kSheetRowGap = 2.5L;

struct TjqIEMPos {
  long double Value = 0;
};

struct TjqIEMStyle {
  TFont Font;
  qint32 Alignment = 0;
  qint32 FrameLines = 0;  // 1 right, 2 bottom, 4 left, 8 top
  float FrameWidth = 0;
  TColor FrameColor = 0;
  qint32 FrameStyle = 0;
  TColor FillColor = 0;  // clTransparent: no fill

  void Assign(const TjqIEMStyle& source);
  // Equal for the style list: font colour, face (case-sensitive), size and style, and every
  // other field; the character set is not compared.
  bool SameAs(const TjqIEMStyle& other) const;
};

struct TjqIEMObject {
  TjqIEMObject();
  ~TjqIEMObject();
  TjqIEMObject(const TjqIEMObject&) = delete;
  TjqIEMObject& operator=(const TjqIEMObject&) = delete;

  QStringList Text;  // memo lines; RTF for rich text as text; empty for pictures
  qint32 StyleIndex = 0;
  TjqIEMStyle* Style = nullptr;
  bool IsText = true;
  bool IsRich = false;
  long double Left = 0, Top = 0, Width = 0, Height = 0;
  std::unique_ptr<TBitmap> Picture;
  // Pixels of Picture to a page pixel along x and y: a writer may draw it finer (a barcode, whose
  // modules must keep their widths); its pieces are cut from it at that scale.
  qint32 PictureScaleX = 1, PictureScaleY = 1;
  // A picture with see-through parts (an unfilled shape): it takes only cells nothing else holds.
  bool SeeThrough = false;
  // An unfilled shape: only its lines, around what lies under it. Writers that can lay a
  // drawing over their cells draw it so; the cells under it keep their own contents.
  bool Unfilled = false;
  // A rectangle of AddRect: its content is the caller's, so it counts as showing something.
  bool Bare = false;
  TjqIEMObject* CutFrom = nullptr;
  qint32 Mark = 0;  // the writers' own mark of objects already written
};

// What of a memo makes its style (StyleForView): memos of one look share one style.
struct TjqIEMLook {
  TFontData Font;
  qint32 Alignment = 0;
  quint16 FrameTyp = 0;
  float FrameWidth = 0;
  TColor FrameColor = 0;
  quint16 FrameStyle = 0;
  TColor FillColor = 0;
};

struct TjqIEMObjectList {
  TjqIEMObject* Obj = nullptr;  // the matrix's
  qint32 Col = 0, Row = 0, ColSpan = 1, RowSpan = 1;
  bool Settled = false;
};

// The objects of a matrix, made in blocks of their own: a page brings hundreds of objects and a
// report thousands of pages, and an allocation each cost more than most objects' other work.
// Objects are only made and destroyed all together; a block stays for the objects made after.
class TjqIEMObjectStore final {
 public:
  TjqIEMObjectStore() = default;
  ~TjqIEMObjectStore();
  TjqIEMObjectStore(const TjqIEMObjectStore&) = delete;
  TjqIEMObjectStore& operator=(const TjqIEMObjectStore&) = delete;

  // Inline: made for every object of every page, where the block and place are known.
  TjqIEMObject* Make() {
    if (next_ == end_) NextBlock();
    TjqIEMObject* obj = new (next_) TjqIEMObject();
    ++next_;
    ++count_;
    return obj;
  }
  // Destroys the object Make gave last, which nothing refers to.
  void DropLast();
  // Destroys every object; the blocks are kept.
  void Clear();
  void Swap(TjqIEMObjectStore& other) noexcept {
    blocks_.swap(other.blocks_);
    std::swap(count_, other.count_);
    std::swap(next_, other.next_);
    std::swap(end_, other.end_);
  }

 private:
  static constexpr size_t kBlockObjects = 64;
  struct Block;
  // The first object's place of a block.
  TjqIEMObject* First(size_t block) const;
  // The place of the next object and the end of its block, from count_ (none past the blocks).
  void Seek();
  // A block for the next object, made when missing.
  void NextBlock();

  std::vector<std::unique_ptr<Block>> blocks_;
  size_t count_ = 0;
  TjqIEMObject* next_ = nullptr;  // where Make makes the next object
  TjqIEMObject* end_ = nullptr;   // the end of next_'s block
};

class TjqIEMatrix final {
 public:
  TjqIEMatrix();
  ~TjqIEMatrix();
  TjqIEMatrix(const TjqIEMatrix&) = delete;
  TjqIEMatrix& operator=(const TjqIEMatrix&) = delete;

  bool ShowProgressWindow = true;
  long double MaxRowHeight = 0;  // 0: no limit
  long double EdgeTolerance = 0;
  // Rows: a gap between row edges up to this that no object reaches into joins the row above.
  long double RowGapTolerance = 0;
  bool RichAsText = false;
  // A rich text as a text object of its paragraphs, for a format that holds no pictures.
  bool RichAsPlainText = false;
  bool AddBackground = false;
  // For writers that draw unfilled shapes with their cells: a text box whose body the page
  // draws rounded comes as that body, an unfilled shape, and its text without frame lines.
  bool RoundedBodies = false;
  // A matrix that only gathers a page's objects to keep them, never building a grid of its own
  // (a page kept on disk): it adds no boundaries.
  bool ObjectsOnly = false;

  long double UsedWidth = 0, UsedHeight = 0;
  long double PageTop = 0;
  // Where the background starts: a page laid on its own below earlier rows starts it there.
  long double BackgroundTop = 0;

  void AddView(TjqView* view);
  // A bare rectangle as a text object without content, for layouts that need only the grid and
  // the placements; returns its placement index. It stands for an object whose content the
  // caller keeps; filled, it hides what lies under it, else an object inside it stays shown.
  int AddRect(long double left, long double top, long double width, long double height,
              bool filled = false);
  // An object as another matrix laid it out (a page read back from disk): its box, style and
  // text; a picture's content is not kept.
  TjqIEMObject* AddObject(long double left, long double top, long double width,
                          long double height, const TjqIEMStyle& style, QStringList text,
                          bool isText);
  // The same, its style given as an index of the page's styles (StyleOf).
  TjqIEMObject* AddObject(long double left, long double top, long double width,
                          long double height, int styleIndex, QStringList text, bool isText);
  // The index of the page's style that is the same as style, a copy of it added when new: a
  // writer that brings many objects of a few styles finds each style once.
  int StyleOf(const TjqIEMStyle& style);
  void EndPage();
  // Gives the grid these column boundaries (sorted, merged already) in place of the objects'
  // own: a writer that lays one page at a time keeps the document's columns on every page.
  // Called before any object is added.
  void FixColumns(std::vector<TjqIEMPos> edges);
  // Gives the grid these row boundaries in place of the objects' own: the rows BuildRows laid
  // for the same boxes with the same settings and the same row edge before them, so that a
  // page whose rows were counted is not laid twice. Called before any object is added.
  void FixRows(const std::vector<TjqIEMPos>& edges);
  // Collapses every run of sorted boundaries each within tolerance of the next into its largest.
  static void MergeEdges(std::vector<TjqIEMPos>& sorted, long double tolerance);
  // A row boundary without an object: where the rows written before this page ended.
  void AddRowEdge(long double y) { AddEdge(yEdges_, yTop_, yHint_, y); }
  // Builds the grid once, after every page was added.
  void BuildGrid();
  // Only the rows BuildGrid would lay (RowCount, YEdgeAt), no cell placed: a page's rows
  // counted before the grid's columns are known. Called instead of BuildGrid.
  void BuildRows();
  // A box that takes rows as an object of that top and height does, and no cell: what
  // BuildRows counts a page's rows from.
  void AddRowBox(long double top, long double height);
  // Forgets every object, style, boundary and page; the settings stay.
  void Clear();
  // Takes the room of a matrix laid before, emptied (its object blocks and the capacity of its
  // lists), where this one would allocate it anew: a writer lays thousands of pages one after
  // another, each in a matrix of its own. Called before anything is added to this matrix.
  void TakeRoom(TjqIEMatrix& done);
  // A list of lines for the next object's text: one an object of this matrix held before it
  // was cleared, with its lines, which a reader overwrites in place (TjqSpillReader), or an
  // empty one. A page read back brings a list and a line or two for each of its objects.
  QStringList SpareText();

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  int CellAt(int col, int row) const {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return -1;
    const size_t index = static_cast<size_t>(row) * colCount_ + col;
    return index < cells_.size() ? cells_[index] : -1;
  }
  TjqIEMObject* ObjectAt(int col, int row) const;
  // Inline, as CellAt: the writers ask both for every cell.
  TjqIEMObject* ObjectByIndex(int index) const {
    if (index < 0 || index >= PlacementCount()) return nullptr;
    return placements_[size_t(index)].Obj;
  }
  int PlacementCount() const { return static_cast<int>(placements_.size()); }
  void GetPlacement(int index, int& col, int& row, int& colSpan, int& rowSpan) const {
    const TjqIEMObjectList& placement = placements_[size_t(index)];
    col = placement.Col;
    row = placement.Row;
    colSpan = placement.ColSpan;
    rowSpan = placement.RowSpan;
  }
  // The placements that show placement `index` once later objects covered parts of it, in
  // reading order: its own when uncovered (or when it has no cells), else the pieces cut from
  // it, the first of which carries its content; none when it is hidden. The rectangles of all
  // objects' pieces never share a cell.
  std::vector<int> PiecesOf(int index) const;
  // Whether PiecesOf(index) is the placement itself.
  bool Uncut(int index) const;
  long double XEdgeAt(int i) const { return xEdges_[i].Value; }
  long double YEdgeAt(int i) const { return yEdges_[i].Value; }
  int PageEndCount() const { return static_cast<int>(pageEnds_.size()); }
  long double PageEndAt(int i) const;
  int StyleCount() const { return static_cast<int>(styles_.size()); }
  TjqIEMStyle* StyleAt(int i) const { return styles_[i].get(); }

 private:
  friend struct TjqIEMatrixProbe;  // the tests reach the boundary lists directly
  enum class EdgeKind { Columns, Rows };

  // Fills style, a new one, with the view's; memo is the view as a memo, or nullptr.
  void StyleForView(TjqView* view, TjqMemoView* memo, TjqIEMStyle& style) const;
  // The white rectangle behind everything (AddBackground), first of the placements.
  void AddBackgroundPlacement();
  // A placement for an object of this box and style (an index of the page's styles), its edges
  // added.
  TjqIEMObject* AddBox(long double left, long double top, long double width, long double height,
                       int styleIndex);
  // A new object of the view's box on this page and of that style (an index of the page's
  // styles), not placed yet.
  TjqIEMObject* ViewObject(TjqView* view, int styleIndex);
  // A memo's object of that style (an index of the page's styles), its lines and placement.
  void AddMemo(TjqView* view, TjqMemoView* memo, int styleIndex);
  // Adds the object's edges and a placement for it.
  void AddPlaced(TjqIEMObject* obj);
  // The index of a style the page has that is the same as style, or -1.
  int FindStyle(const TjqIEMStyle& style) const;
  // Adds value to the sorted boundaries unless they hold it; top is at or above every
  // boundary of the list, so that a value beyond it is added without a look. hint is the index
  // of the boundary found or added last, a guess checked before any search. Inline: every
  // object brings four, and a call passes each long double through memory.
  [[gnu::always_inline]] static void AddEdge(std::vector<TjqIEMPos>& list, long double& top,
                                             size_t& hint, long double value) {
    // A row's bottom lies below every boundary before it.
    if (value > top) {
      top = value;
      hint = list.size();
      list.push_back({value});
      return;
    }
    // The objects of a row share its top and mostly its bottom: the last two boundaries.
    const size_t count = list.size();
    if (count > 0 && list[count - 1].Value == value) return;
    if (count > 1 && list[count - 2].Value == value) return;
    // Inserted in its place when new: the list never needs sorting.
    if (!jqFindSortedEdge(list.data(), count, hint, value,
                          [](const TjqIEMPos& pos) { return pos.Value; }))
      list.insert(list.begin() + ptrdiff_t(hint), TjqIEMPos{value});
  }
  int AddPlacement(TjqIEMObject* obj, int col, int row, int colSpan, int rowSpan) {
    placements_.push_back(TjqIEMObjectList{obj, col, row, colSpan, rowSpan, false});
    return static_cast<int>(placements_.size()) - 1;
  }
  // Merges, joins and divides the boundaries of a list AddEdge kept sorted.
  void NormalizeEdges(std::vector<TjqIEMPos>& list, EdgeKind kind);
  // Drops the upper edge of every gap up to RowGapTolerance that no object reaches into.
  void JoinEmptyGaps(std::vector<TjqIEMPos>& rows) const;
  void PlaceObjects();
  void FillRect(int col, int row, int colSpan, int rowSpan, int value);
  void FillCells();
  void CutOverlapped();
  void RunRect(int col, int row, int& w, int& h) const;
  void CutPiece(int p, int col, int row, int w, int h);
  void ReplaceInRect(int col, int row, int w, int h, int oldValue, int newValue);
  void InheritFrames(TjqIEMObject* o, TjqIEMObject* piece);
  void Tick();

  TjqIEMObjectStore objects_;
  std::vector<TjqIEMObjectList> placements_;
  std::vector<std::unique_ptr<TjqIEMStyle>> styles_;
  // The look of the memo AddView took last and the index of its style; -1 when there is none.
  TjqIEMLook lastLook_;
  int lastLookStyle_ = -1;
  // The style FindStyle found last, an index of styles_ (any value when there is none).
  mutable size_t lastStyle_ = 0;
  // AddRect's unfilled and filled styles, as indices of styles_ (-1 until the first is added).
  int rectStyles_[2] = {-1, -1};
  std::vector<TjqIEMPos> xEdges_, yEdges_, pageEnds_;
  // At or above every value of xEdges_ and yEdges_.
  long double xTop_ = kNoEdge, yTop_ = kNoEdge;
  // The boundaries AddEdge found or added last, indices of xEdges_ and yEdges_ (any value).
  size_t xHint_ = 0, yHint_ = 0;
  static constexpr long double kNoEdge = -std::numeric_limits<long double>::infinity();
  std::vector<std::pair<long double, long double>> rowBoxes_;  // top and bottom
  bool fixedColumns_ = false, fixedRows_ = false;
  std::vector<qint32> cells_;
  // The texts of the objects cleared, kept for SpareText.
  std::vector<QStringList> spareTexts_;
  int colCount_ = 0, rowCount_ = 0;
  std::unique_ptr<TjqProgress> progress_;
};

}  // namespace quarnel
