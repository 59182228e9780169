// The log time-correlation self-check ("--test-log-correlate"): six cases that drive the
// correlation engine (logs/log_correlation.h) over small fixture logs in the temp folder
// "Quorvex_P2_20_Tests": three time-stamp formats interleaved, stack traces kept under their
// entry, an in-memory document beside a file, a 45-second clock skew, the default highlight
// rules on a tagged line, and 30,000 lines timed. Syslog lines carry no year, so the check reads
// every date-less time stamp on 2026-08-21, the day its fixtures are dated.
#pragma once

#include <string>

// 1 when all six cases passed; the key=value report goes to *details when it is not null.
int RunLogCorrelateTests(std::string* details);
