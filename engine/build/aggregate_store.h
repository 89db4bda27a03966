#pragma once
// The band side of the aggregate functions: the pre-pass that registers every SUM, AVG, MIN,
// MAX and COUNT call of a report page in the data band it counts, the accumulation after every
// record of that data band (once per cross column inside a row of cross cells) and the reset
// after the band that shows the values was shown.
#include "engine/script/aggregates.h"

namespace quarnel {

class TjqBand;
class TjqPageBuilder;

// True while the accumulators are registered; the data band being registered.
extern bool jqAggregatePrePass;
extern TjqBand* jqPrePassBand;

// Registers the aggregate calls of every band of a built report page (not in the final pass of
// a two-pass build). An exception goes to the engine's error handler and ends the registration.
void jqRegisterPageAggregates(TjqPageBuilder* page);
// Registers the aggregate calls of one band (its script, memos and object scripts) in
// jqPrePassBand.
void RegisterAggregates(TjqBand* band);
// Adds the current record of data band d to its accumulators.
void jqAccumulate(TjqBand* d);
// Adds the current record of data band d, inside its row of cross cells, to the accumulators of
// the cross column being printed.
void jqAccumulateColumn(TjqBand* d);
// Resets, in the data band that band shows, the accumulators that band shows.
void jqResetAggregates(TjqBand* band);

// The context the aggregate functions read: the pre-pass state above and the band being shown.
TjqAggregateContext* jqBandAggregateContext();

}  // namespace quarnel
