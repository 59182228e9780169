// The Join Files wizard; see csv_join_wizard.h.
#include "tabular/ui/join/csv_join_wizard.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/join/csv_join_job.h"
#include "tabular/join/csv_table_peek.h"
#include "tabular/ui/csv_column_combo.h"
#include "tabular/ui/csv_column_preview.h"
#include "tabular/ui/join/join_result_tab.h"
#include "tabular/ui/wizard_run.h"
#include "view/ui/editor_canvas.h"

namespace {

// Compared with the left file's estimated row count before a run. The question in CopyCli spells
// out the same number as text, so the two have to change together.
constexpr int64_t kEstimateLimit = 5000000;
const char16_t* const kFilePatterns = u"CSV / text (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt|All files (*)|*";
const char16_t* const kTooLarge = u"Result too large (exceeds the safety limit). Narrow the join and try again.";

// The controls of the one open wizard. The helpers below read it directly, so it must be filled
// before they are used.
CsvJoinWizardControls g_c;

// The wizard's progress: running lasts from a started join to its end event, canceling means that
// a stop was requested, closing ends the modal loop, and succeeded is what CsvJoinWizard returns.
struct WizardState {
  // Its address identifies the hash join's events, so the job must not be replaced while a join
  // runs.
  std::unique_ptr<CsvJoinJob> job;
  std::unique_ptr<CsvJoinEngineRun> engineRun;  // the command line's road, while it is the one running
  int running = 0, canceling = 0, closing = 0, succeeded = 0;
  EditorSession* session = nullptr;  // the active tab when the wizard opened
};
WizardState g_state;
std::function<void(int)> g_probe;

std::u16string Dec(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }
// Needs an open window in the control set. With a parent tab or container, the position counts
// from that parent's corner.
Ui::Place At(int x, int y, int w, int h, int parent = -1) { return Ui::Place{g_c.window, parent, x, y, w, h}; }
void Status(const std::u16string& text) { Ui::SetGadgetText(g_c.status, text); }

std::u16string Summary(const CsvTableInfo& info) {
  return u"Columns: " + Dec(info.columnCount) + u"   ~Rows: " + Dec(info.estimatedRowCount) + u" (estimated)";
}

void BuildSourcesPage(int tab) {
  Ui::TextGadget(Ui::Any, At(10, 10, 495, 18, tab), u"Left CSV file (base table):");
  g_c.leftPath = Ui::StringGadget(Ui::Any, At(10, 30, 400, 24, tab), u"");
  g_c.leftBrowse = Ui::ButtonGadget(Ui::Any, At(420, 30, 85, 24, tab), u"Browse...");
  g_c.leftSummary = Ui::TextGadget(Ui::Any, At(10, 60, 495, 18, tab), u"");
  Ui::TextGadget(Ui::Any, At(10, 100, 495, 18, tab), u"Right CSV file (table to join):");
  g_c.rightPath = Ui::StringGadget(Ui::Any, At(10, 120, 400, 24, tab), u"");
  g_c.rightBrowse = Ui::ButtonGadget(Ui::Any, At(420, 120, 85, 24, tab), u"Browse...");
  g_c.rightSummary = Ui::TextGadget(Ui::Any, At(10, 150, 495, 18, tab), u"");
}

void BuildKeysPage(int tab) {
  Ui::TextGadget(Ui::Any, At(10, 10, 250, 18, tab), u"Left key column:");
  g_c.leftKey = Ui::ComboBoxGadget(Ui::Any, At(10, 30, 250, 26, tab));
  Ui::TextGadget(Ui::Any, At(265, 10, 245, 18, tab), u"Right key column:");
  g_c.rightKey = Ui::ComboBoxGadget(Ui::Any, At(265, 30, 245, 26, tab));
  g_c.keyNote = Ui::TextGadget(Ui::Any, At(10, 64, 495, 18, tab), u"");
  Ui::TextGadget(Ui::Any, At(10, 92, 495, 18, tab), u"Preview (first 3 values):");
  g_c.leftValues = Ui::ListViewGadget(Ui::Any, At(10, 112, 250, 110, tab));
  g_c.rightValues = Ui::ListViewGadget(Ui::Any, At(265, 112, 245, 110, tab));
}

// Inner join and automatic suffixes are the initial choices. The suffix fields stay editable with
// automatic suffixes, but Run then ignores their text.
void BuildTypePage(int tab) {
  g_c.inner = Ui::OptionGadget(Ui::Any, At(10, 8, 495, 22, tab), u"Inner join (only rows matching in both files)");
  g_c.left = Ui::OptionGadget(Ui::Any, At(10, 32, 495, 22, tab),
                              u"Left join (all left rows; right columns blank when no match)");
  g_c.right = Ui::OptionGadget(Ui::Any, At(10, 56, 495, 22, tab),
                               u"Right join (all right rows; left columns blank when no match)");
  g_c.full = Ui::OptionGadget(Ui::Any, At(10, 80, 495, 22, tab), u"Full outer join (all rows from both files)");
  Ui::SetGadgetState(g_c.inner, 1);
  Ui::TextGadget(Ui::Any, At(10, 116, 495, 18, tab), u"Column-name collisions (columns present in both files):");
  g_c.collisions = Ui::TextGadget(Ui::Any, At(10, 136, 495, 36, tab), u"", Ui::Text_Wrap);
  // A group of its own: the options of one parent are one group.
  const int suffixGroup = Ui::ContainerGadget(Ui::Any, At(10, 178, 495, 26, tab));
  g_c.suffixAuto = Ui::OptionGadget(Ui::Any, At(0, 2, 200, 22, suffixGroup), u"Suffix automatically");
  g_c.suffixCustom = Ui::OptionGadget(Ui::Any, At(210, 2, 200, 22, suffixGroup), u"Custom suffixes");
  Ui::SetGadgetState(g_c.suffixAuto, 1);
  Ui::TextGadget(Ui::Any, At(10, 214, 150, 18, tab), u"Left suffix / Right suffix:");
  g_c.leftSuffix = Ui::StringGadget(Ui::Any, At(165, 211, 120, 24, tab), u"_left");
  g_c.rightSuffix = Ui::StringGadget(Ui::Any, At(295, 211, 120, 24, tab), u"_right");
}

void BuildRunPage(int tab) {
  g_c.estimate = Ui::TextGadget(Ui::Any, At(10, 10, 495, 36, tab), u"", Ui::Text_Wrap);
  g_c.secondLine = Ui::TextGadget(Ui::Any, At(10, 50, 495, 18, tab), u"");
  g_c.progress = Ui::ProgressBarGadget(Ui::Any, At(10, 76, 495, 20, tab), 0, 100);
  g_c.status = Ui::TextGadget(Ui::Any, At(10, 104, 495, 54, tab), u"", Ui::Text_Wrap);
}

// Valid from Build until CsvJoinWizard resets the state.
CsvJoinJob& Job() { return *g_state.job; }

// Inner is the fallback, so a group without a selected option also means an inner join.
int64_t SelectedJoinType() {
  if (Ui::GetGadgetState(g_c.left)) return CsvJoin_Left;
  if (Ui::GetGadgetState(g_c.right)) return CsvJoin_Right;
  if (Ui::GetGadgetState(g_c.full)) return CsvJoin_Full;
  return CsvJoin_Inner;
}

// No selection (-1) counts as the first column, so the job gets no negative key index.
int64_t Selected(int combo) {
  const int64_t item = Ui::GetGadgetState(combo);
  return item < 0 ? 0 : item;
}

// The combos list the columns in table order, so the selected index is used directly as the
// column. The name comparison is exact: "ID" and "id" do not bring up the note.
void FillValuePreviews() {
  FillColumnPreviewList(&Job().left, Ui::GetGadgetState(g_c.leftKey), g_c.leftValues);
  FillColumnPreviewList(&Job().right, Ui::GetGadgetState(g_c.rightKey), g_c.rightValues);
  const std::u16string leftKey = Ui::GetGadgetText(g_c.leftKey);
  Ui::SetGadgetText(g_c.keyNote, !leftKey.empty() && leftKey == Ui::GetGadgetText(g_c.rightKey)
                                     ? u"Matching column names selected on both sides."
                                     : u"");
}

// Reads one side's columns, row estimate and preview lines into the job. A failure shows only in
// the summary line here; NextPage later refuses a side without columns.
void Peek(bool left, const std::u16string& path) {
  CsvTableInfo& info = left ? Job().left : Job().right;
  const int summary = left ? g_c.leftSummary : g_c.rightSummary;
  Ui::SetGadgetText(summary, CsvPeekFile(Utf16ToUtf8(path), &info, 5) ? Summary(info) : u"Could not read file.");
}

// Cancel and Copy CLI are left out on purpose, as Cancel has to work during a run. Disabling the
// panel keeps the key and type choices fixed meanwhile.
void EnableRunControls(bool enabled) {
  for (const int g : {g_c.panel, g_c.run, g_c.back, g_c.next}) Ui::DisableGadget(g, !enabled);
}

void UpdateNavigation() {
  // During a run EnableRunControls has disabled Back and Next; going on here would enable them
  // again after the next event.
  if (g_state.running || g_state.closing) return;
  const int64_t page = Ui::GetGadgetState(g_c.panel);
  Ui::DisableGadget(g_c.back, page <= 0);
  // Pages count from 0 to 3, and page 3 is the run page.
  Ui::DisableGadget(g_c.next, page >= 3);
}

void Warn(const std::u16string& title, const std::u16string& text, int icon = Ui::Msg_IconWarning) {
  Ui::MessageRequester(title, text, Ui::Msg_Ok | icon, g_c.window);
}

// Checks the current page, stores its choices in the job and fills what the next page shows, then
// moves on. The early returns leave the panel where it is.
void NextPage() {
  const int64_t page = Ui::GetGadgetState(g_c.panel);
  CsvJoinJob& job = Job();
  if (page == 0) {
    // A path typed into a field (not chosen with Browse) is read now.
    for (const bool left : {true, false}) {
      const std::u16string typed = Ui::GetGadgetText(left ? g_c.leftPath : g_c.rightPath);
      // The job keeps UTF-8 paths, so the typed text is converted before the comparison. A path
      // that equals the stored one is not read again.
      if (!typed.empty() && Utf16ToUtf8(typed) != (left ? job.left : job.right).path) Peek(left, typed);
    }
    // A side that was not chosen, or was read without any column, has a count below 1 and stops
    // here.
    if (job.left.columnCount < 1 || job.right.columnCount < 1)
      return Warn(u"Join CSV Files", u"Please select both a left and a right file first.", 0);
    // Refilling selects the first column again, so going back to the files and forward once more
    // drops an earlier key choice. The previews are filled afterwards because they read the
    // combos.
    FillCsvColumnCombo(&job.left, g_c.leftKey);
    FillCsvColumnCombo(&job.right, g_c.rightKey);
    FillValuePreviews();
  } else if (page == 1) {
    // The keys go into the job before the collision search, which is given that job.
    job.leftKey = Selected(g_c.leftKey);
    job.rightKey = Selected(g_c.rightKey);
    std::vector<std::u16string> names;
    const int64_t count = CsvJoin_FindColumnCollisions(&job, names);
    std::u16string text = u"No column-name collisions.";
    if (count > 0) {
      // Two names give, for example, "2 colliding column(s): name, date".
      text = Dec(count) + u" colliding column(s): ";
      for (size_t i = 0; i < names.size(); ++i) text += (i ? u", " : u"") + names[i];
    }
    Ui::SetGadgetText(g_c.collisions, text);
  } else if (page == 2) {
    job.joinType = SelectedJoinType();
    // The estimate is the left file's row estimate whatever the join type; a value below zero is
    // shown as 0.
    const int64_t rows = job.left.estimatedRowCount > 0 ? job.left.estimatedRowCount : 0;
    Ui::SetGadgetText(g_c.estimate, u"Estimated result: ~" + Dec(rows) + u" rows (estimated; actual may differ).");
    Ui::SetGadgetText(g_c.secondLine, u"");
    Status(u"");
    Ui::SetGadgetState(g_c.progress, 0);
    // Build disabled Run; passing this page is what first makes it available.
    Ui::DisableGadget(g_c.run, false);
  } else {
    // The last page has no next one, and an unexpected page number moves nothing.
    return;
  }
  Ui::SetGadgetState(g_c.panel, page + 1);
}

// The hash join of the wizard's own, files read on its worker; false when it could not start.
bool StartHashJoin() {
  CsvJoinJob& job = Job();
  // The worker's events have to reach this window, so it is set before the start.
  job.eventWindow = g_c.window;
  ReapFinishedWorkers();  // an earlier run's thread, long gone
  if (CsvStartJoinWorkerLoadingFiles(&job)) return true;
  EndBackgroundOp(job.token);
  return false;
}

// A side the engine reads as the wizard would: a file, or a tab whose text is the file's.
bool OnDiskAsShown(const CsvTableInfo& side) {
  if (!side.fromOpenTab) return true;
  // A tab with unsaved edits holds text that the file lacks, and an engine reading the file would
  // miss it. A tab that can no longer be found is refused as well.
  const EditorSession* tab = Document_Core::FindSessionByPath(side.path);
  return tab && !tab->stamp.modified;
}

// The result's header as the hash join names it, split into its names; empty when the engine
// cannot name its columns so (it takes names equal but for letter case for one).
std::vector<std::u16string> EngineColumnNames(const CsvJoinJob& job) {
  const std::u16string delimiter = u",";
  std::vector<std::u16string> names;
  CsvSplitLine(CsvJoin_BuildHeader(job.left, job.leftKey, job.right, job.rightKey, delimiter, u"_left", u"_right"),
               delimiter, names);
  // The folding is done on a copy, so the names returned keep their case. It covers the letters A
  // to Z only.
  std::vector<std::u16string> folded = names;
  for (std::u16string& name : folded)
    for (char16_t& c : name)
      if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  // Sorting brings equal names next to each other, which is what the duplicate search needs. "Id"
  // and "ID" both become "id" and empty the result.
  std::sort(folded.begin(), folded.end());
  if (std::adjacent_find(folded.begin(), folded.end()) != folded.end()) names.clear();
  return names;
}

// The command line's road, when it can give the wizard's result; false when it cannot or does
// not start (the caller then joins on its own).
bool StartEngineJoin(const std::u16string& leftKey, const std::u16string& rightKey) {
  const CsvJoinJob& job = Job();
  // Both sides must be readable from disk as shown; otherwise the caller's hash join takes over.
  if (!G_CsvJoinEngineSlots.start || !OnDiskAsShown(job.left) || !OnDiskAsShown(job.right)) return false;
  if (leftKey.empty() || rightKey.empty()) return false;
  std::vector<std::u16string> names = EngineColumnNames(job);
  // Files with 3 and 4 columns need 7 names. The empty list that stands for a name clash fails
  // this test too.
  if (int64_t(names.size()) != job.left.columnCount + job.right.columnCount) return false;
  auto run = std::make_unique<CsvJoinEngineRun>();
  run->leftPath = job.left.path;
  run->rightPath = job.right.path;
  run->leftKey = leftKey;
  run->rightKey = rightKey;
  run->joinType = job.joinType;
  run->columnNames = std::move(names);
  run->window = g_c.window;
  // The operation begins before the start because the run carries its token; a refused start ends
  // it again, and the caller can begin another join.
  run->token = BeginBackgroundOp(kOpCsvJoin);
  ReapFinishedWorkers();
  if (!G_CsvJoinEngineSlots.start(*run)) {
    EndBackgroundOp(run->token);
    return false;
  }
  // Moving the pointer keeps the run at the same address, which IsThisJob compares with the event
  // data.
  g_state.engineRun = std::move(run);
  return true;
}

// Stores the final choices, locks the controls and starts one join: the engine's if it can give
// the same result, else the hash join. It returns while the join is still working; OnDone or
// OnFailed finishes the run.
void Run() {
  CsvJoinJob& job = Job();
  // An estimate of 5000000 still passes, 5000001 is refused. The check applies to both kinds of
  // join.
  if (job.left.estimatedRowCount > kEstimateLimit)
    return Status(u"Estimated result too large (exceeds the safety limit). Narrow the join and try again.");
  // Read again, since the user may have gone back and changed a page after NextPage stored its
  // values.
  job.leftKey = Selected(g_c.leftKey);
  job.rightKey = Selected(g_c.rightKey);
  job.joinType = SelectedJoinType();
  // The key names as the files give them (the lists hold them unsuffixed): the engine finds its
  // columns by those.
  const std::u16string leftKeyName = Ui::GetGadgetText(g_c.leftKey);
  const std::u16string rightKeyName = Ui::GetGadgetText(g_c.rightKey);
  const bool automatic = Ui::GetGadgetState(g_c.suffixAuto) != 0;
  CsvJoin_ApplySuffixes(&job, automatic ? u"_left" : Ui::GetGadgetText(g_c.leftSuffix),
                        automatic ? u"_right" : Ui::GetGadgetText(g_c.rightSuffix));
  Ui::SetGadgetState(g_c.progress, 10);
  Status(u"Reading source rows...");
  EnableRunControls(false);
  Ui::BeginWaitCursor();
  // RunningToken and IsThisJob prefer an engine run when there is one, so an old one must be gone
  // before a hash join starts.
  g_state.engineRun.reset();
  // The hash join is tried only when the engine join did not start. If both fail, the cursor,
  // progress bar and controls are put back for another try.
  if (!StartEngineJoin(leftKeyName, rightKeyName) && !StartHashJoin()) {
    Ui::EndWaitCursor();
    Status(u"Could not start the join.");
    Ui::SetGadgetState(g_c.progress, 0);
    EnableRunControls(true);
    return;
  }
  // Set after the start without losing an event: the dialog's loop hands events to OnEvent only
  // after this function has returned.
  g_state.running = 1;
  g_state.canceling = 0;
}

int64_t RunningToken() { return g_state.engineRun ? g_state.engineRun->token : Job().token; }

// Must come before the engine run is freed, because the token to end may be stored in it.
void RunEnded() {
  g_state.running = 0;
  EndBackgroundOp(RunningToken());
  Ui::EndWaitCursor();
}

// Keeps the wizard open with its controls enabled, so the user can change something and run again.
void RunFailed(const std::u16string& text) {
  Status(text);
  Ui::SetGadgetState(g_c.progress, 0);
  EnableRunControls(true);
}

// The engine could not run the statement (no engine, a key name it reads otherwise): the
// wizard's own join answers instead.
void OnEngineRefused() {
  // The engine's token is ended before its run is freed. The running flag and the wait cursor stay
  // as they are, since the hash join carries on the same run for the user.
  EndBackgroundOp(g_state.engineRun->token);
  g_state.engineRun.reset();
  if (!StartHashJoin()) {
    RunEnded();
    RunFailed(u"Could not start the join.");
  }
}

void OnDone() {
  // Checked before RunEnded, so that a refused engine run can turn into a hash join without the
  // controls being enabled in between.
  if (g_state.engineRun && !g_state.engineRun->ok) return OnEngineRefused();
  RunEnded();
  Ui::SetGadgetState(g_c.progress, 100);
  // The engine run is kept, because CsvJoinWizard opens its result after the window has closed.
  if (g_state.engineRun) {
    g_state.succeeded = 1;
    g_state.closing = 1;
    return;
  }
  const CsvJoinResult& r = Job().result;
  // Only success closes the wizard; the error branches show their message and allow another try.
  if (r.ok) {
    g_state.succeeded = 1;
    g_state.closing = 1;
  } else if (r.errorCode == CsvJoinError_ResultTooLarge) {
    RunFailed(kTooLarge);
  } else if (r.errorCode == CsvJoinError_MissingInput) {
    RunFailed(u"Could not read one of the source files.");
  } else {
    RunFailed(u"Join failed (err=" + Dec(r.errorCode) + u").");
  }
}

void OnFailed() {
  RunEnded();
  g_state.engineRun.reset();
  // After a cancel in this wizard the window closes, as the user asked. A run that ended otherwise
  // leaves it open for a retry.
  if (g_state.canceling) g_state.closing = 1;
  else RunFailed(u"Join canceled. Try again.");
}

// Works from the fields on screen, not from the job, so it can be used on the first page before
// any key has been listed.
void CopyCli() {
  if (Ui::GetGadgetText(g_c.leftPath).empty() || Ui::GetGadgetText(g_c.rightPath).empty())
    return Warn(u"Join CLI Command", u"Please select both Left and Right CSV files first.");
  if (!G_CsvJoinCopyCliSlot) return Status(u"Copy CLI: not available in this build.");
  if (Ui::MessageRequester(u"Join CLI Command",
                           u"The command line runs the join through the analytical engine, without this wizard's "
                           u"in-memory limit of 5000000 rows; row order and the names of colliding columns may "
                           u"differ.\n\nCopy the command line?",
                           Ui::Msg_YesNo | Ui::Msg_IconQuestion, g_c.window) != Ui::Answer_Yes)
    return;
  const auto keyOrId = [](int combo) {
    const std::u16string key = Ui::GetGadgetText(combo);
    // An empty combo gives "id" as a placeholder key name in the command.
    return key.empty() ? std::u16string(u"id") : key;
  };
  EditorSession* active = g_state.session;
  // The last argument says whether the tab that was active at the start has unsaved edits; without
  // a tab it is 0.
  G_CsvJoinCopyCliSlot(Ui::GetGadgetText(g_c.leftPath), Ui::GetGadgetText(g_c.rightPath), keyOrId(g_c.leftKey),
                       keyOrId(g_c.rightKey), SelectedJoinType(), active && active->stamp.modified ? 1 : 0);
  Status(u"CLI Join command copied to clipboard.");
}

// Closing takes two steps during a run: the worker is asked to stop, and the window stays until
// the end event, because the worker still uses the job and reports to this window. A second
// request changes nothing. If the join finishes before it notices the request, OnDone still treats
// it as a success.
void RequestClose() {
  if (!g_state.running) {
    g_state.closing = 1;
  } else if (!g_state.canceling) {
    g_state.canceling = 1;
    RequestBackgroundCancel(RunningToken());
    // An engine run is also interrupted through its own slot, if one is set, in addition to the
    // cancel request on its token.
    if (g_state.engineRun && G_CsvJoinEngineSlots.interrupt) G_CsvJoinEngineSlots.interrupt(*g_state.engineRun);
    Status(u"Canceling...");
  }
}

void Browse(bool left) {
  const std::u16string path = Ui::OpenFileRequester(left ? u"Select left CSV file" : u"Select right CSV file", u"",
                                                    kFilePatterns);
  if (path.empty()) return;
  Ui::SetGadgetText(left ? g_c.leftPath : g_c.rightPath, path);
  Peek(left, path);
}

void OnGadget(const Ui::UiEvent& e) {
  const int g = e.gadget;
  // Key changes are handled first, since the test below lets only left clicks through.
  if ((g == g_c.leftKey || g == g_c.rightKey) && e.type == Ui::TypeChange) return FillValuePreviews();
  if (e.type != Ui::TypeLeftClick) return;
  if (g == g_c.leftBrowse || g == g_c.rightBrowse) {
    Browse(g == g_c.leftBrowse);
  } else if (g == g_c.back) {
    const int64_t page = Ui::GetGadgetState(g_c.panel);
    if (page > 0) Ui::SetGadgetState(g_c.panel, page - 1);
  } else if (g == g_c.next) {
    NextPage();
  } else if (g == g_c.run) {
    // The button may still be enabled from an earlier visit to the last page, so the page is
    // checked as well.
    if (!g_state.running && Ui::GetGadgetState(g_c.panel) == 3) Run();
  } else if (g == g_c.copyCli) {
    CopyCli();
  } else if (g == g_c.cancel) {
    RequestClose();
  }
}

// The end events carry the address of the run that sent them. After a fallback to the hash join
// the job's address counts, and a late event of the engine run is ignored.
bool IsThisJob(const Ui::UiEvent& e) {
  if (g_state.engineRun) return e.data == reinterpret_cast<intptr_t>(g_state.engineRun.get());
  return g_state.job && e.data == reinterpret_cast<intptr_t>(g_state.job.get());
}

int OnEvent(const Ui::UiEvent& e) {
  int step = Ui::Modal_Continue;
  if (e.kind == Ui::Ev_CloseWindow && e.window == g_c.window) {
    RequestClose();
  } else if (e.kind == Event_CsvJoinProgress) {
    // The event data is the bar's value here, not a run's address, so IsThisJob cannot be applied
    // and the running flag is the only filter.
    if (g_state.running) Ui::SetGadgetState(g_c.progress, int64_t(e.data));
  } else if (e.kind == Event_CsvJoinDone) {
    if (g_state.running && IsThisJob(e)) OnDone();
  } else if (e.kind == Event_CsvJoinFailed) {
    if (g_state.running && IsThisJob(e)) OnFailed();
  } else if (e.kind == Ui::Ev_Gadget && e.window == g_c.window) {
    OnGadget(e);
  }
  // Done after every event, because the page can also change through the panel itself. Once
  // closing is set it does nothing.
  UpdateNavigation();
  // The end flag is combined with the step, so the event that set closing also ends the loop.
  if (g_state.closing) step |= Ui::Modal_End;
  return step;
}

bool Build(EditorSession* session) {
  g_c = CsvJoinWizardControls{};
  g_state = WizardState{};
  g_state.job = std::make_unique<CsvJoinJob>();
  g_state.session = session;
  // Without a main window the wizard opens with no owner.
  const int owner = Ui::IsWindow(kEditorMainWindow) ? kEditorMainWindow : -1;
  g_c.window = Ui::OpenWindow(Ui::Any, 0, 0, 540, 430, u"CSV Join Wizard", Ui::Window_ScreenCentered | Ui::Window_Dialog, owner);
  if (g_c.window < 0) return false;
  g_c.panel = Ui::PanelGadget(Ui::Any, At(10, 10, 520, 368));
  // The order of these four tabs gives the page numbers 0 to 3 that NextPage, UpdateNavigation and
  // the Run check depend on.
  BuildSourcesPage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"1. Source Files"));
  BuildKeysPage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"2. Keys"));
  BuildTypePage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"3. Join Type"));
  BuildRunPage(Ui::AddPanelTab(g_c.panel, Ui::Any, u"4. Run"));
  g_c.back = Ui::ButtonGadget(Ui::Any, At(10, 388, 75, 30), u"< Back");
  g_c.next = Ui::ButtonGadget(Ui::Any, At(90, 388, 75, 30), u"Next >");
  g_c.copyCli = Ui::ButtonGadget(Ui::Any, At(170, 388, 85, 30), u"Copy CLI");
  Ui::SetGadgetToolTip(g_c.copyCli, u"Copy as Quorvex CLI join command");
  g_c.run = Ui::ButtonGadget(Ui::Any, At(355, 388, 85, 30), u"Run");
  g_c.cancel = Ui::ButtonGadget(Ui::Any, At(445, 388, 85, 30), u"Cancel");  // inside the 540-wide window
  // A table tab with a file becomes the left side at once. A tab without a path has nothing to
  // read and leaves the field empty.
  if (session && TableModeOf(session).CsvTableMode && !session->path.empty()) {
    const std::u16string path = Utf8ToUtf16(session->path);
    Ui::SetGadgetText(g_c.leftPath, path);
    if (CsvPeekFile(session->path, &Job().left, 5)) Ui::SetGadgetText(g_c.leftSummary, Summary(Job().left));
  }
  Ui::SetGadgetState(g_c.panel, 0);
  Ui::DisableGadget(g_c.back, true);
  Ui::DisableGadget(g_c.run, true);
  return true;
}

}  // namespace

