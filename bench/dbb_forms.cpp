// The DB Builder form view in a 1024 x 768 window offscreen, beside the sqlite3 shell.
//
//   bench_dbb_forms [--db=F] [--parents=N] [--rows=M] [--lines=L] [benchmark flags]
//
// Without --db (or when F is not there) a database is made: table parent (id, name) of N rows
// (default 10,000,000, about 200 MB), table wide of 128 columns of which four are foreign keys
// to parent, and table rows40 of 40 columns and M rows (default 1,000,000, about 90 MB). A file
// made in the temporary folder is removed at the end, a named one is kept.
// BM_DefaultFormBuild: the default form of wide built (DBB_FormWindow), best of 3: build_ms,
//   beside `sqlite3 F "SELECT count(*) FROM parent"` (best of 3), what a size test by counting
//   would add per foreign key: count_ms and ratio (build / one count).
// BM_FormNext: 2,000 "Next >" clicks over rows40, each to its settled window: max_step_ms,
//   steps_over_16ms, mean_step_ms.
// BM_EditCommit: over 500 records of rows40, a digit typed into each of the 40 fields with Tab,
//   then Ctrl+Enter and "Next >": max_step_ms, steps_over_16ms, commit_ms (the best Ctrl+Enter),
//   beside the sqlite3 shell replaying one commit's statements (traced, values inlined) best of
//   3: replay_ms and ratio (commit / replay).
// BM_Find: find mode, criteria on two fields, Enter, until the found set's count arrived:
//   max_step_ms, steps_over_16ms, find_ms, beside `sqlite3 F "SELECT count(*) ... WHERE ..."`
//   (best of 3): count_ms and ratio.
// BM_LayoutFormNext: rows40 shown through a stored form layout of 60 fields, each with a
//   Hide-When, a tooltip template and a conditional format, and four static templates (one rule
//   broken on purpose); 2,000 "Next >" clicks from the first record, three times:
//   max_step_ms, steps_over_16ms, mean_step_ms (the best run's),
//   log_lines (the DB Builder log's lines the run wrote); then the same records loaded, each to
//   its painted frame: record_ms (what the user waits for per record).
// BM_ExprFloor: the same expressions compiled once and evaluated for the same 2,000 records
//   without controls: mean_record_ms; the same records' frames (each shown field's label, box and
//   text, each static's text) drawn on a canvas of the form's size with Box and DrawText alone
//   and shown, best of 3: paint_floor_ms; floor_ms, their sum; ratio = the layout form's
//   record_ms / floor_ms; click_ms, the layout form's mean "Next >" click to its settled window,
//   and click_ratio = click_ms / floor_ms.
// BM_PortalsNext: an orders form (a field and two portals of order_lines, stored as a layout) over
//   a child table of L lines (--lines, default 4,000,000, about 150 MB: 10,000,000 would not fit
//   the disk; an index on the foreign key), 2,000 "Next >" clicks: max_step_ms, steps_over_16ms,
//   count_settle_ms (the mean time from a click until both portals' counts are known), beside
//   the sqlite3 shell counting the same 2,000 orders' lines (`sqlite3 F "SELECT count(*) FROM
//   order_lines WHERE order_id = K"` per order, best of 3): shell_count_ms per count and ratio
//   (count_settle_ms / shell_count_ms: both portals' counts against one shell count), and
//   shell_query_ms, the same counts in one shell run (the query without the start).
// BM_RelatedPanelNext: the default form of orders, whose related panel lists order_lines, the
//   same clicks and counters beside one shell count per click.
// Goals: build <= 100 ms whatever the parents' size and below one count; no step over 16 ms;
// the commit no slower than the shell's replay; the layout form's record at most twice the
// floor, and one log line for the broken rule; each portal's count no slower than the shell's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <fstream>

#include "bench_main.h"
#include "sqlite_fixture.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/expr_template.h"
#include "dbbuilder/data/expr/expr_tree.h"
#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/meta/relationships.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/forms/formats/conditional_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/forms/session/dbb_session.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/form/edit/form_find.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_view.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

constexpr int kNextClicks = 2000;
std::string g_db, g_dir;
int64_t g_parents = 10'000'000, g_rows = 1'000'000;

void Pump() {
  Ui::FlushToolkit();
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) Dbb::RouteDbbWindowEvent(Ui::CurrentEvent());
  Ui::FlushToolkit();
}

