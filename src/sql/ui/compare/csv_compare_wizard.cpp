// The Compare CSV Files wizard; see csv_compare_wizard.h.
#include "sql/ui/compare/csv_compare_wizard.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/text/ascii_text.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "sql/diff/csv_row_diff.h"
#include "sql/diff/tabular_diff_run.h"
#include "sql/run/sql_temp_files.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_table_peek.h"
#include "tabular/ui/csv_column_combo.h"
#include "tabular/ui/csv_column_preview.h"
#include "tabular/ui/wizard_run.h"
#include "view/ui/editor_canvas.h"

namespace {

// Ids of the highlight worker's events, posted to the wizard's window.
enum : int { Event_CsvCompareProgress = 0x1001e, Event_CsvCompareDone = 0x1001f };

const char16_t* const kFilePatterns = u"CSV / text (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt|All files (*)|*";
const char16_t* const kTip = u"Tip: Specify comma-separated columns (e.g. id,year) for composite keys.";
const char16_t* const kCompositeTip = u"Composite key detected: Output forced to 'Open Diff in New Tab' (DuckDB engine).";
// PostProgress drops calls that come sooner than this after the last post, so a fast pass over
// many rows does not fill the GUI thread's event queue.
constexpr int64_t kProgressEveryMs = 100;

// One run, highlight or tabular: the worker fills it; the wizard reads it only after the done
// event. What it holds and nobody took (a lookup, a result folder) goes with it.
struct CompareJob {
  // Set in Run before the worker starts. It decides which group of the fields below gets filled,
  // which branch RunCompareJob takes and which function shows the result.
  bool tabular = false;
  CsvTableInfo left, right;
  std::u16string leftKey, rightKey;
  CsvMatchResult match;                // highlight
  CsvRowDiffResult rows;
  CsvCompareResult* lookup = nullptr;  // built on the worker; owned here until attached
  TabularDiffPlan plan;                // tabular
  TabularDiffResult counts;
  std::u16string error;
  std::string resultPath, resultFolder;
  int ok = 0;
  // Atomic because RequestClose sets it on the GUI thread while the worker polls it. The result
  // fields need no lock: the done event hands them over.
  std::atomic<int> cancel{0};
  // Copied from g_c in Start, so the worker can post events without reading the GUI thread's
  // globals.
  int window = -1;
  std::chrono::steady_clock::time_point lastPost{};
  // AttachHighlight and ShowTabularResult clear lookup and resultFolder when they hand them on, so
  // what is left here belongs to a canceled, failed or unshown run. The worker's closure holds a
  // reference too, so this may run on either thread.
  ~CompareJob() {
    FreeCsvCompareResult(lookup);
    if (!resultFolder.empty()) RemoveSqlTempFolder(resultFolder);
  }
};

// GUI thread's state while the wizard is open. Start sets job and running together and OnJobDone
// clears both, so job is non-null whenever running is set. closing ends the modal loop; canceling
// means a close was asked for during a run and waits for the done event.
struct WizardState {
  EditorSession* session = nullptr;
  CsvTableInfo left, right;
  int running = 0, closing = 0, canceling = 0;
  std::shared_ptr<CompareJob> job;
  std::shared_ptr<CompareJob> finished;  // a successful run, shown once the wizard closed
};

CsvCompareWizardControls g_c;
WizardState g_state;
std::function<void(int)> g_probe;

std::u16string Dec(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }
// Positions count from the parent (a panel tab or container), or from the window when parent is
// -1. It reads g_c.window, so the window must be open before the first call.
Ui::Place At(int x, int y, int w, int h, int parent = -1) { return Ui::Place{g_c.window, parent, x, y, w, h}; }
void Result(const std::u16string& text) { Ui::SetGadgetText(g_c.result, text); }

// Only the ends are trimmed: " id,year " becomes "id,year", but the blank inside "id, year" stays
// and makes the two keys differ in Run's tabular check.
std::u16string KeyText(int combo) { return std::u16string(TrimSpacesAndTabs(Ui::GetGadgetText(combo))); }

void BuildFilesPage(int tab) {
  Ui::TextGadget(Ui::Any, At(10, 12, 500, 18, tab), u"Left file (Original):");
  g_c.leftPath = Ui::StringGadget(Ui::Any, At(10, 32, 400, 24, tab), u"", Ui::String_ReadOnly);
  g_c.leftBrowse = Ui::ButtonGadget(Ui::Any, At(415, 32, 100, 24, tab), u"Browse...");
  g_c.leftInfo = Ui::TextGadget(Ui::Any, At(10, 62, 505, 18, tab), u"");
  Ui::TextGadget(Ui::Any, At(10, 102, 500, 18, tab), u"Right file (Modified):");
  g_c.rightPath = Ui::StringGadget(Ui::Any, At(10, 122, 400, 24, tab), u"", Ui::String_ReadOnly);
  g_c.rightBrowse = Ui::ButtonGadget(Ui::Any, At(415, 122, 100, 24, tab), u"Browse...");
  g_c.rightInfo = Ui::TextGadget(Ui::Any, At(10, 152, 505, 18, tab), u"");
}

void BuildKeysPage(int tab) {
  Ui::TextGadget(Ui::Any, At(10, 10, 250, 18, tab), u"Left key column(s):");
  g_c.leftKey = Ui::ComboBoxGadget(Ui::Any, At(10, 30, 250, 24, tab), Ui::Combo_Editable);
  Ui::TextGadget(Ui::Any, At(270, 10, 245, 18, tab), u"Right key column(s):");
  g_c.rightKey = Ui::ComboBoxGadget(Ui::Any, At(270, 30, 245, 24, tab), Ui::Combo_Editable);
  g_c.keyNote = Ui::TextGadget(Ui::Any, At(10, 58, 505, 18, tab), u"");
  Ui::TextGadget(Ui::Any, At(10, 80, 505, 18, tab), u"Preview (first 3 values):");
  g_c.leftPreview = Ui::ListViewGadget(Ui::Any, At(10, 98, 250, 90, tab));
  g_c.rightPreview = Ui::ListViewGadget(Ui::Any, At(270, 98, 245, 90, tab));
  Ui::TextGadget(Ui::Any, At(10, 195, 505, 18, tab), u"Output Destination:");
  const int output = Ui::ContainerGadget(Ui::Any, At(10, 215, 505, 20, tab));
  g_c.highlight = Ui::OptionGadget(Ui::Any, At(0, 0, 250, 20, output), u"Highlight in Current Grid (Single key)");
  g_c.tabular = Ui::OptionGadget(Ui::Any, At(260, 0, 250, 20, output), u"Open Diff in New Tab (Tabular Diff)");
  Ui::SetGadgetState(g_c.highlight, 1);
  g_c.tip = Ui::TextGadget(Ui::Any, At(10, 240, 505, 30, tab), kTip, Ui::Text_Wrap);
}

void BuildRunPage(int tab) {
  Ui::TextGadget(Ui::Any, At(10, 8, 505, 24, tab), u"Ready to compare CSV files:");
  g_c.summary = Ui::ListViewGadget(Ui::Any, At(10, 32, 505, 90, tab));
  g_c.progress = Ui::ProgressBarGadget(Ui::Any, At(10, 130, 505, 20, tab), 0, 100);
  g_c.result = Ui::TextGadget(Ui::Any, At(10, 155, 505, 65, tab), u"", Ui::Text_Wrap);
}

// Fills one side's entry in g_state, from which the later pages and Run take their column data.
// The entry is emptied first so that the columns of a file chosen earlier do not remain when the
// new one cannot be read.
void Peek(bool left, const std::u16string& path) {
  CsvTableInfo& info = left ? g_state.left : g_state.right;
  info = CsvTableInfo{};
  const bool ok = CsvPeekFile(Utf16ToUtf8(path), &info, 5) != 0;
  Ui::SetGadgetText(left ? g_c.leftInfo : g_c.rightInfo,
                    ok ? u"Columns: " + Dec(info.columnCount) + u"   ~Rows: " + Dec(info.estimatedRowCount) +
                             u" (estimated)"
                       : u"Could not read file.");
}

// A comma in either key counts as a composite key, which the highlight output does not take, so
// tabular is forced. Typing "id,year" disables highlight; going back to "id" enables it again but
// leaves tabular selected until the user changes it.
void OnKeysChanged() {
  const std::u16string leftKey = KeyText(g_c.leftKey), rightKey = KeyText(g_c.rightKey);
  if (leftKey.find(u',') != std::u16string::npos || rightKey.find(u',') != std::u16string::npos) {
    Ui::SetGadgetState(g_c.tabular, 1);
    Ui::SetGadgetState(g_c.highlight, 0);
    Ui::DisableGadget(g_c.highlight, true);
    Ui::SetGadgetText(g_c.tip, kCompositeTip);
  } else {
    Ui::DisableGadget(g_c.highlight, false);
    Ui::SetGadgetText(g_c.tip, kTip);
  }
  FillColumnPreviewList(&g_state.left, Ui::GetGadgetState(g_c.leftKey), g_c.leftPreview);
  FillColumnPreviewList(&g_state.right, Ui::GetGadgetState(g_c.rightKey), g_c.rightPreview);
  Ui::SetGadgetText(g_c.keyNote,
                    !leftKey.empty() && leftKey == rightKey ? u"Matching key column(s) selected on both sides." : u"");
}

void FillSummary() {
  Ui::ClearGadgetItems(g_c.summary);
  std::vector<std::u16string> leftOnly, rightOnly;
  CsvDiffSchemaColumns(&g_state.left, &g_state.right, &leftOnly, &rightOnly);
  // Empty name lists are not enough for a match: the column counts must agree too. If only the
  // counts differ, the list shows the difference heading with no names below it.
  if (leftOnly.empty() && rightOnly.empty() && g_state.left.columnCount == g_state.right.columnCount) {
    Ui::AddGadgetItem(g_c.summary, -1,
                      u"[Schema Match] Column names and count are identical (" + Dec(g_state.left.columnCount) +
                          u" cols)");
    return;
  }
  Ui::AddGadgetItem(g_c.summary, -1, u"[Schema Difference Detected]");
  for (const std::u16string& name : leftOnly) Ui::AddGadgetItem(g_c.summary, -1, u"  - Left-only column: " + name);
  for (const std::u16string& name : rightOnly) Ui::AddGadgetItem(g_c.summary, -1, u"  + Right-only column: " + name);
}

// Leaving page 1 needs at least one column on each side. The combos are filled on each move to
// page 2 and the summary on each move to page 3, so a file changed after going back is taken up.
void NextPage() {
  const int64_t step = Ui::GetGadgetState(g_c.panel);
  if (step == 0) {
    if (g_state.left.columnCount < 1 || g_state.right.columnCount < 1) {
      Ui::MessageRequester(u"Compare CSV Files", u"Please select both a left and a right file first.", Ui::Msg_Ok,
                           g_c.window);
      return;
    }
    FillCsvColumnCombo(&g_state.left, g_c.leftKey);
    FillCsvColumnCombo(&g_state.right, g_c.rightKey);
    Ui::SetGadgetState(g_c.panel, 1);
    // Called directly so that the previews, the note and the output options match the combos just
    // filled, without waiting for the user to edit a key.
    OnKeysChanged();
  } else if (step == 1) {
    Ui::SetGadgetState(g_c.panel, 2);
    FillSummary();
  }
}

void EnableButtons(bool enabled) {
  for (const int g : {g_c.run, g_c.back, g_c.next}) Ui::DisableGadget(g, !enabled);
}

// Undoes what Run set up (wait cursor, progress, disabled buttons) and leaves the wizard open for
// another try. Call it only after BeginWaitCursor, because it ends one.
void RunFailed(const std::u16string& text) {
  Ui::EndWaitCursor();
  Ui::SetGadgetState(g_c.progress, 0);
  Result(text);
  EnableButtons(true);
}

// ---- the highlight worker ----

void PostProgress(CompareJob* job, int stage, int64_t done) {
  const auto now = std::chrono::steady_clock::now();
  if (now - job->lastPost < std::chrono::milliseconds(kProgressEveryMs)) return;
  job->lastPost = now;
  // Loading counts the left file's lines (the right one is read beside it); matching and
  // classifying are passes over the pairs.
  const int64_t pairs = std::max<int64_t>(1, job->left.estimatedRowCount + job->right.estimatedRowCount);
  // The row counts are estimates: the divisor is kept at 1 or more, and the share below is capped
  // at 100 for a file with more rows than estimated.
  const int64_t of = stage == 0 ? std::max<int64_t>(1, job->left.estimatedRowCount) : pairs;
  const int64_t within = std::min<int64_t>(100, done * 100 / of);
  // Loading takes 0 to 40 of the bar, matching 40 to 70 and classifying 70 to 95; OnJobDone sets
  // 100. With estimates of 1000 and 3000 rows, stage 1 at 2000 gives within = 2000 * 100 / 4000 =
  // 50, so 40 + 50 * 30 / 100 = 55.
  const int64_t percent = stage == 0 ? within * 40 / 100 : stage == 1 ? 40 + within * 30 / 100 : 70 + within * 25 / 100;
  Ui::PostEvent(Event_CsvCompareProgress, job->window, 0, intptr_t(percent));
}

// Worker thread: works on the job and posts events, and leaves the gadgets and g_state alone. Both
// branches must end in a done event, failed or canceled runs included, because running is cleared
// only by OnJobDone and a close during a run waits for it.
void RunCompareJob(const std::shared_ptr<CompareJob>& job, WorkerHandle& handle) {
  if (G_CsvCompareWorkerHold) G_CsvCompareWorkerHold();
  if (job->tabular) {
    // No cancel callback goes in here, so a close asked for meanwhile takes effect when the done
    // event arrives; the result folder is then removed with the job.
    job->ok = ExecuteTabularDiff(job->plan, "", &job->counts, &job->error, 1024, &job->resultPath, &job->resultFolder);
    Ui::PostEvent(Event_CsvCompareDone, job->window, 0, reinterpret_cast<intptr_t>(job.get()));
    return;
  }
  const CsvMatchOptions options{1};
  CompareJob* j = job.get();
  // Returning true asks the diff to stop, either for the wizard's own flag or for the worker
  // handle's. Cancel is tested on every call, but past loading the clock is looked at only when
  // done is a multiple of 4096.
  const CsvRowDiffCancel cancel = [j, &handle](int stage, int64_t done) {
    if (j->cancel.load() || handle.cancel.load()) return true;
    if (stage == 0 || done % 4096 == 0) PostProgress(j, stage, done);  // a load asks once a block
    return false;
  };
  job->ok = RunDiffFromFiles(&job->left, job->leftKey, &job->right, job->rightKey, &options, &job->match, &job->rows,
                             cancel);
  // A canceled run needs no lookup, since OnJobDone drops the job without showing it.
  if (job->ok && !job->cancel.load()) {
    job->lookup = BuildFastLookup(&job->rows);
    if (!job->lookup) job->ok = 0;
  }
  // Only the vectors are emptied. The counters, schema lists and error codes in rows and match
  // must stay, because OnJobDone and ActiveStatus read them later. clear() alone would keep the
  // capacity, hence shrink_to_fit.
  job->rows.Rows.clear();  // the lookup holds what the grid needs
  job->rows.Rows.shrink_to_fit();
  job->match.Pairs.clear();
  job->match.Pairs.shrink_to_fit();
  Ui::PostEvent(Event_CsvCompareDone, job->window, 0, reinterpret_cast<intptr_t>(job.get()));
}

// The window id must be set before the worker starts, as the worker posts to it. g_state.job can
// follow afterwards: the done event is handled by the modal loop on this thread, after Start has
// returned. If the start fails, job and running stay unset and the user can try again.
void Start(const std::shared_ptr<CompareJob>& job) {
  job->window = g_c.window;
  ReapFinishedWorkers();
  if (!StartRegisteredWorker([job](WorkerHandle& handle) { RunCompareJob(job, handle); }))
    return RunFailed(u"Diff failed: the compare could not be started.");
  g_state.job = job;
  g_state.running = 1;
}

void OnJobDone(const Ui::UiEvent& e) {
  // The pointer in the event is compared and not dereferenced, so an event that is not from the
  // current job is ignored. Moving the job out below makes a repeated done event stop here too.
  if (!g_state.job || e.data != reinterpret_cast<intptr_t>(g_state.job.get())) return;
  std::shared_ptr<CompareJob> job = std::move(g_state.job);
  g_state.running = 0;
  // Cancel wins even when the run succeeded just before the flag was seen: the result is dropped
  // with the local job, and the close that was asked for now goes through.
  if (g_state.canceling) {
    Ui::EndWaitCursor();
    g_state.closing = 1;
    return;
  }
  if (!job->ok && job->tabular) return RunFailed(u"Diff failed: " + job->error);
  if (!job->ok) {
    // The row diff's own code comes first; when it is zero, the code of the key matching is
    // reported.
    const int code = job->rows.ErrorCode ? job->rows.ErrorCode : job->match.ErrorCode;
    return RunFailed(u"Diff failed (err=" + Dec(code) + u").");
  }
  Ui::EndWaitCursor();
  Ui::SetGadgetState(g_c.progress, 100);
  // Kept rather than shown here, because opening a tab and refreshing the editor wait until the
  // modal window has closed.
  g_state.finished = std::move(job);
  g_state.closing = 1;
}

// ---- running ----

void Run() {
  const std::u16string leftKey = KeyText(g_c.leftKey), rightKey = KeyText(g_c.rightKey);
  if (leftKey.empty() || rightKey.empty()) return Result(u"Please select valid key columns on Tab 2.");
  Ui::SetGadgetState(g_c.progress, 10);
  Result(u"Comparing CSV files...");
  EnableButtons(false);
  Ui::BeginWaitCursor();
  auto job = std::make_shared<CompareJob>();
  // The highlight job gets its own copies of the table infos and keys. Key edits are still handled
  // during a run, and this keeps them away from what the worker reads.
  if (!Ui::GetGadgetState(g_c.tabular)) {
    job->left = g_state.left;
    job->right = g_state.right;
    job->leftKey = leftKey;
    job->rightKey = rightKey;
    return Start(job);
  }
  // The right file is keyed by the left key names: refuse when they are not the same.
  if (leftKey != rightKey) return RunFailed(u"Tabular diff needs the same key column names in both files.");
  // The query is made here (a side open in a tab is peeked from the tab); the engine runs it on
  // the worker.
  job->tabular = true;
  if (!PlanTabularDiff(g_state.left.path, g_state.right.path, leftKey, g_state.left.delimiter,
                       g_state.right.delimiter, &job->plan, &job->error))
    return RunFailed(u"Diff failed: " + job->error);
  Start(job);
}

// Shared by the Close button and the window's close box. When idle the wizard ends at once; during
// a run the cancel flag is raised and the window stays until the done event. Further requests
// while canceling do nothing.
void RequestClose() {
  if (!g_state.running) {
    g_state.closing = 1;
  } else if (!g_state.canceling) {
    g_state.canceling = 1;
    g_state.job->cancel.store(1);
    Result(u"Canceling...");
  }
}

void Browse(bool left) {
  const std::u16string path =
      Ui::OpenFileRequester(left ? u"Select left CSV file" : u"Select right CSV file", u"", kFilePatterns);
  if (path.empty()) return;
  Ui::SetGadgetText(left ? g_c.leftPath : g_c.rightPath, path);
  Peek(left, path);
}

// The order of the tests matters: key edits are taken at any time, Close also works during a run,
// and whatever comes after the running test waits until the run has ended.
void OnGadget(const Ui::UiEvent& e) {
  const int g = e.gadget;
  if (g == g_c.leftKey || g == g_c.rightKey) {
    if (e.type == Ui::TypeChange) OnKeysChanged();
    return;
  }
  if (e.type != Ui::TypeLeftClick) return;
  if (g == g_c.close) return RequestClose();
  if (g_state.running) return;
  if (g == g_c.leftBrowse || g == g_c.rightBrowse) {
    Browse(g == g_c.leftBrowse);
  } else if (g == g_c.back) {
    const int64_t step = Ui::GetGadgetState(g_c.panel);
    if (step > 0) Ui::SetGadgetState(g_c.panel, step - 1);
  } else if (g == g_c.next) {
    NextPage();
  } else if (g == g_c.run) {
    // UpdateNavigation enables Run on page 3 but does not disable it on the way back, so the page
    // is checked here.
    if (Ui::GetGadgetState(g_c.panel) == 2) Run();
  }
}

void UpdateNavigation() {
  // During a run the buttons must stay as EnableButtons(false) left them; without this test the
  // next progress event would enable Back and Run again.
  if (g_state.running || g_state.closing) return;
  const int64_t step = Ui::GetGadgetState(g_c.panel);
  Ui::DisableGadget(g_c.back, step <= 0);
  Ui::DisableGadget(g_c.next, step >= 2);
  if (step == 2) Ui::DisableGadget(g_c.run, false);
}

int OnEvent(const Ui::UiEvent& e) {
  if (e.kind == Ui::Ev_CloseWindow && e.window == g_c.window) {
    RequestClose();
  } else if (e.kind == Event_CsvCompareProgress && e.window == g_c.window) {
    // Progress posted before the worker noticed the cancel is ignored, so the bar stands still
    // once "Canceling..." is shown.
    if (g_state.running && !g_state.canceling) Ui::SetGadgetState(g_c.progress, int64_t(e.data));
  } else if (e.kind == Event_CsvCompareDone && e.window == g_c.window) {
    OnJobDone(e);
  } else if (e.kind == Ui::Ev_Gadget && e.window == g_c.window) {
    OnGadget(e);
  }
  UpdateNavigation();
  return g_state.closing ? Ui::Modal_End : Ui::Modal_Continue;
}

bool Build(EditorSession* session) {
  g_c = CsvCompareWizardControls{};
  g_state = WizardState{};
  g_state.session = session;
  const int owner = Ui::IsWindow(kEditorMainWindow) ? kEditorMainWindow : -1;
  g_c.window = Ui::OpenWindow(Ui::Any, 0, 0, 560, 430, u"Compare CSV Files",
                              Ui::Window_ScreenCentered | Ui::Window_Tool | Ui::Window_Dialog, owner);
  if (g_c.window < 0) return false;
  g_c.panel = Ui::PanelGadget(Ui::Any, At(10, 10, 540, 365));
  BuildFilesPage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"1. Files"));
  BuildKeysPage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"2. Keys"));
  BuildRunPage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"3. Run"));
  g_c.back = Ui::ButtonGadget(Ui::Any, At(10, 388, 90, 30), u"< Back");
  g_c.next = Ui::ButtonGadget(Ui::Any, At(105, 388, 90, 30), u"Next >");
  g_c.run = Ui::ButtonGadget(Ui::Any, At(360, 388, 90, 30), u"Run");
  g_c.close = Ui::ButtonGadget(Ui::Any, At(455, 388, 95, 30), u"Close");
  // A session in CSV table mode with a path becomes the left file. This must come after
  // BuildFilesPage, because Peek writes to the leftInfo label.
  if (session && TableModeOf(session).CsvTableMode && !session->path.empty()) {
    const std::u16string path = Utf8ToUtf16(session->path);
    Ui::SetGadgetText(g_c.leftPath, path);
    Peek(true, path);
  }
  Ui::SetGadgetState(g_c.panel, 0);
  Ui::DisableGadget(g_c.back, true);
  Ui::DisableGadget(g_c.run, true);
  return true;
}

