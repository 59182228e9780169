// The twelve shipped library scripts, each on a document opened as a read-only mapping (as
// --test-scripting case 9b runs them), beside the one-liner a user would write for the same job,
// in the same run, best of 3 on each side. Every script runs on the 100 MB corpus of its kind and
// on a generated input that is hard for it: the CSV scripts on a duplicate-heavy CSV (3,050,000
// rows, over 60 % of them repeats of an earlier row), the log scripts on an ERROR-dense log
// (20 MiB, over 30 % ERROR lines).
//
//   bench_script_library [--dir=D] [--benchmark_filter=csv_find_duplicates] [benchmark flags]
//
// Benchmarks are named after the script and the input: "csv_find_duplicates/corpus",
// "csv_find_duplicates/duplicate_heavy", "log_error_frequency/error_dense", ... D holds
// "log_100mb.log", "csv_100mb.csv", "csv_duplicate_heavy.csv" and "log_error_dense.log"; a missing
// one is generated there (seeded) and kept. Without --dir all are generated into a temporary
// folder and removed at the end. The one-liner reads the file from the page cache.
//
// The headline is the user's road: `quorvex --script S --in F` as a process, best of 3, beside the
// one-liner's process, best of 3, each with its start and its read of the file (ratio_process).
// Beside it, the run alone as the suite times it, on the document already open (a user runs a
// library script on the tab in front of them), against the one-liner less its process start (its
// best run on a one-line file of the same kind). Counters: process_best_ms, ratio_process,
// script_best_ms, open_best_ms, tool_best_ms, tool_start_ms, ratio (script / (tool - start)),
// ratio_with_start (script / tool) and ratio_with_open ((open + run) / tool). A filter that
// selects nothing, or a script or a --script run that fails, fails the program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_main.h"
#include "bench/bench_timing.h"
#include "bench/engine_library.h"  // csv.query runs on the build's analytical engine
#include "core/document/session/editor_session.h"
#include "scripting/callback_table.h"
#include "selfcheck/scripting/library_corpus.h"

