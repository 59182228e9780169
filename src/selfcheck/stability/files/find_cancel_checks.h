// The stability suite's Find in Files cancellation group (checkpoints "Point 13v" to
// "Point 13zd"): a cancel right after the start over 256 small files, with the cancel telemetry
// (a cancel issued while the worker ran must add a sample; the p95 at most 500 ms); a search of
// an empty folder; a stale done event (old token, generation 0) that must change nothing; a
// cancel while 3,600 files are being collected; and a cancel while one 20,001-line file is
// scanned, armed once the worker is held mid-scan (G_FindFilesWorkerHold). A worker that outlives
// the last guard ends the run early.
#pragma once

#include "selfcheck/stability/stability_suite_run.h"

void RunFindCancelChecks(StabilitySuiteRun& run);
