#include "report_export/matrix/ie_matrix.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "components/rich_edit.h"
#include "engine/model/view.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_room.h"
#include "platform/rtl/strings.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/matrix/progress.h"
#include "report_export/matrix/view_picture.h"

namespace quarnel {

namespace {

constexpr int kBuildSteps = 11;

int RoundPx(long double value) { return static_cast<int>(std::nearbyint(value)); }

// The RTF of a rich-text view's content, as lines.
QStringList RichTextLines(TjqRichView* rich, TjqKzRichView* kzRich) {
  TMemoryStream stream;
  if (rich && rich->RichControl) {
    rich->RichControl->SetPlainText(false);
    rich->RichControl->SaveToStream(stream);
  } else if (kzRich && kzRich->RichControl) {
    kzRich->RichControl->SetPlainText(false);
    kzRich->RichControl->Lines().SaveToStream(stream);
  }
  stream.SetPosition(0);
  TStringList lines;
  lines.LoadFromStream(stream);
  return lines.ToStringList();
}

}  // namespace

void TjqIEMStyle::Assign(const TjqIEMStyle& source) {
  Font.Assign(source.Font);
  Alignment = source.Alignment;
  FrameLines = source.FrameLines;
  FrameWidth = source.FrameWidth;
  FrameColor = source.FrameColor;
  FrameStyle = source.FrameStyle;
  FillColor = source.FillColor;
}

bool TjqIEMStyle::SameAs(const TjqIEMStyle& other) const {
  return Font.Color() == other.Font.Color() && Font.Name() == other.Font.Name() &&
         Font.Size() == other.Font.Size() && Font.Style() == other.Font.Style() &&
         Alignment == other.Alignment && FrameLines == other.FrameLines &&
         FrameWidth == other.FrameWidth && FrameColor == other.FrameColor &&
         FrameStyle == other.FrameStyle && FillColor == other.FillColor;
}

TjqIEMObject::TjqIEMObject() = default;
TjqIEMObject::~TjqIEMObject() = default;

struct TjqIEMObjectStore::Block {
  alignas(TjqIEMObject) std::byte Bytes[kBlockObjects * sizeof(TjqIEMObject)];
};

TjqIEMObjectStore::~TjqIEMObjectStore() { Clear(); }

TjqIEMObject* TjqIEMObjectStore::First(size_t block) const {
  return std::launder(reinterpret_cast<TjqIEMObject*>(blocks_[block]->Bytes));
}

void TjqIEMObjectStore::Seek() {
  const size_t block = count_ / kBlockObjects;
  if (block >= blocks_.size()) {
    next_ = end_ = nullptr;
    return;
  }
  TjqIEMObject* const first = First(block);
  next_ = first + count_ % kBlockObjects;
  end_ = first + kBlockObjects;
}

void TjqIEMObjectStore::NextBlock() {
  // A new block's bytes are not cleared: each object is made in its place.
  if (count_ / kBlockObjects >= blocks_.size()) blocks_.push_back(std::unique_ptr<Block>(new Block));
  Seek();
}

void TjqIEMObjectStore::DropLast() {
  if (count_ == 0) return;
  --count_;
  std::destroy_at(First(count_ / kBlockObjects) + count_ % kBlockObjects);
  Seek();
}

void TjqIEMObjectStore::Clear() {
  // Block by block, as they were made.
  for (size_t block = 0; block * kBlockObjects < count_; ++block) {
    TjqIEMObject* const first = First(block);
    std::destroy(first, first + std::min(kBlockObjects, count_ - block * kBlockObjects));
  }
  count_ = 0;
  Seek();
}

TjqIEMatrix::TjqIEMatrix() = default;
// Nothing is kept for a next page that will not come.
TjqIEMatrix::~TjqIEMatrix() {
  placements_.clear();
  Clear();
}

void TjqIEMatrix::StyleForView(TjqView* view, TjqMemoView* memo, TjqIEMStyle& style) const {
  if (memo) {
    style.Font.Assign(memo->Font);
    style.Alignment = memo->Alignment;
    style.FrameLines = view->FrameTyp;
    style.FrameWidth = view->FrameWidth;
    style.FrameColor = view->FrameColor;
    style.FrameStyle = view->FrameStyle;
    style.FillColor = view->FillColor;
  } else {
    style.FillColor = view->FillColor;
    style.Font.SetName(QStringLiteral("Arial"));
    style.Font.SetColor(clBlack);
    style.Font.SetSize(10);
  }
}

int TjqIEMatrix::FindStyle(const TjqIEMStyle& style) const {
  // Objects come in runs of one style: the one found last first. The page's styles differ
  // from each other, so the first found is the only one.
  if (lastStyle_ < styles_.size() && styles_[lastStyle_]->SameAs(style))
    return static_cast<int>(lastStyle_);
  for (size_t i = 0; i < styles_.size(); ++i) {
    if (styles_[i]->SameAs(style)) {
      lastStyle_ = i;
      return static_cast<int>(i);
    }
  }
  return -1;
}

namespace {

// Whether the picture lets through what lies under it within width x height from its corner.
bool SeeThroughInside(const TBitmap& picture, int width, int height) {
  const QImage& image = picture.Image();
  if (!image.hasAlphaChannel()) return false;
  for (int y = 0; y < std::min(height, image.height()); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < std::min(width, image.width()); ++x)
      if (qAlpha(line[x]) < 255) return true;
  }
  return false;
}

// Whether any pixel of the picture shows.
bool ShowsAPixel(const QImage& image) {
  if (!image.hasAlphaChannel()) return !image.isNull();
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) > 0) return true;
  }
  return false;
}

}  // namespace