bool MakeDatabase(const std::string& path) {
  std::string wide = "CREATE TABLE wide (id INTEGER PRIMARY KEY";
  for (int i = 1; i <= 4; ++i) wide += ", fk" + std::to_string(i) + " INTEGER REFERENCES parent (id)";
  for (int i = 5; i < 128; ++i) wide += ", c" + std::to_string(i) + " TEXT";
  wide += "); INSERT INTO wide (id, fk1, c5) VALUES (1, 1, 'x'), (2, 2, 'y');";
  std::string rows = "CREATE TABLE rows40 (id INTEGER PRIMARY KEY";
  std::string select = "x";
  for (int i = 1; i < 40; ++i) {
    rows += ", v" + std::to_string(i) + (i % 3 ? " INTEGER" : " TEXT");
    select += i % 3 ? ", (x * " + std::to_string(i) + ") % 1000" : ", 'r' || (x % 977)";
  }
  rows += ");";
  auto series = [](int64_t n) {
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(n) + ") ";
  };
  return RunFixtureScript(path, "CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT);" + series(g_parents) +
                                    "INSERT INTO parent SELECT x, 'p' || x FROM c;" + wide + rows + series(g_rows) +
                                    "INSERT INTO rows40 SELECT " + select + " FROM c;");
}

struct Window {
  int64_t window = 0;
  Dbb::DbbSession* session = nullptr;
};

Window OpenOn(const std::u16string& table) {
  Window w;
  sqlite3* conn = nullptr;
  std::u16string message;
  if (Dbb::OpenDbbDatabase(Utf8ToUtf16(g_db), false, &conn, 0, &message) != 0) {
    std::fprintf(stderr, "bench_dbb_forms: %s\n", Utf16ToUtf8(message).c_str());
    return w;
  }
  w.window = Dbb::ShowDbbWindow(u"", 1024, 768);
  if (w.window <= 0) return w;
  Dbb::SetCurrentDbbDatabase(conn);
  w.session = Dbb::DbbSessionByWindow(w.window);
  Dbb::SwitchDbbTable(table, w.session);
  Pump();
  // A big table is counted on its own thread: the clicks start on the counted table.
  for (const double t = NowMs(); Dbb::DbbTableSource_IsCounting(w.session->source) && NowMs() - t < 120000;) {
    usleep(1000);
    Pump();
  }
  Pump();
  return w;
}

void CloseAll() {
  Dbb::CloseAllDbbWindows(0);
  Dbb::CloseDbbSessionDatabase();
  Pump();
}

bool Shows(const Window& w, const std::u16string& table) {
  return w.session && w.session->source && Dbb::DbbTableSource_TableName(w.session->source) == table;
}

// 2,000 "Next >" clicks on the form, each to its settled window.
struct NextClicks {
  double worst = 0, total = 0;
  double bestPassMean = 1e300;  // the mean click of the best run of kNextClicks
  int64_t over = 0, steps = 0;
  void Run(Dbb::DbbForm* form) {
    const double before = total;
    for (int i = 0; i < kNextClicks; ++i) {
      const double t0 = NowMs();
      Ui::SimulateMouse(form->next_button, Ui::Mouse_Click, 5, 5);
      Pump();
      const double ms = NowMs() - t0;
      worst = std::max(worst, ms);
      total += ms;
      over += ms > 16.0;
      ++steps;
    }
    bestPassMean = std::min(bestPassMean, (total - before) / kNextClicks);
  }
  void Report(benchmark::State& state) const {
    state.counters["max_step_ms"] = worst;
    state.counters["steps_over_16ms"] = double(over);
    state.counters["mean_step_ms"] = steps ? total / double(steps) : 0;
  }
};

void BM_DefaultFormBuild(benchmark::State& state) {
  const BenchMain::ToolRuns count =
      BenchMain::BestOfThree("sqlite3 " + BenchMain::ShellQuoted(g_db) + " \"SELECT count(*) FROM parent\"");
  const Window w = OpenOn(u"wide");
  if (!Shows(w, u"wide")) {
    CloseAll();
    return state.SkipWithError("the window did not open on table wide");
  }
  Dbb::SetDbbViewMode(1, w.session);
  Pump();
  double best = 1e300;
  int64_t fields = 0;
  for (auto _ : state) {
    const double t0 = NowMs();
    Dbb::DBB_FormWindow(w.session->form, w.session->source);
    Pump();
    best = std::min(best, NowMs() - t0);
    fields = w.session->form->field_count;
  }
  CloseAll();
  state.counters["build_ms"] = best;
  state.counters["fields"] = double(fields);
  state.counters["count_ms"] = count.bestMs;
  state.counters["ratio"] = count.bestMs > 0 ? best / count.bestMs : 0;
}

void BM_FormNext(benchmark::State& state) {
  const Window w = OpenOn(u"rows40");
  if (!Shows(w, u"rows40")) {
    CloseAll();
    return state.SkipWithError("the window did not open on table rows40");
  }
  Dbb::SetDbbViewMode(1, w.session);
  Pump();
  NextClicks clicks;
  for (auto _ : state) clicks.Run(w.session->form);
  const int64_t row = w.session->form->current_row;
  CloseAll();
  if (row < kNextClicks) return state.SkipWithError("the clicks did not move the form");
  clicks.Report(state);
}

