#include "engine/band_features.h"

#include "engine/aggregate_store.h"
#include "engine/band_engine.h"
#include "engine/cross_bands.h"
#include "engine/subreports.h"

namespace quarnel {

void jqRegisterBandFeatures() {
  jqBandExtensions.PrintSubReports = [](TjqBand* band, int first) {
    InitSubReports(band, first);
    ReplaySubReports(band);
  };
  jqBandExtensions.PrintCross = PrintCross;
  jqBandExtensions.CrossCalcHeight = CrossCalcHeight;
  jqBandExtensions.Accumulate = jqAccumulate;
  jqBandExtensions.ResetAggregates = jqResetAggregates;
  jqBandExtensions.RegisterAggregates = jqRegisterPageAggregates;
  jqSetAggregateContext(jqBandAggregateContext());
}

}  // namespace quarnel