void TjqIEMatrix::AddView(TjqView* view) {
  if (!view) return;
  TjqMemoView* const memo = jqAsMemo(view);
  const bool roundedBody = RoundedBodies && jqHasRoundedBody(*view);
  // A memo of the look of the one before takes its style as it is: a style made and compared
  // for every memo cost more than the rest of most objects. The look is compared where it
  // stands, not copied first.
  if (memo && !roundedBody && lastLookStyle_ >= 0 && lastLook_.Font == memo->Font.Data() &&
      lastLook_.Alignment == memo->Alignment && lastLook_.FrameTyp == view->FrameTyp &&
      lastLook_.FrameWidth == view->FrameWidth && lastLook_.FrameColor == view->FrameColor &&
      lastLook_.FrameStyle == view->FrameStyle && lastLook_.FillColor == view->FillColor) {
    AddMemo(view, memo, lastLookStyle_);
    return;
  }
  TjqIEMStyle style;
  StyleForView(view, memo, style);
  if (roundedBody) {
    // The body goes under the text as the page draws it: rounded, where frame lines of cells
    // would be square.
    if (std::unique_ptr<TBitmap> body = jqDrawRoundedBody(
            *view, RoundPx(view->Width) + 1, RoundPx(view->Height) + 1)) {
      TjqIEMObject* shape = objects_.Make();
      shape->IsText = false;
      shape->Picture = std::move(body);
      shape->SeeThrough = shape->Unfilled = true;
      shape->Left = view->Left;
      shape->Top = view->Top + PageTop;
      shape->Width = view->Width;
      shape->Height = view->Height;
      TjqIEMStyle shapeStyle;
      shapeStyle.Assign(style);
      shapeStyle.FrameLines = 0;
      shapeStyle.FillColor = clTransparent;
      shape->StyleIndex = StyleOf(shapeStyle);
      shape->Style = styles_[shape->StyleIndex].get();
      AddPlaced(shape);
      style.FrameLines = 0;
    }
  }
  const int styleIndex = StyleOf(style);
  if (memo) {
    if (!roundedBody) {
      lastLook_ = TjqIEMLook{memo->Font.Data(), memo->Alignment,  view->FrameTyp, view->FrameWidth,
                             view->FrameColor,  view->FrameStyle, view->FillColor};
      lastLookStyle_ = styleIndex;
    }
    AddMemo(view, memo, styleIndex);
    return;
  }
  TjqIEMObject* obj = ViewObject(view, styleIndex);

  // A memo, nearly every object, is not asked whether it is rich text: a cast that fails
  // compares type names.
  auto* rich = dynamic_cast<TjqRichView*>(view);
  auto* kzRich = dynamic_cast<TjqKzRichView*>(view);
  if (RichAsText && (rich || kzRich)) {
    obj->IsRich = true;
    obj->Text = RichTextLines(rich, kzRich);
  } else if (RichAsPlainText && (rich || kzRich)) {
    obj->Text = jqRichViewParagraphs(view).value_or(QStringList());
  } else {
    obj->IsText = false;
    long double w = obj->Width, h = obj->Height;
    if (RoundPx(w) == 0) w = 1;
    if (w < 0) {
      w = -w;
      obj->Left -= w;
    }
    if (RoundPx(h) == 0) h = 1;
    if (h < 0) {
      h = -h;
      obj->Top -= h;
    }
    obj->Width = w;
    obj->Height = h;
    obj->Picture = jqDrawViewPicture(*view, RoundPx(w) + 1, RoundPx(h) + 1);
    // An object that paints nothing (an empty picture) takes no cells over others.
    if (!obj->Picture) {
      objects_.DropLast();
      return;
    }
    obj->SeeThrough = SeeThroughInside(*obj->Picture, RoundPx(w), RoundPx(h));
    obj->Unfilled = obj->SeeThrough && dynamic_cast<TjqShapeView*>(view) &&
                    view->FillColor == clTransparent;
    // The extra row and column past the object show the paper, as they did.
    if (!obj->SeeThrough && obj->Picture->Image().hasAlphaChannel()) {
      QImage opaque(obj->Picture->Image().size(), QImage::Format_RGB32);
      opaque.fill(Qt::white);
      QPainter(&opaque).drawImage(0, 0, obj->Picture->Image());
      obj->Picture->SetImage(opaque);
    }
  }

  AddPlaced(obj);
}

