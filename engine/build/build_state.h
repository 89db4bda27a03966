#pragma once
// What the steps of a build ask of the report being built (jqMasterReport); without one, neither
// holds.
#include "engine/files/report.h"
#include "engine/model/globals.h"

namespace quarnel {

// The user or a script asked the build to stop.
inline bool jqStopRequested() { return jqMasterReport && jqMasterReport->StopRequested; }

// The final pass of a build in two passes.
inline bool jqFinalOfTwoPasses() {
  return jqMasterReport && jqMasterReport->BuildInTwoPasses && jqMasterReport->FinalPass;
}

}  // namespace quarnel
