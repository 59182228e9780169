// The analytical engine's fixed costs and two typical jobs: a fresh in-memory database per
// statement (what every SQL bar query pays), grouping a generated 100,000-row CSV, and the
// tabular diff of two generated 50,000-row files written to a CSV result. The inputs live in the
// private temp folder and are removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine_library.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/diff/tabular_diff_sql.h"
#include "platform/os/folders.h"

namespace {

std::string MakeCsv(const char* name, int rows, int changeEvery) {
  const std::string path = Platform_Folders::EnsurePrivateTempDir() + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out << "id,region,amount,note\n";
  for (int i = 0; i < rows; ++i) {
    const int amount = changeEvery > 0 && i % changeEvery == 0 ? i % 977 + 1 : i % 977;
    out << i << ",r" << i % 16 << "," << amount << ",note " << i % 101 << "\n";
  }
  return path;
}

std::u16string Lit(const std::string& path) { return DuckDbPathLiteral(Utf8ToUtf16(path)); }

bool Run(benchmark::State& state, const std::u16string& sql) {
  std::u16string error;
  if (DuckDbExecuteInMemory(sql, &error, nullptr, 1024)) return true;
  state.SkipWithError(Utf16ToUtf8(error).c_str());
  return false;
}

void BM_FreshDatabasePerStatement(benchmark::State& state) {
  for (auto _ : state) {
    if (!Run(state, u"SELECT 1;")) break;
  }
}

void BM_GroupCsv100k(benchmark::State& state) {
  const std::string csv = MakeCsv("bench_group.csv", 100000, 0);
  const std::string out = Platform_Folders::EnsurePrivateTempDir() + "/bench_group_out.csv";
  const std::u16string sql = u"COPY (SELECT region, count(*) AS n, sum(amount) AS total FROM read_csv_auto('" + Lit(csv) +
                             u"') GROUP BY region) TO '" + Lit(out) + u"' (HEADER, DELIMITER ',');";
  for (auto _ : state) {
    if (!Run(state, sql)) break;
  }
  std::remove(csv.c_str());
  std::remove(out.c_str());
}

void BM_TabularDiff50k(benchmark::State& state) {
  const std::string left = MakeCsv("bench_diff_left.csv", 50000, 0);
  const std::string right = MakeCsv("bench_diff_right.csv", 50000, 7);
  const std::string out = Platform_Folders::EnsurePrivateTempDir() + "/bench_diff_out.csv";
  const std::vector<std::u16string> columns = {u"id", u"region", u"amount", u"note"};
  std::u16string query =
      BuildTabularDiffSql(Utf8ToUtf16(left), Utf8ToUtf16(right), u"id", columns, columns, u",", u",", 1, 1);
  query.pop_back();  // the trailing ";"
  const std::u16string sql = u"COPY (" + query + u") TO '" + Lit(out) + u"' (HEADER, DELIMITER ',');";
  for (auto _ : state) {
    if (!Run(state, sql)) break;
  }
  std::remove(left.c_str());
  std::remove(right.c_str());
  std::remove(out.c_str());
}

}  // namespace

BENCHMARK(BM_FreshDatabasePerStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupCsv100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabularDiff50k)->Unit(benchmark::kMillisecond);