TjqIEMObject* TjqIEMatrix::ViewObject(TjqView* view, int styleIndex) {
  TjqIEMObject* obj = objects_.Make();
  obj->StyleIndex = styleIndex;
  obj->Style = styles_[obj->StyleIndex].get();
  obj->Left = view->Left;
  obj->Top = view->Top + PageTop;
  obj->Width = view->Width;
  obj->Height = view->Height;
  return obj;
}

void TjqIEMatrix::AddMemo(TjqView* view, TjqMemoView* memo, int styleIndex) {
  TjqIEMObject* obj = ViewObject(view, styleIndex);
  // In a list a page before left: its room, not a new list an object.
  const int lines = memo->Memo.Count();
  obj->Text = SpareText();
  obj->Text.resize(lines);
  for (int i = 0; i < lines; ++i) jqCopyInto(obj->Text[i], memo->Memo.At(i));
  AddPlaced(obj);
}

void TjqIEMatrix::AddPlaced(TjqIEMObject* obj) {
  UsedHeight = std::max(UsedHeight, obj->Top + obj->Height);
  UsedWidth = std::max(UsedWidth, obj->Left + obj->Width);
  if (ObjectsOnly) {
    AddPlacement(obj, 0, 0, 1, 1);
    return;
  }
  if (!fixedColumns_) {
    AddEdge(xEdges_, xTop_, xHint_, obj->Left);
    AddEdge(xEdges_, xTop_, xHint_, obj->Left + obj->Width);
  }
  if (!fixedRows_) {
    AddEdge(yEdges_, yTop_, yHint_, obj->Top);
    AddEdge(yEdges_, yTop_, yHint_, obj->Top + obj->Height);
  }
  AddPlacement(obj, 0, 0, 1, 1);
}

int TjqIEMatrix::AddRect(long double left, long double top, long double width, long double height,
                         bool filled) {
  // One of two styles, found once a page: a style with its font made and compared a rectangle
  // cost more than the rectangle.
  int& styleIndex = rectStyles_[filled ? 1 : 0];
  if (styleIndex < 0) {
    TjqIEMStyle style;
    style.FillColor = filled ? clWhite : clTransparent;
    styleIndex = StyleOf(style);
  }
  AddBox(left, top, width, height, styleIndex)->Bare = true;
  return PlacementCount() - 1;
}

TjqIEMObject* TjqIEMatrix::AddObject(long double left, long double top, long double width,
                                     long double height, const TjqIEMStyle& style,
                                     QStringList text, bool isText) {
  return AddObject(left, top, width, height, StyleOf(style), std::move(text), isText);
}

