/*
 * Times one inner hash join of two CSV files and reports the row count and the elapsed time. Empty
 * path arguments fall back to the corpus files, and both files must exist before the clock starts.
 * The header peeks fill the two table descriptions that the join then works from, so they have to
 * come first. A failure before the join gives a short FAIL report and writes no JSON; a finished
 * join fills the report and, when a path was given, the JSON file from the same texts.
 */
#include "selfcheck/bench/csv/csv_join_stress_bench.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "core/text/number_text.h"
#include "selfcheck/bench/bench_files.h"
#include "tabular/join/csv_hash_join.h"
#include "tabular/join/csv_table_peek.h"

namespace {

std::string DefaultCorpusPath(const char* name) {
  const char* root = std::getenv("QUORVEX_DEVROOT");
  // An unset variable and an empty one both mean the current folder. Trailing slashes are dropped,
  // so "/srv/dev/" leads to "/srv/dev/bench/corpus/"; the length test keeps a lone "/" from
  // becoming empty.
  std::string base = root && *root ? std::string(root) : std::string(".");
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/bench/corpus/" + name;
}

bool Exists(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a file counts as present, while a folder of that
  // name does not.
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void WriteJson(const std::string& path, const std::string& json) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) {
    std::string folder = path.substr(0, slash);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // The result is ignored because the folder usually exists already. A bare file name, or one
    // directly under "/", leaves no folder to make.
    if (!folder.empty()) mkdir(folder.c_str(), 0755);  // one level; a deeper miss skips the file
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // write may take only part of the data, so each turn goes on from the bytes already accepted.
  size_t done = 0;
  while (done < json.size()) {
    const ssize_t n = write(fd, json.data() + done, json.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
}

}  // namespace

int RunBenchCsvJoinStress(const std::string& leftGiven, const std::string& rightGiven, const std::string& jsonPath,
                          std::string* report) {
  const std::string left = leftGiven.empty() ? DefaultCorpusPath("csv_100mb.csv") : leftGiven;
  const std::string right = rightGiven.empty() ? DefaultCorpusPath("csv_100mb_join.csv") : rightGiven;
  const auto fail = [&](const char* error) {
    if (report) *report = std::string("mode=bench-csv-join-stress\r\nstatus=FAIL\r\nerror=") + error + "\r\n";
    return 0;
  };
  if (!Exists(left) || !Exists(right)) return fail("file_not_found");
  const auto start = std::chrono::steady_clock::now();
  CsvTableInfo leftInfo, rightInfo;
  if (!CsvPeekFile(left, &leftInfo, 5) || !CsvPeekFile(right, &rightInfo, 5)) return fail("schema_peek_failed");
  CsvJoinResult result;
  CsvBuildHashJoin(&leftInfo, 0, &rightInfo, 0, CsvJoin_Inner, &result, 0, nullptr, kCsvJoinMaxRows);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Anything under a millisecond is reported as 1.00. Longer times lose their fraction in the cast
  // below: 1234.9 becomes 1234.00.
  if (ms < 1.0) ms = 1.0;
  const std::string msText = FormatDouble(double(int64_t(ms)), 2);  // whole milliseconds, two decimals
  const std::string rows = std::to_string(result.rowCount);
  if (report)
    *report = "mode=bench-csv-join-stress\r\nstatus=PASS\r\nfile=" + left + "\r\nfile2=" + right +
              "\r\nresult_row_count=" + rows + "\r\ncsv_join_stress_ms=" + msText + "\r\n";
  if (!jsonPath.empty())
    WriteJson(jsonPath, "{\r\n  \"mode\": \"bench-csv-join-stress\",\r\n  \"status\": \"PASS\",\r\n  \"file\": " +
                            JsonQuoted(left) + ",\r\n  \"file2\": " + JsonQuoted(right) + ",\r\n  \"timestamp\": " +
                            JsonQuoted(BenchIsoTime()) + ",\r\n  \"result_row_count\": " + rows +
                            ",\r\n  \"csv_join_stress_ms\": " + msText + "\r\n}\r\n");
  return 1;
}
