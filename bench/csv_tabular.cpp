// Speed of the tabular core on big CSV files: reading lines and splitting them into fields, and
// sorting by a column (collect the keys from the mapped file, sort, write the rows in order).
//
//   bench_csv_tabular --generate-into=DIR [--split-bytes=N] [--sort-rows=N]
//       writes DIR/split.csv (N bytes of mixed CSV), DIR/text.csv, DIR/number.csv (decimals)
//       and DIR/int64.csv (64-bit integers up to 2^63 - 1), N rows each with the sort key in
//       column 2, and exits;
//   QUORVEX_BENCH_CSV_DIR=DIR bench_csv_tabular [benchmark flags]
//       runs the benchmarks on those files. Without the variable the program makes small files
//       (64 MB, 1,000,000 rows) in a temporary folder and removes them at the end. With
//       QUORVEX_BENCH_SORTED_DIR=OUT the sorts write their rows to OUT/<file>.<kernel> instead
//       of /dev/null, so that a script can compare them with another tool's.
// bench/compare-csv-sort.sh runs it on 1 GB and 10,000,000 rows beside `LC_ALL=C sort`.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "bench_timing.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "tabular/buf_line_reader.h"
#include "tabular/buf_writer.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_fields_bytes.h"
#include "tabular/sort/csv_sort.h"
#include "tabular/sort/csv_sort_keys.h"

namespace {

std::string gDir;

// ---- data -------------------------------------------------------------------------------------

std::string RandomWord(std::mt19937_64& rng, int minLen, int maxLen) {
  const int len = minLen + int(rng() % uint64_t(maxLen - minLen + 1));
  std::string w;
  for (int i = 0; i < len; ++i) w.push_back(char('a' + rng() % 26));
  return w;
}

// Mixed CSV: plain, quoted (with delimiters, doubled quotes) and non-ASCII fields, 8 columns.
bool GenerateSplitFile(const std::string& path, int64_t bytes) {
  std::mt19937_64 rng(1);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string line;
  int64_t written = 0;
  for (int64_t row = 0; written < bytes; ++row) {
    line = std::to_string(row) + ",";
    line += RandomWord(rng, 4, 12) + ",";
    line += "\"" + RandomWord(rng, 3, 8) + ", " + RandomWord(rng, 3, 8) + "\",";
    line += std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100) + ",";
    line += (row % 3 == 0) ? "Gr\xC3\xBC\xC3\x9F" "e " + RandomWord(rng, 2, 6) : RandomWord(rng, 2, 10);
    line += ",\"say \"\"" + RandomWord(rng, 2, 6) + "\"\"\",";
    line += "2026-12-" + std::to_string(10 + row % 20) + ",";
    line += RandomWord(rng, 10, 30) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) break;
    written += int64_t(line.size());
  }
  return std::fclose(f) == 0;
}

// id,key,payload with the key in column 2; about 1 key in 10 repeats another row's key.
bool GenerateSortFile(const std::string& path, int64_t rows, bool numeric) {
  std::mt19937_64 rng(numeric ? 3 : 2);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string line;
  const uint64_t distinct = uint64_t(rows) - uint64_t(rows) / 10 + 1;
  for (int64_t row = 0; row < rows; ++row) {
    const uint64_t k = rng() % distinct;
    line = std::to_string(row) + ",";
    if (numeric) {
      const int64_t v = int64_t(k * 2654435761u % 2000000000u) - 1000000000;
      line += std::to_string(v / 100) + "." + std::to_string(100 + std::llabs(v % 100)).substr(1);
    } else {
      std::mt19937_64 keyRng(k);
      line += RandomWord(keyRng, 6, 14);
    }
    line += "," + RandomWord(rng, 8, 24) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) break;
  }
  return std::fclose(f) == 0;
}

// id,key,payload with 64-bit integer keys of every size up to 2^63 - 1, both signs, many of
// them above 2^53 where neighbours share a double; about 1 key in 10 repeats another row's.
bool GenerateInt64File(const std::string& path, int64_t rows) {
  std::mt19937_64 rng(5);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string line;
  std::vector<int64_t> recent;
  for (int64_t row = 0; row < rows; ++row) {
    int64_t k;
    const uint64_t pick = rng() % 20;
    if (pick < 2 && !recent.empty()) {
      k = recent[size_t(rng() % recent.size())];
    } else if (pick < 4) {
      k = int64_t((uint64_t(1) << 63) - 1 - rng() % 4096);  // the top of the range
    } else if (pick < 8) {
      k = int64_t((uint64_t(1) << 53) + rng() % 8192) * (rng() % 2 ? 1 : -1);
    } else {
      const int bits = 1 + int(rng() % 63);  // every magnitude
      k = int64_t(rng() >> (64 - bits)) * (rng() % 4 ? 1 : -1);
    }
    if (recent.size() < 4096) recent.push_back(k);
    else recent[size_t(rng() % recent.size())] = k;
    line = std::to_string(row) + "," + std::to_string(k) + "," + RandomWord(rng, 8, 24) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) break;
  }
  return std::fclose(f) == 0;
}

