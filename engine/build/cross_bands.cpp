#include "engine/build/cross_bands.h"

#include <algorithm>
#include <memory>

#include "engine/build/aggregate_store.h"
#include "engine/build/band_engine.h"
#include "engine/build/build_state.h"
#include "engine/build/page_builder.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/script/interpreter.h"
#include "engine/views/band_view.h"
#include "engine/views/stretcheable.h"

namespace quarnel {

namespace {

bool Present(const TjqBand* band) { return band && band->BandView; }

void RunBandScript(TjqBand* band) {
  jqCurBand = band;
  jqCurView = band->BandView;
  if (band->Script.Count() > 0 && jqInterpreter) jqInterpreter->DoScript(band->Script);
}

// One row of cells across horizontal band b; x is the running left edge on the page.
class CrossRow {
 public:
  explicit CrossRow(TjqBand* b) : b_(b), p_(b->Page) {}

  void Print() {
    p_->CrossColumnNo = 1;
    if (b_->BandType == btPageFooter) return;
    x_ = 0;
    startPage_ = jqPageNo;
    if (jqCurReport) jqCurReport->FireBeginColumn(b_);

    TjqBand* header = p_->Chain(btCrossHeader);
    if (Present(header)) {
      RunBandScript(header);
      PrintCell(header, header->Left);
      x_ = header->Left + header->Width;
    }

    TjqBand* data = p_->Chain(btCrossData);
    if (Present(data)) PrintColumns(data);

    TjqBand* footer = p_->Chain(btCrossFooter);
    if (Present(footer)) {
      if (x_ == 0) x_ = footer->Left;
      RunBandScript(footer);
      PageBreak(footer->Width);
      PrintCell(footer, x_);
      footer->ResetAfterShow();
    }
    // The bands after this one continue on the page where the row started.
    jqPageNo = startPage_;
  }

 private:
  void PrintColumns(TjqBand* q) {
    if (x_ == 0) x_ = q->Left;
    TjqDataset* ds = q->BandDataSet ? q->BandDataSet : b_->CrossDataSet;
    if (!ds) return;
    ds->First();
    std::unique_ptr<TjqDataset> ownedRecords;
    if (b_->BandType == btMasterFooter && ds->Eof()) {
      // The footer after the data ran out gets as many columns as the longest row had.
      TjqDataset* records = nullptr;
      bool isVirtual = false;
      jqGetDataSet(QString::number(q->MaxCrossRecords), records, isVirtual, b_->Name);
      if (isVirtual) ownedRecords.reset(records);
      if (records) {
        ds = records;
        ds->First();
      }
    }
    struct Close {
      TjqDataset* ds;
      bool owned;
      ~Close() {
        if (owned) ds->Exit();
      }
    } close{ds, static_cast<bool>(ownedRecords)};

    int records = 0;
    while (!ds->Eof() && !jqStopRequested()) {
      jqCurView = q->BandView;
      if (jqCurReport) jqCurReport->FirePrintColumn(p_->CrossColumnNo, q->Width);
      RunBandScript(q);
      PageBreak(q->Width);
      PrintCell(q, x_);
      q->Accumulate();
      if (b_->IsDataBand()) jqAccumulateColumn(b_);
      x_ += q->Width;
      ++p_->CrossColumnNo;
      ++records;
      ds->Next();
    }
    q->MaxCrossRecords = std::max(q->MaxCrossRecords, records);
  }

  // Strips that pass the right margin go on at the left margin of the next prepared page.
  void PageBreak(int width) {
    if (p_->RightMargin() >= x_ + width) return;
    x_ = p_->LeftMargin();
    ++jqPageNo;
    if (jqPageNo >= jqMasterReport->PreparedPages->Count()) {
      jqMasterReport->PreparedPages->Add(*p_->Page);
      const TjqScopedValueKeptOnFailure<TjqBand*> keepBand(jqCurBand);
      const TjqScopedValueKeptOnFailure<TjqView*> keepView(jqCurView);
      const TjqScopedValue<int> keepY(p_->CurY);
      p_->ShowBand(p_->Chain(btOverlay));
      p_->CurY = p_->TopMargin();
      TjqBand* pageHeader = p_->Chain(btPageHeader);
      if (startPage_ != 0 || (pageHeader->Flags & bfOnFirstPage)) p_->ShowBand(pageHeader);
      if (jqCurReport) jqCurReport->ShowBuildProgress(jqPageNo);
    }
    TjqBand* header = p_->Chain(btCrossHeader);
    if (Present(header) && (header->Flags & bfRepeatHeader)) {
      PrintCell(header, p_->LeftMargin());
      x_ = p_->LeftMargin() + header->Width;
    }
  }

  // The objects of strip q that lie in b, moved right by x and down to b's top.
  void PrintCell(TjqBand* q, int x) {
    jqCurBand = q;
    q->LineThroughNo = b_->LineThroughNo;
    q->LineNo = b_->LineNo;
    if (q->BandType == btCrossData) q->SetAggregateBand(b_);
    const TjqScopedValue<int> keepTop(q->Top, b_->Top);
    // The band engine writes an object at the column's left edge plus its x.
    const int shift = x + p_->LeftMargin() - p_->LeftX;
    for (TjqView* v : b_->BandObjects) {
      if (v->OwnerBand != q) continue;
      const TjqScopedValue<qint32> keepLeft(v->Left, v->Left + shift);
      q->PrintObject(v);
      if (jqStopRequested()) break;
    }
  }

  TjqBand* const b_;
  TjqPageBuilder* const p_;
  int x_ = 0;
  int startPage_ = 0;
};

}  // namespace

void PrintCross(TjqBand* b) { CrossRow(b).Print(); }

int CrossCalcHeight(TjqBand* b) {
  TjqPageBuilder* p = b->Page;
  p->CrossColumnNo = 1;
  if (jqCurReport) jqCurReport->FireBeginColumn(b);
  int result = b->Height;
  TjqBand* q = p->Chain(btCrossData);
  TjqDataset* ds = Present(q) ? (q->BandDataSet ? q->BandDataSet : b->CrossDataSet) : nullptr;
  if (ds) {
    ds->First();
    int column = 1;
    while (!ds->Eof() && !jqStopRequested()) {
      int width = 0;
      if (jqCurReport) jqCurReport->FirePrintColumn(column, width);
      jqCurBand = b;
      int height = b->Height;
      for (TjqView* v : b->BandObjects) {
        auto* s = dynamic_cast<TjqStretcheable*>(v);
        if (!s) continue;
        height = std::max(height, s->CalcHeight() + v->Top);
        s->DrawPhase = dpWhole;
      }
      b->MaxHeight = height;
      result = std::max(result, height);
      ++column;
      ds->Next();
    }
  }
  b->MaxHeight = std::max(b->MaxHeight, result);
  return result;
}

}  // namespace quarnel
