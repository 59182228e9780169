// The self-check of the CSV column filter: the slash notation, a caseless filter over one column,
// the order of an installed sort kept and given back on clear, a stale request, and the refused
// pattern and column. The whole report goes into `detail`; the answer is 1 when all passed.
#pragma once

#include <cstdint>
#include <string>

int64_t RunCsvColumnFilterTests(std::string* detail);
