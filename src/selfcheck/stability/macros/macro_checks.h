// The stability suite's last check group: macros recorded step by step through the recorders,
// played back into the test session and compared by document text; the hotkey parser; and a
// save and load round trip of the macro file in the scratch folder. GUI thread only.
#pragma once

#include "selfcheck/stability/stability_suite_run.h"

void RunMacroRecordingChecks(StabilitySuiteRun& run);
