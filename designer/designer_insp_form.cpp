// The designer's side of the property window: filling it with the properties the selection
// shares (or the page's), applying a changed row to every selected object, and the window's life
// within the designer window.
#include <QHash>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cmath>

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/insp_form.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/fixed_properties.h"
#include "engine/model/globals.h"
#include "engine/model/link_cycle.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "engine/views/band_view.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/strings.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

const QString kDash = QStringLiteral("-");

bool IsShown(const TjqPropRec& rec) { return rec.KindBits != 0; }

// The name upper-cased as the objects' GetPropValue does it, where that cannot differ from the
// case mapping any of them uses (plain ASCII); else the name as it is.
QString ScriptKey(const QString& name) {
  for (QChar c : name)
    if (c.unicode() >= 0x80) return name;
  return name.toUpper();
}

// Values whose texts are certainly equal: of one type and equal as such. Anything else is
// compared by its text.
bool SameValue(const Variant& a, const Variant& b) {
  if (a.VarType() != b.VarType()) return false;
  switch (a.VarType()) {
    case varBoolean:
      return a.AsBoolean() == b.AsBoolean();
    case varInteger:
      return a.AsInteger() == b.AsInteger();
    case varInt64:
      return a.AsInt64() == b.AsInt64();
    case varDouble:
      // The same bits make the same text; equal values of other bits (0 and -0) may not.
      return std::bit_cast<quint64>(a.AsDouble()) == std::bit_cast<quint64>(b.AsDouble());
    case varString:
      return a.AsString() == b.AsString();
    default:
      return false;
  }
}

// The names the object box lists, in order: the page's objects, then the pages. Stops and
// gives false when visit does.
template <typename Visit>
bool VisitListedNames(TjqPage* page, Visit visit) {
  if (page)
    for (const auto& view : page->ObjectList)
      if (!visit(view->Name)) return false;
  const int pages = jqCurReport ? jqCurReport->Pages->Count() : 0;
  for (int i = 1; i <= pages; ++i)
    if (!visit(QStringLiteral("Page%1").arg(i))) return false;
  return true;
}

}  // namespace

void TjqDesignerForm::CreateInspForm() {
  InspForm = new TjqInspForm(this, this);
  InspForm->SplitX = InspSplitPos;
  InspForm->OnValueChanged = [this](int index) { ApplyInspectorValue(index); };
  InspForm->OnFoldChanged = [this](TObject*) { StackToolWindows(); };
  InspForm->OnListObjects = [this](TStrings& list) {
    list.Clear();
    VisitListedNames(EditedPage, [&list](const QString& name) {
      list.Add(name);
      return true;
    });
  };
  InspForm->OnSameObjects = [this](const QStringList& names) {
    qsizetype k = 0;
    // Listed names share their characters with the objects' until one is renamed.
    return VisitListedNames(EditedPage,
                            [&](const QString& name) {
                              if (k >= names.size()) return false;
                              const QString& listed = names[k++];
                              return listed.isSharedWith(name) || listed == name;
                            }) &&
           k == names.size();
  };
  InspForm->OnPickObject = [this](const QString& name) { SelectObjectByName(name); };
  InspForm->SetKeyPreview(true);
  InspForm->OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) {
    InspFormKeyDown(key, shift);
  };
  InspForm->ClearRows();
  InspForm->AddPropertyRow(QString(), Variant(0), {}, nullptr, Variant::Null(), jqpkString);
  InspForm->RowsChanged();
  if (InspVisible) InspForm->show();
}

void TjqDesignerForm::InspFormKeyDown(quint16& key, TShiftState shift) {
  // Ctrl with N, O, S or P is a command of the window wherever the user typed it; the other keys
  // stay the property window's (Ctrl+Z, Ctrl+C… edit its text).
  if (!shift.testFlag(ssCtrl) || shift.testFlag(ssShift) || shift.testFlag(ssAlt)) return;
  if (key != 'N' && key != 'O' && key != 'S' && key != 'P') return;
  // The text typed into the row counts, as when a click on the toolbar leaves the window.
  InspForm->Deactivated();
  FormKeyDown(this, key, shift);
}

