// Two groups of the stability suite: the scroll overview rail beside the vertical bar (search,
// diff and current-hunk marks of a 240-line log, cleared under wrap and for another tab, back
// for this one and without wrap, empty after the results are cleared, and a running line
// filter's progress), and three View and Search commands run through the command route.
#pragma once

#include "selfcheck/common/search_hit_collector.h"

struct StabilitySuiteRun;

// The rail's buckets that carry each mark, and the progress it shows (0 when nothing runs).
OverviewRailCounts CountOverviewRailMarkers();

void RunScrollOverviewChecks(StabilitySuiteRun& run);
void RunMenuDispatchChecks(StabilitySuiteRun& run);
