// The stability suite's log level and log filter group: level detection and the viewport's level
// cache, the navigation commands' state before any index, a same-generation merge, the level
// filter commands and their row projection with an index, without one, after the level job ran,
// when an index is published while the filter is on, with an index of level bytes only, and on
// a mapped read-only log (checkpoints "Point 15", "Point 15a", "Point 15b"). It leaves the run's
// session empty with the filter off and its log fields as they were.
#pragma once

#include "selfcheck/stability/stability_group_run.h"

void RunLogLevelFilterChecks(StabilityGroupRun& run);