std::u16string ActiveStatus(const CompareJob& job) {
  const CsvRowDiffResult& r = job.rows;
  std::u16string text = u"CSV Diff active - Unchanged: " + Dec(r.Unchanged) + u"  Modified: " + Dec(r.Modified) +
                        u"  Added: " + Dec(r.Added) + u"  Removed: " + Dec(r.Removed);
  const CsvMatchResult& m = job.match;
  if (m.SchemaDifference) {
    text += u"  |  Schema differs";
    std::u16string names;
    // Both lists run into one: left-only "a" with right-only "b" and "c" gives " (a, b, c)".
    for (const auto* list : {&m.LeftOnlyColumns, &m.RightOnlyColumns})
      for (const std::u16string& name : *list) names += (names.empty() ? u"" : u", ") + name;
    if (!names.empty()) text += u" (" + names + u")";
  }
  if (m.WarningCode == CsvMatchWarn_KeyTypeMismatch) text += u"  |  Key column type mismatch";
  return text;
}

// The left file's tab: the wizard's when it shows that very path, else the file opened anew.
void AttachHighlight(CompareJob& job) {
  EditorSession* target = g_state.session;
  if (!target || target->path != job.left.path) {
    target = nullptr;
    EditorSession* base = G_ActiveTab ? G_ActiveTab->activeSession : g_state.session;
    // The call reports only success, so the new session is picked up as the active session of the
    // active tab.
    if (Document_Core::OpenFileInNewSession(base, job.left.path) && G_ActiveTab) target = G_ActiveTab->activeSession;
  }
  if (!target) {
    Document_Core::ShowStatusText(u"CSV Diff: could not open left file to display highlighting.");
    return;
  }
  // The tab may still hold the lookup of an earlier compare, which is freed before the pointer is
  // replaced.
  FreeCsvCompareResult(static_cast<CsvCompareResult*>(TableModeOf(target).csvCompareResult));
  TableModeOf(target).csvCompareResult = job.lookup;
  // The tab owns the lookup from here on; without this line ~CompareJob would free it while the
  // grid still uses it.
  job.lookup = nullptr;
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
  Document_Core::ShowStatusText(ActiveStatus(job));
}