// Worst and count of GUI-thread steps, each a simulated input and the events it caused.
struct Steps {
  double worst = 0;
  int64_t over = 0;
  double Run(const std::function<void()>& input) {
    const double t0 = NowMs();
    input();
    Pump();
    const double ms = NowMs() - t0;
    worst = std::max(worst, ms);
    over += ms > 16.0;
    return ms;
  }
};

// The statements one traced call ran, with their values inlined, one per line.
int TraceStatement(unsigned, void* out, void* stmt, void*) {
  if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
    *static_cast<std::string*>(out) += std::string(sql) + ";\n";
    sqlite3_free(sql);
  }
  return 0;
}

constexpr int kEditRecords = 500;

void BM_EditCommit(benchmark::State& state) {
  const Window w = OpenOn(u"rows40");
  if (!Shows(w, u"rows40")) {
    CloseAll();
    return state.SkipWithError("the window did not open on table rows40");
  }
  Dbb::SetDbbViewMode(1, w.session);
  Pump();
  Dbb::DbbForm* form = w.session->form;
  const int window = int(w.session->window);
  Ui::ActivateWindow(window);
  Steps steps;
  double bestCommit = 1e300;
  std::string replay;
  for (auto _ : state) {
    for (int r = 0; r < kEditRecords; ++r) {
      // From the second field on: the key stays as it is.
      Ui::SetActiveGadget(form->fields[size_t(form->tab_order[1])].gadget);
      Pump();
      for (int64_t k = 1; k < int64_t(form->tab_order.size()); ++k) {
        const int g = Ui::GetActiveGadget();
        const char16_t digit = char16_t(u'1' + (r + k) % 9);
        steps.Run([&] { Ui::SimulateKey(window, g, int(digit), std::u16string(1, digit)); });
        steps.Run([&] { Ui::SimulateKey(window, g, Ui::VK_Tab, u"\t"); });
      }
      const int g = Ui::GetActiveGadget();
      const bool traced = r == kEditRecords - 1;
      if (traced) sqlite3_trace_v2(Dbb::G_DbbDatabase, SQLITE_TRACE_STMT, TraceStatement, &replay);
      bestCommit = std::min(bestCommit, steps.Run([&] {
        Ui::SimulateKey(window, g, Ui::VK_Return | Ui::KeyCtrl, u"\r");
      }));
      if (traced) sqlite3_trace_v2(Dbb::G_DbbDatabase, 0, nullptr, nullptr);
      steps.Run([&] { Ui::SimulateMouse(form->next_button, Ui::Mouse_Click, 5, 5); });
    }
  }
  const bool moved = form->current_row >= kEditRecords && !form->dirty;
  CloseAll();
  if (!moved || replay.empty()) return state.SkipWithError("the edits were not committed");
  const std::string file = g_dir + "/commit.sql";
  std::ofstream(file) << replay;
  if (std::getenv("QUORVEX_BENCH_SHOW_SQL")) std::fprintf(stderr, "%s", replay.c_str());
  const BenchMain::ToolRuns shell = BenchMain::BestOfThree("sqlite3 " + BenchMain::ShellQuoted(g_db) + " < " +
                                                           BenchMain::ShellQuoted(file));
  state.counters["max_step_ms"] = steps.worst;
  state.counters["steps_over_16ms"] = double(steps.over);
  state.counters["commit_ms"] = bestCommit;
  state.counters["replay_ms"] = shell.bestMs;
  state.counters["ratio"] = shell.bestMs > 0 ? bestCommit / shell.bestMs : 0;
}

