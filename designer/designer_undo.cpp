// Undo and Redo of the designer window, and the internal clipboard of copied objects.
#include <QCursor>
#include <QScrollArea>
#include <optional>
#include <algorithm>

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

// The page's object with that ID, preferring the one at position.
int FindNodeObject(const TjqPage& page, const TjqUndoNode& node) {
  if (node.Position >= 0 && node.Position < page.Count() &&
      page.Objects(node.Position)->ID == node.ID) {
    return node.Position;
  }
  return page.FindObjectByID(node.ID);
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
  for (int i = 0; i < int(all.size()); ++i) {
    if (std::find(objects.begin(), objects.end(), all[i]) == objects.end()) continue;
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
    TjqUndoPairs pairs;
    TjqUndoKind opposite = record->Kind;
    for (TjqUndoNode* node = record->Nodes.get(); node; node = node->Next.get()) {
      switch (record->Kind) {
        case ukInsert: {
          const int at = page.FindObjectByID(node->ID);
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
          const int at = FindNodeObject(page, *node);
          if (at >= 0) pairs.emplace_back(page.Objects(at), at);
          break;
        }
      }
    }
    if (!pairs.empty()) {
      PushUndoRecord(other, opposite, pairs, opened);
      opened = true;
    }

    if (record->Kind == ukZOrder) {
      // Recorded objects go back to their order; objects the step does not know keep theirs
      // after them, so no entry is lost or doubled.
      std::vector<std::pair<int, std::unique_ptr<TjqView>>> placed;
      for (TjqUndoNode* node = record->Nodes.get(); node; node = node->Next.get()) {
        const int at = page.FindObjectByID(node->ID);
        if (at >= 0) placed.emplace_back(node->Position, page.Extract(at));
      }
      std::stable_sort(placed.begin(), placed.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<std::unique_ptr<TjqView>> rest;
      while (page.Count() > 0) rest.push_back(page.Extract(0));
      for (auto& [position, view] : placed) page.Add(std::move(view));
      for (auto& view : rest) page.Add(std::move(view));
      continue;
    }
    for (TjqUndoNode* node = record->Nodes.get(); node; node = node->Next.get()) {
      switch (record->Kind) {
        case ukInsert: {
          const int at = page.FindObjectByID(node->ID);
          if (at >= 0) page.Delete(at);
          break;
        }
        case ukDelete:
          if (node->Copy && page.FindObjectByID(node->ID) < 0) {
            page.Insert(std::clamp(node->Position, 0, page.Count()), std::move(node->Copy));
          }
          break;
        case ukEdit: {
          const int at = FindNodeObject(page, *node);
          if (at >= 0 && node->Copy) page.Objects(at)->Assign(*node->Copy);
          node->Copy.reset();
          break;
        }
        case ukZOrder:
          break;
      }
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
