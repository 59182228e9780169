// The CSV file the P1 benchmark parses: a header "ts,level,service,host,payload" (plus
// ",col6" ... for more columns) and rows numbered from 1, each ending in CR LF, until the file
// holds at least sizeMb MiB (the last row whole):
//
//   2026-01-01T00:00:00Z,INFO,svc02,host02,payload-1,v1_6
//   2026-01-01T00:00:00Z,INFO,svc14,host02,"payload,with,comma idx=13",v13_6
//   2026-01-01T00:00:00Z,ERROR,svc18,host06,payload-17,v17_6
//
// Row r is ERROR when r is divisible by 17, its service svc((r mod 25) + 1), its host
// host((r mod 12) + 1), both two digits; every 13th payload is a quoted field holding commas.
#pragma once

#include <cstdint>
#include <string>

// Row r (from 1) with its CR LF, for `columns` columns (held within 5..512).
std::string CsvBenchDatasetRow(int64_t r, int64_t columns);
std::string CsvBenchDatasetHeader(int64_t columns);

// Writes the file anew; a sizeMb below 1 counts as 1. Every 1024 rows the status text
// "Generating csv dataset: N%" is shown and pending worker events are handed on. 1 when written;
// 0 when the file could not be created or a write failed (the file is removed).
int GenerateCsvBenchDataset(const std::string& path, int64_t sizeMb, int64_t columns);
