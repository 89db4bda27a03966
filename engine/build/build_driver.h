#pragma once
// The outer driver of a build (TjqReport::PrepareReport, DoBuildReport and ShowBuildProgress,
// defined in build_driver.cpp): it saves the report into memory, runs one or two passes with or
// without the progress window, builds the dialog and report pages per record of a multiple
// report, numbers the prepared pages and restores the report afterwards. Also the build state
// that objects, scripts and functions read while a report is built.
#include <QtGlobal>

#include "platform/rtl/types.h"

namespace quarnel {

class TjqReport;

// Taken once when a build starts (system variables DATE and TIME).
extern TDateTime jqBuildDate;
extern TDateTime jqBuildTime;
// The next design page continues the last prepared page.
extern bool jqAppendToPrevPage;
// A dialog page was closed with Cancel.
extern bool jqDialogCancelled;

// One or two passes of a build, with or without the progress window; true unless the window
// was cancelled or a pass ended with an error.
bool jqRunPasses(TjqReport& report);
// One pass; then either the progress window is ended or the second pass starts.
void jqPassStep(TjqReport& report);

// Installs the build's script host on the interpreter and the report links the build provides.
// Called once at start-up.
void jqRegisterBuildDriver();

}  // namespace quarnel
