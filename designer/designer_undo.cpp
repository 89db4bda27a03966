// Undo and Redo of the designer window, and the internal clipboard of copied objects.
#include <QCursor>
#include <QScrollArea>
#include <optional>
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/dock.h"
#include "designer/speed_button.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/views/band_view.h"
#include "platform/rtl/streams.h"

namespace quarnel {

namespace {

// Band types that may occur more than once on a page.
bool RepeatableBandType(int type) { return (type >= 4 && type <= 12) || type == 16 || type == 17; }

// The page's objects by ID, for the steps that name thousands of them. Like a search of the page
// from its start, it gives the first object of an ID, and after Take the next one, as a search
// does once the object found is taken out. Positions are those of the page when it was made.
class TjqIDLookup {
 public:
  explicit TjqIDLookup(const std::vector<TjqView*>& views) : next_(views.size(), -1) {
    first_.reserve(views.size());
    for (int i = int(views.size()) - 1; i >= 0; --i) {
      auto [it, added] = first_.try_emplace(views[std::size_t(i)]->ID, i);
      if (!added) {
        next_[std::size_t(i)] = it->second;
        it->second = i;
      }
    }
  }
  // The first position holding that ID and not taken; -1 when none.
  int Find(qint32 id) const {
    const auto it = first_.find(id);
    return it == first_.end() ? -1 : it->second;
  }
  // Find, and marks the position taken.
  int Take(qint32 id) {
    const auto it = first_.find(id);
    if (it == first_.end() || it->second < 0) return -1;
    const int at = it->second;
    it->second = next_[std::size_t(at)];
    return at;
  }
  bool Holds(qint32 id) const { return Find(id) >= 0; }
  // An object put on the page after the lookup was made, so that Holds sees it.
  void Added(qint32 id) { first_.try_emplace(id, std::numeric_limits<int>::max()); }

