#include "engine/build/band_engine.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

#include "engine/build/build_state.h"
#include "engine/build/page_builder.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/link_cycle.h"
#include "engine/model/memo_record_sink.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/stretcheable.h"
#include "platform/rtl/streams.h"

namespace quarnel {

TjqBandExtensions jqBandExtensions;

namespace {

bool IsFixedType(int type) { return type == btPageFooter || type == btOverlay || type == btNone; }

// An object's script in the first pass of a two-pass build, where nothing is written.
void RunObjectScript(TjqView* view) {
  if (view->Script.Count() == 0 || !jqInterpreter) return;
  TStringList compiled;
  jqInterpreter->PrepareToRun(view->Script, compiled, view->Name);
  jqInterpreter->DoScript(compiled);
}

// The object stream of the prepared page being filled, positioned at its end.
TStream& PreparedStream(int pageNo) {
  TStream& stream = *jqMasterReport->PreparedPages->Pages(pageNo).Stream;
  stream.Seek(0, soFromEnd);
  return stream;
}

// Writes a view's prepared record to the page being filled. Plain memos go through the pages'
// scratch stream, so the pages can keep them in their compact form.
void WriteObject(TjqView* view) {
  static int nested = 0;  // a memo's script may print again while its record is being written
  TjqEMFPages& pages = *jqMasterReport->PreparedPages;
  if (nested > 0 || typeid(*view) != typeid(TjqMemoView)) {
    view->StreamOut(PreparedStream(jqPageNo));
    return;
  }
  const int pageNo = jqPageNo;
  const TjqScopedValue<int> depth(nested, nested + 1);
  TMemoryStream& object = pages.ObjectScratch();
  {
    // A memo whose look the page knows hands it only its place and text.
    const TjqScopedValue<TjqMemoRecordTarget> target(
        jqMemoRecordTarget, {static_cast<TjqMemoView*>(view), jqPagesMemoRecordSink(pages, pageNo)});
    view->StreamOut(object);
  }
  if (object.Size() > 0) pages.AppendObject(pageNo, object);
}

}  // namespace

TjqBand::TjqBand(int bandType, TjqPageBuilder* page) : Page(page), BandType(bandType) {}

TjqBand::~TjqBand() {
  try {
    FreeDataSets();
  } catch (const std::exception&) {
    // Only reached when a build is being torn down after a failure that is already reported.
  }
}

void TjqBand::SetDataSource(const QString& text) {
  if (BandType == btGroupHeader) {
    Condition = jqParser->ToPostfix(text);
    return;
  }
  if (!text.contains(u';')) {
    TjqDataset* dataSet = nullptr;
    bool isVirtual = false;
    jqGetDataSet(text.trimmed(), dataSet, isVirtual, Name);
    BandDataSet = dataSet;
    OwnsDataSet = isVirtual;
  }
  if (BandType == btMasterData && !BandDataSet && jqCurReport &&
      jqCurReport->ReportType == rtSimple && jqCurReport->Dataset()) {
    BandDataSet = jqCurReport->Dataset();
    OwnsDataSet = false;
    BandDataSet->Init();
  }
}

namespace {
void ReleaseDataSet(TjqDataset*& dataSet, bool& owned) {
  TjqDataset* d = dataSet;
  const bool own = owned;
  dataSet = nullptr;
  owned = false;
  if (!d) return;
  std::unique_ptr<TjqDataset> holder(own ? d : nullptr);
  d->Exit();
}
}  // namespace

void TjqBand::FreeDataSets() {
  NewDataSource.reset();
  ReleaseDataSet(BandDataSet, OwnsDataSet);
  ReleaseDataSet(CrossDataSet, OwnsCrossDataSet);
}

void TjqBand::ChangeDataSource(const QString& text) {
  if (BandType == btGroupHeader) {
    SetDataSource(text);
    return;
  }
  if (!IsDataBand())
    throw Exception(QStringLiteral("Бэнд %1 не перебирает записи: источник данных «%2» можно "
                                   "задать только бэнду данных.")
                        .arg(Name, text));
  jqScriptDataSet(Name, text);  // refuses what is no data set
  NewDataSource = text;
}

void TjqBand::TakeNewDataSource() {
  if (!NewDataSource) return;
  const QString text = *NewDataSource;
  NewDataSource.reset();
  TjqDataset* next = jqScriptDataSet(Name, text);
  if (next && next == BandDataSet && !OwnsDataSet) return;  // its own: nothing to bind again
  ReleaseDataSet(BandDataSet, OwnsDataSet);
  if (!next) {
    SetDataSource(text.trimmed());  // a record count, or none
    return;
  }
  BandDataSet = next;
  next->Init();
}

bool TjqBand::FramesPage() const {
  return BandType == btPageHeader || BandType == btPageFooter || BandType == btOverlay ||
         BandType == btColumnHeader || BandType == btColumnFooter;
}

bool TjqBand::Exists() const {
  return BandView != nullptr || (BandType == btNone && !BandObjects.empty());
}

void TjqBand::RunScript() {
  if (Script.Count() > 0 && jqInterpreter) jqInterpreter->DoScript(Script);
}

void TjqBand::SetChildLink(TjqBand* child) {
  // The links were free of cycles before this one: a walk from the child either ends or comes
  // back here.
  QStringList names{Name};
  std::unordered_set<const TjqBand*> passed{this};
  for (TjqBand* b = child; b; b = b->ChildLink) {
    names << b->Name;
    if (b == this) throw Exception(jqBandCycleMessage(names));
    if (!passed.insert(b).second) break;
  }
  ChildLink = child;
}

namespace {
std::vector<TjqBand*> bandsBeingShown;

// Bands shown inside the showing of other bands (sub-reports, child bands, the bands scripts
// name, page breaks) nest no deeper than this; a form that leads deeper is refused before the
// stack runs out. A report of the most pages a form holds, each a sub-report of the one
// before, nests about 260 deep.
constexpr size_t kMaxShowDepth = 1000;

// The band of a page's frame whose showing shows this one now (itself included), or nullptr.
const TjqBand* FrameBandShowing() {
  for (const TjqBand* b : bandsBeingShown)
    if (b->FramesPage()) return b;
  return nullptr;
}
}  // namespace

const std::vector<TjqBand*>& jqBandsBeingShown() { return bandsBeingShown; }

void TjqBand::RefuseBreakInFrame() const {
  const TjqBand* frame = FrameBandShowing();
  if (!frame) return;
  // A new page shows the page's frame again, which would ask for a new page again, for ever.
  QString who = QStringLiteral("Бэнд %1").arg(Name);
  if (frame != this) who += QStringLiteral(" (печатается с бэндом %1)").arg(frame->Name);
  throw Exception(who +
                  QStringLiteral(" входит в оформление каждой страницы (заголовки и подвалы "
                                 "страницы и колонок, оверлей) и не может начинать новую "
                                 "страницу или колонку. Уберите из него команды NEWPAGE и "
                                 "NEWCOLUMN и флаг «Формировать новую страницу»."));
}

bool TjqBand::Show() {
  if (bandsBeingShown.size() >= kMaxShowDepth) {
    jqCurView = BandView;
    throw Exception(QStringLiteral("Бэнд %1: бэнды вложены друг в друга глубже %2 уровней "
                                   "(вложенные отчеты, дочерние бэнды, SHOWBAND, новые "
                                   "страницы); построение отчета остановлено.")
                        .arg(Name)
                        .arg(kMaxShowDepth));
  }
  bandsBeingShown.push_back(this);
  struct Shown {
    ~Shown() { bandsBeingShown.pop_back(); }
  } shown;
  TjqPageBuilder* p = Page;
  TjqReport* report = jqCurReport;
  bool result = false;
  const TjqScopedValue<bool> keepBreaked(Breaked);
  jqCurView = BandView;
  jqCurBand = this;
  MaxHeight = -1;
  splitOnFreshPage_ = false;
  NewPageRequests = 0;
  NewColumnRequests = 0;
  if (report && report->OnBeginBand) report->OnBeginBand(this);

  // A row of band columns left open: the next band starts below it, at its left edge.
  if (TjqBand* last = p->LastShownBand;
      last && last != this && p->BandPresent(last) && last->BandColumn > 1) {
    p->LeftX = last->BandColumnLeft;
    p->CurY += last->Height;
    last->BandColumn = 1;  // the row is closed: it must not be added twice
  }

  CurYSet = false;
  if (!SkipScriptOnce) RunScript();
  SkipScriptOnce = false;

  const int scriptY = p->CurY;
  // A cancelled build shows no more records, but the frame of a page it started (its header,
  // footer and overlay) is still drawn: no prepared page is left half-written.
  if (jqCurReport && jqCurReport->StopRequested && !FramesPage()) return false;
  if (NewPageRequests > 0 || NewColumnRequests > 0) RefuseBreakInFrame();
  for (int i = 0; i < NewPageRequests; ++i) {
    p->ColumnIndex = p->Page->ColumnCount - 1;
    p->NewColumn(this);
  }
  for (int i = 0; i < NewColumnRequests; ++i) p->NewColumn(this);
  if (CurYSet) p->CurY = scriptY;

  if (Visible) {
    if (BandType == btColumnHeader) p->ColumnTopY = p->CurY;
    if (BandType == btPageFooter) Top = p->BottomY;
    if (Exists()) {
      MaxHeight = std::max(MaxHeight, Height);
      // The page's frame has nowhere else to go: a new page would show it again. It is
      // printed where it stands, cut by the page if it must be.
      if (!IsFixedType(BandType) && BandType != btColumnFooter && !FrameBandShowing()) {
        const int h = GetBandHeight();
        if (p->CurY + h > p->BottomY && !Breaked) {
          if (h <= p->BottomY - p->TopMargin() || p->CurY != p->TopMargin()) {
            result = true;
            if (p->IsSubReportPage) return true;
            BreakIfFull(0, 10000, false);
            // Still too tall below the new page's headers: split it rather than breaking again.
            if (p->CurY + h > p->BottomY) {
              Breaked = true;
              splitOnFreshPage_ = true;
            }
          } else {
            Breaked = true;  // taller than an empty page: split for this showing
            splitOnFreshPage_ = true;
          }
        }
      }
      SubReportsDone = true;
      if (IsDataBand() && BandDataSet && NextBand && !NextBand->BandDataSet) {
        for (TjqBand* b = this; b; b = b->NextBand)
          if (b->Visible) b->DoPrint();
      } else {
        DoPrint();
      }
      if (ChildLink) ChildLink->Show();
      if (!IsDataBand() && BandType != btGroupHeader && FormNewPage && Visible) {
        RefuseBreakInFrame();
        p->NewPage();
      }
      if (!SubReportsDone) result = true;
    }
  } else {
    if (ChildLink && PrintChildIfInvisible) ChildLink->Show();
    if (IsDataBand()) Accumulate();
  }

  if (!Repeating) {
    const int lastPage = jqMasterReport ? jqMasterReport->PreparedPages->Count() - 1 : 0;
    if (BandType != btPageFooter || jqPageNo == lastPage) ResetAfterShow();
  }
  if (report && report->OnEndBand) report->OnEndBand(this);
  return result;
}

int TjqBand::GetBandHeight() {
  int result = 0;
  if (IsDataBand() && BandDataSet && NextBand && !NextBand->BandDataSet) {
    // The whole record group: this band and the bands that print with its records.
    result = CalcHeight();
    for (TjqBand* b = NextBand; b; b = b->NextBand) {
      if (!b->Visible) continue;
      b->MaxHeight = -1;
      result += b->CalcHeight();
    }
  } else {
    result = Stretched ? CalcHeight() : Height;
  }
  MaxHeight = std::max(MaxHeight, result);
  return result;
}

int TjqBand::StretchedContentHeight() {
  int result = Height;
  for (TjqView* v : BandObjects) {
    if (v->OwnerBand != this) continue;
    if (auto* s = dynamic_cast<TjqStretcheable*>(v))
      result = std::max(result, s->CalcHeight() + v->Top);
  }
  return result;
}

int TjqBand::CalcHeight() {
  int result;
  if (HoldsCrossObjects() && BandType != btPageFooter && jqBandExtensions.CrossCalcHeight) {
    result = jqBandExtensions.CrossCalcHeight(this);
  } else {
    jqCurBand = this;
    savedHeights_.resize(BandObjects.size());
    for (size_t i = 0; i < BandObjects.size(); ++i) savedHeights_[i] = BandObjects[i]->Height;
    result = StretchedContentHeight();
  }
  MaxHeight = std::max(MaxHeight, result);
  return result;
}

void TjqBand::StretchToBottom(int height) {
  // Stretching only grows: an object that hangs below its band in the design keeps its height
  // rather than being cut at the band's bottom, which the designer gives no sign of.
  for (TjqView* v : BandObjects)
    if (dynamic_cast<TjqStretcheable*>(v) && (v->Flags & flStretched) && v->Height > 0)
      v->Height = std::max(v->Height, height - v->Top);
}

void TjqBand::RestoreHeights() {
  if (savedHeights_.size() != BandObjects.size()) return;
  for (size_t i = 0; i < BandObjects.size(); ++i) BandObjects[i]->Height = savedHeights_[i];
}

bool TjqBand::BreakIfFull(int y, int h, bool noBreak) {
  if (BandType == btColumnFooter || FrameBandShowing()) return false;
  const TjqBand* columnFooter = Page->Chain(btColumnFooter);
  const int footerHeight = columnFooter ? columnFooter->Height : 0;
  if (y + h + footerHeight > Page->BottomY) {
    if (!noBreak) Page->NewColumn(this);
    return true;
  }
  return false;
}

void TjqBand::DoPrint() {
  if (!Exists()) return;
  TjqPageBuilder* p = Page;
  const int savedTop = Top;
  const bool fixed = IsFixedType(BandType);
  if (!fixed) Top = p->CurY;
  bool subReports = false;
  if (Stretched) {
    int h = std::max(MaxHeight, Height);
    StretchToBottom(h);
    SplitHeight = h;
    if (!Breaked) BreakIfFull(Top, h, false);
    Top = p->CurY;
    if (Breaked) {
      SplitOverPages();
      h = 0;
    } else {
      subReports = PrintObjects();
      if (HoldsCrossObjects() && jqBandExtensions.PrintCross) jqBandExtensions.PrintCross(this);
    }
    RestoreHeights();
    if (!subReports) p->CurY += h;
  } else {
    if (!fixed && !Breaked) {
      BreakIfFull(Top, Height, false);
      Top = p->CurY;
    }
    if (Breaked) {
      SplitHeight = std::max(MaxHeight, Height);
      SplitOverPages();
    } else {
      subReports = PrintObjects();
      if (HoldsCrossObjects() && jqBandExtensions.PrintCross) jqBandExtensions.PrintCross(this);
      if (!fixed && !subReports) p->CurY += Height;
    }
  }

  // Band columns: the next showing goes beside this one until the row is full.
  if (p->LastShownBand != this) BandColumn = 1;
  p->LastShownBand = this;
  if (BandView && BandView->Columns > 1 && BandView->NewColumnAfter == 1) {
    if (BandColumn == 1) BandColumnLeft = p->LeftX;
    ++BandColumn;
    if (BandColumn > BandView->Columns) {
      p->LeftX = BandColumnLeft;
      BandColumn = 1;
    } else {
      p->LeftX = (BandView->ColumnWidth + BandView->ColumnGap) * (BandColumn - 1) + BandColumnLeft;
      p->CurY -= std::max(MaxHeight, Height);
    }
  }
  Top = savedTop;
  if (IsDataBand()) Accumulate();
}

bool TjqBand::PrintObjects() {
  for (size_t i = 0; i < BandObjects.size(); ++i) {
    TjqView* v = BandObjects[i];
    if (v->TypeCode == otSubReport) {
      // Sub-report objects come last; their module records and replays them.
      if (!v->Visible || !jqBandExtensions.PrintSubReports) continue;
      jqBandExtensions.PrintSubReports(this, int(i));
      return true;
    }
    // A band is written whole even when the build is being cancelled: a cut build ends at a
    // band, never inside one.
    PrintObject(v);
  }
  return false;
}

void TjqBand::PrintObject(TjqView* view) {
  jqCurPage = Page->Page;
  jqCurBand = this;
  if (view->OwnerBand != this) return;
  try {
    if (Breaked || jqFirstPass == 0) {
      const TjqScopedValue<qint32> keepLeft(view->Left);
      const TjqScopedValue<qint32> keepTop(view->Top);
      // Written in prepared form: a memo carries its expanded text.
      const TjqScopedValue<quint8> prepared(view->PreparedMode, quint8(1));
      view->Left = Page->LeftX + view->Left - Page->LeftMargin();
      view->Top = view->Top + Top;
      WriteObject(view);
      if (jqWatchList && !jqWatchList->empty()) {
        auto* memo = dynamic_cast<TjqMemoView*>(view);
        if (memo && memo->DrawPhase < dpSplit) NotifyWatchers();
      }
    } else {
      jqCurView = view;
      auto* stretcheable = dynamic_cast<TjqStretcheable*>(view);
      if (!stretcheable || stretcheable->DrawPhase == dpWhole) RunObjectScript(view);
      // Nothing is written in this pass: the next showing measures again from the start.
      if (stretcheable) stretcheable->DrawPhase = dpWhole;
    }
  } catch (const std::exception& e) {
    jqExprError(e);
  }
}

void TjqBand::NotifyWatchers() {
  if (!jqWatchList || jqWatchList->empty()) return;
  TjqView* printed = jqCurView;
  for (TjqView* watcher : *jqWatchList) watcher->WatchView(printed);
}

void TjqBand::ShiftBelow(TjqView* view, int distance) {
  const int bottom = view->Top + view->Height;
  for (TjqView* w : BandObjects)
    if (w != view && w->Top >= bottom && w->Left >= view->Left &&
        w->Left <= view->Left + view->Width)
      w->Top += distance;
}

void TjqBand::SplitOverPages() {
  TjqPageBuilder* p = Page;
  const bool startsFresh = splitOnFreshPage_;
  splitOnFreshPage_ = false;
  struct Saved {
    int top = 0, height = 0;
    bool pending = true, drawAtEnd = false, subReport = false;
  };
  std::vector<Saved> saved(BandObjects.size());
  for (size_t i = 0; i < BandObjects.size(); ++i) {
    TjqView* v = BandObjects[i];
    saved[i].top = v->Top;
    saved[i].height = v->Height;
    // Sub-reports are never split; their module handles them as a whole.
    if (v->TypeCode == otSubReport) {
      saved[i].pending = false;
      saved[i].subReport = true;
    }
    if (v->BandAlign == baBottom) v->Top = MaxHeight - v->Height;
  }
  struct Restore {
    std::vector<TjqView*>& objects;
    std::vector<Saved>& saved;
    ~Restore() {
      for (size_t i = 0; i < objects.size() && i < saved.size(); ++i) {
        objects[i]->Top = saved[i].top;
        objects[i]->Height = saved[i].height;
      }
    }
  } restore{BandObjects, saved};

  bool subReportsShown = false;
  if (!BreakIfFull(Top, SplitHeight, true)) {
    subReportsShown = PrintObjects();
  } else {
    const TjqBand* columnFooter = p->Chain(btColumnFooter);
    int bottom = 0;
    bool pending = false;
    // On a fresh page or column (from the second round on, or when the band was too tall for
    // one) what still does not fit never will: it is printed cut instead of moving on for ever.
    bool freshPage = startsFresh;
    do {
      const int limit = p->BottomY - (columnFooter ? columnFooter->Height : 0) - Top - 2;
      bottom = 0;
      if (freshPage && limit <= 0) {
        // A page without room for anything: what is left is printed where it stands, once.
        for (size_t i = 0; i < BandObjects.size(); ++i)
          if (saved[i].pending) PrintObject(BandObjects[i]);
        break;
      }
      for (size_t i = 0; i < BandObjects.size(); ++i) {
        if (!saved[i].pending) continue;
        TjqView* v = BandObjects[i];
        auto* s = dynamic_cast<TjqStretcheable*>(v);
        if (v->Top >= 0 && v->Top < limit) {
          if (v->Top + v->Height < limit) {
            bottom = std::max(bottom, v->Top + v->Height);
            jqCurView = v;
            PrintObject(v);
            saved[i].pending = false;
          } else if (s) {
            // The part that fits goes on this page; the rest moves down by what is left below
            // the last whole line.
            if (s->DrawPhase == dpWhole) s->CalcHeight();
            const int keepHeight = v->Height;
            const int partHeight = limit - v->Top + 1;
            v->Height = partHeight;
            const int rest = s->RemainingHeight();
            const int minHeight = s->MinHeight();
            if (freshPage && v->Top == 0 && rest >= partHeight) {
              // Not one line fits a whole page: print it cut.
              v->Height = limit;
              PrintObject(v);
              v->Height = keepHeight;
              saved[i].pending = false;
              bottom = std::max(bottom, limit);
              continue;
            }
            if (minHeight < partHeight) {
              s->DrawPhase = dpSplit;
              PrintObject(v);
            }
            v->Height = keepHeight;
            ShiftBelow(v, rest);
            v->Height += rest;
          } else if (freshPage && v->Top == 0) {
            const int keepHeight = v->Height;
            v->Height = limit;
            PrintObject(v);
            v->Height = keepHeight;
            saved[i].pending = false;
            bottom = std::max(bottom, limit);
          } else {
            v->Top = limit;  // moves to the next page whole
          }
        } else if (v->Top < 0 && v->Top + v->Height >= 0 && s) {
          if (v->Top + v->Height < limit) {
            v->Height = v->Top + v->Height;
            v->Top = 0;
            bottom = std::max(bottom, v->Height);
            s->DrawPhase = dpSplit;
            jqCurView = v;
            saved[i].pending = false;
            if (v->Flags & flStretched)
              saved[i].drawAtEnd = true;
            else
              PrintObject(v);
          } else {
            const int keepTop = v->Top;
            const int keepHeight = v->Height;
            v->Top = 0;
            v->Height = limit;
            const int rest = s->RemainingHeight();
            s->DrawPhase = dpSplit;
            PrintObject(v);
            v->Top = keepTop;
            v->Height = keepHeight;
            if (rest >= limit) {
              // Not one line of the rest fits a whole page: what was printed cut is all.
              saved[i].pending = false;
              bottom = std::max(bottom, limit);
              continue;
            }
            ShiftBelow(v, rest);
            v->Height += rest;
          }
        }
      }
      pending = false;
      for (size_t i = 0; i < BandObjects.size(); ++i) {
        if (!saved[i].pending) continue;
        BandObjects[i]->Top -= limit;
        pending = true;
      }
      if (pending) {
        // Sub-reports move down the pages with the band's part they stand in.
        for (size_t i = 0; i < BandObjects.size(); ++i)
          if (saved[i].subReport) BandObjects[i]->Top -= limit;
        BreakIfFull(Top, 10000, false);
      }
      Top = p->CurY;
      freshPage = true;
    } while (pending);
    SplitHeight = bottom;
  }
  for (size_t i = 0; i < BandObjects.size(); ++i) {
    if (!saved[i].drawAtEnd) continue;
    BandObjects[i]->Height = SplitHeight;
    PrintObject(BandObjects[i]);
  }
  if (!subReportsShown && jqBandExtensions.PrintSubReports) {
    // A band split over pages still shows its sub-reports, whole, in its last part; one whose
    // place went by on an earlier page starts at the top of that part.
    for (size_t i = 0; i < BandObjects.size(); ++i) {
      if (!saved[i].subReport || !BandObjects[i]->Visible) continue;
      for (size_t k = i; k < BandObjects.size(); ++k)
        if (saved[k].subReport) BandObjects[k]->Top = std::max(0, BandObjects[k]->Top);
      // The sub-reports' module moves below them, and at least below the part printed.
      const TjqScopedValue<int> keepHeight(MaxHeight, SplitHeight);
      jqBandExtensions.PrintSubReports(this, int(i));
      subReportsShown = true;
      break;
    }
  }
  if (!subReportsShown) p->CurY += SplitHeight;
}

bool TjqBand::HoldsCrossObjects() const {
  for (const TjqView* v : BandObjects)
    if (v->OwnerBand != this) return true;
  return false;
}

void TjqBand::ResetAfterShow() {
  if (BandType == btGroupHeader) {
    for (TjqBand* g = this; g; g = g->NextBand)
      if (g->BandView) g->GroupValue = jqParser->EvalPostfix(g->Condition);
    return;
  }
  // A band that shows no aggregate has nothing to reset; most bands of a list are such.
  if (!aggregateBands_.empty() && jqBandExtensions.ResetAggregates)
    jqBandExtensions.ResetAggregates(this);
}

void TjqBand::Accumulate() {
  if (!jqBandExtensions.Accumulate) return;
  // A data band without accumulators only counts its records: done here, not through the hook,
  // since it runs at every record.
  if (AggregateKeys.empty()) {
    ++AggregateCount;
    return;
  }
  jqBandExtensions.Accumulate(this);
}

void TjqBand::SetAggregateValue(const QString& key, const Variant& value) {
  auto it = AggregateValues.find(key);
  if (it == AggregateValues.end()) {
    AggregateKeys.push_back(key);
    AggregateValues.insert(key, Accumulator{value, 0, 0});
  } else {
    it->Value = value;
    it->Compensation = 0;
  }
}

void TjqBand::SetAggregateBand(TjqAggregateBand* band) {
  std::erase(aggregateBands_, band);
  if (band) aggregateBands_.push_back(band);
}

Variant TjqBand::GetAggregateValue(const QString& key) {
  const auto it = AggregateValues.constFind(key);
  if (it == AggregateValues.constEnd()) return Variant();
  // A key of a cross column starts with the column number: its code is one item later.
  const bool column = !key.isEmpty() && key[0].isDigit();
  const QString code = jqAggregateItem(key, column ? 3 : 2);
  const Variant total = jqAggregateTotal(it->Value, it->Compensation);
  if (!code.isEmpty() && code[0] == QChar(agAvg)) {
    if (it->Count <= 0) return 0;
    return total / Variant(it->Count);
  }
  return total;
}

void jqRegisterBandEngine() {
  jqModelLinks.BandType = [](TjqBand* band) { return band->BandType; };
  jqModelLinks.BandTop = [](TjqBand* band) { return band->Top; };
  jqModelLinks.BandOutputHeight = [](TjqBand* band) {
    return band->Stretched ? std::max(band->MaxHeight, band->Height) : band->Height;
  };
  jqModelLinks.BandWidth = [](TjqBand* band) { return band->Width; };
  jqModelLinks.BandFlags = [](TjqBand* band) { return band->Flags; };
  jqModelLinks.DataBandDataset = [](TjqPage* page, int bandType) -> TjqDataset* {
    const TjqPageBuilder* builder = jqFindPageBuilder(page);
    return builder && builder->Initialised ? builder->DataBandDataset(bandType) : nullptr;
  };

  jqBandViewLinks.SetChild = [](TjqBand* band, TjqBand* child) { band->SetChildLink(child); };
  jqBandViewLinks.Breaked = [](TjqBand* band) { return band->Breaked; };
  jqBandViewLinks.SetBreaked = [](TjqBand* band, bool breaked) { band->Breaked = breaked; };
  jqBandViewLinks.SetCondition = [](TjqBand* band, const QString& condition) {
    band->Condition = jqParser->ToPostfix(condition);
  };
  jqBandViewLinks.GetGeometry = [](TjqBand* band, const QString& name) -> Variant {
    if (name == u"LEFT") return band->Left;
    if (name == u"TOP") return band->Top;
    if (name == u"WIDTH") return band->Width;
    if (name == u"HEIGHT") return band->Height;
    if (name == u"VISIBLE") return band->Visible;
    return Variant::Null();
  };
  jqBandViewLinks.SetGeometry = [](TjqBand* band, const QString& name, const Variant& value) {
    if (name == u"LEFT")
      band->Left = value.AsInteger();
    else if (name == u"TOP")
      band->Top = value.AsInteger();
    else if (name == u"WIDTH")
      band->Width = value.AsInteger();
    else if (name == u"HEIGHT")
      band->Height = value.AsInteger();
    else if (name == u"VISIBLE")
      band->Visible = value.AsBoolean();
  };
  jqBandViewLinks.SetDataSource = [](TjqBand* band, const QString& dataSource) {
    band->ChangeDataSource(dataSource);
  };
  jqBandViewLinks.DataSet = [](TjqBand* band) { return band->BandDataSet; };
}

}  // namespace quarnel