TjqIEMObject* TjqIEMatrix::AddObject(long double left, long double top, long double width,
                                     long double height, int styleIndex, QStringList text,
                                     bool isText) {
  TjqIEMObject* obj = AddBox(left, top, width, height, styleIndex);
  obj->Text = std::move(text);
  obj->IsText = isText;
  return obj;
}

int TjqIEMatrix::StyleOf(const TjqIEMStyle& style) {
  // Most objects bring a style the page has: it is copied only when it is new.
  if (const int found = FindStyle(style); found >= 0) return found;
  auto copy = std::make_unique<TjqIEMStyle>();
  copy->Assign(style);
  styles_.push_back(std::move(copy));
  return static_cast<int>(styles_.size()) - 1;
}

TjqIEMObject* TjqIEMatrix::AddBox(long double left, long double top, long double width,
                                  long double height, int styleIndex) {
  TjqIEMObject* obj = objects_.Make();
  obj->StyleIndex = styleIndex;
  obj->Style = styles_[obj->StyleIndex].get();
  obj->Left = left;
  obj->Top = top + PageTop;
  obj->Width = width;
  obj->Height = height;
  AddPlaced(obj);
  return obj;
}

void TjqIEMatrix::FixColumns(std::vector<TjqIEMPos> edges) {
  xEdges_ = std::move(edges);
  xTop_ = kNoEdge;
  for (const TjqIEMPos& edge : xEdges_) xTop_ = std::max(xTop_, edge.Value);
  fixedColumns_ = true;
}

void TjqIEMatrix::FixRows(const std::vector<TjqIEMPos>& edges) {
  yEdges_.assign(edges.begin(), edges.end());
  yTop_ = yEdges_.empty() ? kNoEdge : yEdges_.back().Value;
  fixedRows_ = true;
}

void TjqIEMatrix::EndPage() {
  PageTop = UsedHeight;
  pageEnds_.push_back({UsedHeight});
}

void TjqIEMatrix::Tick() {
  if (progress_) progress_->Tick();
}

void TjqIEMatrix::BuildGrid() {
  if (ShowProgressWindow) {
    progress_ = std::make_unique<TjqProgress>();
    progress_->Execute(kBuildSteps, QStringLiteral("Prepare export"), false, true);
  }
  if (AddBackground) AddBackgroundPlacement();
  if (!fixedColumns_) NormalizeEdges(xEdges_, EdgeKind::Columns);
  if (fixedRows_) {
    // The steps NormalizeEdges would tick.
    for (int i = 0; i < 4; ++i) Tick();
  } else {
    NormalizeEdges(yEdges_, EdgeKind::Rows);
  }
  PlaceObjects();
  Tick();
  colCount_ = static_cast<int>(xEdges_.size());
  rowCount_ = static_cast<int>(yEdges_.size());
  FillCells();
  Tick();
  CutOverlapped();
  Tick();
  progress_.reset();
}

void TjqIEMatrix::AddRowBox(long double top, long double height) {
  top += PageTop;
  UsedHeight = std::max(UsedHeight, top + height);
  AddEdge(yEdges_, yTop_, yHint_, top);
  AddEdge(yEdges_, yTop_, yHint_, top + height);
  rowBoxes_.emplace_back(top, top + height);
}

void TjqIEMatrix::BuildRows() {
  if (AddBackground) AddBackgroundPlacement();
  NormalizeEdges(yEdges_, EdgeKind::Rows);
  rowCount_ = static_cast<int>(yEdges_.size());
}

void TjqIEMatrix::AddBackgroundPlacement() {
  TjqIEMStyle style;
  style.FillColor = clWhite;
  TjqIEMObject* obj = objects_.Make();
  obj->StyleIndex = StyleOf(style);
  obj->Style = styles_[obj->StyleIndex].get();
  obj->Top = BackgroundTop;
  obj->Width = UsedWidth;
  obj->Height = UsedHeight - BackgroundTop;
  if (!fixedColumns_) AddEdge(xEdges_, xTop_, xHint_, 0);
  if (!fixedRows_) AddEdge(yEdges_, yTop_, yHint_, BackgroundTop);
  placements_.insert(placements_.begin(), TjqIEMObjectList{obj});
}