 private:
  std::unordered_map<qint32, int> first_;
  std::vector<int> next_;
};

// The page's object with that ID, preferring the one at position.
int FindNodeObject(const TjqPage& page, const TjqUndoNode& node, const TjqIDLookup& lookup) {
  if (node.Position >= 0 && node.Position < page.Count() &&
      page.Objects(node.Position)->ID == node.ID) {
    return node.Position;
  }
  return lookup.Find(node.ID);
}

// Frees the objects an insertion made: for each node the first object of its ID not yet taken,
// the others keeping their order.
void RemoveNodeObjects(TjqPage& page, const TjqUndoRecord& record, TjqIDLookup& lookup) {
  std::vector<bool> taken(std::size_t(page.Count()), false);
  bool any = false;
  for (TjqUndoNode* node = record.Nodes.get(); node; node = node->Next.get()) {
    const int at = lookup.Take(node->ID);
    if (at >= 0) taken[std::size_t(at)] = any = true;
  }
  if (!any) return;
  std::vector<std::unique_ptr<TjqView>> views = page.ExtractAll();
  std::vector<std::unique_ptr<TjqView>> removed;
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (taken[i])
      removed.push_back(std::move(views[i]));
    else
      page.Add(std::move(views[i]));
  }
  // Freed once the page is whole again, as a delete one by one would free them.
  for (auto& view : removed) view.reset();
}
// Puts back the copies a delete kept, each at its old position, leaving out an object the page
// holds again. Positions that rise from node to node, as a step records them, merge with the
// page in one pass.
void InsertNodeCopies(TjqPage& page, TjqUndoRecord& record, TjqIDLookup& lookup) {
  std::vector<std::pair<int, std::unique_ptr<TjqView>>> copies;
  int count = page.Count();
  bool rising = true;
  for (TjqUndoNode* node = record.Nodes.get(); node; node = node->Next.get()) {
    if (!node->Copy || lookup.Holds(node->ID)) continue;
    const int at = std::clamp(node->Position, 0, count++);
    rising = rising && (copies.empty() || at > copies.back().first);
    lookup.Added(node->ID);
    copies.emplace_back(at, std::move(node->Copy));
  }
  if (!rising) {
    for (auto& [at, copy] : copies) page.Insert(at, std::move(copy));
    return;
  }
  std::vector<std::unique_ptr<TjqView>> views = page.ExtractAll();
  auto copy = copies.begin();
  auto kept = views.begin();
  while (copy != copies.end() || kept != views.end()) {
    if (copy != copies.end() && (copy->first <= page.Count() || kept == views.end()))
      page.Add(std::move((copy++)->second));
    else
      page.Add(std::move(*kept++));
  }
}

// Brings the objects a step recorded back to their order, each the first of its ID not yet
// taken; objects the step does not know keep theirs after them, so no entry is lost or doubled.
void RestoreNodeOrder(TjqPage& page, const TjqUndoRecord& record, TjqIDLookup& lookup) {
  std::vector<std::pair<int, int>> placed;  // recorded position, position now
  std::vector<bool> taken(std::size_t(page.Count()), false);
  for (TjqUndoNode* node = record.Nodes.get(); node; node = node->Next.get()) {
    const int at = lookup.Take(node->ID);
    if (at < 0) continue;
    placed.emplace_back(node->Position, at);
    taken[std::size_t(at)] = true;
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::unique_ptr<TjqView>> views = page.ExtractAll();
  for (const auto& [position, at] : placed) page.Add(std::move(views[std::size_t(at)]));
  for (std::size_t i = 0; i < views.size(); ++i)
    if (!taken[i]) page.Add(std::move(views[i]));
}

std::unique_ptr<TjqView> CopyOf(TjqView& view) {
  std::unique_ptr<TjqView> copy = jqCreateObject(view.TypeCode, view.ClassName());
  copy->Assign(view);
  copy->ID = view.ID;
  return copy;
}

}  // namespace

// ---- undo

void TjqDesignerForm::RecordUndo(TjqUndoKind kind) {
  if (DisableUndo || !EditedPage) {
    SetModified(true);
    return;
  }
  ClearRedo();
  TjqUndoPairs pairs;
  const std::vector<TjqView*> objects = EditedPage->ObjectPointers();
  for (int i = 0; i < int(objects.size()); ++i) {
    TjqView* view = objects[i];
    // The order step keeps every object so that Undo restores the whole order.
    if (kind == ukZOrder) {
      pairs.emplace_back(view, i);
      continue;
    }
    if (!view->Selected || (view->Flags & flNoUndo)) continue;
    if (kind == ukDelete && (view->Restrictions & jqrDontDelete)) continue;
    pairs.emplace_back(view, i);
  }
  if (pairs.empty()) {
    SetModified(true);
  } else {
    PushUndoRecord(UndoList, kind, pairs);
  }
  // A changed data object may change what the insert-DB-fields window lists.
  for (const TjqView* view : objects) {
    if (view->Selected && view->InheritsFrom(QStringLiteral("TjqNonVisualControl"))) {
      RefreshInsFields();
      break;
    }
  }
}

bool TjqDesignerForm::RecordUndoObjects(TjqUndoKind kind, const std::vector<TjqView*>& objects,
                                        bool join) {
  if (DisableUndo || !EditedPage) {
    SetModified(true);
    return false;
  }
  TjqUndoPairs pairs;
  const std::vector<TjqView*> all = EditedPage->ObjectPointers();
  // A delete may name thousands of objects: each is looked up in a set, not in the list.
  const std::unordered_set<TjqView*> named(objects.begin(), objects.end());
  for (int i = 0; i < int(all.size()); ++i) {
    if (!named.contains(all[i])) continue;
    if (all[i]->Flags & flNoUndo) continue;
    pairs.emplace_back(all[i], i);
  }
  if (pairs.empty()) return false;
  if (!join) ClearRedo();
  PushUndoRecord(UndoList, kind, pairs, join && !UndoList.empty());
  return true;
}

void TjqDesignerForm::PushUndoRecord(TjqUndoList& list, TjqUndoKind kind, const TjqUndoPairs& pairs,
                                     bool join) {
  if (!join) {
    // A full list keeps the newest steps.
    if (int(list.size()) >= jqUndoLimit) list.erase(list.begin());
    list.emplace_back();
  }
  TjqUndoRecord record;
  record.Kind = kind;
  record.Page = EditedPageIndex;
  std::unique_ptr<TjqUndoNode>* tail = &record.Nodes;
  for (const auto& [view, index] : pairs) {
    // Steps find their objects by ID; an object made without the registry has none yet.
    while (view->ID == 0) view->ID = jqObjectCounter++;
    auto node = std::make_unique<TjqUndoNode>();
    node->ID = view->ID;
    node->Position = index;
    if (kind == ukDelete || kind == ukEdit) node->Copy = CopyOf(*view);
    *tail = std::move(node);
    tail = &(*tail)->Next;
  }
  list.back().push_back(std::move(record));
  const bool undo = &list == &UndoList;
  EnableCommand(undo ? N46 : N48, true);
  (undo ? UndoB : RedoB)->SetEnabled(true);
  SetModified(true);
}

void TjqDesignerForm::ApplyUndoRecord(TjqUndoList& list, TjqUndoList& other) {
  if (list.empty() || !EditedPage) return;
  TjqUndoStep& step = list.back();
  if (step.empty() || step.front().Page != EditedPageIndex) return;
  TjqPage& page = *EditedPage;
  bool opened = false;
  // The newest record first; each record's opposite is taken just before it is applied, so the
  // opposite step replays in the reverse order.
  for (auto record = step.rbegin(); record != step.rend(); ++record) {
    // A step may name thousands of objects: they are found through one index of the page, not
    // a search of the page each.
    TjqIDLookup lookup(page.ObjectPointers());
    TjqUndoPairs pairs;
    TjqUndoKind opposite = record->Kind;
    for (TjqUndoNode* node = record->Nodes.get(); node; node = node->Next.get()) {
      switch (record->Kind) {
        case ukInsert: {
          const int at = lookup.Find(node->ID);
          if (at >= 0) pairs.emplace_back(page.Objects(at), at);
          opposite = ukDelete;
          break;
        }
        case ukDelete:
          if (node->Copy) {
            pairs.emplace_back(node->Copy.get(), std::clamp(node->Position, 0, page.Count()));
          }
          opposite = ukInsert;
          break;
        case ukEdit:
        case ukZOrder: {
          const int at = FindNodeObject(page, *node, lookup);
          if (at >= 0) pairs.emplace_back(page.Objects(at), at);
          break;
        }
      }
    }
    if (!pairs.empty()) {
      PushUndoRecord(other, opposite, pairs, opened);
      opened = true;
    }

    switch (record->Kind) {
      case ukInsert:
        RemoveNodeObjects(page, *record, lookup);
        break;
      case ukDelete:
        InsertNodeCopies(page, *record, lookup);
        break;
      case ukEdit:
        for (TjqUndoNode* node = record->Nodes.get(); node; node = node->Next.get()) {
          const int at = FindNodeObject(page, *node, lookup);
          if (at >= 0 && node->Copy) page.Objects(at)->Assign(*node->Copy);
          node->Copy.reset();
        }
        break;
      case ukZOrder:
        RestoreNodeOrder(page, *record, lookup);
        break;
    }
  }
  list.pop_back();
  if (!opened) SetModified(true);
  ResetSelection();
  if (Surface) Surface->ComputeSelectionBounds();
  RepaintPage();
  EnableCommand(N46, !UndoList.empty());
  UndoB->SetEnabled(!UndoList.empty());
  EnableCommand(N48, !RedoList.empty());
  RedoB->SetEnabled(!RedoList.empty());
}

void TjqDesignerForm::UndoBClick() { ApplyUndoRecord(UndoList, RedoList); }

void TjqDesignerForm::RedoBClick() { ApplyUndoRecord(RedoList, UndoList); }

void TjqDesignerForm::ClearUndo() {
  UndoList.clear();
  if (N46) EnableCommand(N46, false);
  if (UndoB) UndoB->SetEnabled(false);
}

void TjqDesignerForm::ClearRedo() {
  RedoList.clear();
  if (N48) EnableCommand(N48, false);
  if (RedoB) RedoB->SetEnabled(false);
}

// ---- the internal clipboard

void TjqDesignerForm::CopyToClipboard() {
  if (!jqDesignerClipboard || !EditedPage) return;
  jqClearDesignerClipboard();
  TjqScopedValue<quint8> version(jqStreamVersion, jqCurrentStreamVersion);
  for (TjqView* view : EditedPage->ObjectPointers()) {
    if (!view->Selected) continue;
    auto stream = std::make_unique<TMemoryStream>();
    stream->SetUtf8Strings(true);
    jqWriteByte(*stream, view->TypeCode);
    jqWriteString(*stream, view->ClassName());
    view->SaveToStream(*stream);
    jqDesignerClipboard->push_back(std::move(stream));
  }
}

void TjqDesignerForm::CutToClipboard() {
  CopyToClipboard();
  DeleteSelected();
}

void TjqDesignerForm::CopyBClick() {
  CopyToClipboard();
  UpdateToolbarState();
}

void TjqDesignerForm::CutBClick() {
  CutToClipboard();
  jqSelectionAnchor = nullptr;
  UpdateToolbarState();
  RefreshInspector();
  RepaintPage();
}

bool TjqDesignerForm::CanPasteObject(int typeCode, const QString& className) {
  if (!EditedPage) return false;
  return !OnePerPageKinds().contains(OnePerPageKind(typeCode, className));
}

QString TjqDesignerForm::OnePerPageKind(int typeCode, const QString& className) {
  return QString::number(typeCode) + u':' + className;
}

QSet<QString> TjqDesignerForm::OnePerPageKinds() const {
  QSet<QString> kinds;
  if (!EditedPage) return kinds;
  for (TjqView* view : EditedPage->ObjectPointers())
    if (view->Flags & flOnePerPage) kinds.insert(OnePerPageKind(view->TypeCode, view->ClassName()));
  return kinds;
}

void TjqDesignerForm::PstBClick() {
  if (!jqDesignerClipboard || !EditedPage) return;
  TjqView* band = nullptr;
  jqFindSelectedBand(band);
  UnselectAll();
  TjqScopedValue<quint8> version(jqStreamVersion, jqCurrentStreamVersion);
  // Kinds of object the page holds once, gathered once for the whole paste, which may hold
  // thousands.
  QSet<QString> onePerPage = OnePerPageKinds();
  // Reads the object of one clipboard stream; nullptr when the page may not take it.
  const auto load = [&onePerPage](TMemoryStream& stream) -> std::unique_ptr<TjqView> {
    stream.SetPosition(0);
    const int typeCode = jqReadByte(stream);
    const QString className = jqReadString(stream);
    if (onePerPage.contains(OnePerPageKind(typeCode, className))) return nullptr;
    std::unique_ptr<TjqView> view = jqCreateObject(typeCode, className);
    jqStreamVersion = jqCurrentStreamVersion;
    view->LoadFromStream(stream);
    return view;
  };
  int minX = 32767, minY = 32767;
  for (const auto& stream : *jqDesignerClipboard) {
    if (std::unique_ptr<TjqView> view = load(*stream)) {
      minX = std::min(minX, int(view->Left));
      minY = std::min(minY, int(view->Top));
    }
  }
  // A surface scrolled out to the left or top pastes at the first visible grid line. A dialog
  // page's surface lies in its own window, outside the scroll box.
  QPoint scrolled;
  QRect visible;
  if (Surface && ScrollBox1->viewport() && ScrollBox1->viewport()->isAncestorOf(Surface)) {
    scrolled = Surface->mapTo(ScrollBox1->viewport(), QPoint(0, 0));
    visible = QRect(-scrolled, ScrollBox1->viewport()->size()) & Surface->rect();
  }
  // The report's names are looked up once for the whole paste, which may hold thousands.
  TjqObjectNames names;
  // On a report page the objects go where the user works: to the pointer when it is over the
  // page (within the selected band, when one is); else to the selected band's top; else beside
  // the copied objects when they are in sight. Only then the first visible grid line.
  const bool reportPage = EditedPage->PageKind == ptReport && visible.isValid();
  std::optional<QPoint> origin;
  if (reportPage) {
    QPoint pointer = Surface->mapFromGlobal(QCursor::pos());
    const bool inBand = !band || (pointer.y() >= band->Top && pointer.y() <= band->Top + band->Height);
    if (visible.contains(pointer) && inBand && Surface->underMouse()) {
      int x = pointer.x(), y = pointer.y();
      Surface->SnapToGrid(x, y);
      origin = QPoint(x, y);
    } else if (!band && visible.contains(QPoint(minX + GridStep.x, minY + GridStep.y))) {
      origin = QPoint(minX + GridStep.x, minY + GridStep.y);
    }
  }
  bool pastedBand = false;
  // The page's bands, gathered once: a paste may hold thousands of objects.
  const std::vector<TjqBandView*> pageBands = reportPage ? PageRowBands() : std::vector<TjqBandView*>();
  for (const auto& stream : *jqDesignerClipboard) {
    std::unique_ptr<TjqView> view = load(*stream);
    if (!view) continue;
    if (auto* pasted = dynamic_cast<TjqBandView*>(view.get())) {
      const int type = pasted->GetBandType();
      if (!RepeatableBandType(type) && jqPageHasBandType(type)) continue;
      pastedBand = true;
    }
    if (origin) {
      view->Left = origin->x() + (view->Left - minX);
      view->Top = origin->y() + (view->Top - minY);
    } else {
      const int s = scrolled.x(), t = scrolled.y();
      view->Left =
          s < 0 ? GridStep.x * ((-s) / GridStep.x) + (view->Left - minX) : view->Left - minX;
      view->Top = t < 0 ? GridStep.y * ((-t) / GridStep.y) + (view->Top - minY) : view->Top - minY;
      if (band) view->Top = band->Top;
    }
    // Nothing lands on a band's title: it belongs to the band drawn where it is put.
    if (reportPage) {
      if (origin)
        PlaceOnBand(view.get(), origin->x(), origin->y(), pageBands);
      else
        PlaceOnBand(view.get(), view->Left, view->Top, pageBands);
    }
    if (names.Taken(view->Name)) {
      names.Name(*view);
    } else {
      names.Add(view->Name);
      view->SetPropValue(QStringLiteral("Name"), view->Name);
    }
    view->Selected = 1;
    ++jqSelectedCount;
    if (view->Flags & flOnePerPage) onePerPage.insert(OnePerPageKind(view->TypeCode, view->ClassName()));
    EditedPage->Add(std::move(view));
  }
  SelectionChanged();
  jqArrangeBands();
  RecordUndo(ukInsert);
  if (pastedBand) KeepBandTitlesClear(true);
  if (Surface) Surface->ComputeSelectionBounds();
  RepaintPage();
}

}  // namespace quarnel
