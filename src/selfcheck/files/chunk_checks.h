// The two self-checks of in-place same-length saves (the chunk write-ahead log):
//   --test-chunk-editing          six cases: one span and ten spans written through the log,
//                                 the session save's chunk road and its full road, two constants
//   --test-chunk-fault-injection  five crash states (garbage log, nothing applied, a torn span,
//                                 everything applied, half of ten spans applied) and recovery
// Both build their fixtures in a fresh folder of the private temp folder, print one console line
// per case, remove the folder, and put their report (CR LF lines) into *details.
#pragma once

#include <cstdint>
#include <string>

int64_t RunChunkEditingTests(std::string* details);
int64_t RunChunkFaultTests(std::string* details);