void TjqIEMatrix::MergeEdges(std::vector<TjqIEMPos>& list, long double tolerance) {
  // A run of boundaries each within the tolerance of the next collapses into its largest.
  std::vector<TjqIEMPos> merged;
  merged.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (i + 1 < list.size() && list[i + 1].Value - list[i].Value <= tolerance) continue;
    merged.push_back(list[i]);
  }
  list.swap(merged);
}

void TjqIEMatrix::NormalizeEdges(std::vector<TjqIEMPos>& list, EdgeKind kind) {
  auto byValue = [](const TjqIEMPos& a, const TjqIEMPos& b) { return a.Value < b.Value; };
  // Every boundary came through AddEdge, which keeps the list sorted and its top.
  Q_ASSERT(std::is_sorted(list.begin(), list.end(), byValue));
  Tick();
  MergeEdges(list, EdgeTolerance);
  if (kind == EdgeKind::Rows && RowGapTolerance > 0) JoinEmptyGaps(list);
  Tick();
  bool added = false;
  if (kind == EdgeKind::Rows && MaxRowHeight > 0) {
    const int count = static_cast<int>(list.size());
    for (int i = 0; i + 1 < count; ++i) {
      const long double start = list[i].Value;
      const long double next = list[i + 1].Value;
      const long double d = next - start;
      if (d > MaxRowHeight) {
        // The cuts go after the list, sorted in below; only the next boundary can equal one.
        const long long k = static_cast<long long>(d / MaxRowHeight);
        for (long long j = 1; j <= k; ++j) {
          const long double cut = start + j * MaxRowHeight;
          if (cut != next) list.push_back({cut});
        }
        added = true;
      }
    }
  }
  Tick();
  if (added) std::sort(list.begin(), list.end(), byValue);
  Tick();
}

void TjqIEMatrix::JoinEmptyGaps(std::vector<TjqIEMPos>& rows) const {
  // The objects' spans down by their tops, with the lowest bottom so far: an empty gap is one
  // that every object starting above its end ends above its start.
  std::vector<std::pair<long double, long double>> spans(rowBoxes_);
  spans.reserve(placements_.size() + rowBoxes_.size());
  for (const auto& placement : placements_)
    spans.emplace_back(placement.Obj->Top, placement.Obj->Top + placement.Obj->Height);
  if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    spans[i].second = std::max(spans[i].second, spans[i - 1].second);
  std::vector<TjqIEMPos> kept;
  kept.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i + 1 < rows.size() && rows[i + 1].Value - rows[i].Value <= RowGapTolerance) {
      const long double from = rows[i].Value, to = rows[i + 1].Value;
      const auto after =
          std::lower_bound(spans.begin(), spans.end(), to,
                           [](const auto& span, long double v) { return span.first < v; });
      if (after == spans.begin() || (after - 1)->second <= from) continue;
    }
    kept.push_back(rows[i]);
  }
  rows.swap(kept);
}

namespace {

// The boundaries an object of a row started and ended at: where the next object mostly starts.
struct TPlaceHint {
  size_t First = 0, End = 0;
};

// Whether the boundary at `at` is the first at or past start.
[[gnu::always_inline]] inline bool FirstAtOrPast(const std::vector<TjqIEMPos>& edges, size_t at,
                                                 long double start) {
  return at < edges.size() && edges[at].Value >= start && (at == 0 || edges[at - 1].Value < start);
}

// An object's first column (row) and span from its start and size. Inline: twice an object.
[[gnu::always_inline]] inline void Place(const std::vector<TjqIEMPos>& edges, long double start,
                                         long double size, qint32& first, qint32& span,
                                         TPlaceHint& hint) {
  size_t at;
  if (FirstAtOrPast(edges, hint.First, start)) {
    at = hint.First;
  } else if (FirstAtOrPast(edges, hint.End, start)) {
    at = hint.End;
  } else {
    at = size_t(std::lower_bound(edges.begin(), edges.end(), start,
                                 [](const TjqIEMPos& pos, long double value) {
                                   return pos.Value < value;
                                 }) -
                edges.begin());
  }
  hint.First = at;
  if (at == edges.size()) return;
  first = static_cast<qint32>(at);
  const long double end = start + size;
  const size_t last = edges.size() - 1;
  // The span runs to the first boundary at or past the object's end.
  size_t j = at;
  long double a = start;
  while (a < end && j < last) a = edges[++j].Value;
  span = static_cast<qint32>(j - at);
  hint.End = j;
}

}  // namespace

