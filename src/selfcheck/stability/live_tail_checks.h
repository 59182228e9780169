// The stability suite's Live Tail group: a UTF-8 character split between two reads, Live Tail
// waiting for a time-sliced open to finish, and Live Tail on a mapped read-only file with the
// follow switch and lines appended by another writer (checkpoints "Point 15c" to "Point 15e").
// Each check leaves Live Tail off.
#pragma once

struct StabilitySuiteRun;

void RunLiveTailChecks(StabilitySuiteRun& run);
