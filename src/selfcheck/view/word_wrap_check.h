// The word-wrap self-check ("--test-word-wrap"): a private five-line session wrapped at 10
// columns, checked case by case (breaks, row counts, each row, positions to rows and back,
// segment bounds, cached segments following the revision, no wrap, text-area scaling). It puts
// back every program-wide value it changed.
#pragma once

#include <cstdint>
#include <string>

// 1 when every case passed. The report: "mode=test-word-wrap", a "test=... status=..." line per
// case, "status=PASS|FAIL", and "details:" with the failures when there are any (CR LF lines).
int64_t RunWordWrapTests(std::string* report);
