#include "engine/build/band_features.h"

#include "engine/build/aggregate_store.h"
#include "engine/build/band_engine.h"
#include "engine/build/cross_bands.h"
#include "engine/build/subreports.h"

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
