#include "engine/build/aggregate_store.h"

#include <algorithm>
#include <vector>

#include "engine/build/band_engine.h"
#include "engine/build/build_state.h"
#include "engine/build/page_builder.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "engine/script/std_functions.h"
#include "engine/views/band_view.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

bool jqAggregatePrePass = false;
TjqBand* jqPrePassBand = nullptr;

namespace {

bool prePassNamedOnly = false;

class BandAggregateContext final : public TjqAggregateContext {
 public:
  bool PrePass() const override { return jqAggregatePrePass; }
  TjqAggregateBand* PrePassBand() const override { return jqPrePassBand; }
  TjqAggregateBand* CurrentBand() const override { return jqCurBand; }
  int CrossColumnNo() const override {
    return jqCurBand && jqCurBand->Page ? jqCurBand->Page->CrossColumnNo : 1;
  }
  bool PrePassNamedOnly() const override { return prePassNamedOnly; }
};

bool StartsWithColumn(const QString& key) { return !key.isEmpty() && key[0].isDigit(); }

TjqAggregateCode CodeOf(const QString& item) {
  return item.isEmpty() ? agSum : static_cast<TjqAggregateCode>(item[0].unicode());
}

// The bands that can show the aggregates of a data band of each level, searched in this order.
const std::vector<int>& ShownByTypes(int dataType) {
  static const std::vector<int> master{btPageFooter, btColumnFooter, btMasterFooter, btGroupFooter,
                                       btReportSummary};
  static const std::vector<int> detail{btPageFooter,   btColumnFooter, btMasterFooter,
                                       btDetailFooter, btGroupFooter,  btReportSummary};
  static const std::vector<int> subDetail{btPageFooter,   btColumnFooter,    btMasterFooter,
                                          btDetailFooter, btSubDetailFooter, btGroupFooter,
                                          btReportSummary};
  return dataType == btMasterData ? master : dataType == btDetailData ? detail : subDetail;
}

// A band and the chain of child bands printed after it (a chain that leads back into itself
// ends there).
void RegisterWithChildren(TjqBand* band) {
  std::vector<const TjqBand*> seen;
  for (TjqBand* b = band; b && std::find(seen.begin(), seen.end(), b) == seen.end();
       b = b->ChildLink) {
    seen.push_back(b);
    RegisterAggregates(b);
  }
}

}  // namespace

TjqAggregateContext* jqBandAggregateContext() {
  static BandAggregateContext context;
  return &context;
}

void RegisterAggregates(TjqBand* band) {
  if (!band || !band->BandView) return;
  const TjqScopedValue<TjqBand*> keepBand(jqCurBand, band);
  const TjqScopedValueKeptOnFailure<TjqView*> keepView(jqCurView, band->BandView);
  TStringList calls;
  TjqVariables* variables =
      jqCurReport && jqCurReport->Dictionary ? &jqCurReport->Dictionary->Variables : nullptr;
  TAggregateFunctionsSplitter splitter(&calls, variables);
  splitter.SplitScript(band->Script);
  for (TjqView* v : band->BandObjects) {
    if (v->TypeCode == otMemo) splitter.SplitMemo(v->Memo);
    if (v->Script.Count() > 0 && jqInterpreter) {
      TStringList compiled;
      TStringList errors;
      jqInterpreter->PrepareScript(v->Script, compiled, errors);
      splitter.SplitScript(compiled);
    }
  }
  for (int i = 0; i < calls.Count(); ++i) jqParser->Evaluate(calls.Get(i));
}

void jqRegisterPageAggregates(TjqPageBuilder* page) {
  if (!page || jqFinalOfTwoPasses()) return;
  const TjqScopedValue<bool> prePass(jqAggregatePrePass, true);
  const TjqScopedValue<TjqBand*> keepPrePass(jqPrePassBand);
  const TjqScopedValue<bool> keepNamedOnly(prePassNamedOnly, false);
  // The data bands of one page counted by the bands of page.
  const auto registerDataOf = [page](TjqPageBuilder* dataPage) {
    for (const int dataType : {btMasterData, btDetailData, btSubDetailData}) {
      for (TjqBand* d = dataPage->Chain(dataType); d && d->BandView && d->BandDataSet;
           d = d->NextBand) {
        jqPrePassBand = d;
        for (const int type : ShownByTypes(dataType))
          for (TjqBand* b = page->Chain(type); b; b = b->NextBand) RegisterWithChildren(b);
      }
    }
  };
  try {
    registerDataOf(page);
    // A footer may name a data band of a sub-report (whose page holds its records): it counts
    // every record the sub-report shows in the whole build.
    prePassNamedOnly = true;
    if (jqCurReport && jqCurReport->Pages)
      for (int i = 0; i < jqCurReport->Pages->Count(); ++i) {
        TjqPage* other = jqCurReport->Pages->Pages(i);
        if (other == page->Page || other->PageKind != ptReport) continue;
        TjqPageBuilder* builder = jqFindPageBuilder(other);
        if (builder && builder->Initialised) registerDataOf(builder);
      }
    prePassNamedOnly = false;
    jqPrePassBand = page->Chain(btCrossData);
    if (jqPrePassBand && jqPrePassBand->BandView)
      for (TjqBand* b = page->Chain(btCrossFooter); b; b = b->NextBand) RegisterWithChildren(b);
  } catch (const std::exception& e) {
    jqExprError(e);
  }
}

