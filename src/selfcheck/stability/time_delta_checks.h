// The stability suite's time-delta parser group (checkpoint "Point 16a: Time-delta parser"): one
// sample line of each timestamp form the line finder reads, checked for its form code and a time
// above 0, and a line that must not parse.
#pragma once

#include "selfcheck/stability/stability_group_run.h"

void RunTimeDeltaParserChecks(StabilityGroupRun& run);