void TjqDesignerForm::StackToolWindows() {
  QWidget* fields = InsFieldsWindow;
  if (!fields || !InspForm || !fields->isVisible() || !InspForm->isVisible()) return;
  const QRect f = fields->geometry();
  const QRect insp = InspForm->geometry();
  auto within = [&f](int x) { return x >= f.x() && x <= f.x() + f.width(); };
  if (!within(insp.x()) && !within(insp.x() + insp.width())) return;
  const int top = ScrollBox1->mapToGlobal(QPoint(0, 0)).y() - 1;
  const int total = ScrollBox1->height();
  // Folded, the property window keeps only its caption strip.
  const int caption = InspForm->height() - InspForm->InspClientHeight();
  const int inspHeight =
      InspForm->InspClientHeight() < 20 ? caption : std::max(caption, total - f.height());
  if (f.y() <= insp.y()) {
    fields->move(f.x(), top);
    InspForm->setGeometry(insp.x(), top + f.height(), insp.width(), inspHeight);
  } else {
    InspForm->setGeometry(insp.x(), top, insp.width(), inspHeight);
    fields->move(f.x(), top + inspHeight);
  }
}

TjqView* TjqDesignerForm::LastSelectedView() const {
  if (jqSelectedCount <= 0) return nullptr;
  const std::vector<TjqView*> objects = jqDesignerObjects();
  const int i = jqLastSelectedIndex();
  return i >= 0 && i < int(objects.size()) && objects[i]->Selected ? objects[i] : nullptr;
}