namespace {

// A record step adds to the band's own accumulators; a cross column step adds to the copies of
// the column being printed. Kept apart, a record is counted once in the band's own totals and
// once per column in the column totals, however many columns its row has.
void Accumulate(TjqBand* d, bool columnStep) {
  if (!d) return;
  if (!columnStep) ++d->AggregateCount;
  if (d->AggregateKeys.empty()) return;
  const QString column = QString::number(d->Page ? d->Page->CrossColumnNo : 1);
  if (columnStep) {
    // Each template ("0" \1 ...) gets its copy for the column being printed.
    const std::vector<QString> keys = d->AggregateKeys;
    for (const QString& key : keys) {
      if (jqAggregateItem(key, 1) != u"0") continue;
      const QString copy = column + key.mid(1);
      if (!d->AggregateValues.contains(copy))
        d->SetAggregateValue(copy, jqAggregateStartValue(CodeOf(jqAggregateItem(key, 3))));
    }
  }

  const TjqScopedValue<TjqBand*> keepBand(jqCurBand, d);
  QString lastExpression;
  bool lastKeptNulls = false;
  Variant lastValue;
  for (const QString& fullKey : d->AggregateKeys) {
    QString key = fullKey;
    if (StartsWithColumn(key) != columnStep) continue;
    if (columnStep) {
      // Templates and other columns' copies are not this column's.
      if (jqAggregateItem(key, 1) != column) continue;
      key = key.mid(column.size() + 1);
    }
    const TjqAggregateCode code = CodeOf(jqAggregateItem(key, 2));
    const QString expression = jqAggregateItem(key, 3);
    const QString flag = jqAggregateItem(key, 4).trimmed();
    if (!d->Visible && flag != u"1") continue;
    Variant value;
    if (code != agCount) {
      // MIN and MAX pass over a missing value, so they see a NULL field as Null, not as 0.
      const bool keepNulls = code == agMin || code == agMax;
      if (expression != lastExpression || keepNulls != lastKeptNulls) {
        lastExpression = expression;
        lastKeptNulls = keepNulls;
        const TjqScopedValue<bool> nulls(jqKeepFieldNulls, keepNulls);
        lastValue = jqParser->Evaluate(expression);
        // A field of a data set without records reads as empty text: it counts as 0.
        if (VarIsStr(lastValue) && lastValue.AsString().isEmpty()) lastValue = Variant::Null();
      }
      value = lastValue;
    }
    TjqBand::Accumulator& acc = d->AggregateValues[fullKey];
    jqAccumulateAggregate(code, acc.Value, value, &acc.Compensation);
    ++acc.Count;
  }
}

}  // namespace

void jqAccumulate(TjqBand* d) { Accumulate(d, false); }

void jqAccumulateColumn(TjqBand* d) { Accumulate(d, true); }

void jqResetAggregates(TjqBand* band) {
  if (!band) return;
  for (TjqAggregateBand* counted : band->AggregateBands()) {
    auto* d = dynamic_cast<TjqBand*>(counted);
    if (!d) continue;
    for (const QString& key : d->AggregateKeys) {
      const bool column = StartsWithColumn(key);
      const QString shownBy = jqAggregateItem(key, column ? 2 : 1);
      if (!AnsiSameText(shownBy, band->Name)) continue;
      TjqBand::Accumulator& acc = d->AggregateValues[key];
      acc.Value = jqAggregateStartValue(CodeOf(jqAggregateItem(key, column ? 3 : 2)));
      acc.Count = 0;
      acc.Compensation = 0;
    }
    d->AggregateCount = 0;
  }
}

}  // namespace quarnel
