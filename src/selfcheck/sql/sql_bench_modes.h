// The analytical road's scale benchmarks, run before any window over CSV files on disk that the
// engine reads directly (no copy of the text): "--bench-sql-groupby" times three aggregations of
// one file, "--bench-sql-join" two joins of two files presented as the open tabs tab1 and tab2.
// The default inputs "bench/corpus/csv_1gb.csv" and "bench/corpus/csv_1gb_join.csv" (made by
// bench/make-csv-corpus.sh) are looked for under $QUORVEX_DEVROOT, else the current folder.
// Each prints its timings, answers a key=value report and, when asked, writes a one-line JSON
// summary. There are no time limits: a run passes when its queries succeed.
#pragma once

#include <string>

int RunBenchSqlGroupBy(const std::string& file, const std::string& jsonOut, std::string* details);
int RunBenchSqlJoin(const std::string& file1, const std::string& file2, const std::string& jsonOut,
                    std::string* details);
