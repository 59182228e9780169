// The self-check of the CSV grid's sort: the kernels' tie-breaks, a full-range radix run, a
// canceled run, a refused second sort and a finished sort read back through the grid. The whole
// report goes into `detail`; the answer is 1 when every case passed.
#pragma once

#include <cstdint>
#include <string>

int64_t RunCsvSortTests(std::string* detail);
