// The stability suite's Find and Replace in Files group (checkpoints "Point 13h" to "Point 13u"):
// a search of a small tree that must find two file results without holding up its caller, the
// Replace in Files the search left as its pending preview (both files read back), an include and
// an exclude mask over a tree with a node_modules folder and .log files, and a search with more
// matches than the result cap (10,000 of 10,256 stored, the preview truncated, the capped
// replace read back). No failure here ends the run.
#pragma once

#include "selfcheck/stability/stability_suite_run.h"

void RunFindInFilesChecks(StabilitySuiteRun& run);