void BM_Find(benchmark::State& state) {
  const BenchMain::ToolRuns count = BenchMain::BestOfThree(
      "sqlite3 " + BenchMain::ShellQuoted(g_db) + " \"SELECT count(*) FROM rows40 WHERE v1 = 7 AND v2 = 14\"");
  const Window w = OpenOn(u"rows40");
  if (!Shows(w, u"rows40")) {
    CloseAll();
    return state.SkipWithError("the window did not open on table rows40");
  }
  Dbb::SetDbbViewMode(1, w.session);
  Pump();
  Dbb::DbbForm* form = w.session->form;
  const int window = int(w.session->window);
  Ui::ActivateWindow(window);
  Steps steps;
  double best = 1e300;
  int64_t found = 0;
  for (auto _ : state) {
    Dbb::DbbTableSource_ShowAll(form->source);
    for (int i = 0; i < 20000 && Dbb::DbbTableSource_IsCounting(form->source); ++i) {
      usleep(500);
      Pump();
    }
    const double t0 = NowMs();
    steps.Run([&] { Dbb::DBB_Form_EnterFindMode(form, 0); });
    int v1 = -1, v2 = -1;
    for (int64_t i = 0; i < form->field_count; ++i) {
      if (form->fields[size_t(i)].column_name == u"v1") v1 = form->fields[size_t(i)].gadget;
      if (form->fields[size_t(i)].column_name == u"v2") v2 = form->fields[size_t(i)].gadget;
    }
    steps.Run([&] { Ui::SetGadgetText(v1, u"==7"); });
    steps.Run([&] { Ui::SetGadgetText(v2, u"==14"); });
    steps.Run([&] { Ui::SimulateKey(window, v2, Ui::VK_Return, u"\r"); });
    // Done when the form shows the find's count: the find ran (find mode left), its count ended,
    // and the count's event reached the source (under load it lands a few turns after the end).
    // Until the count starts, the source and the found set both answer 0; the shell's count
    // tells that apart, and a wrong count still ends the wait and fails below.
    const auto shown = [&] {
      const int64_t rows = Dbb::DbbTableSource_RowCount(form->source);
      return !Dbb::DBB_Form_IsFindMode(form) && !Dbb::DbbTableSource_IsCounting(form->source) &&
             rows == Dbb::FoundSetFoundCount(form->source->Found) && (rows == count.count || rows > 0);
    };
    for (int i = 0; i < 20000 && !shown(); ++i) steps.Run([] { usleep(500); });
    best = std::min(best, NowMs() - t0);
    found = Dbb::DbbTableSource_RowCount(form->source);
  }
  CloseAll();
  if (found != count.count) {
    std::fprintf(stderr, "found %lld, the shell counted %lld\n", static_cast<long long>(found), count.count);
    return state.SkipWithError("the find did not give the shell's count");
  }
  state.counters["max_step_ms"] = steps.worst;
  state.counters["steps_over_16ms"] = double(steps.over);
  state.counters["find_ms"] = best;
  state.counters["found"] = double(found);
  state.counters["count_ms"] = count.bestMs;
  state.counters["ratio"] = count.bestMs > 0 ? best / count.bestMs : 0;
}

// The layout of BM_LayoutFormNext: 60 fields over rows40's 40 columns (some twice), four static
// templates; the format rule of the last field names a column that does not exist.
constexpr int kLayoutFields = 60;

std::string ColumnOf(int i) { return i % 40 == 0 ? "id" : "v" + std::to_string(i % 40); }
std::string HideWhenOf(int i) { return ColumnOf(i) + " = -1"; }
std::string TooltipOf(int i) { return "<<" + ColumnOf(i) + ">> of <<id>>"; }
std::string ConditionOf(int i) { return i == kLayoutFields - 1 ? "missing_column > 1" : ColumnOf(i) + " > 500"; }
std::string StaticTemplateOf(int k) { return "Row <<id>> / <<v" + std::to_string(k + 1) + ">>"; }

std::string LayoutText() {
  std::string w;
  for (int i = 0; i < kLayoutFields; ++i)
    w += std::string(i ? "," : "") + "{\"binding\": \"" + ColumnOf(i) + "\", \"x\": " + std::to_string(180 + (i % 2) * 400) +
         ", \"y\": " + std::to_string((i / 2) * 26) + ", \"width\": 200, \"hide_when\": \"" + HideWhenOf(i) +
         "\", \"tooltip\": \"" + TooltipOf(i) + "\", \"conditional_format_rules\": [{\"condition\": \"" + ConditionOf(i) +
         "\", \"fill_color\": 4210752, \"bold\": 1}]}";
  for (int k = 0; k < 4; ++k)
    w += ",{\"type\": \"static_text\", \"x\": 800, \"y\": " + std::to_string(k * 26) + ", \"template\": \"" +
         StaticTemplateOf(k) + "\"}";
  return "{\"widgets\": [" + w + "]}";
}

double g_layoutRecordMs = 0;  // the layout form's own time per record
double g_layoutClickMs = 0;   // a "Next >" click to its settled, painted window

// One record's frame as the runtime's primitives would draw it: each shown field's label and its
// box with the text, each static's text, at the controls' places.
struct FrameItem {
  int x = 0, y = 0, width = 0, height = 0;
  std::u16string text;
  bool box = false;
};
std::vector<std::vector<FrameItem>> g_layoutFrames;
int g_formWidth = 0, g_formHeight = 0;

std::vector<FrameItem> FrameOf(Dbb::DbbForm* form) {
  std::vector<FrameItem> items;
  const auto add = [&items](int g, bool box) {
    if (!Ui::IsGadget(g) || !Ui::IsGadgetVisible(g)) return;
    items.push_back({Ui::GadgetX(g), Ui::GadgetY(g), Ui::GadgetWidth(g), Ui::GadgetHeight(g), Ui::GetGadgetText(g), box});
  };
  for (const Dbb::DbbFormField& f : form->fields) {
    add(f.label_gadget, false);
    add(f.gadget, true);
  }
  for (const Dbb::DbbFormStatic& s : form->statics) add(s.gadget, false);
  return items;
}

