// The Split / Merge Datasets wizard; see split_merge_dialog.h.
#include "tabular/ui/splitmerge/split_merge_dialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "tabular/datasets/dataset_split_merge.h"
#include "tabular/ui/wizard_run.h"
#include "view/ui/editor_canvas.h"

namespace {

const char16_t* const kOpenPatterns =
    u"All files (*)|*|CSV files (*.csv)|*.csv|TSV files (*.tsv)|*.tsv|CSV / text (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt";
const char16_t* const kSavePatterns = u"CSV files (*.csv)|*.csv|TSV files (*.tsv)|*.tsv|All files (*)|*";
const char16_t* const kReady = u"Configure parameters and click 'Start Operation' to execute streaming processing.";
// Least time between two progress events, so at most about ten a second reach the GUI loop.
constexpr int64_t kProgressEveryMs = 100;

// One operation: the worker and the wizard share it; the wizard reads the result only after the
// worker's last event.
struct SplitMergeJob {
  bool merge = false;
  SplitOptions splitOptions;
  SplitResult splitResult;
  MergeOptions mergeOptions;
  MergeResult mergeResult;
  // Set by RequestClose on the GUI thread or by PostProgress on the worker; the dataset functions
  // get its address.
  std::atomic<int64_t> cancel{0};
  // Copied at the start so that the worker never reads g_c, which belongs to the GUI thread.
  int window = -1;
  int64_t inputBytes = 0;  // for the percent
  // Set only while RunJob works; through it PostProgress sees the shutdown request.
  WorkerHandle* worker = nullptr;
  // Touched by the worker alone, so it needs no lock.
  std::chrono::steady_clock::time_point lastPost{};
};

// A row of the result list, already formatted, so the list provider only hands out strings while
// drawing.
struct ResultRow {
  std::u16string path, lines, bytes;
};

// The wizard's state outside its gadgets, GUI thread only. Build starts from a fresh one and the
// dialog drops it again on closing. `sources` runs parallel to the source list gadget, index for
// index.
struct DialogState {
  EditorSession* session = nullptr;
  // `running` lasts from a started worker to its last event; `quit` ends the modal loop at the
  // next handled event.
  int running = 0, quit = 0;
  std::u16string proposal;  // the output folder the wizard proposed
  std::vector<std::u16string> sources;
  std::vector<ResultRow> results;
  std::shared_ptr<SplitMergeJob> job;
};

// File-wide state, so one wizard can exist at a time.
SplitMergeDialogControls g_c;
DialogState g_state;
std::function<void(int)> g_probe;

std::u16string Dec(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }
// Takes the window from g_c, so g_c.window must be set before the first gadget is placed.
Ui::Place At(int x, int y, int w, int h, int parent = -1) { return Ui::Place{g_c.window, parent, x, y, w, h}; }
void Status(const std::u16string& text) { Ui::SetGadgetText(g_c.status, text); }
bool MergeMode() { return Ui::GetGadgetState(g_c.mergeMode) != 0; }

// "/data/a.csv" gives "/data/split_out"; a bare "a.csv" or an empty path has no slash and gives
// "./split_out".
std::u16string ProposedOutputFolder(const std::u16string& inputPath) {
  const size_t slash = inputPath.find_last_of(u'/');
  if (slash == std::u16string::npos) return u"./split_out";
  return inputPath.substr(0, slash) + u"/split_out";
}

std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// 0 when the file cannot be read by stat; a total of 0 then keeps the percent at 0 rather than
// dividing by it.
int64_t FileBytes(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

// The item index is passed on unchanged as headerMode (0 auto, 1 always, 2 none), so the order of
// these items is part of the options' meaning.
int HeaderCombo(int x, int y, int parent) {
  const int combo = Ui::ComboBoxGadget(Ui::Any, At(x, y, 230, 24, parent));
  Ui::AddGadgetItem(combo, -1, u"Auto (preserve for CSV/TSV)");
  Ui::AddGadgetItem(combo, -1, u"Always write header");
  Ui::AddGadgetItem(combo, -1, u"No header");
  Ui::SetGadgetState(combo, 0);
  return combo;
}

void BuildFilesPage(int tab) {
  const int modes = Ui::ContainerGadget(Ui::Any, At(10, 8, 595, 26, tab));
  g_c.splitMode = Ui::OptionGadget(Ui::Any, At(0, 2, 200, 22, modes), u"Split Dataset");
  g_c.mergeMode = Ui::OptionGadget(Ui::Any, At(210, 2, 200, 22, modes), u"Merge Datasets");
  Ui::SetGadgetState(g_c.splitMode, 1);
  Ui::TextGadget(Ui::Any, At(10, 44, 480, 18, tab), u"Input File:");
  g_c.input = Ui::StringGadget(Ui::Any, At(10, 64, 480, 24, tab), u"");
  g_c.inputBrowse = Ui::ButtonGadget(Ui::Any, At(500, 64, 100, 24, tab), u"Browse...");
  Ui::TextGadget(Ui::Any, At(10, 96, 480, 18, tab), u"Output Directory:");
  g_c.outputDir = Ui::StringGadget(Ui::Any, At(10, 116, 480, 24, tab), u"");
  g_c.outputDirBrowse = Ui::ButtonGadget(Ui::Any, At(500, 116, 100, 24, tab), u"Browse...");
  Ui::TextGadget(Ui::Any, At(10, 152, 480, 18, tab), u"Source Files to Merge:");
  g_c.sources = Ui::ListViewGadget(Ui::Any, At(10, 172, 480, 150, tab));
  g_c.addFiles = Ui::ButtonGadget(Ui::Any, At(500, 172, 100, 24, tab), u"Add Files...");
  g_c.remove = Ui::ButtonGadget(Ui::Any, At(500, 202, 100, 24, tab), u"Remove");
  g_c.clearAll = Ui::ButtonGadget(Ui::Any, At(500, 232, 100, 24, tab), u"Clear All");
  Ui::TextGadget(Ui::Any, At(10, 334, 480, 18, tab), u"Merged Output File:");
  g_c.mergedOutput = Ui::StringGadget(Ui::Any, At(10, 354, 480, 24, tab), u"");
  g_c.mergedOutputBrowse = Ui::ButtonGadget(Ui::Any, At(500, 354, 100, 24, tab), u"Browse...");
}

// "&&" in a tab or frame title shows one "&" (the toolkit reads a single one as a mnemonic).
void BuildOptionsPage(int tab) {
  // The number fields start as plain text and are read only in Start, through ReadIntegerField;
  // nothing checks them while the user types.
  Ui::FrameGadget(Ui::Any, At(10, 6, 595, 190, tab), u"Split Mode && Parameters");
  const int split = Ui::ContainerGadget(Ui::Any, At(20, 28, 575, 96, tab));
  g_c.byLines = Ui::OptionGadget(Ui::Any, At(0, 2, 220, 22, split), u"By line count (rows):");
  g_c.lines = Ui::StringGadget(Ui::Any, At(230, 0, 120, 24, split), u"10000");
  g_c.bySize = Ui::OptionGadget(Ui::Any, At(0, 34, 220, 22, split), u"By approximate size (MB):");
  g_c.size = Ui::StringGadget(Ui::Any, At(230, 32, 120, 24, split), u"50");
  g_c.byColumn = Ui::OptionGadget(Ui::Any, At(0, 66, 220, 22, split), u"By distinct column value:");
  g_c.column = Ui::StringGadget(Ui::Any, At(230, 64, 200, 24, split), u"");
  Ui::SetGadgetState(g_c.byLines, 1);
  Ui::TextGadget(Ui::Any, At(20, 140, 100, 18, tab), u"Header mode:");
  g_c.splitHeader = HeaderCombo(120, 136, tab);
  Ui::TextGadget(Ui::Any, At(370, 140, 70, 18, tab), u"Delimiter:");
  g_c.splitDelimiter = Ui::StringGadget(Ui::Any, At(440, 136, 60, 24, tab), u",");

  Ui::FrameGadget(Ui::Any, At(10, 206, 595, 190, tab), u"Merge Mode && Schema Handling");
  const int merge = Ui::ContainerGadget(Ui::Any, At(20, 228, 575, 90, tab));
  g_c.strict = Ui::OptionGadget(Ui::Any, At(0, 2, 500, 22, merge), u"Strict Schema (verify identical columns)");
  g_c.unionSchema = Ui::OptionGadget(Ui::Any, At(0, 32, 500, 22, merge), u"Union Schema (combine disparate columns)");
  g_c.raw = Ui::OptionGadget(Ui::Any, At(0, 62, 500, 22, merge), u"Raw Concatenation (stream binary blocks)");
  Ui::SetGadgetState(g_c.strict, 1);
  Ui::TextGadget(Ui::Any, At(20, 340, 100, 18, tab), u"Header mode:");
  g_c.mergeHeader = HeaderCombo(120, 336, tab);
  Ui::TextGadget(Ui::Any, At(370, 340, 70, 18, tab), u"Delimiter:");
  g_c.mergeDelimiter = Ui::StringGadget(Ui::Any, At(440, 336, 60, 24, tab), u",");
}

void BuildRunPage(int tab) {
  g_c.summary = Ui::TextGadget(Ui::Any, At(10, 10, 595, 36, tab), kReady, Ui::Text_Wrap);
  g_c.progress = Ui::ProgressBarGadget(Ui::Any, At(10, 52, 595, 20, tab), 0, 100);
  g_c.status = Ui::TextGadget(Ui::Any, At(10, 80, 595, 36, tab), u"Ready.", Ui::Text_Wrap);
  g_c.results = Ui::VirtualListGadget(Ui::Any, At(10, 122, 595, 270, tab), {u"Output File", u"Lines", u"Bytes"},
                                      {340, 110, 120});
  // The provider reads g_state.results at the moment of the call instead of holding a copy. A row
  // outside the vector gives an empty cell, so a row count that is briefly out of step with the
  // vector cannot read past its end.
  Ui::SetVirtualListProvider(g_c.results, [](int64_t row, int column) -> std::u16string {
    if (row < 0 || row >= int64_t(g_state.results.size())) return u"";
    const ResultRow& r = g_state.results[size_t(row)];
    return column == 0 ? r.path : column == 1 ? r.lines : r.bytes;
  });
}

// The list knows only a row count, so this must follow each change of g_state.results.
void ShowResults() { Ui::SetVirtualListRowCount(g_c.results, int64_t(g_state.results.size())); }

// Disables the controls of the mode that is not chosen. Their contents stay, so switching back
// finds the earlier paths and sources again.
void ApplyMode() {
  const bool merge = MergeMode();
  for (const int g : {g_c.input, g_c.inputBrowse, g_c.outputDir, g_c.outputDirBrowse}) Ui::DisableGadget(g, merge);
  for (const int g : {g_c.sources, g_c.addFiles, g_c.remove, g_c.clearAll, g_c.mergedOutput, g_c.mergedOutputBrowse})
    Ui::DisableGadget(g, !merge);
}

// Back is locked during an operation, while Start needs both the run page and no running
// operation. The page is read from the panel each time, since its tabs can change it too.
void UpdateButtons() {
  const int64_t page = Ui::GetGadgetState(g_c.panel);
  Ui::DisableGadget(g_c.back, page <= 0 || g_state.running);
  Ui::DisableGadget(g_c.next, page >= 2);
  Ui::DisableGadget(g_c.start, page != 2 || g_state.running);
}

// The summary is a snapshot of the fields taken on arrival; Start reads the fields again for
// itself.
void EnterRunPage() {
  if (MergeMode()) {
    Ui::SetGadgetText(g_c.summary, u"Merge Mode: " + Dec(int64_t(g_state.sources.size())) + u" files to '" +
                                       FileNameOf(Ui::GetGadgetText(g_c.mergedOutput)) + u"'");
  } else {
    Ui::SetGadgetText(g_c.summary, u"Split Mode: Input='" + FileNameOf(Ui::GetGadgetText(g_c.input)) +
                                       u"', Output Directory='" + Ui::GetGadgetText(g_c.outputDir) + u"'");
  }
}

// ---- the worker ----

void PostProgress(SplitMergeJob* job, int64_t bytes) {
  if (job->worker && job->worker->cancel.load()) job->cancel.store(1);  // the program is shutting down
  const auto now = std::chrono::steady_clock::now();
  // The throttle comes after the shutdown check, so a shutdown is noticed on each call, even one
  // that posts nothing.
  if (now - job->lastPost < std::chrono::milliseconds(kProgressEveryMs)) return;
  job->lastPost = now;
  // 50 of 200 bytes give 25. The value stops at 99, so the bar reaches 100 only when OnSplitDone
  // or OnMergeDone has seen a success.
  const int64_t percent = job->inputBytes > 0 ? std::min<int64_t>(99, bytes * 100 / job->inputBytes) : 0;
  Ui::PostEvent(Event_SplitMergeProgress, job->window, 0, intptr_t(percent));
}

// Body of the worker thread. The caller's shared pointer keeps the job alive throughout, even if
// the wizard has already let go of it, which is why the raw pointer can be passed as the
// callback's user data.
void RunJob(const std::shared_ptr<SplitMergeJob>& job, WorkerHandle& handle) {
  job->worker = &handle;
  if (G_SplitMergeWorkerHold) G_SplitMergeWorkerHold();
  const DatasetProgress progress = [](int64_t, int64_t, int64_t bytes, void* user) {
    PostProgress(static_cast<SplitMergeJob*>(user), bytes);
  };
  if (job->merge) MergeDatasets(job->mergeOptions, progress, &job->cancel, &job->mergeResult, job.get());
  else SplitDataset(job->splitOptions, progress, &job->cancel, &job->splitResult, job.get());
  job->worker = nullptr;
  // Only the cancel flag makes an event a canceled one. An operation that failed by itself posts
  // the Done event, and the handler finds the failure in the result's success field.
  const bool canceled = job->cancel.load() != 0;
  const int id = job->merge ? (canceled ? Event_MergeDatasetsCanceled : Event_MergeDatasetsDone)
                            : (canceled ? Event_SplitDatasetCanceled : Event_SplitDatasetDone);
  // The last step on the job: once this is posted the GUI thread may read the results. The address
  // tells OnWorkerEvent which job has ended.
  Ui::PostEvent(id, job->window, 0, reinterpret_cast<intptr_t>(job.get()));
}

// ---- running ----

void Start() {
  auto job = std::make_shared<SplitMergeJob>();
  job->window = g_c.window;
  job->merge = MergeMode();
  if (job->merge) {
    MergeOptions& o = job->mergeOptions;
    for (const std::u16string& path : g_state.sources) {
      o.inputList.push_back(Utf16ToUtf8(path));
      // The sizes of all sources are summed, since a merge's percent runs over the whole list:
      // files of 100 and 300 bytes make 400 the total.
      job->inputBytes += FileBytes(o.inputList.back());
    }
    o.outputPath = Utf16ToUtf8(Ui::GetGadgetText(g_c.mergedOutput));
    o.schemaMode = Ui::GetGadgetState(g_c.unionSchema) ? "union" : Ui::GetGadgetState(g_c.raw) ? "raw" : "strict";
    // A combo box with nothing chosen can report a negative state; it counts as item 0, auto.
    o.headerMode = std::max<int64_t>(0, Ui::GetGadgetState(g_c.mergeHeader));
    o.delimiter = Utf16ToUtf8(Ui::GetGadgetText(g_c.mergeDelimiter));
  } else {
    SplitOptions& o = job->splitOptions;
    o.inputPath = Utf16ToUtf8(Ui::GetGadgetText(g_c.input));
    o.outputDir = Utf16ToUtf8(Ui::GetGadgetText(g_c.outputDir));
    // Only the chosen way of splitting is filled in; the other two keep the defaults of
    // SplitOptions. Line count is the fallback when neither of the others is set.
    if (Ui::GetGadgetState(g_c.bySize)) o.sizePerPartMb = ReadIntegerField(Ui::GetGadgetText(g_c.size));
    else if (Ui::GetGadgetState(g_c.byColumn)) o.column = Utf16ToUtf8(Ui::GetGadgetText(g_c.column));
    else o.linesPerPart = ReadIntegerField(Ui::GetGadgetText(g_c.lines));
    o.headerMode = std::max<int64_t>(0, Ui::GetGadgetState(g_c.splitHeader));
    o.delimiter = Utf16ToUtf8(Ui::GetGadgetText(g_c.splitDelimiter));
    job->inputBytes = FileBytes(o.inputPath);
  }
  // The handlers for a finished operation append rows, so those of an earlier run must go first.
  g_state.results.clear();
  ShowResults();
  Ui::SetGadgetState(g_c.progress, 0);
  // Finished turned the label into "Close" after an earlier run; the button can now cancel again.
  Ui::SetGadgetText(g_c.cancel, u"Cancel");
  ReapFinishedWorkers();  // an earlier operation's thread, long gone
  // The lambda holds its own shared pointer to the job, so the worker's copy does not depend on
  // g_state.
  if (!StartRegisteredWorker([job](WorkerHandle& handle) { RunJob(job, handle); })) {
    Status(u"Could not start the operation.");
    return;
  }
  // Set only after the start succeeded. A very quick worker loses nothing: its event is handled by
  // the loop on this same thread, after Start has returned.
  g_state.job = job;
  g_state.running = 1;
  Status(job->merge ? u"Merging datasets in progress..." : u"Splitting dataset in progress...");
}

// Drops the wizard's reference to the job, so a caller that still needs the results must hold its
// own.
void Finished() {
  g_state.running = 0;
  g_state.job.reset();
  Ui::SetGadgetText(g_c.cancel, u"Close");
}

// A failure leaves the result list empty, as Start cleared it; a success adds one row per part
// file.
void OnSplitDone(const SplitResult& r) {
  if (!r.success) {
    Ui::SetGadgetState(g_c.progress, 0);
    Status(u"Split failed: " + Utf8ToUtf16(r.errorMessage));
    return;
  }
  Ui::SetGadgetState(g_c.progress, 100);
  Status(u"Split complete: created " + Dec(int64_t(r.files.size())) + u" files (" + Dec(r.totalLines) +
         u" lines) in " + Dec(r.elapsedMs) + u" ms.");
  for (const SplitPartFile& f : r.files) g_state.results.push_back({Utf8ToUtf16(f.path), Dec(f.lines), Dec(f.bytes)});
  ShowResults();
}

// A merge yields one file, so it adds a single row, whose path comes from the options because the
// job wrote where it was told.
void OnMergeDone(const MergeOptions& o, const MergeResult& r) {
  if (!r.success) {
    Ui::SetGadgetState(g_c.progress, 0);
    Status(u"Merge failed: " + Utf8ToUtf16(r.errorMessage));
    return;
  }
  Ui::SetGadgetState(g_c.progress, 100);
  Status(u"Merge complete: merged " + Dec(r.files) + u" files (" + Dec(r.totalLines) + u" rows) in " +
         Dec(r.elapsedMs) + u" ms.");
  g_state.results.push_back({Utf8ToUtf16(o.outputPath), Dec(r.totalLines), Dec(r.totalBytes)});
  ShowResults();
}

void OnWorkerEvent(const Ui::UiEvent& e) {
  if (e.kind == Event_SplitMergeProgress) {
    // Progress carries a percent and no job address, so the running flag is what drops a report
    // arriving after the end.
    if (g_state.running) Ui::SetGadgetState(g_c.progress, int64_t(e.data));
    return;
  }
  // An ending counts only when its address is that of the current job; without a job each one is
  // ignored.
  if (!g_state.job || e.data != reinterpret_cast<intptr_t>(g_state.job.get())) return;
  // This copy keeps the job alive past Finished, which resets g_state.job before the results are
  // read.
  const std::shared_ptr<SplitMergeJob> job = g_state.job;
  Finished();
  switch (e.kind) {
    case Event_SplitDatasetDone: return OnSplitDone(job->splitResult);
    case Event_MergeDatasetsDone: return OnMergeDone(job->mergeOptions, job->mergeResult);
    case Event_SplitDatasetCanceled: return Status(u"Operation canceled. Partial files cleaned up.");
    default: return Status(u"Operation canceled. Partial output cleaned up.");
  }
}

// Serves the Cancel/Close button and the window's close box alike. During an operation it only
// asks the worker to stop and leaves the window open; the canceled event then ends the run, and a
// further request closes the wizard.
void RequestClose() {
  if (!g_state.running) {
    g_state.quit = 1;
  } else if (g_state.job) {
    g_state.job->cancel.store(1);
    Status(u"Canceling operation...");
  }
}

// ---- the controls ----

void BrowseInput() {
  const std::u16string path = Ui::OpenFileRequester(u"Select Input File to Split", Ui::GetGadgetText(g_c.input),
                                                    kOpenPatterns);
  if (path.empty()) return;
  Ui::SetGadgetText(g_c.input, path);
  const std::u16string folder = Ui::GetGadgetText(g_c.outputDir);
  // The output folder follows the input only while it is empty or still the wizard's own proposal.
  // After "/a/x.csv" proposed "/a/split_out", choosing "/b/y.csv" changes it to "/b/split_out",
  // but a folder the user typed stays.
  if (folder.empty() || folder == g_state.proposal) {
    g_state.proposal = ProposedOutputFolder(path);
    Ui::SetGadgetText(g_c.outputDir, g_state.proposal);
  }
}

void BrowseOutputDir() {
  const std::u16string folder =
      Ui::PathRequester(u"Select Output Directory for Split Chunks", Ui::GetGadgetText(g_c.outputDir));
  if (!folder.empty()) Ui::SetGadgetText(g_c.outputDir, folder);
}

// Appends to the vector and the list gadget together to keep their indexes equal. Canceling adds
// nothing, and a file chosen twice is listed twice; the order is the one handed to the merge.
void AddFiles() {
  for (const std::u16string& path : Ui::OpenFilesRequester(u"Select Files to Merge", u"", kOpenPatterns)) {
    g_state.sources.push_back(path);
    Ui::AddGadgetItem(g_c.sources, -1, path);
  }
}

void RemoveSelected() {
  const int64_t item = Ui::GetGadgetState(g_c.sources);
  // With no selection the state is outside the list, and nothing is removed.
  if (item < 0 || item >= int64_t(g_state.sources.size())) return;
  g_state.sources.erase(g_state.sources.begin() + item);
  Ui::RemoveGadgetItem(g_c.sources, int(item));
}

void ClearSources() {
  g_state.sources.clear();
  Ui::ClearGadgetItems(g_c.sources);
}

void BrowseMergedOutput() {
  const std::u16string path =
      Ui::SaveFileRequester(u"Select Merged Output File", Ui::GetGadgetText(g_c.mergedOutput), kSavePatterns);
  if (!path.empty()) Ui::SetGadgetText(g_c.mergedOutput, path);
}

void Move(int delta) {
  const int64_t page = Ui::GetGadgetState(g_c.panel);
  // The target stays within the three pages: Back on page 0 gives -1, clamped to 0, and the next
  // line returns.
  const int64_t to = std::clamp<int64_t>(page + delta, 0, 2);
  if (to == page) return;
  Ui::SetGadgetState(g_c.panel, to);
  // The summary is rebuilt when Next arrives at the run page, after the options before it were
  // set.
  if (to == 2 && delta > 0) EnterRunPage();
}

void OnGadget(const Ui::UiEvent& e) {
  const int g = e.gadget;
  // Must come before the click test below, which would drop a plain state change.
  if (g == g_c.splitMode || g == g_c.mergeMode) return ApplyMode();  // a click or a state change
  if (e.type != Ui::TypeLeftClick) return;
  if (g == g_c.cancel) return RequestClose();
  if (g == g_c.back) return Move(-1);
  if (g == g_c.next) return Move(1);
  if (g == g_c.start) {
    // The button's disabled state is not relied on alone; a second job must not replace the one
    // still running.
    if (!g_state.running && Ui::GetGadgetState(g_c.panel) == 2) Start();
    return;
  }
  // Cancel, Back and Next are handled above this line, so they still respond during an operation.
  if (g_state.running) return;  // the options of a running operation stay as they are
  if (g == g_c.inputBrowse) BrowseInput();
  else if (g == g_c.outputDirBrowse) BrowseOutputDir();
  else if (g == g_c.addFiles) AddFiles();
  else if (g == g_c.remove) RemoveSelected();
  else if (g == g_c.clearAll) ClearSources();
  else if (g == g_c.mergedOutputBrowse) BrowseMergedOutput();
}

int OnEvent(const Ui::UiEvent& e) {
  if (e.kind == Ui::Ev_CloseWindow && e.window == g_c.window) RequestClose();
  else if (e.kind >= Event_SplitDatasetDone && e.kind <= Event_MergeDatasetsCanceled && e.window == g_c.window)
    OnWorkerEvent(e);
  else if (e.kind == Ui::Ev_Gadget && e.window == g_c.window) OnGadget(e);
  // Runs after every event, whatever it was, so a page changed by a tab click or an operation that
  // just ended shows in the buttons at once.
  UpdateButtons();
  return g_state.quit ? Ui::Modal_End : Ui::Modal_Continue;
}

// Makes the window and its three pages; false when the window cannot be opened, before any gadget
// is made. A null session is allowed and leaves the input field empty.
bool Build(EditorSession* session) {
  // Both are reset first, so no gadget number, source or job from an earlier run remains.
  g_c = SplitMergeDialogControls{};
  g_state = DialogState{};
  g_state.session = session;
  // The editor's main window owns the dialog when it exists; otherwise the dialog stands without
  // an owner.
  const int owner = Ui::IsWindow(kEditorMainWindow) ? kEditorMainWindow : -1;
  g_c.window = Ui::OpenWindow(Ui::Any, 0, 0, 640, 500, u"Split / Merge Datasets",
                              Ui::Window_ScreenCentered | Ui::Window_Tool | Ui::Window_Dialog, owner);
  if (g_c.window < 0) return false;
  g_c.panel = Ui::PanelGadget(Ui::Any, At(10, 10, 620, 435));
  BuildFilesPage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"1. Mode && Files"));
  BuildOptionsPage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"2. Options"));
  BuildRunPage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"3. Run && Progress"));
  g_c.back = Ui::ButtonGadget(Ui::Any, At(10, 455, 90, 28), u"< Back");
  g_c.next = Ui::ButtonGadget(Ui::Any, At(105, 455, 90, 28), u"Next >");
  g_c.start = Ui::ButtonGadget(Ui::Any, At(415, 455, 110, 28), u"Start Operation");
  g_c.cancel = Ui::ButtonGadget(Ui::Any, At(530, 455, 100, 28), u"Cancel");
  const std::u16string path = session ? Utf8ToUtf16(session->path) : u"";
  Ui::SetGadgetText(g_c.input, path);
  // Remembered as the proposal, so the first Browse may still replace it.
  g_state.proposal = ProposedOutputFolder(path);
  Ui::SetGadgetText(g_c.outputDir, g_state.proposal);
  Ui::SetGadgetState(g_c.panel, 0);
  UpdateButtons();
  return true;
}

}  // namespace