// Hands out the live set, whose values change when a wizard opens or ends.
const CsvJoinWizardControls& CsvJoinWizardDialogControls() { return g_c; }
void SetCsvJoinWizardProbe(std::function<void(int window)> probe) { g_probe = std::move(probe); }

int CsvJoinWizard(EditorSession* session) {
  if (!Build(session)) return 0;
  // Returns after closing was set; the result is opened below, when the wizard's loop is over.
  RunWizardWindow(WizardRun{g_c.window, OnEvent, [] { return !g_state.closing; }, g_probe});
  const int succeeded = g_state.succeeded;
  if (succeeded && g_state.engineRun) {
    // A missing slot and a failed opening give the same message, and the wizard still returns
    // success, since the join itself worked.
    if (!G_CsvJoinEngineSlots.openResult || !G_CsvJoinEngineSlots.openResult(*g_state.engineRun))
      Ui::MessageRequester(u"Join CSV Files", u"Could not open the join result in a new tab.",
                           Ui::Msg_Ok | Ui::Msg_IconWarning);
  } else if (succeeded) {
    if (Job().result.warning == 1)
      Ui::MessageRequester(u"Join CSV Files",
                           u"Warning: the key columns have different value types (numeric vs text). The join was "
                           u"performed by comparing values as text.",
                           Ui::Msg_Ok | Ui::Msg_IconWarning);
    // The result belongs to the job, so it has to be opened before the state is reset below.
    OpenJoinResultInNewTab(&Job().result);
  }
  g_state = WizardState{};  // frees the job: its lines, names and result
  g_c = CsvJoinWizardControls{};
  return succeeded;
}