bool Generate(const std::string& dir, int64_t splitBytes, int64_t sortRows) {
  return GenerateSplitFile(dir + "/split.csv", splitBytes) && GenerateSortFile(dir + "/text.csv", sortRows, false) &&
         GenerateSortFile(dir + "/number.csv", sortRows, true) && GenerateInt64File(dir + "/int64.csv", sortRows);
}

struct Mapped {
  const char* data = nullptr;
  int64_t size = 0;
  explicit Mapped(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) {
      if (fd >= 0) ::close(fd);
      return;
    }
    void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return;
    data = static_cast<const char*>(p);
    size = st.st_size;
  }
  ~Mapped() {
    if (data) ::munmap(const_cast<char*>(data), size_t(size));
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// ---- reading and splitting --------------------------------------------------------------------

// The export writers' read path: lines from the reader, decoded, split into fields.
void BM_ReadAndSplitLines(benchmark::State& state) {
  const std::string path = gDir + "/split.csv";
  int64_t bytes = 0, fields = 0;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
      state.SkipWithError("no split.csv");
      return;
    }
    BufLineReader reader;
    BufLineReader_Init(&reader, fd, 262144);
    std::u16string text;
    std::vector<std::u16string> split;
    const char* line;
    int64_t length;
    bytes = 0;
    fields = 0;
    while (BufLineReader_Next(&reader, &line, &length)) {
      text.clear();
      AppendUtf8AsUtf16(text, std::string_view(line, size_t(length)));
      fields += CsvSplitLine(text, u",", split);
      bytes += length + 1;
    }
    BufLineReader_Free(&reader);
    ::close(fd);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["fields"] = double(fields);
}

// The mapped-file path: every field of every line located in the bytes, no strings at all.
void BM_LocateFieldsInMappedBytes(benchmark::State& state) {
  Mapped file(gDir + "/split.csv");
  if (!file.data) {
    state.SkipWithError("no split.csv");
    return;
  }
  int64_t fields = 0;
  for (auto _ : state) {
    fields = 0;
    const char* p = file.data;
    const char* const end = file.data + file.size;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      const char* lineEnd = lf ? lf : end;
      // Walk the fields one after the other: locate field 0 of the rest of the line each time.
      const char* f = p;
      for (;;) {
        int64_t start, length, quoted;
        if (!CsvLocateFieldBytes(f, lineEnd - f, ',', 0, &start, &length, &quoted)) break;
        benchmark::DoNotOptimize(quoted);
        ++fields;
        f += start + length;
        if (f >= lineEnd) break;
        ++f;  // the delimiter
      }
      p = lineEnd + 1;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * file.size);
  state.counters["fields"] = double(fields);
}

// ---- sorting ------------------------------------------------------------------------------------

struct Lines {
  std::vector<const char*> start;
  std::vector<int64_t> length;  // without the LF
};

Lines IndexLines(const Mapped& file) {
  Lines lines;
  const char* p = file.data;
  const char* const end = file.data + file.size;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* lineEnd = lf ? lf : end;
    lines.start.push_back(p);
    lines.length.push_back(lineEnd - p);
    p = lineEnd + 1;
  }
  return lines;
}

bool WriteInOrder(const Lines& lines, const std::vector<int64_t>& order, const std::string& outputName) {
  const char* sortedDir = std::getenv("QUORVEX_BENCH_SORTED_DIR");
  const std::string path = sortedDir && *sortedDir ? std::string(sortedDir) + "/" + outputName : "/dev/null";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  BufWriter w;
  BufWriter_Init(&w, fd, 65536);
  for (int64_t item : order) {
    BufWriter_Write(&w, lines.start[size_t(item)], lines.length[size_t(item)]);
    BufWriter_WriteByte(&w, '\n');
  }
  const bool ok = BufWriter_Flush(&w) == 1;
  BufWriter_Free(&w);
  ::close(fd);
  return ok;
}

