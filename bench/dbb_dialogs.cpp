// The DB Builder table dialogs on a big table, driven through their gadgets offscreen: Import
// Records adding a 1,000,000-record CSV into an empty table (the import on its worker), and
// Edit Schema adding a NOT NULL column with a default to that table (a rebuild, on its worker).
// Beside them the sqlite3 shell's ".import --csv --skip 1" into an identical table.
//
//   bench_dbb_dialogs [--csv=F] [benchmark flags]
//
// The CSV (name, qty, price, note) is made in a temporary folder when F is not given. Each
// iteration makes a fresh database; the figures are the best of 3. Counters: rows_per_s, and
// max_step_ms, the longest turn of the GUI thread's dialog loop while the dialog ran (the loop
// is kept turning by an event posted at each turn, so a turn is the GUI thread's own work; a
// millisecond's pause outside the timed turn keeps it from spinning against the worker, as a
// real loop waits for its events).
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/io/import_mapping.h"
#include "dbbuilder/data/io/record_import.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/ui/import/dbb_import_wizard.h"
#include "dbbuilder/ui/schema/dbb_edit_schema_dialog.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "sqlite_fixture.h"

namespace {

constexpr int64_t kRecords = 1'000'000;
constexpr char kCreate[] = "CREATE TABLE t (name TEXT, qty INTEGER, price REAL, note TEXT);";
constexpr int kWakeEvent = 0x1F0A0;

std::string g_csv, g_dir;
int g_owner = -1;
double g_bestImportMs = 1e300, g_bestShellMs = 1e300, g_bestEngineMs = 0;

bool MakeCsv(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "name,qty,price,note\n";
  for (int64_t i = 1; i <= kRecords; ++i)
    out << "item " << i << ',' << (i % 977) << ',' << (i % 10007) / 100.0 << ",note for record " << i << '\n';
  return bool(out);
}

// The dialogs are driven for the table above: a file of another shape would leave the wizard
// open on its mapping page with nobody to close it.
bool HasExpectedHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string first;
  std::getline(in, first);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  return first == "name,qty,price,note";
}

int FindButton(int window, const std::u16string& text) {
  for (int g : Ui::WindowGadgets(window))
    if (Ui::GadgetKindOf(g) == Ui::Gadget_Button && Ui::GetGadgetText(g) == text) return g;
  return -1;
}

// Runs a dialog through its steps (a step answering false is asked again on the next turn);
// every turn is timed, the loop kept turning.
struct Driver {
  double maxStepMs = 0, last = 0;
  std::vector<std::function<bool(int)>> steps;
  size_t next = 0;
  void Install() {
    Ui::SetModalIdleHook([this](int window) {
      const double now = NowMs();
      if (last > 0) maxStepMs = std::max(maxStepMs, now - last);
      if (next < steps.size() && steps[next](window)) ++next;
      Ui::PostEvent(kWakeEvent, window, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      last = NowMs();
    });
  }
  ~Driver() { Ui::SetModalIdleHook({}); }
};

std::string FreshDatabase(const char* name) {
  const std::string path = g_dir + "/" + name;
  for (const char* side : {"", "-wal", "-shm", ".lock", ".pre-alter-batch.bak"}) unlink((path + side).c_str());
  RunFixtureScript(path, kCreate);
  return path;
}

sqlite3* OpenForDialogs(const std::string& path) {
  sqlite3* db = nullptr;
  std::u16string message;
  if (Dbb::OpenDbbDatabase(Utf8ToUtf16(path), false, &db, 0, &message) != 0) return nullptr;
  Dbb::CreateDbbSchema(db, u"1.0.0");
  return db;
}

void CloseDatabase(sqlite3* db, const std::string& path) {
  Dbb::CloseDbbDatabase(db, Utf8ToUtf16(path));
  ShutdownWorkers();
}

// One import through the wizard; its milliseconds (0 when it did not commit) and the max step.
double ImportOnce(sqlite3* db, double* maxStep) {
  Dbb::DbbTableSource* source = Dbb::DbbTableSource_New(db, u"t");
  Driver driver;
  driver.steps = {[](int w) {
    const int import = FindButton(w, u"Import");
    if (import >= 0) Ui::SimulateMouse(import, Ui::Mouse_Click, 5, 5);
    return true;
  }};
  driver.Install();
  const double start = NowMs();
  const int committed = Dbb::DBB_ImportWizard(g_owner, source);
  const double ms = NowMs() - start;
  *maxStep = driver.maxStepMs;
  Dbb::DbbTableSource_Free(source);
  return committed ? ms : 0;
}

void BM_ImportWizard(benchmark::State& state) {
  double best = 1e300, step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = FreshDatabase("import.sqlite");
    sqlite3* db = OpenForDialogs(path);
    state.ResumeTiming();
    double maxStep = 0;
    const double ms = db ? ImportOnce(db, &maxStep) : 0;
    state.PauseTiming();
    if (ms <= 0) state.SkipWithError("the import did not commit");
    best = std::min(best, ms);
    step = std::max(step, maxStep);
    if (db) CloseDatabase(db, path);
    state.ResumeTiming();
  }
  g_bestImportMs = std::min(g_bestImportMs, best);
  state.counters["rows_per_s"] = double(kRecords) / (best / 1000.0);
  state.counters["max_step_ms"] = step;
}

