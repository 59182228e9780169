// The CSV join stress benchmark (bench-csv-join-stress): one inner hash join of two large CSV
// files on their first columns, timed from the first header read to the end of the join (both
// loads included). Defaults: bench/corpus/csv_100mb.csv and csv_100mb_join.csv under
// $QUORVEX_DEVROOT when it is set, else under the current folder. The key=value report goes to
// `report`; with a JSON path the same figures are written there too (the folder is made, one
// level, when missing). 1 whenever both files exist and their headers can be read.
#pragma once

#include <string>

int RunBenchCsvJoinStress(const std::string& leftPath, const std::string& rightPath, const std::string& jsonPath,
                          std::string* report);
