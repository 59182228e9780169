// The synthetic log the log benchmarks read: lines of one fixed timestamp, INFO lines with
// "token=none" and every 40th line an ERROR line with "token=NEEDLE", numbered from 1 in eight
// digits, each ending in CR LF, until the file holds at least sizeMb MiB (the last line whole).
//
//   2026-01-01T00:00:00Z INFO token=none id=00000001 payload=alpha beta gamma delta
//   2026-01-01T00:00:00Z ERROR token=NEEDLE id=00000040 payload=alpha beta gamma delta
//
// An INFO line is 81 bytes, an ERROR line 84: 1 MiB gives 12,934 lines (323 ERROR).
#pragma once

#include <cstdint>
#include <string>

// Writes the file anew (any old one replaced); a sizeMb below 1 counts as 1. Every 2048 lines the
// status text "Generating log dataset: N%" is shown and pending worker events are handed on.
// 1 when written; 0 when the file could not be created or a write failed (the file is removed).
int GenerateLogBenchDataset(const std::string& path, int64_t sizeMb);

// Line n (from 1) as the generator writes it, with its CR LF.
std::string LogBenchDatasetLine(int64_t n);
// The byte size and line count of the file the generator writes for sizeMb.
int64_t LogBenchDatasetBytes(int64_t sizeMb, int64_t* lineCount = nullptr);
// Whether the file at path is the generator's file for sizeMb: its exact size, and its first and
// last lines are the generator's (a file cut short, grown or written by someone else is not).
bool IsLogBenchDataset(const std::string& path, int64_t sizeMb);
