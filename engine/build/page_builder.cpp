#include "engine/build/page_builder.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <unordered_map>

#include "engine/build/band_engine.h"
#include "engine/build/build_driver.h"
#include "engine/build/build_state.h"
#include "engine/build/progress_form.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/dialog_control.h"
#include "engine/model/globals.h"
#include "engine/model/link_cycle.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/form.h"

namespace quarnel {

TjqPageContinuation jqPageContinuation;

namespace {

std::unordered_map<const TjqPage*, std::unique_ptr<TjqPageBuilder>>& Builders() {
  static std::unordered_map<const TjqPage*, std::unique_ptr<TjqPageBuilder>> builders;
  return builders;
}

struct LevelTypes {
  int header, data, footer;
};
constexpr LevelTypes kLevels[3] = {{btMasterHeader, btMasterData, btMasterFooter},
                                   {btDetailHeader, btDetailData, btDetailFooter},
                                   {btSubDetailHeader, btSubDetailData, btSubDetailFooter}};

int PreparedCount() { return jqMasterReport->PreparedPages->Count(); }

void FireEndPage(int pageNo) {
  if (jqCurReport && jqCurReport->OnEndPage) jqCurReport->OnEndPage(pageNo);
  if (jqMasterReport && jqMasterReport != jqCurReport && jqMasterReport->OnEndPage)
    jqMasterReport->OnEndPage(pageNo);
}

bool InsideHorizontally(const TjqView* v, const TjqBand* band) {
  return v->Left >= band->Left && v->Left + v->Width <= band->Left + band->Width;
}

bool IsDataType(int type) {
  return type == btMasterData || type == btDetailData || type == btSubDetailData;
}

TjqBandView* AsBandView(TjqView* v) {
  return v->TypeCode == otBand ? dynamic_cast<TjqBandView*>(v) : nullptr;
}

// A dialog page's window after its build, with the controls it showed and their pockets.
struct RetiredPageForm {
  std::unique_ptr<TForm> form;
  std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> controls;
};

std::vector<RetiredPageForm>& RetiredPageForms() {
  static std::vector<RetiredPageForm> forms;
  return forms;
}

}  // namespace

void jqReleasePageForms() {
  std::vector<RetiredPageForm> doomed;
  doomed.swap(RetiredPageForms());
  for (RetiredPageForm& retired : doomed) {
    for (auto& [control, pocket] : retired.controls)
      if (control && control->window() == retired.form.get())
        control->setParent(pocket ? pocket.data() : jqDialogForm);
    retired.form.reset();
  }
}

TjqPageBuilder::TjqPageBuilder(TjqPage* page) : Page(page) {}

TjqPageBuilder::~TjqPageBuilder() {
  try {
    FreeBands();
  } catch (const std::exception&) {
    // Torn down after a failure that the build has already reported.
  }
  RetirePageForm();
}

void TjqPageBuilder::RetirePageForm() {
  if (!PageForm) return;
  PageForm->hide();
  PageForm->OnCloseQuery = nullptr;
  RetiredPageForm retired;
  for (const auto& v : Page->ObjectList)
    if (auto* control = dynamic_cast<TjqControl*>(v.get());
        control && control->PlatformControl && control->PlatformControl->window() == PageForm.get())
      retired.controls.emplace_back(control->PlatformControl, control->ControlPocket());
  retired.form = std::move(PageForm);
  RetiredPageForms().push_back(std::move(retired));
}

TjqPageBuilder* jqPageBuilder(TjqPage* page) {
  auto& builders = Builders();
  auto it = builders.find(page);
  if (it != builders.end()) return it->second.get();
  auto builder = std::make_unique<TjqPageBuilder>(page);
  TjqPageBuilder* result = builder.get();
  builders.emplace(page, std::move(builder));
  return result;
}

TjqPageBuilder* jqFindPageBuilder(const TjqPage* page) {
  auto& builders = Builders();
  auto it = builders.find(page);
  return it != builders.end() ? it->second.get() : nullptr;
}

void jqFreePageBuilders() {
  auto& builders = Builders();
  // Destroy outside the map: a builder's teardown may look builders up.
  std::unordered_map<const TjqPage*, std::unique_ptr<TjqPageBuilder>> doomed;
  doomed.swap(builders);
  doomed.clear();
}

int TjqPageBuilder::TopMargin() const { return Page->TopMargin(); }
int TjqPageBuilder::BottomMargin() const { return Page->BottomMargin(); }
int TjqPageBuilder::LeftMargin() const { return Page->LeftMargin(); }
int TjqPageBuilder::RightMargin() const { return Page->RightMargin(); }

bool TjqPageBuilder::ChainPresent(int bandType) const {
  return BandChains[bandType] && BandPresent(BandChains[bandType]);
}

TjqDataset* TjqPageBuilder::DataBandDataset(int bandType) const {
  if (bandType < 0 || bandType >= jqBandTypeCount || !BandChains[bandType]) return nullptr;
  return BandChains[bandType]->BandDataSet;
}

bool TjqPageBuilder::BandPresent(const TjqBand* band) const { return band && band->Exists(); }

void TjqPageBuilder::PrepareForBuild() {
  if (jqFinalOfTwoPasses()) {
    // The bands of the first pass serve again; only their data sets start over.
    if (Page->PageKind != ptReport || !Initialised) return;
    for (const auto& v : Page->ObjectList)
      if (auto* memo = dynamic_cast<TjqMemoView*>(v.get())) memo->LastText.clear();
    for (TjqBand* head : BandChains)
      if (head && head->BandDataSet) head->BandDataSet->First();
    return;
  }
  if (Page->PageKind == ptDialog) {
    PrepareDialog();
  } else {
    FreeBands();
    for (int type = 0; type < jqBandTypeCount; ++type) {
      bands_.push_back(std::make_unique<TjqBand>(type, this));
      BandChains[type] = bands_.back().get();
      BandChains[type]->LastInChain = BandChains[type];
    }
    BuildBands();
    RecordNo = 1;
    CrossColumnNo = 1;
  }
  Initialised = true;
}

void TjqPageBuilder::PrepareDialog() {
  jqCurPage = Page;
  PageForm = std::make_unique<TForm>();
  bool hasControls = false;
  for (const auto& object : Page->ObjectList) {
    TjqView* v = object.get();
    v->OwnerPage = Page;
    if (auto* nonVisual = dynamic_cast<TjqNonVisualControl*>(v)) {
      if (jqCurReport && jqCurReport->OnCustomizeObject && nonVisual->WrappedComponent)
        jqCurReport->OnCustomizeObject(nonVisual->WrappedComponent);
    } else if (auto* control = dynamic_cast<TjqControl*>(v)) {
      control->PlaceControl(PageForm.get());
      control->SetPropValue(QStringLiteral("VISIBLE"), control->Visible);
      hasControls = true;
    }
  }
  if (!hasControls || !Page->Visible) {
    Page->ExecScript(Page->Script);
    return;
  }
  TForm* progress = jqProgressForm;
  const bool progressShown = progress && progress->Visible();
  if (progressShown) progress->Hide();
  struct ShowAgain {
    TForm* form;
    bool shown;
    ~ShowAgain() {
      if (form && shown) form->Show();
    }
  } showAgain{progress, progressShown};

  TForm& form = *PageForm;
  form.SetBorderStyle(static_cast<TFormBorderStyle>(Page->FormBorderStyle));
  form.SetCaption(Page->FormCaption);
  QPalette palette = form.palette();
  palette.setColor(QPalette::Window, ColorToQColor(Page->FormColor));
  form.setPalette(palette);
  form.SetBounds(Page->FormLeft, Page->FormTop, Page->FormWidth, Page->FormHeight);
  form.SetPosition(static_cast<TPosition>(Page->FormPosition));
  // The page script is the window's activation step; it may decide the result itself.
  Page->ExecScriptReporting();
  if (form.ModalResult() != mrNone) {
    jqDialogCancelled = form.ModalResult() == mrCancel;
    return;
  }
  // What the controls read is read before the page shows: a logon it needs that fails or is
  // cancelled ends the build with the page never shown.
  for (const auto& object : Page->ObjectList)
    if (auto* control = dynamic_cast<TjqControl*>(object.get()); control && !jqStopRequested())
      control->BeforePageShown();
  // Input that cannot be used is refused while the user can still mend it.
  form.OnCloseQuery = [this, &form](TObject*, bool& canClose) {
    if (form.ModalResult() == mrCancel) return;
    try {
      for (const auto& object : Page->ObjectList)
        if (auto* control = dynamic_cast<TjqControl*>(object.get()); control && control->Visible)
          control->CheckInput();
    } catch (const EAbort&) {
      canClose = false;
    }
  };
  if (!jqStopRequested()) jqDialogCancelled = form.ShowModal() == mrCancel;
  // The control whose script ran last (the OK button) caused nothing that fails after the page:
  // an error opening the data sets must not name it.
  jqCurView = nullptr;
}

void TjqPageBuilder::BuildBands() {
  const auto& objects = Page->ObjectList;
  const size_t count = objects.size();
  std::vector<char> assigned(count, 0);
  for (size_t i = 0; i < count; ++i) {
    TjqView* v = objects[i].get();
    if (auto* memo = dynamic_cast<TjqMemoView*>(v); memo && !memo->HighlightCondition.isEmpty())
      memo->HighlightCondition = jqParser->ToPostfix(memo->HighlightCondition);
    if ((v->Flags & flWatch) && jqWatchList) jqWatchList->push_back(v);
    // Dialog controls and data objects lying on a report page (placed there, or a damaged page
    // index) belong to no band: they are never printed.
    assigned[i] = v->TypeCode == otBand || dynamic_cast<TjqControl*>(v) ? 1 : 0;
    v->OwnerBand = nullptr;
    if (auto* sub = dynamic_cast<TjqSubReportView*>(v)) {
      TjqPages* pages = jqCurReport ? jqCurReport->Pages.get() : nullptr;
      if (pages && sub->PageIndex >= 0 && sub->PageIndex < pages->Count())
        jqPageBuilder(pages->Pages(sub->PageIndex))->IsSubReportPage = true;
    }
  }

  auto takeView = [this](TjqBand* band, TjqBandView* view) {
    band->Memo.Assign(view->Memo);
    // Scripts with errors still run the lines that compiled, as the classic build did.
    if (jqInterpreter) jqInterpreter->PrepareToRun(view->Script, band->Script, view->Name);
    band->BandView = view;
    band->Flags = view->Flags;
    band->Visible = view->Visible;
    band->Name = view->Name;
    band->Left = view->Left;
    band->Width = view->Width;
    view->Band = band;
    view->OwnerBand = band;
  };

  // Cross bands first: their objects become cells of the horizontal bands they cross.
  bool anyCross = false;
  for (size_t i = 0; i < count; ++i) {
    TjqBandView* view = AsBandView(objects[i].get());
    if (!view || !view->IsCrossBand()) continue;
    TjqBand* head = BandChains[view->GetBandType()];
    takeView(head, view);
    head->SetDataSource(view->FormatStr);
    anyCross = true;
  }
  if (anyCross) {
    for (int type = btCrossHeader; type <= btCrossFooter; ++type) {
      TjqBand* band = BandChains[type];
      if (!band->BandView) continue;
      // A strip an object made for a table of its own (a cross-tab's captions at the left
      // margin) takes only that table's cells, which lie in the table's own rows below
      // everything else: the page's objects within its width (a sub-report, a total in the
      // summary) stay the page's.
      std::vector<std::pair<int, int>> tableRows;
      if (const TjqView* table = band->BandView->TableOf)
        for (size_t i = 0; i < count; ++i)
          if (const TjqBandView* rows = AsBandView(objects[i].get());
              rows && rows->TableOf == table && !rows->IsCrossBand())
            tableRows.emplace_back(rows->Top, rows->Top + rows->Height);
      const auto inTableRows = [&](const TjqView* v) {
        return std::any_of(tableRows.begin(), tableRows.end(), [v](const auto& rows) {
          return v->Top >= rows.first && v->Top <= rows.second;
        });
      };
      for (size_t i = 0; i < count; ++i) {
        TjqView* v = objects[i].get();
        if (assigned[i] || v->OwnerBand || !InsideHorizontally(v, band)) continue;
        if (band->BandView->TableOf && !inTableRows(v)) continue;
        v->Left -= band->Left;
        v->OwnerBand = band;
        band->BandObjects.push_back(v);
      }
    }
  }

  // The tables objects make of their own (a cross-tab's rows) join the page's chains only on a
  // page without data bands of its own; beside those they would take them for their masters
  // and details.
  bool ownData = false;
  for (size_t i = 0; i < count; ++i)
    if (TjqBandView* view = AsBandView(objects[i].get());
        view && !view->TableOf && IsDataType(view->GetBandType()))
      ownData = true;
  const auto apart = [ownData](const TjqBandView* view) {
    const int type = view->GetBandType();
    return ownData && view->TableOf &&
           (type == btMasterHeader || type == btMasterData || type == btMasterFooter);
  };

  const bool subReportPage = IsSubReportPage;
  const auto placeBand = [&](TjqBand* band, TjqBandView* view) {
    takeView(band, view);
    band->Top = view->Top;
    band->Height = view->Height;
    band->BandColumn = 1;
    band->SetDataSource(view->FormatStr);
    band->Stretched = view->Flags & bfStretched;
    band->PrintIfSubsetEmpty = view->Flags & bfPrintIfSubsetEmpty;
    band->PrintChildIfInvisible = view->Flags & bfPrintChildIfInvisible;
    band->FormNewPage = !subReportPage && (view->Flags & bfFormNewPage);
    band->Breaked = !subReportPage && (view->Flags & bfBreaked);

    // Objects whose top edge lies in the band: ordinary ones, then cross cells, then
    // sub-reports.
    const int top = band->Top;
    const int bottom = band->Top + band->Height;
    for (int pass = 0; pass < 3; ++pass) {
      for (size_t k = 0; k < count; ++k) {
        if (assigned[k]) continue;
        TjqView* v = objects[k].get();
        const bool sub = v->TypeCode == otSubReport;
        const bool owned = v->OwnerBand != nullptr;
        if ((pass == 0 && (owned || sub)) || (pass == 1 && !owned) ||
            (pass == 2 && (owned || !sub)))
          continue;
        if (v->Top < top || v->Top > bottom) continue;
        v->Top -= top;
        assigned[k] = 1;
        if (pass != 1) v->OwnerBand = band;
        band->BandObjects.push_back(v);
      }
    }
  };
  for (int type = 0; type < btNone; ++type) {
    if (type >= btCrossHeader && type <= btCrossFooter) continue;
    std::vector<TjqBand*> chain;
    for (size_t i = 0; i < count; ++i) {
      TjqBandView* view = AsBandView(objects[i].get());
      if (!view || view->GetBandType() != type) continue;
      if (apart(view)) {
        bands_.push_back(std::make_unique<TjqBand>(type, this));
        TjqBand* band = bands_.back().get();
        band->LastInChain = band;
        placeBand(band, view);
        auto table = std::find_if(tables_.begin(), tables_.end(),
                                  [view](const OwnTable& t) { return t.Owner == view->TableOf; });
        if (table == tables_.end()) table = tables_.insert(tables_.end(), OwnTable{view->TableOf});
        (type == btMasterHeader ? table->Header
         : type == btMasterData ? table->Data
                                : table->Footer) = band;
        continue;
      }
      TjqBand* band = BandChains[type];
      if (!chain.empty()) {
        bands_.push_back(std::make_unique<TjqBand>(type, this));
        band = bands_.back().get();
      }
      chain.push_back(band);
      placeBand(band, view);
    }
    if (!chain.empty()) LinkChain(type, chain);
  }
  for (OwnTable& table : tables_) {
    if (!table.Data) continue;
    if (table.Header) {
      table.Data->HeaderLink = table.Header;
      table.Header->DataLink = table.Data;
    }
    if (table.Footer) {
      table.Data->FooterLink = table.Footer;
      table.Footer->DataLink = table.Data;
    }
  }

  // Objects outside every band.
  TjqBand* none = BandChains[btNone];
  none->Top = 0;
  for (size_t i = 0; i < count; ++i) {
    if (assigned[i]) continue;
    TjqView* v = objects[i].get();
    if (!v->OwnerBand) v->OwnerBand = none;
    none->BandObjects.push_back(v);
  }

  PairLevels();

  // Cross data sources per band: "BandName=DataSource;" entries.
  TjqBand* crossData = BandChains[btCrossData];
  if (crossData->BandView && crossData->BandView->FormatStr.contains(u';')) {
    const QString text = crossData->BandView->FormatStr;
    int pos = 0;
    while (pos < text.size()) {
      const int end = text.indexOf(u';', pos);
      if (end < 0) break;
      const QString entry = text.mid(pos, end - pos);
      pos = end + 1;
      const int eq = entry.indexOf(u'=');
      if (eq < 0) continue;
      const QString bandName = entry.left(eq).trimmed();
      const QString source = entry.mid(eq + 1).trimmed();
      for (const auto& b : bands_) {
        if (b->BandType < btMasterHeader || b->BandType > btChild) continue;
        if (!b->BandView || !AnsiSameText(b->Name, bandName)) continue;
        if (b->CrossDataSet) continue;
        jqGetDataSet(source, b->CrossDataSet, b->OwnsCrossDataSet, b->Name);
      }
    }
  }

  // Child bands. Their links are refused when they come round, before any band is shown.
  const QStringList cycle = jqChildBandCycle(Page->ObjectPointers());
  if (!cycle.isEmpty()) {
    jqCurView = nullptr;
    throw Exception(jqBandCycleMessage(cycle));
  }
  for (const auto& b : bands_) {
    if (!b->BandView || b->BandView->ChildBand.isEmpty()) continue;
    TjqBandView* child = nullptr;
    if (TjqView* found = Page->FindObject(b->BandView->ChildBand)) child = AsBandView(found);
    b->ChildLink = child ? child->Band : nullptr;
  }

  // Groups attach to their data band (by default the first master data band).
  if (BandChains[btMasterData]->BandView) {
    for (TjqBand* g = BandChains[btGroupHeader]; g && g->BandView; g = g->NextBand) {
      TjqBand* data = nullptr;
      if (g->BandView->Master.isEmpty()) {
        data = BandChains[btMasterData];
      } else if (TjqView* found = Page->FindObject(g->BandView->Master)) {
        if (TjqBandView* view = AsBandView(found)) data = view->Band;
      }
      if (!data) continue;
      g->GroupPrev = data->GroupLast;
      g->GroupNext = nullptr;
      if (data->GroupLast)
        data->GroupLast->GroupNext = g;
      else
        data->GroupFirst = g;
      data->GroupLast = g;
    }
  }

  if (Page->ColumnCount <= 0) Page->ColumnCount = 1;
  Page->ColumnWidth = (RightMargin() - LeftMargin() - (Page->ColumnCount - 1) * Page->ColumnGap) /
                      Page->ColumnCount;
}

void TjqPageBuilder::LinkChain(int bandType, std::vector<TjqBand*>& bands) {
  // Selection sort by y: the first band of smallest y moves to the front.
  for (size_t i = 0; i < bands.size(); ++i) {
    size_t best = i;
    for (size_t k = i + 1; k < bands.size(); ++k)
      if (bands[k]->Top < bands[best]->Top) best = k;
    std::swap(bands[i], bands[best]);
  }
  for (size_t i = 0; i < bands.size(); ++i) {
    bands[i]->PrevBand = i > 0 ? bands[i - 1] : nullptr;
    bands[i]->NextBand = i + 1 < bands.size() ? bands[i + 1] : nullptr;
  }
  BandChains[bandType] = bands.front();
  bands.front()->LastInChain = bands.back();
}

void TjqPageBuilder::PairLevels() {
  auto present = [](int type, TjqBand* head) {
    std::vector<TjqBand*> list;
    for (TjqBand* b = head; b; b = b->NextBand)
      if (b->BandView) list.push_back(b);
    (void)type;
    return list;
  };
  for (const LevelTypes& level : kLevels) {
    const std::vector<TjqBand*> data = present(level.data, BandChains[level.data]);
    if (data.empty()) continue;
    for (TjqBand* h : present(level.header, BandChains[level.header])) {
      for (TjqBand* d : data) {
        if (h->Top + h->Height < d->Top) {
          if (!d->HeaderLink) {
            d->HeaderLink = h;
            h->DataLink = d;
          }
          break;
        }
      }
    }
    for (TjqBand* f : present(level.footer, BandChains[level.footer])) {
      TjqBand* target = nullptr;
      bool found = false;
      for (size_t i = 0; i < data.size(); ++i) {
        if (f->Top < data[i]->Top + data[i]->Height) {
          target = i > 0 ? data[i - 1] : nullptr;
          found = true;
          break;
        }
      }
      if (!found) target = data.back();
      if (target && !target->FooterLink) {
        target->FooterLink = f;
        f->DataLink = target;
      }
    }
  }
  // Group footers pair with group headers from the inside out.
  std::vector<TjqBand*> headers = present(btGroupHeader, BandChains[btGroupHeader]);
  const std::vector<TjqBand*> footers = present(btGroupFooter, BandChains[btGroupFooter]);
  std::reverse(headers.begin(), headers.end());
  for (size_t i = 0; i < headers.size() && i < footers.size(); ++i) {
    headers[i]->FooterLink = footers[i];
    footers[i]->HeaderLink = headers[i];
  }
}

void TjqPageBuilder::PrepareBindings() {
  if (jqFinalOfTwoPasses() || Page->PageKind != ptReport) return;
  jqCurPage = Page;
  try {
    for (const auto& object : Page->ObjectList) {
      TjqView* v = object.get();
      v->BlobFieldName.clear();
      const QString text = v->Memo.Text();
      if (text.size() <= 2 || !text.startsWith(u'[')) continue;
      if (dynamic_cast<TjqMemoView*>(v) && (v->Flags & TjqMemoView::flTextOnly)) continue;
      v->BlobDataSet = nullptr;
      const QString ref = text.mid(1, text.lastIndexOf(u']') - 1);
      jqCurBand = v->OwnerBand;
      TjqDataDictionary* dictionary = jqCurReport->Dictionary.get();
      if (dictionary->IsVariable(ref)) {
        const auto cached = dictionary->FieldCache.constFind(AnsiUpperCase(ref));
        if (cached != dictionary->FieldCache.constEnd()) {
          v->BlobDataSet = cached->DataSet;
          v->BlobFieldName = cached->FieldName;
        }
      } else {
        TDataSet* dataSet = jqCurReport->UseDefaultDataSetName ? jqCurrentDataSet() : nullptr;
        QString field;
        jqGetDataSetAndField(ref, dataSet, field);
        if (!field.isEmpty()) {
          v->BlobDataSet = dataSet;
          v->BlobFieldName = field;
        }
      }
    }
  } catch (const std::exception& e) {
    jqExprError(e);
  }
  jqCurBand = nullptr;
  if (jqBandExtensions.RegisterAggregates) jqBandExtensions.RegisterAggregates(this);
}

namespace {

struct PaperSettings {
  qint32 Size, Width, Height, Bin;
  quint8 Orientation;
  friend bool operator==(const PaperSettings&, const PaperSettings&) = default;
};

PaperSettings PaperOf(const TjqPage& page) {
  return {page.PaperSize, page.PaperWidth, page.PaperHeight, page.PaperBin, page.PaperOrientation};
}

// A page script may set the paper ("Orientation", "Size", "Width", "Height"), which the
// properties only store: the page is laid out on that paper, so it is applied before the page
// starts and the page's geometry follows it.
void ApplyScriptPaper(TjqPage& page, const PaperSettings& before) {
  PaperSettings now = PaperOf(page);
  if (now == before) return;
  const bool sidesSet = now.Width != before.Width || now.Height != before.Height;
  if (sidesSet && now.Size == before.Size) {
    // Sides of their own make a custom paper; a standard one would take its sides back.
    now.Size = jqCustomPaper;
  } else if (!sidesSet && now.Size == jqCustomPaper && now.Orientation != before.Orientation &&
             (now.Width > now.Height) != (now.Orientation == 1)) {
    // A custom paper has no sides of its own to turn: its sides change places.
    std::swap(now.Width, now.Height);
  }
  page.ChangePaper(now.Size, now.Width, now.Height, now.Bin, now.Orientation);
}

}  // namespace

void TjqPageBuilder::BuildPage() {
  TjqReport* report = jqCurReport;
  TjqPageContinuation& cont = jqPageContinuation;
  if (!report->PrintIfEmpty) {
    bool empty = true;
    try {
      if (TjqDataset* ds = BandChains[btMasterData]->BandDataSet) {
        ds->First();
        empty = ds->Eof();
      }
    } catch (const std::exception&) {
      empty = true;  // a data set that fails counts as empty: the page is skipped
    }
    if (empty) {
      if (jqAppendToPrevPage) ++jqPageNo;
      return;
    }
  }
  NoRepeatHeaders = false;
  const bool manual = static_cast<bool>(report->OnManualBuild);
  if (BuildMode == bmNormal) {
    const PaperSettings before = PaperOf(*Page);
    Page->ExecScript(Page->Script);
    ApplyScriptPaper(*Page, before);
    if (jqAppendToPrevPage && cont.SavedY == cont.SavedBottom) {
      jqAppendToPrevPage = false;
      cont.LastFooter = false;
      jqPageNo = PreparedCount();
    }
    BottomY = jqAppendToPrevPage && cont.LastFooter ? cont.SavedBottom : BottomMargin();
    ColumnIndex = 0;
    LeftX = LeftMargin();
    if (!jqAppendToPrevPage) {
      jqMasterReport->PreparedPages->Add(*Page);
      CurY = TopMargin();
      ShowBand(BandChains[btOverlay]);
      ShowBand(BandChains[btNone]);
    } else {
      CurY = cont.SavedY;
    }
    const int pageBeforeTitle = jqPageNo;
    if (!manual) ShowBand(BandChains[btReportTitle]);
    if (jqPageNo == pageBeforeTitle) {
      TjqBand* header = BandChains[btPageHeader];
      if (BandPresent(header) && (header->Flags & bfOnFirstPage)) ShowBand(header);
      ShowBand(BandChains[btColumnHeader]);
    }
  }

  if (!manual) {
    levelCount_ = 0;
    for (int level = 3; level >= 1 && levelCount_ == 0; --level)
      if (ChainPresent(kLevels[level - 1].data)) levelCount_ = level;
    deferred_.clear();
    RunTables(true);
    RunLevel(1);
    RunTables(false);
  }

  if (BuildMode == bmNormal) {
    if (manual) {
      report->OnManualBuild(Page);
    } else {
      NoRepeatHeaders = true;
      ShowBand(BandChains[btColumnFooter]);
      TjqBand* columnFooter = BandChains[btColumnFooter];
      {
        // The summary may use the room the column footer keeps free.
        const int keepHeight = columnFooter->Height;
        columnFooter->Height = 0;
        struct Back {
          TjqBand* band;
          int height;
          ~Back() { band->Height = height; }
        } back{columnFooter, keepHeight};
        ShowBand(BandChains[btReportSummary]);
      }
      NoRepeatHeaders = false;
    }
    cont.SavedY = ColumnIndex > 0 ? BottomMargin() : CurY;
    cont.SavedBottom = BottomY;
    ColumnIndex = 0;
    LeftX = LeftMargin();
    const int pageNo = jqPageNo;
    cont.LastFooter = false;
    if (!manual) {
      TjqBand* footer = BandChains[btPageFooter];
      if ((jqPageNo == 0 && (footer->Flags & bfOnFirstPage)) || (footer->Flags & bfOnLastPage)) {
        const quint16 keepFlags = footer->Flags;
        footer->Flags |= bfOnFirstPage;
        struct Back {
          TjqBand* band;
          quint16 flags;
          ~Back() { band->Flags = flags; }
        } back{footer, keepFlags};
        cont.LastFooter = BandPresent(footer);
        if (cont.LastFooter) ShowPageFooters();
      }
    }
    // A page whose footer closed it has had its end-of-page event already.
    if (!cont.LastFooter) FireEndPage(pageNo);
    jqPageNo = pageNo + 1;
  }
  LastShownBand = nullptr;
}

void TjqPageBuilder::Defer(TjqBand* band) {
  if (band) deferred_.push_back(band);
}

void TjqPageBuilder::DropLastDeferred() {
  if (!deferred_.empty()) deferred_.pop_back();
}

void TjqPageBuilder::Flush() {
  std::vector<TjqBand*> bands;
  bands.swap(deferred_);
  deferred_.swap(spareDeferred_);
  for (TjqBand* band : bands)
    if (BandPresent(band)) ShowBand(band);
  // The room goes back for the next flush (a nested one may have taken the spare).
  bands.clear();
  if (bands.capacity() > spareDeferred_.capacity()) spareDeferred_.swap(bands);
}

void TjqPageBuilder::RunTables(bool inTitle) {
  for (const OwnTable& table : tables_) {
    const TjqBand* host = table.Owner ? table.Owner->OwnerBand : nullptr;
    if (!table.Data || (host && host->BandType == btReportTitle) != inTitle) continue;
    // Its rows have no details: the page's levels below are not the table's.
    const TjqScopedValue<int> levels(levelCount_, 1);
    deferred_.clear();
    RunLevel(1, table.Data);
    if (jqStopRequested()) return;
  }
}

void TjqPageBuilder::RunLevel(int level, TjqBand* first) {
  const LevelTypes& types = kLevels[level - 1];
  for (TjqBand* band = first ? first : BandChains[types.data]; band; band = band->NextBand) {
    band->TakeNewDataSource();
    TjqDataset* ds = band->BandDataSet;
    if (!ds) continue;
    ds->First();
    if (BuildMode == bmRecording) {
      RecordPlay(band, paDataStart);
    } else {
      ResetLineCounter(band, 1);
      band->LineThroughNo = 1;
    }
    for (TjqBand* g = band->GroupFirst; g; g = g->GroupNext) {
      ResetLineCounter(g, 0);
      g->LineThroughNo = 0;
    }
    if (ds->Eof()) continue;
    Defer(band->HeaderLink);
    for (TjqBand* g = band->GroupFirst; g; g = g->GroupNext) {
      ++g->LineNo;
      ++g->LineThroughNo;
      Defer(g);
    }
    if (band->FooterLink) band->FooterLink->ResetAfterShow();

    while (!ds->Eof() && !jqStopRequested()) {
      Defer(band);
      if (band->PrintIfSubsetEmpty) Flush();
      bool printed = true;
      if (level < levelCount_) {
        RunLevel(level + 1);
        if (!deferred_.empty()) {
          // The level below printed nothing for this record.
          if (band->PrintIfSubsetEmpty) {
            Flush();
          } else {
            DropLastDeferred();
            printed = false;
          }
        }
      } else {
        Flush();
      }
      ds->Next();

      for (TjqBand* g = band->GroupFirst; g; g = g->GroupNext) {
        const bool atEnd = ds->Eof();
        bool breaks = atEnd || g->GroupValue.IsEmpty();
        if (!breaks)
          breaks = VarCompareValue(jqParser->EvalPostfix(g->Condition), g->GroupValue) != vrEqual;
        if (!breaks) continue;
        // The footers see the last record of the group.
        bool movedBack = true;
        if (!atEnd) {
          try {
            ds->Prior();
          } catch (const std::exception&) {
            movedBack = false;
          }
        }
        for (TjqBand* inner = band->GroupLast; inner && inner != g; inner = inner->GroupPrev) {
          Defer(inner->FooterLink);
          ResetLineCounter(inner, 0);
          if (inner->FooterLink) ResetLineCounter(inner->FooterLink, 0);
        }
        Defer(g->FooterLink);
        Flush();
        if (atEnd) break;
        if (movedBack) ds->Next();
        if (g->FormNewPage && g->Visible) NewPage();
        for (TjqBand* inner = g; inner; inner = inner->GroupNext) {
          ++inner->LineNo;
          ++inner->LineThroughNo;
          Defer(inner);
        }
        ResetLineCounter(band, 0);
        break;
      }

      if (BuildMode == bmRecording) {
        RecordPlay(band, paNextRecord);
      } else if (printed) {
        ++RecordNo;
        ++band->LineThroughNo;
        ++band->LineNo;
        if (!ds->Eof() && band->FormNewPage && band->Visible) NewPage();
      }
    }
    if (deferred_.empty())
      ShowBand(band->FooterLink);
    else
      DropLastDeferred();
  }
}

void TjqPageBuilder::ShowBand(TjqBand* band) {
  if (!band) return;
  if (BuildMode == bmRecording) {
    RecordPlay(band, paShowBand);
    // The recording's data loop breaks groups by the values a shown header keeps.
    if (band->BandType == btGroupHeader) band->ResetAfterShow();
  } else {
    band->Show();
  }
}

void TjqPageBuilder::ShowNamedBand(const QString& name) {
  for (TjqBand* head : BandChains)
    for (TjqBand* b = head; b; b = b->NextBand)
      if (b->BandView && AnsiSameText(b->BandView->Name, name)) {
        // A band whose showing leads to itself again would be shown for ever.
        const std::vector<TjqBand*>& shown = jqBandsBeingShown();
        if (auto it = std::find(shown.begin(), shown.end(), b); it != shown.end()) {
          QStringList names;
          for (; it != shown.end(); ++it) names << (*it)->Name;
          throw Exception(QStringLiteral("Бэнды показывают друг друга командой SHOWBAND по "
                                         "кругу: %1. Бэнд не может показать сам себя.")
                              .arg((names << b->Name).join(QStringLiteral(" → "))));
        }
        // The page's own script runs before its first prepared page is begun.
        if (jqPageNo >= PreparedCount())
          throw Exception(QStringLiteral("Бэнд %1 нельзя показать командой SHOWBAND из сценария "
                                         "страницы %2: страница отчета еще не начата. Покажите "
                                         "его из сценария бэнда или объекта.")
                              .arg(b->Name, Page->Name));
        // The script that asked goes on as the current object: a failure later in it must
        // name its owner, not the last object the band wrote.
        const TjqScopedValueKeptOnFailure<TjqView*> keepView(jqCurView);
        b->Show();
        return;
      }
}

void TjqPageBuilder::NewPage() {
  const int finished = jqPageNo + 1;
  if (!NoRepeatHeaders) ShowBand(BandChains[btColumnFooter]);
  ShowPageFooters();
  BottomY = BottomMargin();
  jqMasterReport->PreparedPages->Add(*Page);
  jqAppendToPrevPage = false;
  ShowBand(BandChains[btOverlay]);
  CurY = TopMargin();
  ShowBand(BandChains[btPageHeader]);
  ShowBand(BandChains[btColumnHeader]);
  // The Cancel button is taken only once both pages are whole: the band that broke the page
  // still ends on the new one.
  if (jqCurReport) jqCurReport->ShowBuildProgress(finished);
}

void TjqPageBuilder::ShowPageFooters() {
  ColumnIndex = 0;
  LeftX = LeftMargin();
  TjqBand* footer = BandChains[btPageFooter];
  const bool firstWithout = !(footer->Flags & bfOnFirstPage);
  const TjqPageContinuation& cont = jqPageContinuation;
  // Every prepared page from jqPageNo on (several after cross columns ran over pages) gets its
  // end-of-page event and its footer; the first page of the build has no footer unless the
  // footer asks for it.
  for (const int count = PreparedCount(); jqPageNo < count; ++jqPageNo) {
    if (jqAppendToPrevPage && cont.LastFooter) continue;
    FireEndPage(jqPageNo);
    if (!(jqPageNo == 0 && firstWithout)) ShowBand(footer);
  }
  jqPageNo = PreparedCount();
}

void TjqPageBuilder::NewColumn(TjqBand* band) {
  if (ColumnIndex < Page->ColumnCount - 1) {
    ShowBand(BandChains[btColumnFooter]);
    ++ColumnIndex;
    LeftX += Page->ColumnWidth + Page->ColumnGap;
    CurY = ColumnTopY;
    ShowBand(BandChains[btColumnHeader]);
  } else {
    NewPage();
  }
  // The page's groups have no place in a table an object prints of its own.
  const bool ownTable = band && band->BandView && band->BandView->TableOf;
  for (TjqBand* g = BandChains[btGroupHeader]; g && g != band && !ownTable; g = g->NextBand) {
    if (!g->BandView) break;
    g->Repeating = true;
    struct Back {
      TjqBand* band;
      ~Back() { band->Repeating = false; }
    } back{g};
    if ((g->Flags & bfRepeatHeader) && !NoRepeatHeaders) ShowBand(g);
  }
  if (band && band->IsDataBand() && band->HeaderLink && (band->HeaderLink->Flags & bfRepeatHeader))
    ShowBand(band->HeaderLink);
}

void TjqPageBuilder::ResetLineCounter(TjqBand* band, int value) {
  if (!band) return;
  band->LineNo = value;
  for (TjqView* v : band->BandObjects)
    if (auto* memo = dynamic_cast<TjqMemoView*>(v)) memo->LastText.clear();
}

void TjqPageBuilder::RecordPlay(TjqBand* band, quint8 action) {
  PlayList.push_back(TjqPlayEntry{band, action});
}

void TjqPageBuilder::ClearPlayList() {
  PlayList.clear();
  PlayPosition = 0;
}

void TjqPageBuilder::Done() {
  if (jqFirstPass) return;
  if (!Initialised) return;
  Initialised = false;
  if (Page->PageKind == ptDialog) {
    RetirePageForm();
  } else {
    FreeBands();
  }
}

void TjqPageBuilder::FreeBands() {
  // Views must not keep pointers to bands that are gone.
  for (const auto& v : Page->ObjectList) {
    if (auto* view = AsBandView(v.get())) view->Band = nullptr;
    v->OwnerBand = nullptr;
  }
  BandChains.fill(nullptr);
  tables_.clear();
  LastShownBand = nullptr;
  PendingBand = nullptr;
  PlayList.clear();
  deferred_.clear();
  if (jqCurBand &&
      std::any_of(bands_.begin(), bands_.end(), [](const auto& b) { return b.get() == jqCurBand; }))
    jqCurBand = nullptr;
  std::vector<std::unique_ptr<TjqBand>> doomed;
  doomed.swap(bands_);
  // The first failure to close a data set is raised once every band is gone.
  std::exception_ptr failure;
  for (auto& band : doomed) {
    try {
      band->FreeDataSets();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  doomed.clear();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quarnel
