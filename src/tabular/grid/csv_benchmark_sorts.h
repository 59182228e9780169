// The benchmark modes' calls of the sort kernels over the program-wide sort state: a context is
// built from the shared arrays with the token as its cancel data, and the kernel runs with the
// arguments as given. 0 when the shared arrays are missing.
#pragma once

#include <cstdint>

int RunCsvQuickSortKernel(int64_t lo, int64_t hi, int numeric, int ascending, int64_t token);
int RunCsvRadixSortKernel(int64_t lo, int64_t hi, int ascending, int64_t token);
