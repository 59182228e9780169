// The ordered table of the stability suite's check groups. Each entry is a function over the run
// record; an entry whose function is not built yet appends "<name> checks: not built." and sets
// its group flags to 0, so that its status line reads FAIL while the group is missing. The
// toolbar entry runs apart, inside the restore step.
#pragma once

#include <cstdint>
#include <vector>

#include "selfcheck/stability/stability_suite_run.h"

using StabilityGroupFunction = void (*)(StabilitySuiteRun&);

struct StabilityGroupEntry {
  const char* name;
  StabilityGroupFunction run;  // null: not built
  std::vector<int64_t StabilitySuiteRun::*> flags;
};

// Runs the entry, or reports it as not built.
void RunStabilityGroupEntry(const StabilityGroupEntry& entry, StabilitySuiteRun& run);

const std::vector<StabilityGroupEntry>& StabilityGroupEntries();
const StabilityGroupEntry& StabilityToolbarEntry();
