// The name the check groups of this folder use for the suite's run record.
#pragma once

#include "selfcheck/stability/stability_suite_run.h"

using StabilityGroupRun = StabilitySuiteRun;