// Sort the mapped file by column 2 and write its rows in order, the way `sort -k2,2` does;
// the counters split the time into its phases.
void SortFile(benchmark::State& state, const std::string& name, int mode) {
  enum { kInBuffer = 0, kTextKeys = 1, kNumeric = 2 };
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Mapped file(gDir + "/" + name);
    if (!file.data) {
      state.SkipWithError("no sort data");
      return;
    }
    Lines lines = IndexLines(file);
    const int64_t n = int64_t(lines.start.size());
    const size_t count = static_cast<size_t>(n);
    std::vector<CsvSortItem> items(count);
    std::vector<int64_t> order(count);
    std::vector<const char*> keyBytes(count);
    std::vector<int64_t> keyLengths(count), keyQuoted(count);
    for (int64_t i = 0; i < n; ++i) {
      int64_t start = 0, length = 0, quoted = 0;
      const char* line = lines.start[size_t(i)];
      CsvLocateFieldBytes(line, lines.length[size_t(i)], ',', 1, &start, &length, &quoted);
      CsvUnquoteByteRange(line, &start, &length, &quoted);
      items[size_t(i)].docRow = i;
      order[size_t(i)] = i;
      keyBytes[size_t(i)] = line + start;
      keyLengths[size_t(i)] = length;
      keyQuoted[size_t(i)] = quoted;
      if (mode == kNumeric) {
        CsvNumericSortKeyBytes(line + start, length, quoted, &items[size_t(i)].numKey,
                               &items[size_t(i)].numRemainder);
      } else if (mode == kTextKeys) {
        AppendUtf8AsUtf16(items[size_t(i)].textKey, std::string_view(line + start, size_t(length)));
      }
    }
    const double collect = Seconds(t0);
    CsvSortContext ctx;
    ctx.items = items.data();
    ctx.order = order.data();
    ctx.keyBytes = keyBytes.data();
    ctx.keyLengths = keyLengths.data();
    ctx.keyQuoted = keyQuoted.data();
    ctx.count = n;
    ctx.inBuffer = mode == kInBuffer ? 1 : 0;
    const auto t1 = std::chrono::steady_clock::now();
    const int sorted = mode == kNumeric ? CsvSortNumericMappedRadixWithData(&ctx, 0, n - 1, 1)
                                        : CsvSortItemsInPlaceWithData(&ctx, 0, n - 1, 0, 1);
    const double sort = Seconds(t1);
    const auto t2 = std::chrono::steady_clock::now();
    if (!sorted || !WriteInOrder(lines, order, name + "." + std::to_string(mode))) state.SkipWithError("sort failed");
    const double output = Seconds(t2);
    state.counters["rows"] = double(n);
    state.counters["collect_s"] = collect;
    state.counters["sort_s"] = sort;
    state.counters["output_s"] = output;
  }
}

void BM_SortTextColumnInBuffer(benchmark::State& state) { SortFile(state, "text.csv", 0); }
void BM_SortTextColumnTextKeys(benchmark::State& state) { SortFile(state, "text.csv", 1); }
void BM_SortNumericColumnRadix(benchmark::State& state) { SortFile(state, "number.csv", 2); }
void BM_SortInt64ColumnRadix(benchmark::State& state) { SortFile(state, "int64.csv", 2); }

BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_LocateFieldsInMappedBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SortTextColumnInBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SortTextColumnTextKeys)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SortNumericColumnRadix)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SortInt64ColumnRadix)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int64_t FlagValue(int argc, char** argv, const char* name, int64_t fallback) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoll(argv[i] + n + 1);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--generate-into=", 16) == 0) {
      const std::string dir = argv[i] + 16;
      const bool ok = Generate(dir, FlagValue(argc, argv, "--split-bytes", int64_t(1) << 30),
                               FlagValue(argc, argv, "--sort-rows", 10000000));
      if (!ok) std::fprintf(stderr, "Could not write the benchmark data into %s.\n", dir.c_str());
      return ok ? 0 : 1;
    }
  }
  std::string madeDir;
  if (const char* dir = std::getenv("QUORVEX_BENCH_CSV_DIR"); dir && *dir) {
    gDir = dir;
  } else {
    madeDir = MakeTempFolder("quorvex-bench-csv");
    if (madeDir.empty()) return 1;
    gDir = madeDir;
    if (!Generate(gDir, 64 << 20, 1000000)) return 1;
  }
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!madeDir.empty()) std::filesystem::remove_all(madeDir);
  return 0;
}