// The tabular result as a new tab; the folder it came in is the tab's now (or removed).
void ShowTabularResult(CompareJob& job) {
  OpenTabularDiffResult(job.resultPath, job.resultFolder);
  // Stops ~CompareJob from removing the folder that was just handed over with the result.
  job.resultFolder.clear();
  const TabularDiffResult& c = job.counts;
  Document_Core::ShowStatusText(u"Tabular Diff opened in new tab - Total: " + Dec(c.TotalRows) + u"  Added: " +
                                Dec(c.Added) + u"  Removed: " + Dec(c.Removed) + u"  Changed: " + Dec(c.Changed) +
                                u"  Unchanged: " + Dec(c.Unchanged));
}

}  // namespace

const CsvCompareWizardControls& CsvCompareWizardGadgets() { return g_c; }
// The probe outlives a wizard run: it is kept outside g_state and stays set until another call
// replaces it.
void SetCsvCompareWizardProbe(std::function<void(int window)> probe) { g_probe = std::move(probe); }

int CompareCsvFilesWizard(EditorSession* session) {
  if (!Build(session)) return 0;
  RunWizardWindow(WizardRun{g_c.window, OnEvent, [] { return !g_state.closing; }, g_probe});
  const std::shared_ptr<CompareJob> finished = std::move(g_state.finished);
  if (finished && finished->tabular) ShowTabularResult(*finished);
  else if (finished) AttachHighlight(*finished);
  // Reset only after the result was shown, since AttachHighlight still reads g_state.session.
  g_state = WizardState{};
  g_c = CsvCompareWizardControls{};
  return finished && !finished->tabular ? 1 : 0;
}
