// The stability suite's two diff groups: the background line diff of two small files with its
// hunk count and hunk navigation (checkpoint "Point 16b: Async diff hunks"), and the side-by-side
// diff view on three pairs of files with navigation, the aligned rows and their gap rows, the
// classification of inserted rows, and closing the view (checkpoint "Point 16c: Side-by-side
// diff view").
//
// The fixtures are written into the run's scratch folder. The diff runs as the active tab's
// background operation; the groups pump its events themselves, at most 2000 rounds of 1 ms per
// wait, and cancel a diff that did not finish. GUI thread, with the program's slots filled.
#pragma once

#include "selfcheck/stability/stability_group_run.h"

void RunAsyncDiffChecks(StabilityGroupRun& run);
void RunSideBySideDiffChecks(StabilityGroupRun& run);
