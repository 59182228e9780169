// The line-index checks of the piece-table suite: fixed edit scripts over nine line-ending styles,
// and a seeded differential fuzz aimed at where the line index is fragile (CR LF pairs split and
// joined, LF at line starts and at the end, multi-line replacements). Both compare the index with
// a fresh LF scan after every step (CheckLineIndexConsistency).
#pragma once

#include <cstdint>
#include <string>

// 1 when every step of every variant was consistent; else 0 with the first failure in *reason.
int64_t RunLineStartsEdgeCases(std::string* reason);
// seed <= 0 uses 54321. *log (when given) receives the seed line. 1 when all steps passed; else 0
// with the step, the seed and the last 16 operations in *failure.
int64_t RunLineStartsFuzz(int64_t iterations, int64_t seed, std::string* failure, std::string* log);
