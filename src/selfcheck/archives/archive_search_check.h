// The archive search self-check ("--test-archive-search"): 30 fixed cases that drive the archive
// layer end to end before any window exists: streaming search inside .gz, .zst, .bz2, .xz and
// .zip (labels, inner masks, regular expressions, damaged input, flat memory, early stop, block
// boundaries), opening compressed files into read-only tabs backed by a temp copy, decompression
// with cancel, damage and free-space guards, extraction to memory under a size limit, and the
// refusal of 7-Zip, RAR, TAR and compressed TAR everywhere.
//
// Places, under ArchiveCheckDevRoot(): "scratch/test_archive_suite" (the working folder, wiped
// before and removed after the run), "scratch/archive_debug.log" (recreated every run) and
// "bench/corpus" (the two 100 MiB files of case 21, made by bench/make-archive-corpus.sh).
//
// A case whose procedures are not in this build reports FAIL with "not built: <procedures>".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// 1 when every case passed. *details (when given) receives the report: "mode=test-archive-search",
// one "case_<n>_fail=<description>" line per failed case, the totals and "status=PASS|FAIL".
int64_t RunArchiveSearchTestsCli(std::string* details);