void TjqDesignerForm::FillInspector() {
  if (jqInspectorFrozen || !InspForm || !EditedPage) return;
  InspForm->ClearRows();
  InspForm->ListedName.clear();
  InspForm->ListedObject = nullptr;
  QStringList names;
  // The objects whose values fill the rows, with their declarations made at most once per fill.
  std::vector<TjqObject*> sources;
  // Objects of one kind declare the same records in the same order: such a run shares one
  // layout, whose positions by name find each object's records (the first of a name, as
  // FindPropRec finds it).
  struct Layout {
    TjqObject* sample = nullptr;  // declared in this fill, or kept as this window declared it
    bool fixed = false;           // its class declares by class alone
    QHash<QString, int> positions;
    std::vector<int> namePositions;
    // The sample's record of each row: its kind is that of every object of the run.
    std::vector<const TjqPropRec*> rowRecords;
  };
  std::vector<Layout> layouts;
  std::vector<int> layoutOf;
  // For an object just declared: a run goes on while the records are alike.
  auto sameRecords = [](const TjqObject* a, const TjqObject* b) {
    const auto& x = a->PropertyList();
    const auto& y = b->PropertyList();
    if (x.size() != y.size()) return false;
    for (size_t k = 0; k < x.size(); ++k) {
      if (x[k]->KindBits != y[k]->KindBits) return false;
      const QString& n = x[k]->PropertyName;
      const QString& m = y[k]->PropertyName;
      // Names declared from one literal share their characters: no need to compare them.
      if ((n.constData() != m.constData() || n.size() != m.size()) && n != m) return false;
    }
    return true;
  };
  auto addSource = [&](TjqObject* object, bool sameAsRun) {
    sources.push_back(object);
    if (!sameAsRun && (layouts.empty() || !sameRecords(layouts.back().sample, object))) {
      Layout layout;
      layout.sample = object;
      layout.fixed = jqHasFixedProperties(*object);
      const auto& list = object->PropertyList();
      layout.positions.reserve(qsizetype(list.size()));
      for (size_t k = 0; k < list.size(); ++k)
        if (!layout.positions.contains(list[k]->PropertyName))
          layout.positions.insert(list[k]->PropertyName, int(k));
      layouts.push_back(std::move(layout));
    }
    layoutOf.push_back(int(layouts.size()) - 1);
  };
  auto find = [&](size_t source, const QString& name) -> const TjqPropRec* {
    const Layout& layout = layouts[size_t(layoutOf[source])];
    const auto it = layout.positions.constFind(name);
    return it != layout.positions.constEnd() ? sources[source]->PropertyList()[size_t(*it)].get()
                                             : sources[source]->FindPropRec(name);
  };
  const std::vector<TjqView*> selected = jqSelectedViews(EditedPage);
  // Entries of deleted objects only waste room: a stamp is never given twice, so an object
  // born at a freed address never matches its predecessor's.
  if (size_t(DeclaredStamps.size()) > 4 * selected.size() + 4096) DeclaredStamps.clear();
  if (selected.empty()) {
    EditedPage->DefineProperties();
    for (const auto& rec : EditedPage->PropertyList())
      if (IsShown(*rec)) names << rec->PropertyName;
    InspForm->ListedObject = EditedPage;
    InspForm->ListedName = QStringLiteral("Page%1").arg(EditedPageIndex + 1);
    addSource(EditedPage, false);
  } else {
    const bool several = selected.size() > 1;
    QSet<QString> own;
    for (TjqView* view : selected) {
      // An object of a class that declares by class alone keeps the declarations it holds when
      // they are still those this window made for it: they are its class's, editor hooks
      // bound to it included. In a run it reads as the run's sample.
      const Layout* run = layouts.empty() ? nullptr : &layouts.back();
      const bool fixed = jqHasFixedProperties(*view);
      bool keep = fixed && (!run || (run->fixed && &view->ClassInfo() == &run->sample->ClassInfo()));
      if (keep) {
        const auto it = DeclaredStamps.constFind(view);
        keep = it != DeclaredStamps.constEnd() && *it == view->DeclarationStamp();
      }
      if (!keep) {
        view->DefineProperties();
        if (fixed) DeclaredStamps[view] = view->DeclarationStamp();
      }
      addSource(view, keep && run);
      const size_t source = sources.size() - 1;
      // An object laid out as the one before it leaves the names as they are.
      if (source > 0 && layoutOf[source] == layoutOf[source - 1]) continue;
      if (source == 0) {
        for (const auto& rec : view->PropertyList())
          if (IsShown(*rec)) names << rec->PropertyName;
      } else {
        own.clear();
        for (const auto& rec : view->PropertyList())
          if (IsShown(*rec)) own.insert(rec->PropertyName);
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [&](const QString& n) { return !own.contains(n); }),
                    names.end());
      }
      if (several)
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [&](const QString& n) {
                                     const TjqPropRec* rec = find(source, n);
                                     return rec && (rec->KindBits & jqpkSingle);
                                   }),
                    names.end());
    }
    if (!several) {
      InspForm->ListedName = selected.front()->Name;
      InspForm->ListedObject = selected.front();
    }
  }
  names.sort();
  CommonValues.assign(names.size(), kDash);
  for (Layout& layout : layouts) {
    layout.namePositions.reserve(size_t(names.size()));
    layout.rowRecords.reserve(size_t(names.size()));
    for (const QString& name : names) {
      const int position = layout.positions.value(name, -1);
      layout.namePositions.push_back(position);
      layout.rowRecords.push_back(position >= 0
                                      ? layout.sample->PropertyList()[size_t(position)].get()
                                      : layout.sample->FindPropRec(name));
    }
  }
  // The record of row i in a source: by the layout's position, else by its name.
  auto rowRecord = [&](size_t source, int i) -> const TjqPropRec* {
    const int position = layouts[size_t(layoutOf[source])].namePositions[size_t(i)];
    return position >= 0 ? sources[source]->PropertyList()[size_t(position)].get()
                         : sources[source]->FindPropRec(names[i]);
  };
  // Names as the objects compare them, made once: an upper-case name passes their own
  // upper-casing without a copy.
  std::vector<QString> keys(size_t(names.size()));
  for (int i = 0; i < names.size(); ++i) keys[size_t(i)] = ScriptKey(names[i]);
  std::vector<QString> editorTexts(size_t(names.size()));
  // The value CommonValues[i] was made from, while one is known: an identical value of a later
  // object makes the identical text, so it is not turned into text again.
  std::vector<Variant> shownValues(size_t(names.size()));
  std::vector<char> hasShownValue(size_t(names.size()), 0);
  for (size_t source = 0; source < sources.size(); ++source) {
    TjqObject* object = sources[source];
    const Layout& layout = layouts[size_t(layoutOf[source])];
    const std::vector<const TjqPropRec*>& records = layout.rowRecords;
    // Getters are declared by class: an object of the sample's class reads as the sample's
    // records say, others as their own do.
    const bool sampleClass = &object->ClassInfo() == &layout.sample->ClassInfo();
    for (int i = 0; i < names.size(); ++i) {
      const size_t row = size_t(i);
      // Read from the run's sample, whose records are near at hand; the object's are alike.
      const TjqPropRec* rec = records[row];
      if (!rec) continue;
      QString& common = CommonValues[row];
      if ((rec->KindBits & jqpkEditor) && !(rec->KindBits & jqpkString)) {
        if (editorTexts[row].isEmpty())
          editorTexts[row] = QLatin1Char('(') + names[i] + QLatin1Char(')');
        if (!common.isSharedWith(editorTexts[row])) common = editorTexts[row];
        hasShownValue[row] = 0;
        continue;
      }
      // A row whose values already differ stays blank whatever this object holds.
      if (common.isEmpty()) continue;
      const TjqPropRec* reader = sampleClass ? rec : rowRecord(source, i);
      Variant value =
          reader && reader->Getter ? reader->Getter(*object) : object->GetPropValue(keys[row]);
      if (hasShownValue[row] && SameValue(value, shownValues[row])) continue;
      QString text = VarToStr(value);
      if (text != common && common != kDash) {
        common.clear();
        hasShownValue[row] = 0;
        continue;
      }
      common = std::move(text);
      shownValues[row] = std::move(value);
      hasShownValue[row] = 1;
    }
  }
  TjqObject* last = sources.empty() ? nullptr : sources.back();
  const bool inUnits = Units != 0 && EditedPage->PageKind == ptReport;
  for (int i = 0; last && i < names.size(); ++i) {
    const TjqPropRec* rec = rowRecord(sources.size() - 1, i);
    if (!rec) continue;
    QString value = CommonValues[i];
    quint16 kind = rec->KindBits;
    if (kind & jqpkSize) {
      if (!value.isEmpty()) {
        const double pixels = jqStrToFloat(value);
        value = inUnits ? FloatToStrF(PixelsToUnits(pixels), TFloatFormat::ffFixed, 4, 2)
                        : FloatToStrF(pixels, TFloatFormat::ffGeneral, 4, 0);
      }
      if (kind == jqpkSize) kind |= inUnits ? jqpkFloat : jqpkInteger;
    }
    if (rec->KindBits & jqpkEditor) kind = rec->KindBits;
    InspForm->AddPropertyRow(names[i], Variant(value), rec->EditorHook, rec->ChoiceNames.get(),
                             rec->ChoiceValues, kind);
  }
}