namespace {

using LibraryCorpus::kScripts;

std::string g_dir;
EditorSession* g_session = nullptr;
constexpr int64_t kCorpusBytes = 100000000;
constexpr int64_t kErrorDenseBytes = 20ll << 20;
constexpr int64_t kDuplicateHeavyRows = 3050000, kDistinctRows = 900000;

// The log: timestamped lines of the levels (taken in a fixed shuffle) with key=value pairs, a
// trace id on every third line, an e-mail address and a phone number now and then, and a gap of
// two minutes every 10,000 lines.
void WriteLog(const std::string& path, int64_t bytes, const char* const (&kLevels)[8]) {
  int64_t clock = 0;
  BenchMain::WriteLogOfBytes(path, bytes, [&](int64_t i, int64_t, std::string* out) {
    clock += i % 10000 == 0 ? 120 : 1;
    const int64_t day = 15 + clock / 86400 % 14;
    char line[320];
    int n = std::snprintf(line, sizeof line,
                          "2026-08-%02lld %02lld:%02lld:%02lld [%s] [req-%lld] service=node%lld request=%lld "
                          "latency_ms=%lld payload=corpus line %lld",
                          (long long)day, (long long)(clock / 3600 % 24), (long long)(clock / 60 % 60),
                          (long long)(clock % 60), kLevels[(i * 7 + i / 13) % 8], (long long)(i / 5 % 100000),
                          (long long)(i % 17), (long long)(i * 7919 % 1000003), (long long)(i % 997), (long long)i);
    if (i % 3 == 0) n += std::snprintf(line + n, sizeof line - size_t(n), " trace_id=t%05llx", (long long)(i / 3 % 65536));
    if (i % 50 == 0)
      n += std::snprintf(line + n, sizeof line - size_t(n), " user=user%lld@example.com phone=555-%03lld-%04lld",
                         (long long)(i % 1000), (long long)(i % 1000), (long long)(i % 10000));
    if (i % 25 == 0) n += std::snprintf(line + n, sizeof line - size_t(n), " code=ERR_500 WARN STATUS_FAIL");
    out->append(line, size_t(n));
    out->push_back('\n');
  });
  std::filesystem::resize_file(path, bytes);
}

// The corpus: one line in eight an ERROR.
void WriteLogCorpus(const std::string& path) {
  static const char* const kLevels[] = {"INFO", "WARN", "ERROR", "DEBUG", "INFO", "INFO", "FATAL", "INFO"};
  WriteLog(path, kCorpusBytes, kLevels);
}

// Three lines in eight an ERROR.
void WriteErrorDenseLog(const std::string& path) {
  static const char* const kLevels[] = {"ERROR", "INFO", "ERROR", "WARN", "ERROR", "DEBUG", "INFO", "FATAL"};
  WriteLog(path, kErrorDenseBytes, kLevels);
}

// The CSV: id,timestamp,customer_id,score,region,status,amount,payload; every 1,000th row
// repeats the one before it, and every 400th has blanks around its cells.
void WriteCsvCorpus(const std::string& path) {
  static const char* const kRegions[] = {"us-east-1", "us-west-2", "eu-west-1", "eu-central-1", "ap-south-1",
                                         "sa-east-1"};
  static const char* const kStates[] = {"COMPLETED", "PENDING", "FAILED", "REFUNDED"};
  uint64_t r = 20261227;
  std::string previous;
  BenchMain::WriteLogOfBytes(path, kCorpusBytes, [&](int64_t i, int64_t, std::string* out) {
    if (i == 0) {
      out->append("id,timestamp,customer_id,score,region,status,amount,payload\n");
      return;
    }
    if (i % 1000 == 0 && !previous.empty()) {
      out->append(previous);
      return;
    }
    r ^= r << 13, r ^= r >> 7, r ^= r << 17;
    char line[256];
    const char* pad = i % 400 == 0 ? " " : "";
    const int n = std::snprintf(line, sizeof line,
                                "%lld,2026-08-%02lldT%02lld:%02lld:%02lld.000Z,%sCUST-%04llu%s,%.1f,%s,%s,%.2f,"
                                "payload_%08llx\n",
                                (long long)i, (long long)(1 + i % 28), (long long)(i % 24), (long long)(i % 60),
                                (long long)(i * 7 % 60), pad, (unsigned long long)(r % 10000), pad,
                                double(r >> 20 & 1023) / 10.23, kRegions[(r >> 34) % 6],
                                kStates[(r >> 40) % 4], double(r >> 44 & 0xFFFFF) / 100.0,
                                (unsigned long long)(r >> 8 & 0xFFFFFFFF));
    previous.assign(line, size_t(n));
    out->append(previous);
  });
  std::filesystem::resize_file(path, kCorpusBytes);
}

// The duplicate-heavy CSV: rows drawn at random from 900,000 distinct ones, so about 70 % of
// the rows repeat an earlier one, scattered over the whole file.
void WriteDuplicateHeavyCsv(const std::string& path) {
  static const char* const kRegions[] = {"us-east-1", "eu-west-1", "ap-south-1", "sa-east-1"};
  static const char* const kStates[] = {"PAID", "OPEN", "VOID"};
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  std::fputs("id,customer,region,amount,status\n", f);
  uint64_t r = 20261229;
  for (int64_t i = 0; i < kDuplicateHeavyRows; ++i) {
    r ^= r << 13, r ^= r >> 7, r ^= r << 17;
    const long long p = (long long)(r % kDistinctRows);
    std::fprintf(f, "%lld,C%05lld,%s,%lld.%02lld,%s\n", p, p * 7919 % 100000, kRegions[p % 4], p * 37 % 10000,
                 p % 100, kStates[p % 3]);
  }
  std::fclose(f);
}

struct InputFile {
  const char* key;   // the benchmark name's second part
  const char* name;  // in D
  bool csv;
  void (*write)(const std::string& path);
};
const InputFile kInputs[] = {{"corpus", LibraryCorpus::kLogName, false, WriteLogCorpus},
                             {"corpus", LibraryCorpus::kCsvName, true, WriteCsvCorpus},
                             {"error_dense", "log_error_dense.log", false, WriteErrorDenseLog},
                             {"duplicate_heavy", "csv_duplicate_heavy.csv", true, WriteDuplicateHeavyCsv}};

std::string InputPath(const InputFile& input) { return g_dir + "/" + input.name; }
// A one-line file of the input's kind: the one-liner on it costs its process start alone.
std::string StartOnlyPath(bool csv) { return g_dir + (csv ? "/start_only.csv" : "/start_only.log"); }

// Writes the inputs that D lacks.
void MakeMissingInputs(const std::string& dir) {
  std::filesystem::create_directories(dir);
  for (const InputFile& input : kInputs) {
    const std::string file = dir + "/" + input.name;
    if (FileSize(file) > 0) continue;
    std::printf("generating %s\n", file.c_str());
    std::fflush(stdout);
    input.write(file);
  }
}

// What a user would type instead, per script (the same order as kScripts); %F is the file.
constexpr const char* kOneLiners[12] = {
    // trace_session_grouper.js: lines, first and last line per trace id, else per [req-...] tag.
    "LC_ALL=C awk '{ if (match($0, /trace_id=[A-Za-z0-9_-]+/)) k = substr($0, RSTART + 9, RLENGTH - 9);"
    " else if (match($0, /\\[req-[A-Za-z0-9_-]+\\]/)) k = substr($0, RSTART + 1, RLENGTH - 2); else next;"
    " if (!(k in n)) f[k] = NR; n[k]++; l[k] = NR } END { for (k in n) c++; print c }' %F",
    // time_delta_markers.js: stamped lines 60 s or more after the one before.
    "LC_ALL=C awk '/^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][ T][0-9][0-9]:[0-9][0-9]:[0-9][0-9]/ {"
    " t = ((substr($0, 1, 4) * 12 + substr($0, 6, 2)) * 31 + substr($0, 9, 2)) * 86400 + substr($0, 12, 2) * 3600"
    " + substr($0, 15, 2) * 60 + substr($0, 18, 2); s++; if (s > 1 && t - p >= 60) g++; p = t }"
    " END { print s, g + 0 }' %F",
    // dictionary_map_replace.js
    "LC_ALL=C sed -E 's/\\bWARN\\b/WARNING/g; s/\\bERR_500\\b/HTTP_500_INTERNAL_ERROR/g;"
    " s/\\bSTATUS_FAIL\\b/STATUS_FAILED/g' %F | wc -c",
    // pii_masking.js
    "LC_ALL=C sed -E 's/[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}/[MASKED_EMAIL]/g;"
    " s/\\b[0-9]{4}([ -])[0-9]{4}\\1[0-9]{4}\\1[0-9]{4}\\b|\\b[0-9]{16}\\b/[MASKED_CARD]/g;"
    " s/\\b[0-9]{3}-[0-9]{2}-[0-9]{4}\\b/[MASKED_SSN]/g;"
    " s/(\\+[0-9]{1,3}[ -])?\\(?\\b[0-9]{3}\\)?[ -][0-9]{3}[ -][0-9]{4}\\b|\\+[0-9]{1,3}-[0-9]{3}-[0-9]{4}\\b/[MASKED_PHONE]/g' %F | wc -c",
    // log_error_frequency.js: ERROR lines per minute.
    "LC_ALL=C awk '/ERROR/ { e++; n[substr($0, 1, 16)]++ } END { for (k in n) c++; print e, c }' %F",
    // log_find_first_pattern_after_ts.js
    "LC_ALL=C awk 'substr($0, 1, 19) >= \"2026-08-15 01:01:00\" && /ERROR|FATAL/ { print NR; exit }' %F",
    // log_export_severity.js
    "LC_ALL=C grep -cwE 'ERROR|FATAL' %F",
    // csv_column_stats.js: a python3 csv pass.
    "python3 -c 'import csv, sys\n"
    "r = csv.reader(open(sys.argv[1], newline=\"\"))\n"
    "names = next(r); n = len(names)\n"
    "vals = [0] * n; empty = [0] * n; nums = [0] * n; lo = [float(\"inf\")] * n; hi = [-lo[0]] * n; tot = [0.0] * n\n"
    "for row in r:\n"
    "  if not row: continue\n"
    "  for c in range(n):\n"
    "    v = row[c].strip() if c < len(row) else \"\"\n"
    "    if not v: empty[c] += 1; continue\n"
    "    vals[c] += 1\n"
    "    try: x = float(v)\n"
    "    except ValueError: continue\n"
    "    nums[c] += 1; tot[c] += x; lo[c] = min(lo[c], x); hi[c] = max(hi[c], x)\n"
    "print(n, vals[0])' %F",
    // csv_find_duplicates.js
    "tail -n +2 %F | LC_ALL=C sort | uniq -d | wc -l",
    // csv_type_converter.js: trims the cells.
    "LC_ALL=C sed -E '/\"/! { s/[[:space:]]*,[[:space:]]*/,/g; s/^[[:space:]]+//; s/[[:space:]]+$// }' %F | wc -c",
    // csv_schema_validator.js: rows whose width or numeric columns differ from the first row's.
    "LC_ALL=C awk -F, 'NR == 1 { w = NF; next } /\"/ || $0 == \"\" { next }"
    " !s { s = 1; for (i = 1; i <= NF; i++) num[i] = $i ~ /^ *-?[0-9.]+ *$/ }"
    " { ok = NF == w; for (i = 1; ok && i <= NF; i++) if (num[i] && $i !~ /^ *-?[0-9.]* *$/) ok = 0; if (!ok) b++ }"
    " END { print b + 0 }' %F",
    // tab_key_summary_compare.js: occurrences and distinct values per key.
    "LC_ALL=C grep -oE '\\b[A-Za-z_][A-Za-z0-9_]*=[^[:space:],;]+' %F | LC_ALL=C awk -F= '{ n[$1]++;"
    " if (!($0 in v)) { v[$0]; d[$1]++ } } END { for (k in n) c++; print c }'"};

std::string WithFile(std::string command, const std::string& file) {
  for (size_t at; (at = command.find("%F")) != std::string::npos;) command.replace(at, 2, BenchMain::ShellQuoted(file));
  return command;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

void BM_LibraryScript(benchmark::State& state, int index, const InputFile* input) {
  const LibraryCorpus::LibraryScript& script = kScripts[index];
  const std::string corpus = InputPath(*input);
  const std::string path = std::string(QUORVEX_SOURCE_DIR) + "/data/scripts/bundled/" + script.name;
  double best = 1e300, bestOpen = 1e300, bestBoth = 1e300;
  LibraryCorpus::CorpusRun run;
  bool passed = true;
  for (auto _ : state) {
    run = LibraryCorpus::RunOnCorpus(g_session, path, corpus, script.csv, 0);
    passed = passed && run.outcome == LibraryCorpus::RunOutcome::Passed;
    best = std::min(best, run.runMs);
    bestOpen = std::min(bestOpen, run.mapMs);
    bestBoth = std::min(bestBoth, run.mapMs + run.runMs);
  }
  const std::string command = WithFile(kOneLiners[index], corpus);
  const BenchMain::ToolRuns tool = BenchMain::BestOfThree(command);
  // The start is a few milliseconds that a busy machine stretches now and then; taken too high it
  // shrinks the one-liner's side, so it is the best of nine runs.
  BenchMain::ToolRuns start = BenchMain::BestOfThree(WithFile(kOneLiners[index], StartOnlyPath(script.csv)));
  for (int round = 0; round < 2; ++round) {
    const BenchMain::ToolRuns again = BenchMain::BestOfThree(WithFile(kOneLiners[index], StartOnlyPath(script.csv)));
    if (again.bestMs > 0 && again.bestMs < start.bestMs) start = again;
  }
  std::string toolOut;
  const int toolStatus = BenchMain::RunShell(command, &toolOut);
  // The user's road: `quorvex --script` as a process on the file from disk, beside the one-liner's
  // process (both with their start and their read of the file).
  const std::string scriptCommand = BenchMain::ShellQuoted(std::string(QUORVEX_BIN_DIR) + "/quorvex") + " --script " +
                                    BenchMain::ShellQuoted(path) + " --in " + BenchMain::ShellQuoted(corpus);
  const BenchMain::ToolRuns road = BenchMain::BestOfThree(scriptCommand);
  if (!passed) {
    BenchMain::Fail(state, "the script failed: " + run.status);
    return;
  }
  if (!road.succeeded || road.bestMs <= 0) {
    BenchMain::Fail(state, "the --script run failed: " + scriptCommand);
    return;
  }
  if (toolStatus != 0 || tool.bestMs <= 0) {
    BenchMain::Fail(state, "the one-liner failed: " + command);
    return;
  }
  const double startMs = std::clamp(start.bestMs, 0.0, tool.bestMs * 0.5);  // never more than half of a run
  const auto ratio = [&](double ms, double toolMs) { return toolMs > 0 ? ms / toolMs : 0.0; };
  state.counters["script_best_ms"] = best;
  state.counters["open_best_ms"] = bestOpen;
  state.counters["tool_best_ms"] = tool.bestMs;
  state.counters["tool_start_ms"] = startMs;
  state.counters["ratio"] = ratio(best, tool.bestMs - startMs);
  state.counters["ratio_with_start"] = ratio(best, tool.bestMs);
  state.counters["ratio_with_open"] = ratio(bestBoth, tool.bestMs);
  state.counters["process_best_ms"] = road.bestMs;
  state.counters["ratio_process"] = ratio(road.bestMs, tool.bestMs);
  std::printf("%-36s %-15s quorvex --script %8.1f ms | one-liner %8.1f ms | ratio %.2f   (the run alone %.1f ms, "
              "ratio %.2f to the one-liner less its start %.1f; open + run %.1f ms)\n    script: %s\n    one-liner: %s\n",
              script.name, input->key, road.bestMs, tool.bestMs, ratio(road.bestMs, tool.bestMs), best,
              ratio(best, tool.bestMs - startMs), startMs, bestBoth, FirstLine(run.status).c_str(),
              FirstLine(toolOut).c_str());
  std::fflush(stdout);
}

// "csv_find_duplicates/corpus", ...: each script on the inputs of its kind.
void RegisterLibraryBenchmarks() {
  for (int index = 0; index < 12; ++index) {
    std::string stem = kScripts[index].name;
    stem.resize(stem.size() - 3);  // ".js"
    for (const InputFile& input : kInputs) {
      if (input.csv != kScripts[index].csv) continue;
      benchmark::RegisterBenchmark((stem + "/" + input.key).c_str(), BM_LibraryScript, index, &input)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3)
          ->UseRealTime();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const BenchMain::Input input(argc, argv,
                               {.pathSwitch = "--dir=",
                                .folderPrefix = "quorvex-script-library",
                                .generatedName = "",
                                .generateMissing = true,
                                .generate = MakeMissingInputs},
                               {});
  if (!input.Ready()) return 1;
  MakeMissingInputs(input.Path());  // a named folder may lack some
  g_dir = input.Path();
  {
    std::ofstream(StartOnlyPath(true)) << "id,customer,region,amount,status\n";
    std::ofstream(StartOnlyPath(false)) << "2026-08-15 00:00:00 [INFO] [req-0] service=node0 request=0\n";
  }
  g_session = new EditorSession;
  ResetEditorSession(g_session);
  RegisterJsHostCallbacks();
  RegisterLibraryBenchmarks();
  return BenchMain::RunBenchmarks(argc, argv);
}
