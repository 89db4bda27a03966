#pragma once
// Sub-reports, cross bands and aggregates plug into the band engine through its extension hooks;
// this fills them and installs the context the aggregate functions read. Called once at
// start-up, after the band engine is registered.
namespace quarnel {

void jqRegisterBandFeatures();

}  // namespace quarnel