void TjqDesignerForm::RefreshInspector() {
  if (!InspForm) return;
  FillInspector();
  if (!jqInspectorFrozen) InspForm->RowsChanged();
  if (StatusBar1) StatusBar1->update();
  if (PBox1) PBox1->update();
}

bool TjqDesignerForm::IsNameFree(TjqView* view, const QString& name) {
  if (jqCurReport && jqCurReport->FindObject(name)) return false;
  if (view && view->InheritsFrom(QStringLiteral("TjqControl")) && jqDialogForm &&
      jqDialogForm->FindComponent(name))
    return false;
  return true;
}

void TjqDesignerForm::ApplyInspectorValue(int index) {
  if (!InspForm || !EditedPage || index < 0 || index >= InspForm->RowCount()) return;
  const QString name = InspForm->RowName(index);
  struct Refill {
    TjqDesignerForm* form;
    ~Refill() {
      form->FillInspector();
      if (form->InspForm) form->InspForm->RowsChanged();
      form->RepaintPage();
      form->UpdateTabTexts();
      form->RefreshInsFields();
      if (form->StatusBar1) form->StatusBar1->update();
      if (form->PBox1) form->PBox1->update();
    }
  };
  const bool reportPage = EditedPage->PageKind == ptReport;
  const std::vector<TjqView*> selected = jqSelectedViews(EditedPage);
  if (selected.empty()) {
    Variant value = InspForm->GetRowValue(index);
    const TjqPropRec* rec = EditedPage->FindPropRec(name);
    if (rec && (rec->KindBits & jqpkSize) && reportPage)
      value = Variant(UnitsToPixels(jqStrToFloat(VarToStr(value))));
    if (name == QLatin1String("Type") && EditedPage->Count() > 0) {
      if (UiService().MessageBox(jqLoadStr(55436), jqLoadStr(55437), MB_YESNO | MB_ICONWARNING) !=
          IDYES) {
        Refill{this};
        return;
      }
      EditedPage->Clear();
      // The cleared objects must not come back through Undo or Redo.
      ClearUndo();
      ClearRedo();
      jqSelectedCount = 0;
    }
    Refill refill{this};
    EditedPage->SetPropValue(name, value);
    SetModified(true);
    QStringList bounded;
    if (reportPage && EditedPage->PaperSize == jqCustomPaper &&
        TjqPage::BoundCustomPaper(EditedPage->PaperWidth, EditedPage->PaperHeight))
      bounded << QStringLiteral("Width") << QStringLiteral("Height");
    EditedPage->ChangePaper(EditedPage->PaperSize, EditedPage->PaperWidth, EditedPage->PaperHeight,
                            EditedPage->PaperBin, EditedPage->PaperOrientation);
    bounded << EditedPage->BoundLayout();
    if (!bounded.isEmpty()) {
      UiService().MessageBox(QStringLiteral("Значения %1 ограничены размерами страницы.")
                                 .arg(bounded.join(QStringLiteral(", "))),
                             jqLoadStr(55206), MB_OK | MB_ICONWARNING);
    }
    jqInspectorFrozen = name != QLatin1String("Type");
    struct Unfreeze {
      ~Unfreeze() { jqInspectorFrozen = false; }
    } unfreeze;
    SwitchPage(EditedPageIndex);
    return;
  }
  Refill refill{this};
  const Variant value = InspForm->GetRowValue(index);
  if (!ObjectPlaceFits(name, value) || !ChildLinksFit(name, value, selected)) return;
  if (name == QLatin1String("Name")) {
    // Bands that name the renamed one as their child change too: one step holds them all.
    std::vector<TjqView*> recorded = selected;
    for (TjqView* view : EditedPage->ObjectPointers()) {
      auto* band = dynamic_cast<TjqBandView*>(view);
      if (!band || band->Selected || band->ChildBand.isEmpty()) continue;
      for (TjqView* renamed : selected)
        if (band->ChildBand == renamed->Name) {
          recorded.push_back(band);
          break;
        }
    }
    RecordUndoObjects(ukEdit, recorded, false);
  } else {
    RecordUndo(ukEdit);
  }
  for (TjqView* view : selected) {
    if (name == QLatin1String("Name")) {
      const QString newName = VarToStr(value);
      if (IsNameFree(view, newName) && !(view->Restrictions & 8)) {
        RenameChildBand(view->Name, newName);
        view->SetPropValue(QStringLiteral("Name"), value);
      }
    } else if (((name == QLatin1String("Left") || name == QLatin1String("Top")) &&
                (view->Restrictions & 32)) ||
               ((name == QLatin1String("Width") || name == QLatin1String("Height")) &&
                (view->Restrictions & 16))) {
      continue;
    } else {
      const TjqPropRec* rec = view->FindPropRec(name);
      if (rec && (rec->KindBits & jqpkSize) && reportPage)
        view->SetPropValue(name, Variant(UnitsToPixels(jqStrToFloat(VarToStr(value)))));
      else
        view->SetPropValue(name, value);
    }
  }
  if (name == QLatin1String("Top") || name == QLatin1String("Height")) {
    const bool stepTaken = std::any_of(selected.begin(), selected.end(),
                                       [](const TjqView* v) { return !(v->Flags & flNoUndo); });
    KeepBandTitlesClear(stepTaken);
  }
}

