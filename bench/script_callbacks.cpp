// The scripts' file and data callbacks beside the tools a user would pick instead.
//
//   bench_script_callbacks [--csv=F] [benchmark flags]
//
// F is a CSV file of 1,000,000 rows and 8 columns, written by bench/make-csv-corpus.sh when it is
// absent (into a temporary folder, removed at the end, when --csv is not given). Best of 3 each, in the same run:
//   BM_CsvQueryRows  csv.query('select * from current limit 200000') on a tab mapping F, through
//                    to the script's array (ms), beside python3 reading the same result CSV with
//                    csv.DictReader into a list (python_best_ms); ratio = ms / python_best_ms.
//                    Its parts, once each: engine_ms (the runner to its result file), to_json_ms
//                    (that file into the answer text), to_array_ms (the text into the script's
//                    array, best of 3) beside json_parse_ms (JSON.parse of the same text).
//   BM_SplitLines    app.splitFile of F by 100,000 lines, beside `split -l 100000 F`
//                    (split_best_ms); ratio = ms / split_best_ms.
// Goal for both: ratio <= 1.0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "bench_main.h"
#include "engine_library.h"
#include "bench_timing.h"
#include "core/buffer/buffer_io.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_run.h"
#include "sql/run/sql_temp_files.h"
#include "scripting/callback_table.h"
#include "scripting/file_host/file_host.h"
#include "scripting/host/js_host.h"

namespace {

std::string g_csv;
EditorSession* g_session = nullptr;
std::string g_answer;  // what the table below hands to csv.query and fs.readFile

// The script's last value as text.
std::string Eval(const std::string& script, QVCallbackTable* table = &G_QVCallbackTable) {
  JsHostContext* context = JsHostCreateEditorContext(g_session, table);
  if (!context) return "no context";
  std::string out(4096, '\0');
  JsHostEval(context, script.c_str(), out.data(), out.size());
  JsHostDestroyContext(context);
  return out.c_str();
}

void BM_CsvQueryRows(benchmark::State& state) {
  const std::string query = "select * from current limit 200000";
  double best = 1e300;
  for (auto _ : state) {
    const double start = NowMs();
    const std::string rows = Eval("csv.query('" + query + "').length");
    const double ms = NowMs() - start;
    if (rows != "200000") {
      state.SkipWithError(("csv.query answered " + rows).c_str());
      return;
    }
    best = std::min(best, ms);
    state.SetIterationTime(ms / 1000.0);
  }
  // The same result file for the reference.
  std::u16string error, resultPath;
  const double engineStart = NowMs();
  if (!RunSqlOnSession(g_session, Utf8ToUtf16(query), &error, nullptr, false, nullptr, 1024, &resultPath, nullptr,
                       nullptr)) {
    state.SkipWithError(Utf16ToUtf8(error).c_str());
    return;
  }
  const std::string result = Utf16ToUtf8(resultPath);
  const double engineMs = NowMs() - engineStart;
  std::string json;
  const double jsonStart = NowMs();
  CsvResultFileToJson(result, kCsvQueryAnswerLimit, json);
  const double jsonMs = NowMs() - jsonStart;
  // The same answer text into the script's array: the bridge's own build against JSON.parse.
  QVCallbackTable answers = G_QVCallbackTable;
  answers.csvQuery = [](void*, const char*) { return g_answer.c_str(); };
  answers.fsReadFile = [](const char*) { return g_answer.c_str(); };
  g_answer = json;
  double buildMs = 1e300, parseMs = 1e300;
  for (int run = 0; run < 3; ++run) {
    const double buildStart = NowMs();
    Eval("csv.query('q').length", &answers);
    buildMs = std::min(buildMs, NowMs() - buildStart);
    parseMs = std::min(parseMs, std::stod("0" + Eval("var t = fs.readFile('q'), s = Date.now(); JSON.parse(t).length, "
                                                    "Date.now() - s",
                                                    &answers)));
  }
  g_answer.clear();
  g_answer.shrink_to_fit();
  const BenchMain::ToolRuns python = BenchMain::BestOfThree(
      "python3 -c \"import csv,sys; rows=list(csv.DictReader(open(sys.argv[1], newline=''))); print(len(rows))\" " +
      BenchMain::ShellQuoted(result));
  RemoveSqlResultFile(result);
  state.counters["ms"] = best;
  state.counters["engine_ms"] = engineMs;  // of which the runner
  state.counters["to_json_ms"] = jsonMs;   // and the result file read into JSON text
  state.counters["to_array_ms"] = buildMs;  // and that text built into the script's array
  state.counters["json_parse_ms"] = parseMs;  // where JSON.parse of the same text takes this
  state.counters["python_best_ms"] = python.bestMs;
  state.counters["python_rows"] = double(python.count);
  if (python.bestMs > 0) state.counters["ratio"] = best / python.bestMs;
}

void BM_SplitLines(benchmark::State& state) {
  const std::string folder = MakeTempFolder("quorvex-split-bench");
  const std::string ours = folder + "/ours", theirs = folder + "/theirs";
  double best = 1e300;
  for (auto _ : state) {
    std::filesystem::remove_all(ours);
    const double start = NowMs();
    const std::string files = Eval("app.splitFile({filePath: '" + g_csv + "', lines: 100000, outDir: '" + ours +
                                   "'}).totalFiles");
    const double ms = NowMs() - start;
    if (files != "10") {
      state.SkipWithError(("app.splitFile answered " + files).c_str());
      break;
    }
    best = std::min(best, ms);
    state.SetIterationTime(ms / 1000.0);
  }
  std::filesystem::remove_all(ours);
  std::filesystem::create_directories(theirs);
  const BenchMain::ToolRuns split = BenchMain::BestOfThree("cd " + BenchMain::ShellQuoted(theirs) +
                                                           " && split -l 100000 " + BenchMain::ShellQuoted(g_csv));
  std::filesystem::remove_all(folder);
  state.counters["ms"] = best;
  state.counters["split_best_ms"] = split.bestMs;
  if (split.bestMs > 0) state.counters["ratio"] = best / split.bestMs;
}

BENCHMARK(BM_CsvQueryRows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const BenchMain::Input input(
      argc, argv,
      {.pathSwitch = "--csv=",
       .folderPrefix = "quorvex-script-callbacks",
       .generatedName = "rows.csv",
       .generateMissing = true,
       .generate =
           [](const std::string& path) {
             BenchMain::MakeCsvCorpus(QUORVEX_SOURCE_DIR, path, 1000000);
           }},
      {});
  if (!input.Ready()) return 1;
  g_csv = input.Path();
  RegisterJsHostCallbacks();
  g_session = new EditorSession;
  ResetEditorSession(g_session);
  if (!Document_Core::InitFromMappedFile(g_session->text, g_csv)) return 1;
  g_session->path = g_csv;
  BenchMain::RunBenchmarks(argc, argv);
  FreeEditorSession(g_session);
  return 0;
}