// The frames drawn on a canvas of the form's size with Box and DrawText alone, each shown:
// milliseconds per frame, best of 3.
double PaintFloorMs(int width, int height) {
  const int window = Ui::OpenWindow(Ui::Any, 0, 0, width, height, u"paint floor", 0);
  if (window < 0) return 0;
  const int canvas = Ui::CanvasGadget(Ui::Any, Ui::Place{window, -1, 0, 0, width, height});
  Ui::FlushToolkit();
  double best = 1e300;
  for (int pass = 0; pass < 3; ++pass) {
    const double t0 = NowMs();
    for (const std::vector<FrameItem>& frame : g_layoutFrames) {
      Ui::StartDrawingCanvas(canvas);
      Ui::Box(0, 0, width, height, Ui::Rgb(30, 30, 30));
      for (const FrameItem& item : frame) {
        if (item.box) {
          Ui::Box(item.x, item.y, item.width, item.height, Ui::Rgb(38, 38, 38));
          Ui::SetDrawingMode(Ui::Draw_Outlined);
          Ui::Box(item.x, item.y, item.width, item.height, Ui::Rgb(90, 90, 90));
          Ui::SetDrawingMode(Ui::Draw_Default);
        }
        Ui::DrawText(item.x + (item.box ? 4 : 0), item.y + 4, item.text, Ui::Rgb(225, 225, 225));
      }
      Ui::StopDrawing();
      Ui::RepaintGadgetNow(canvas);
      Ui::FlushToolkit();
    }
    best = std::min(best, (NowMs() - t0) / double(std::max<size_t>(1, g_layoutFrames.size())));
  }
  Ui::CloseWindow(window);
  return best;
}

void BM_LayoutFormNext(benchmark::State& state) {
  Window w = OpenOn(u"rows40");
  if (!Shows(w, u"rows40")) {
    CloseAll();
    return state.SkipWithError("the window did not open on table rows40");
  }
  sqlite3* db = Dbb::G_DbbDatabase;
  const std::u16string insert = u"INSERT OR REPLACE INTO _dbb_layouts (layout_id, table_name, layout_name, kind, "
                                u"layout_def_json) VALUES ('bench_rows40', 'rows40', 'Bench', 'form', ?);";
  const std::u16string layout = Utf8ToUtf16(LayoutText());
  bool stored = Dbb::CreateDbbSchema(db, u"1.0.0");
  if (stored) {
    Dbb::DbStatement st(db, insert, {layout});
    stored = st.ok() && st.Run();
  }
  if (!stored) {
    CloseAll();
    return state.SkipWithError("the layout could not be stored");
  }
  std::filesystem::remove(Dbb::DbbLogPath());
  Dbb::SetDbbViewMode(1, w.session);
  Pump();
  NextClicks clicks;
  const int64_t fromLayoutFlag = w.session->form ? w.session->form->from_layout : 0;
  const int64_t fieldCount = w.session->form ? w.session->form->field_count : 0;
  const bool fromLayout = fromLayoutFlag && fieldCount == kLayoutFields;
  // Three runs of the clicks from the first record, as the floor is the best of three.
  int64_t row = std::numeric_limits<int64_t>::max();  // the least record a run reached
  for (auto _ : state)
    for (int pass = 0; fromLayout && pass < 3; ++pass) {
      Dbb::DBB_Form_LoadRecord(w.session->form, 0);
      Pump();
      clicks.Run(w.session->form);
      row = std::min(row, w.session->form->current_row);
    }
  // What the user waits for per record: the load (Hide-When, formats, templates) and its painted
  // frame, the same records loaded directly, best of 3.
  double bestLoad = 1e300;
  const int container = int(w.session->form_container);
  for (int pass = 0; fromLayout && pass < 3; ++pass) {
    const double t0 = NowMs();
    for (int64_t r = 1; r <= kNextClicks; ++r) {
      Dbb::DBB_Form_LoadRecord(w.session->form, r);
      Ui::RepaintGadgetNow(container);
      Ui::FlushToolkit();
    }
    bestLoad = std::min(bestLoad, NowMs() - t0);
  }
  g_layoutFrames.clear();
  for (int64_t r = 1; fromLayout && r <= kNextClicks; ++r) {
    Dbb::DBB_Form_LoadRecord(w.session->form, r);
    g_layoutFrames.push_back(FrameOf(w.session->form));
  }
  g_formWidth = Ui::GadgetWidth(container);
  g_formHeight = Ui::GadgetHeight(container);
  Pump();
  Dbb::DbExec(db, u"DELETE FROM _dbb_layouts WHERE layout_id = 'bench_rows40';");
  CloseAll();
  if (!fromLayout) {
    std::fprintf(stderr, "from_layout %lld, %lld fields\n", static_cast<long long>(fromLayoutFlag),
                 static_cast<long long>(fieldCount));
    return state.SkipWithError("the form was not built from the layout");
  }
  if (row < kNextClicks) return state.SkipWithError("the clicks did not move the form");
  int64_t lines = 0;
  std::ifstream log(Dbb::DbbLogPath());
  for (std::string line; std::getline(log, line);) ++lines;
  g_layoutRecordMs = bestLoad / kNextClicks;
  g_layoutClickMs = clicks.steps ? clicks.bestPassMean : 0;
  clicks.Report(state);
  state.counters["mean_step_ms"] = g_layoutClickMs;
  state.counters["record_ms"] = g_layoutRecordMs;
  state.counters["log_lines"] = double(lines);
}