void TjqIEMatrix::PlaceObjects() {
  // Objects come in rows: the boundary the last object started at, or the one it ended at,
  // mostly answers the next object too.
  TPlaceHint xHint, yHint;
  for (TjqIEMObjectList& placement : placements_) {
    const TjqIEMObject& o = *placement.Obj;
    Place(xEdges_, o.Left, o.Width, placement.Col, placement.ColSpan, xHint);
    Place(yEdges_, o.Top, o.Height, placement.Row, placement.RowSpan, yHint);
  }
}

void TjqIEMatrix::FillRect(int col, int row, int colSpan, int rowSpan, int value) {
  const int rowEnd = std::min(row + rowSpan, rowCount_);
  const int colEnd = std::min(col + colSpan, colCount_);
  for (int r = row; r < rowEnd; ++r) {
    qint32* const line = cells_.data() + static_cast<size_t>(r) * colCount_;
    for (int c = col; c < colEnd; ++c) line[c] = value;
  }
}

namespace {

// Whether inner's cells lie within outer's and are fewer: the smaller object lies inside.
bool LiesInside(const TjqIEMObjectList& inner, const TjqIEMObjectList& outer) {
  return inner.Col >= outer.Col && inner.Row >= outer.Row &&
         inner.Col + inner.ColSpan <= outer.Col + outer.ColSpan &&
         inner.Row + inner.RowSpan <= outer.Row + outer.RowSpan &&
         (inner.ColSpan < outer.ColSpan || inner.RowSpan < outer.RowSpan);
}

// Whether the object shows anything of its own: text, a picture, a fill or a frame line.
bool ShowsSomething(const TjqIEMObject& o) {
  return o.Bare || !o.IsText || o.Picture || o.Style->FrameLines != 0 ||
         (o.Style->FillColor != clTransparent && o.Style->FillColor != clNone) ||
         std::any_of(o.Text.begin(), o.Text.end(), [](const QString& line) {
           return !line.trimmed().isEmpty();
         });
}

}  // namespace

void TjqIEMatrix::FillCells() {
  cells_.assign(static_cast<size_t>(colCount_) * rowCount_, -1);
  for (int i = 0; i < PlacementCount(); ++i) {
    TjqIEMObjectList& placement = placements_[i];
    TjqIEMObject& o = *placement.Obj;
    // A text without fill lets the page show what lies under it: an object wholly inside it
    // (the prices beside a stretched note) keeps its cells, and the text is cut around it.
    const bool clear = o.IsText && !o.CutFrom &&
                       (o.Style->FillColor == clTransparent || o.Style->FillColor == clNone);
    const int under = CellAt(placement.Col, placement.Row);
    if (o.Style->FillColor == clTransparent && under >= 0) {
      TjqIEMStyle style;
      style.Assign(*o.Style);
      style.FillColor = placements_[under].Obj->Style->FillColor;
      o.StyleIndex = StyleOf(style);
      o.Style = styles_[o.StyleIndex].get();
    }
    // The cells of the placement's rectangle that it takes from what holds them now. The
    // bounds are taken first: a cell written may be any int to the compiler.
    const auto take = [&](const auto& takes) {
      const int rowEnd = std::min(placement.Row + placement.RowSpan, rowCount_);
      const int colEnd = std::min(placement.Col + placement.ColSpan, colCount_);
      for (int r = placement.Row; r < rowEnd; ++r) {
        qint32* const line = cells_.data() + static_cast<size_t>(r) * colCount_;
        for (int c = placement.Col; c < colEnd; ++c)
          if (takes(line[c])) line[c] = i;
      }
    };
    if (o.SeeThrough) {
      // A picture with see-through parts (an unfilled shape, a frame) shows what lies under it
      // on the page: it takes only the cells that nothing but the background holds, and those
      // of a text or a see-through picture it lies wholly inside (a barcode in a label's box, a
      // row's picture or check box in its unfilled frame), which is cut around it: the page
      // draws the picture over the outer object, and it would get no cell at all.
      take([&](int cell) {
        if (cell < 0 || (AddBackground && cell == 0)) return true;
        const TjqIEMObject& holder = *placements_[cell].Obj;
        if (!LiesInside(placement, placements_[cell])) return false;
        return holder.SeeThrough || (!o.Unfilled && holder.IsText && !holder.Bare);
      });
      continue;
    }
    if (clear) {
      take([&](int cell) {
        return cell < 0 || !LiesInside(placements_[cell], placement) ||
               !ShowsSomething(*placements_[cell].Obj);
      });
      continue;
    }
    FillRect(placement.Col, placement.Row, placement.ColSpan, placement.RowSpan, i);
  }
}