int TjqDesignerForm::PageExtent(bool horizontal, bool vertical) const {
  int width, height;
  if (EditedPage->PageKind == ptReport) {
    const TjqPageGeometry& g = EditedPage->PageGeometry;
    width = g.PageWidth;
    height = g.PageHeight * (UnlimitedHeight ? 3 : 1);
  } else {
    width = EditedPage->FormWidth;
    height = EditedPage->FormHeight;
  }
  const int extent = horizontal ? width : vertical ? height : std::max(width, height);
  return std::max(extent, 1);
}

bool TjqDesignerForm::SizeFits(const QString& name, const QString& typed, double size,
                               double low, double high, bool inUnits) {
  if (size >= low && size <= high) return true;
  const auto shown = [&](double pixels) {
    return inUnits ? FloatToStrF(PixelsToUnits(pixels), TFloatFormat::ffGeneral, 6, 0)
                   : QString::number(pixels, 'g', 10);
  };
  UiService().MessageBox(QStringLiteral("Значение «%1» свойства «%2» должно быть числом от %3 до %4.")
                             .arg(typed, name, shown(low), shown(high)),
                         jqLoadStr(55206), MB_OK | MB_ICONERROR);
  return false;
}

bool TjqDesignerForm::ObjectPlaceFits(const QString& name, const Variant& value) {
  if (!EditedPage) return true;
  const bool horizontal = name == QLatin1String("Left") || name == QLatin1String("Width");
  const bool vertical = name == QLatin1String("Top") || name == QLatin1String("Height");
  if (!horizontal && !vertical) {
    // Other sizes (frame widths, gaps, column sizes) are no larger than the page either.
    TjqView* last = LastSelectedView();
    const TjqPropRec* rec = last ? last->FindPropRec(name) : nullptr;
    if (!rec || !(rec->KindBits & jqpkSize)) return true;
  }
  const bool reportPage = EditedPage->PageKind == ptReport;
  double pixels = 0;
  try {
    pixels = jqStrToFloat(VarToStr(value));
  } catch (const EConvertError&) {
    return true;  // not a number: the property's own conversion reports it
  }
  if (reportPage) pixels = UnitsToPixels(pixels);
  // An object lies within the page, or hangs off it by no more than the page's size: the
  // surface and the build work in pixels, and far-off numbers overflow them.
  const double extent = PageExtent(horizontal, vertical);
  return SizeFits(name, VarToStr(value), pixels, -extent, extent, reportPage);
}