void BM_ExprFloor(benchmark::State& state) {
  sqlite3* db = nullptr;
  std::u16string message;
  if (Dbb::OpenDbbDatabase(Utf8ToUtf16(g_db), false, &db, 0, &message) != 0)
    return state.SkipWithError("the database did not open");
  Dbb::DbbTableSource* source = Dbb::DbbTableSource_New(db, u"rows40");
  std::vector<Dbb::Expression*> hides;
  std::vector<std::u16string> templates;
  Dbb::DbbFormatRuleList rules[kLayoutFields];
  for (int i = 0; i < kLayoutFields; ++i) {
    hides.push_back(Dbb::ExprCompile(Utf8ToUtf16(HideWhenOf(i))));
    templates.push_back(Utf8ToUtf16(TooltipOf(i)));
    rules[i].push_back(Dbb::DbbCompileFormatRule(Utf8ToUtf16(ConditionOf(i)), 4210752, -1, 1, 0));
  }
  for (int k = 0; k < 4; ++k) templates.push_back(Utf8ToUtf16(StaticTemplateOf(k)));
  Dbb::DbbLogOnce once;
  double best = 1e300;
  size_t sink = 0;
  for (auto _ : state) {
    const double t0 = NowMs();
    for (int64_t row = 1; row <= kNextClicks; ++row) {
      Dbb::ExprContext* c = Dbb::ExprNewContext();
      Dbb::ExprContextSetRecord(c, source, row);
      Dbb::ExprContextSetRecordNumber(c, row + 1);
      for (int i = 0; i < kLayoutFields; ++i) {
        Dbb::ExprValue v;
        Dbb::ExprEvaluate(hides[size_t(i)], c, &v);
        Dbb::DbbFormatResult r;
        Dbb::EvalConditionalFormat(&rules[i], c, &r, &once);
        sink += size_t(v.kind + r.matched);
      }
      for (const std::u16string& t : templates) sink += Dbb::ExprMergeTemplate(t, c).size();
      Dbb::ExprFreeContext(c);
    }
    best = std::min(best, NowMs() - t0);
  }
  benchmark::DoNotOptimize(sink);
  for (Dbb::Expression* e : hides)
    if (e) Dbb::ExprFree(e);
  Dbb::DbbTableSource_Free(source);
  Dbb::CloseDbbDatabase(db, Utf8ToUtf16(g_db));
  const double perRecord = best / kNextClicks;
  const double paint = PaintFloorMs(std::max(g_formWidth, 200), std::max(g_formHeight, 200));
  if (g_layoutFrames.empty() || paint <= 0) return state.SkipWithError("the layout form drew no frames to compare with");
  state.counters["mean_record_ms"] = perRecord;
  state.counters["paint_floor_ms"] = paint;
  state.counters["floor_ms"] = perRecord + paint;
  state.counters["layout_record_ms"] = g_layoutRecordMs;
  state.counters["ratio"] = g_layoutRecordMs / (perRecord + paint);
  state.counters["click_ms"] = g_layoutClickMs;
  state.counters["click_ratio"] = g_layoutClickMs / (perRecord + paint);
  std::printf("layout form of %d fields, %d \"Next >\" clicks: %.3f ms a click, %.3f ms a record loaded and painted; "
              "the floor %.3f ms (expressions %.3f + paint %.3f), each best of 3: click ratio %.2f, record ratio %.2f\n",
              kLayoutFields, kNextClicks, g_layoutClickMs, g_layoutRecordMs, perRecord + paint, perRecord, paint,
              g_layoutClickMs / (perRecord + paint), g_layoutRecordMs / (perRecord + paint));
}

// The orders database of BM_PortalsNext and BM_RelatedPanelNext, made on first use beside the
// main one: orders of 50 lines each, the lines of an order spread over the table.
constexpr int64_t kLinesPerOrder = 50;
int64_t g_lines = 4'000'000;
std::string g_ordersDb, g_portalLayout;

std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }

bool MakeOrdersDatabase() {
  if (!g_ordersDb.empty()) return !g_portalLayout.empty();
  g_ordersDb = g_dir + "/orders.sqlite";
  const int64_t orders = std::max<int64_t>(kNextClicks + 1, g_lines / kLinesPerOrder);
  auto series = [](int64_t n) {
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(n) + ") ";
  };
  std::printf("making %lld orders and %lld lines in %s ...\n", static_cast<long long>(orders),
              static_cast<long long>(g_lines), g_ordersDb.c_str());
  if (!RunFixtureScript(g_ordersDb,
                        "CREATE TABLE orders (id INTEGER PRIMARY KEY, ref TEXT);"
                        "CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER NOT NULL REFERENCES orders (id),"
                        " product TEXT, qty INTEGER, price REAL);" +
                            series(orders) + "INSERT INTO orders SELECT x, 'O' || x FROM c;" + series(g_lines) +
                            "INSERT INTO order_lines SELECT x, 1 + (x - 1) % " + std::to_string(orders) +
                            ", 'item ' || (x % 991), 1 + x % 9, 0.5 + (x % 200) FROM c;"
                            "CREATE INDEX order_lines_order ON order_lines (order_id);"))
    return false;
  sqlite3* db = nullptr;
  if (Dbb::DbOpen(U16(g_ordersDb), false, &db) != 0) return false;
  std::vector<Dbb::DbbRelationship> rels;
  std::u16string relId;
  if (Dbb::CreateDbbSchema(db, u"1.0.0") && Dbb::SyncFromSchema(db) && Dbb::LoadRelationships(db, rels))
    for (const Dbb::DbbRelationship& r : rels)
      if (r.from_table == u"order_lines" && r.to_table == u"orders") relId = r.rel_id;
  Dbb::DbClose(db);
  if (relId.empty()) return false;
  std::string widgets = "{\"id\": \"ref\", \"binding\": \"ref\", \"x\": 10, \"y\": 10}";
  for (int i = 0; i < 2; ++i)
    widgets += ", {\"type\": \"portal\", \"rel_id\": \"" + Utf16ToUtf8(relId) + "\", \"x\": 10, \"y\": " +
               std::to_string(50 + 220 * i) + ", \"width\": 600, \"height\": 200, \"sort_column\": \"id\"}";
  g_portalLayout = "{\"canvas_w\": 800, \"widgets\": [" + widgets + "]}";
  return true;
}

// Stores or removes the orders form's layout (no layout: the default form with its panel).
bool SetOrdersLayout(bool stored) {
  sqlite3* db = nullptr;
  if (Dbb::DbOpen(U16(g_ordersDb), false, &db) != 0) return false;
  bool ok = Dbb::DbExec(db, u"DELETE FROM _dbb_layouts WHERE layout_id = 'bench_orders';") == 0;
  if (ok && stored) {
    Dbb::DbStatement add(db, u"INSERT INTO _dbb_layouts (layout_id, table_name, layout_name, kind, layout_def_json)"
                             u" VALUES ('bench_orders', 'orders', 'Orders', 'form', ?);",
                         {U16(g_portalLayout)});
    ok = add.ok() && add.Run();
  }
  Dbb::DbClose(db);
  return ok;
}

// The sqlite3 shell counting the lines of each order the clicks show (orders 2 ... 2,001), best
// of 3: perCallMs a shell run per order (what a user would type), perQueryMs all counts in one
// run (the query alone). 0 when the shell failed.
struct ShellCounts {
  double perCallMs = 0, perQueryMs = 0;
};
ShellCounts ShellCountMs() {
  const std::string db = BenchMain::ShellQuoted(g_ordersDb);
  const std::string keys = "$(seq 2 " + std::to_string(kNextClicks + 1) + ")";
  const BenchMain::ToolRuns calls = BenchMain::BestOfThree(
      "for k in " + keys + "; do sqlite3 " + db + " \"SELECT count(*) FROM order_lines WHERE order_id = $k\" || exit 1; done");
  const BenchMain::ToolRuns batch = BenchMain::BestOfThree(
      "for k in " + keys + "; do echo \"SELECT count(*) FROM order_lines WHERE order_id = $k;\"; done | sqlite3 " + db);
  ShellCounts out;
  if (calls.succeeded && calls.bestMs > 0) out.perCallMs = calls.bestMs / kNextClicks;
  if (batch.succeeded && batch.bestMs > 0) out.perQueryMs = batch.bestMs / kNextClicks;
  return out;
}