void TjqIEMatrix::RunRect(int col, int row, int& w, int& h) const {
  // Called for cells of the grid only, whose rows lie one after another in cells_.
  const qint32* first = cells_.data() + static_cast<size_t>(row) * colCount_ + col;
  const qint32 p = *first;
  const int room = colCount_ - col;
  w = 0;
  while (w < room && first[w] == p) ++w;
  // A row continues the rectangle when its first w cells are p's.
  h = 1;
  for (const qint32* line = first + colCount_; row + h < rowCount_; line += colCount_, ++h) {
    if (!std::all_of(line, line + w, [p](qint32 cell) { return cell == p; })) break;
  }
}

void TjqIEMatrix::CutOverlapped() {
  for (int row = 0; row < rowCount_; ++row) {
    const qint32* line = cells_.data() + static_cast<size_t>(row) * colCount_;
    for (int col = 0; col < colCount_; ++col) {
      const int p = line[col];
      if (p < 0 || placements_[p].Settled) continue;
      TjqIEMObjectList& placement = placements_[p];
      // A placement of one cell holds no other: that cell is its rectangle.
      if (placement.ColSpan == 1 && placement.RowSpan == 1 && col == placement.Col &&
          row == placement.Row) {
        placement.Settled = true;
        continue;
      }
      int w = 0, h = 0;
      RunRect(col, row, w, h);
      if (col == placement.Col && row == placement.Row && w == placement.ColSpan &&
          h == placement.RowSpan) {
        placement.Settled = true;
      } else {
        CutPiece(p, col, row, w, h);
      }
    }
  }
}

void TjqIEMatrix::CutPiece(int p, int col, int row, int w, int h) {
  TjqIEMObject* o = placements_[p].Obj;
  TjqIEMObject* piece = objects_.Make();
  piece->StyleIndex = o->StyleIndex;
  piece->Style = o->Style;
  piece->Left = xEdges_[col].Value;
  piece->Top = yEdges_[row].Value;
  piece->Width = xEdges_[col + w].Value - piece->Left;
  piece->Height = yEdges_[row + h].Value - piece->Top;
  piece->Text = o->Text;
  if (o->Picture) {
    // Each piece of a picture shows the part of it that the page shows there, frame and fill
    // included, at the picture's own scale; the object keeps the whole picture for its further
    // pieces. A part past the picture's edge is left out: a copy would fill it black.
    const QImage whole = o->Picture->Image();
    const int sx = o->PictureScaleX, sy = o->PictureScaleY;
    const QRect part = QRect(RoundPx(piece->Left - o->Left) * sx, RoundPx(piece->Top - o->Top) * sy,
                             (RoundPx(piece->Width) + 1) * sx, (RoundPx(piece->Height) + 1) * sy) &
                       whole.rect();
    const QImage shown = whole.copy(part);
    if (o->SeeThrough && !ShowsAPixel(shown)) {
      // A part of a frame where the frame draws nothing: an empty cell, not a clear picture.
      piece->IsText = true;
    } else {
      piece->Picture = std::make_unique<TBitmap>();
      piece->Picture->SetImage(shown);
      piece->PictureScaleX = sx;
      piece->PictureScaleY = sy;
      piece->IsText = false;
    }
  } else {
    piece->IsText = o->IsText;
    // A picture kept as its document text cannot be cut: a see-through one leaves its pieces
    // empty rather than repeat itself whole in each.
    if (o->SeeThrough && !o->IsText) piece->Text.clear();
  }
  piece->SeeThrough = o->SeeThrough;
  piece->Unfilled = o->Unfilled;
  piece->IsRich = o->IsRich;
  piece->CutFrom = o;
  o->Text.clear();
  o->IsText = true;
  const int q = AddPlacement(piece, col, row, w, h);
  ReplaceInRect(col, row, w, h, p, q);
  InheritFrames(o, piece);
  placements_[q].Settled = true;
}