bool TjqDesignerForm::ChildLinksFit(const QString& name, const Variant& value,
                                    const std::vector<TjqView*>& selected) {
  const bool child = name == QLatin1String("ChildBand");
  const bool rename = name == QLatin1String("Name");
  if (!EditedPage || selected.empty() || (!child && !rename)) return true;
  const QString text = VarToStr(value);
  // Only the first of several renamed objects could take the name.
  const TjqView* renamed = rename ? selected.front() : nullptr;
  const auto isSelected = [&](const TjqView* v) {
    return std::find(selected.begin(), selected.end(), v) != selected.end();
  };
  const auto nameOf = [&](const TjqView* v) { return v == renamed ? text : v->Name; };
  const auto childOf = [&](const TjqView* v) {
    const QString& own = static_cast<const TjqBandView*>(v)->ChildBand;
    if (child && isSelected(v)) return text;
    if (renamed && own == renamed->Name) return text;  // as RenameChildBand follows a rename
    return own;
  };
  const std::vector<TjqView*> objects = EditedPage->ObjectPointers();
  for (const TjqView* changed : selected) {
    if (!dynamic_cast<const TjqBandView*>(changed) || (rename && changed != renamed)) continue;
    const QStringList cycle = jqChildBandCycle(objects, changed, nameOf, childOf);
    // A cycle further on that this band only leads into is older than this change.
    if (!cycle.contains(nameOf(changed), Qt::CaseInsensitive)) continue;
    UiService().MessageBox(jqBandCycleMessage(cycle), jqLoadStr(55206), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool TjqDesignerForm::CanEditObject() {
  TjqView* view = LastSelectedView();
  if (view && (view->Restrictions & 4)) return false;
  if (Surface) Surface->DrawMarks(1);
  return true;
}

void TjqDesignerForm::RepaintLastSelected() {
  if (!Surface) return;
  TjqView* view = LastSelectedView();
  if (!view) {
    RepaintPage();
    return;
  }
  TRegion region = view->GetClipRgn(true);
  Surface->DrawPage(jqLastSelectedIndex(), &region);
}

}  // namespace quarnel