// Reads a leading integer and ignores what follows it: " -12 rows" gives -12 and "1.5" gives 1.
// After the sign, "$" selects hexadecimal and "%" binary, so "$1F" gives 31 and "%101" gives 5.
// Text without a leading digit gives 0.
int64_t ReadIntegerField(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int base = 10;
  if (i < text.size() && (text[i] == u'$' || text[i] == u'%')) base = text[i++] == u'$' ? 16 : 2;
  // Unsigned, because overflow is defined there and would not be in a signed integer.
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    // The first character that is no digit of the base ends the number, so "%102" stops at the 2
    // and gives 2.
    if (digit < 0 || digit >= base) break;
    value = value * uint64_t(base) + uint64_t(digit);  // wraps like the 64-bit integer it is
  }
  // Negation also happens in unsigned arithmetic, which has no overflow even for the lowest 64-bit
  // value.
  return negative ? int64_t(0 - value) : int64_t(value);
}

// A reference to the live controls, not a copy: its values change when the dialog opens and are
// reset when it closes.
const SplitMergeDialogControls& SplitMergeDialogGadgets() { return g_c; }
// The probe outlives a run; each dialog hands the current one to its loop when it starts.
void SetSplitMergeDialogProbe(std::function<void(int window)> probe) { g_probe = std::move(probe); }

// Returns 0 only when the window could not be opened; 1 says that the wizard ran, not that an
// operation succeeded.
int SplitMergeDatasetsDialog(EditorSession* session) {
  if (!Build(session)) return 0;
  RunWizardWindow(WizardRun{g_c.window, OnEvent, [] { return !g_state.quit; }, g_probe});
  // Cleared only after the loop has returned, since OnEvent and the list provider read both until
  // then.
  g_state = DialogState{};
  g_c = SplitMergeDialogControls{};
  return 1;
}