void TjqIEMatrix::ReplaceInRect(int col, int row, int w, int h, int oldValue, int newValue) {
  for (int r = row; r < row + h && r < rowCount_; ++r) {
    for (int c = col; c < col + w && c < colCount_; ++c) {
      qint32& cell = cells_[static_cast<size_t>(r) * colCount_ + c];
      if (cell == oldValue) cell = newValue;
    }
  }
}

void TjqIEMatrix::InheritFrames(TjqIEMObject* o, TjqIEMObject* piece) {
  if (!piece->IsText) return;
  const int frame = o->Style->FrameLines;
  int lines = 0;
  if ((frame & 8) && piece->Top == o->Top) lines |= 8;
  if ((frame & 4) && piece->Left == o->Left) lines |= 4;
  if ((frame & 2) && piece->Top + piece->Height == o->Top + o->Height) lines |= 2;
  if ((frame & 1) && piece->Left + piece->Width == o->Left + o->Width) lines |= 1;
  if (lines == piece->Style->FrameLines) return;
  TjqIEMStyle style;
  style.Assign(*o->Style);
  style.FrameLines = lines;
  piece->StyleIndex = StyleOf(style);
  piece->Style = styles_[piece->StyleIndex].get();
}

void TjqIEMatrix::Clear() {
  // The objects' lists of lines stay for the next page's objects (SpareText), as many as this
  // page had objects.
  for (const TjqIEMObjectList& placement : placements_) {
    if (spareTexts_.size() >= placements_.size()) break;
    if (placement.Obj->Text.capacity() > 0) spareTexts_.push_back(std::move(placement.Obj->Text));
  }
  placements_.clear();
  objects_.Clear();
  styles_.clear();
  lastLookStyle_ = -1;
  rectStyles_[0] = rectStyles_[1] = -1;
  xEdges_.clear();
  yEdges_.clear();
  xTop_ = yTop_ = kNoEdge;
  pageEnds_.clear();
  rowBoxes_.clear();
  cells_.clear();
  colCount_ = rowCount_ = 0;
  fixedColumns_ = fixedRows_ = false;
  UsedWidth = UsedHeight = 0;
  PageTop = BackgroundTop = 0;
}

void TjqIEMatrix::TakeRoom(TjqIEMatrix& done) {
  done.Clear();
  objects_.Swap(done.objects_);
  placements_.swap(done.placements_);
  styles_.swap(done.styles_);
  xEdges_.swap(done.xEdges_);
  yEdges_.swap(done.yEdges_);
  pageEnds_.swap(done.pageEnds_);
  rowBoxes_.swap(done.rowBoxes_);
  cells_.swap(done.cells_);
  spareTexts_.swap(done.spareTexts_);
}

QStringList TjqIEMatrix::SpareText() {
  if (spareTexts_.empty()) return {};
  QStringList text = std::move(spareTexts_.back());
  spareTexts_.pop_back();
  return text;
}

TjqIEMObject* TjqIEMatrix::ObjectAt(int col, int row) const {
  return ObjectByIndex(CellAt(col, row));
}

bool TjqIEMatrix::Uncut(int index) const {
  const TjqIEMObjectList& placement = placements_[index];
  // An object without cells (a line) covers nothing and is never cut.
  return placement.Settled || placement.ColSpan == 0 || placement.RowSpan == 0;
}

std::vector<int> TjqIEMatrix::PiecesOf(int index) const {
  if (Uncut(index)) return {index};
  const TjqIEMObjectList& placement = placements_[index];
  std::vector<int> pieces;
  for (int i = index + 1; i < PlacementCount(); ++i)
    if (placements_[i].Obj->CutFrom == placement.Obj) pieces.push_back(i);
  return pieces;
}

long double TjqIEMatrix::PageEndAt(int i) const {
  if (i < 0 || i >= PageEndCount()) return 0;
  return pageEnds_[i].Value;
}

}  // namespace quarnel