// The same import through the engine alone, without the dialog: what the dialog adds.
void BM_ImportEngine(benchmark::State& state) {
  double best = 1e300;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = FreshDatabase("import.sqlite");
    sqlite3* db = OpenForDialogs(path);
    std::vector<std::u16string> headers;
    Dbb::DBB_ReadCsvHeaders(Utf8ToUtf16(g_csv), &headers, u",");
    std::vector<Dbb::ImportFieldMapping> mappings;
    Dbb::DBB_BuildImportMappings(headers, db, u"t", &mappings);
    Dbb::ImportResult result;
    state.ResumeTiming();
    const double start = NowMs();
    const bool ok = db && Dbb::DBB_ExecuteImport(db, u"t", Utf8ToUtf16(g_csv), Dbb::kImportAdd, &mappings, {}, nullptr,
                                                 &result, u",", u"");
    best = std::min(best, NowMs() - start);
    state.PauseTiming();
    if (!ok) state.SkipWithError("the engine's import failed");
    if (db) CloseDatabase(db, path);
    state.ResumeTiming();
  }
  g_bestEngineMs = best;
  state.counters["rows_per_s"] = double(kRecords) / (best / 1000.0);
}

void BM_EditSchemaRebuild(benchmark::State& state) {
  double best = 1e300, step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = FreshDatabase("schema.sqlite");
    const std::string load = "sqlite3 -batch '" + path + "' \".import --csv --skip 1 '" + g_csv + "' t\"";
    if (std::system(load.c_str()) != 0) state.SkipWithError("sqlite3 could not import the file");
    sqlite3* db = OpenForDialogs(path);
    Driver driver;
    driver.steps = {[](int w) { return Ui::IsGadgetEnabled(FindButton(w, u"Apply Changes")); },  // columns read
                    [](int w) {
                      Ui::SimulateMouse(FindButton(w, u"+ Add Column"), Ui::Mouse_Click, 5, 5);
                      return true;
                    },
                    [](int w) {
                      int strings = 0, box = -1, defaultField = -1;
                      for (int g : Ui::WindowGadgets(w)) {
                        if (Ui::GadgetKindOf(g) == Ui::Gadget_String && strings++ == 2) defaultField = g;
                        if (Ui::GadgetKindOf(g) == Ui::Gadget_CheckBox) box = g;
                      }
                      Ui::SetGadgetText(defaultField, u"0");
                      Ui::SimulateMouse(box, Ui::Mouse_Click, 5, 5);
                      return true;
                    },
                    [](int w) {
                      Ui::SimulateMouse(FindButton(w, u"Apply Changes"), Ui::Mouse_Click, 5, 5);
                      return true;
                    }};
    driver.Install();
    std::vector<std::u16string> touched;
    state.ResumeTiming();
    const bool applied = db && Dbb::DBB_EditSchemaDialog(g_owner, db, Utf8ToUtf16(path), u"t", &touched);
    state.PauseTiming();
    if (!applied || touched.empty()) state.SkipWithError("the schema change was not applied");
    step = std::max(step, driver.maxStepMs);
    if (db) CloseDatabase(db, path);
    state.ResumeTiming();
    (void)best;
  }
  state.counters["max_step_ms"] = step;
  state.counters["rows_per_s"] = benchmark::Counter(double(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

void ShellImportBestOfThree() {
  for (int run = 0; run < 3; ++run) {
    const std::string path = FreshDatabase("shell.sqlite");
    const std::string command = "sqlite3 -batch '" + path + "' \".import --csv --skip 1 '" + g_csv + "' t\"";
    const double start = NowMs();
    if (std::system(command.c_str()) != 0) return;
    g_bestShellMs = std::min(g_bestShellMs, NowMs() - start);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--csv=", 6) == 0) g_csv = argv[i] + 6;
    else args.push_back(argv[i]);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  g_dir = MakeTempFolder("quorvex-dbb-dialogs");
  if (g_dir.empty() || !Ui::EnsureGuiContext()) return 1;
  const bool made = g_csv.empty() || access(g_csv.c_str(), R_OK) != 0;
  if (made) {
    if (g_csv.empty()) g_csv = g_dir + "/records.csv";
    std::printf("making %lld records in %s ...\n", static_cast<long long>(kRecords), g_csv.c_str());
    if (!MakeCsv(g_csv)) return 1;
  } else if (!HasExpectedHeader(g_csv)) {
    std::fprintf(stderr, "%s does not start with the header \"name,qty,price,note\"; give such a file or none.\n",
                 g_csv.c_str());
    rmdir(g_dir.c_str());
    return 2;
  }
  g_owner = Ui::OpenWindow(Ui::Any, 0, 0, 1024, 768, u"bench", Ui::Window_Invisible);
  Ui::SetRequesterHook([](const Ui::RequesterCall& call) {
    Ui::RequesterAnswer a;
    if (call.kind == Ui::Request_OpenFile) {
      a.answer = 1;
      a.texts = {Utf8ToUtf16(g_csv)};
    } else {
      a.answer = Ui::Answer_Ok;
    }
    return a;
  });
  benchmark::RegisterBenchmark("BM_ImportWizard", BM_ImportWizard)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ImportEngine", BM_ImportEngine)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_EditSchemaRebuild", BM_EditSchemaRebuild)->Iterations(3)->Unit(benchmark::kMillisecond);
  int benchArgc = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  BenchVerdict::RunSpecifiedBenchmarks();

  ShellImportBestOfThree();
  std::printf("\nimport of %lld records, best of 3: wizard %.0f ms, sqlite3 .import %.0f ms, ratio %.2f\n",
              static_cast<long long>(kRecords), g_bestImportMs, g_bestShellMs,
              g_bestShellMs > 0 && g_bestShellMs < 1e299 ? g_bestImportMs / g_bestShellMs : 0.0);
  if (g_bestEngineMs > 0)
    std::printf("the engine alone %.0f ms: the dialog adds %.2fx\n", g_bestEngineMs, g_bestImportMs / g_bestEngineMs);
  Ui::SetRequesterHook({});
  Ui::CloseWindow(g_owner);
  for (const char* name : {"import.sqlite", "schema.sqlite", "shell.sqlite"})
    for (const char* side : {"", "-wal", "-shm", ".lock", ".pre-alter-batch.bak"})
      unlink((g_dir + "/" + name + side).c_str());
  if (made) unlink(g_csv.c_str());
  rmdir(g_dir.c_str());
  return 0;
}
