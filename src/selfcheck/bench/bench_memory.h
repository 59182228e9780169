// The memory benchmark mode (--bench-memory): how much memory opening one file costs the way the
// program shows it (a JSON Lines file as its grid over the mapped line index, a Parquet file as
// its grid, any other file as a mapped document) with its first 4,096 rows rendered, and how
// much of it comes back after closing.
//
// The resident set counts the pages of the mapped file, which are the file's and go with it, so
// the judge is the growth of what the process allocated itself (RssAnon): for a file of 900 MiB
// or more it may grow by the line index (8 bytes a line) plus the limit (--rss-limit-mb, 50 MiB
// by default). The report also gives the resident set and, beside it, `wc -l`'s peak.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/process/process_memory.h"

struct ModeRunArgs;

// The readings the mode takes: the process's resident set and its RssAnon (tests plant their own).
inline int64_t (*G_BenchResidentBytes)() = Platform_Process::GetProcessMemoryUsage;
inline int64_t (*G_BenchAnonymousBytes)() = Platform_Process::GetProcessAnonymousMemory;

// The anonymous growth the gate allows for a file of `lines` lines.
int64_t MemoryAllowanceBytes(int64_t lines, int64_t limitMb);
// The verdict: files below 900 MiB always pass; larger ones pass when both readings are there and
// the growth stays within the allowance.
bool MemoryGatePasses(int64_t fileSize, int64_t anonBefore, int64_t anonAfterOpen, int64_t lines, int64_t limitMb);

// 1 when the run passed; `report` (may be null) receives the report on every path.
int RunBenchMemory(const std::string& file, int64_t limitMb, std::string* report);
int64_t RunBenchMemoryMode(const ModeRunArgs& args, std::string* detail);