// The clicks of BM_PortalsNext and BM_RelatedPanelNext: each step to its settled window, and the
// time until the related sources' counts are known.
void RelatedNext(benchmark::State& state, bool portals) {
  if (!MakeOrdersDatabase() || !SetOrdersLayout(portals)) return state.SkipWithError("the orders database was not made");
  const ShellCounts shell = ShellCountMs();
  const std::string mainDb = g_db;
  g_db = g_ordersDb;
  const Window w = OpenOn(u"orders");
  g_db = mainDb;
  if (!Shows(w, u"orders")) {
    CloseAll();
    return state.SkipWithError("the window did not open on table orders");
  }
  Dbb::SetDbbViewMode(1, w.session);
  Pump();
  Dbb::DbbForm* form = w.session->form;
  std::vector<Dbb::DbbTableSource*> related;
  if (form && portals)
    for (const Dbb::DbbFormPortal& p : form->portals) related.push_back(p.source);
  if (form && !portals) related.push_back(form->related_source);
  const size_t wanted = portals ? 2 : 1;
  if (related.size() != wanted || std::count(related.begin(), related.end(), nullptr) > 0) {
    CloseAll();
    return state.SkipWithError("the form has not the related grids it should");
  }
  auto settled = [&related] {
    for (Dbb::DbbTableSource* s : related)
      if (Dbb::DbbTableSource_IsCounting(s)) return false;
    return true;
  };
  double worst = 0, settleTotal = 0;
  int64_t over = 0, lines = 0;
  for (auto _ : state)
    for (int i = 0; i < kNextClicks; ++i) {
      const double t0 = NowMs();
      Ui::SimulateMouse(form->next_button, Ui::Mouse_Click, 5, 5);
      Pump();
      const double step = NowMs() - t0;
      while (!settled()) {
        Ui::WaitWindowEvent(1);
        if (Ui::CurrentEvent().kind != Ui::Ev_None) Dbb::RouteDbbWindowEvent(Ui::CurrentEvent());
      }
      settleTotal += NowMs() - t0;
      worst = std::max(worst, step);
      over += step > 16.0;
      lines += Dbb::DbbTableSource_RowCount(related.front());
    }
  const int64_t row = form->current_row;
  CloseAll();
  SetOrdersLayout(false);
  if (row < kNextClicks) return state.SkipWithError("the clicks did not move the form");
  const double settle = settleTotal / kNextClicks;
  state.counters["max_step_ms"] = worst;
  state.counters["steps_over_16ms"] = double(over);
  state.counters["count_settle_ms"] = settle;
  state.counters["mean_lines"] = double(lines) / kNextClicks;
  state.counters["shell_count_ms"] = shell.perCallMs;
  state.counters["shell_query_ms"] = shell.perQueryMs;
  state.counters["ratio"] = shell.perCallMs > 0 ? settle / shell.perCallMs : 0;
}

void BM_PortalsNext(benchmark::State& state) { RelatedNext(state, true); }
void BM_RelatedPanelNext(benchmark::State& state) { RelatedNext(state, false); }

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_dir = MakeTempFolder("quorvex-dbb-forms");
  if (g_dir.empty()) return 1;
  setenv("XDG_CONFIG_HOME", g_dir.c_str(), 1);  // the windows' settings stay in our folder
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--db=", 5) == 0) g_db = argv[i] + 5;
    if (std::strncmp(argv[i], "--parents=", 10) == 0) g_parents = std::max<int64_t>(10, std::atoll(argv[i] + 10));
    if (std::strncmp(argv[i], "--lines=", 8) == 0) g_lines = std::max<int64_t>(kNextClicks + 1, std::atoll(argv[i] + 8));
    if (std::strncmp(argv[i], "--rows=", 7) == 0) g_rows = std::max<int64_t>(kNextClicks + 1, std::atoll(argv[i] + 7));
  }
  int code = 0;
  bool made = false;
  if (g_db.empty()) g_db = g_dir + "/forms.sqlite";
  if (!std::filesystem::exists(g_db)) {
    made = g_db.rfind(g_dir, 0) == 0;
    std::printf("making %lld parents and %lld rows in %s ...\n", static_cast<long long>(g_parents),
                static_cast<long long>(g_rows), g_db.c_str());
    if (!MakeDatabase(g_db)) code = 1;
  }
  if (code == 0) {
    std::string ignored;
    BenchMain::RunShell("cat " + BenchMain::ShellQuoted(g_db) + " > /dev/null", &ignored);  // into the cache
    if (!Ui::EnsureGuiContext()) {
      std::fprintf(stderr, "bench_dbb_forms: no window runtime\n");
      code = 1;
    } else {
      Dbb::RegisterDbbBoxSlots();
      Ui::SetRequesterHook([](const Ui::RequesterCall&) { return Ui::RequesterAnswer{}; });
      benchmark::RegisterBenchmark("BM_DefaultFormBuild", BM_DefaultFormBuild)->Iterations(3)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_FormNext", BM_FormNext)->Iterations(1)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_EditCommit", BM_EditCommit)->Iterations(1)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_Find", BM_Find)->Iterations(3)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_LayoutFormNext", BM_LayoutFormNext)->Iterations(1)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_ExprFloor", BM_ExprFloor)->Iterations(3)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_PortalsNext", BM_PortalsNext)->Iterations(1)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_RelatedPanelNext", BM_RelatedPanelNext)->Iterations(1)->Unit(benchmark::kMillisecond);
      BenchMain::RunBenchmarks(argc, argv);
      CloseAll();
      ShutdownWorkers();
      Ui::SetRequesterHook({});
    }
  }
  if (!g_ordersDb.empty())
    for (const char* side : {"", "-wal", "-shm", "-journal", ".lock"}) unlink((g_ordersDb + side).c_str());
  if (made)
    for (const char* side : {"", "-wal", "-shm", "-journal", ".lock"}) unlink((g_db + side).c_str());
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
  return code;
}
