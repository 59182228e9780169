// The Interactive Data Profiler; see data_profiler_dialog.h.
#include "sql/ui/profiler/data_profiler_dialog.h"

#include <sys/stat.h>

#include <cstring>

#include "core/document/session/editor_session.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "sql/ui/profiler/data_profiler_view.h"
#include "sql/ui/profiler/data_profiler_worker.h"
#include "platform/os/files/file_replace.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

constexpr int kOwnerWindow = 1;  // the main window
constexpr char16_t kHint[] = u"Select a dataset and click 'Profile Data' to analyze column quality.";

// State of the one open dialog, used on the GUI thread. The job is reused for each run, while
// shown is a separate copy that the table, the drill-down and the exports read, so a new run does
// not disturb what is on screen until it finishes.
struct DialogState {
  EditorSession* session = nullptr;
  DataProfileJob* job = nullptr;  // owned until handed to the worker on close
  DataProfileResult shown;
  // Zero-based indexes into shown.columns, rebuilt by Refresh. With columns 0 to 4 and a filter
  // that keeps 1 and 3, this is {1, 3}, and table row 1 shows column 3.
  std::vector<int> rows;  // the column shown on each table row
  bool running = false;
  bool done = false;
};

DataProfilerControls g_c;
DialogState g_state;

Ui::Place At(int x, int y, int w, int h) { return Ui::Place{g_c.window, -1, x, y, w, h}; }

// stat follows symbolic links, so a link to a regular file passes while a folder does not.
// needBytes also turns away files of zero length.
bool IsFile(const std::string& path, bool needBytes) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (!needBytes || st.st_size > 0);
}

// Switches the dialog between idle and running. The status text and the progress bar lie on the
// same strip of the window, so one is hidden while the other shows.
void ShowRunning(bool running) {
  g_state.running = running;
  Ui::HideGadget(g_c.status, running);
  Ui::HideGadget(g_c.progress, !running);
  Ui::HideGadget(g_c.cancel, !running);
  Ui::DisableGadget(g_c.cancel, !running);
  Ui::DisableGadget(g_c.profile, running);
  Ui::DisableGadget(g_c.browse, running);
}

// Rebuilds the table from shown, the filter text and the conflicts box. rows must be replaced
// before the row count is set, because the table's provider reads it for each cell.
void Refresh() {
  g_state.rows = DataProfileShownColumns(g_state.shown, Ui::GetGadgetText(g_c.filter),
                                         Ui::GetGadgetState(g_c.onlyConflicts) != 0);
  Ui::SetVirtualListRowCount(g_c.table, static_cast<int64_t>(g_state.rows.size()));
  // After filtering, a row number may stand for another column, so the selection and the
  // drill-down text are cleared instead of being carried over.
  Ui::SetGadgetState(g_c.table, -1);
  Ui::RepaintGadgetNow(g_c.table);
  Ui::SetGadgetText(g_c.drillDown, u"");
  Ui::SetGadgetText(g_c.count, DataProfileCountLine(g_state.shown, static_cast<int>(g_state.rows.size())));
  // Typing in the filter before a profile exists also comes through here; the exports then stay
  // disabled and the status line is left alone.
  if (g_state.shown.success == 1) {
    for (int g : {g_c.exportMarkdown, g_c.exportJson, g_c.copyMarkdown}) Ui::DisableGadget(g, false);
    Ui::SetGadgetText(g_c.status, DataProfileCompleteLine(g_state.shown));
  }
}

void DrillDown() {
  const int64_t row = Ui::GetGadgetState(g_c.table);
  // Refresh sets the table's state to -1, so a change event without a selected row ends here and
  // leaves the text as it is.
  if (row < 0 || row >= static_cast<int64_t>(g_state.rows.size())) return;
  Ui::SetGadgetText(g_c.drillDown, DataProfileDrillDown(g_state.shown.columns[size_t(g_state.rows[size_t(row)])]));
}

// Options and window are written to the job before it starts, since the worker works from them.
// Callers must make sure that no run is going, as there is a single job.
void StartRun(const std::string& path) {
  ShowRunning(true);
  Ui::SetGadgetState(g_c.progress, 5);
  g_state.job->options = DataProfileDefaultOptions(path);
  g_state.job->window = g_c.window;
  DataProfileStartJob(g_state.job);
}

void ProfileButton() {
  const std::string path = Utf16ToUtf8(TrimBlanks(Ui::GetGadgetText(g_c.path)));
  // An empty file is accepted here, unlike in the automatic run when the dialog opens, because the
  // user asked for it.
  if (!IsFile(path, false)) {
    Ui::MessageRequester(u"Input Error", u"Please select a valid dataset file.", Ui::Msg_Ok | Ui::Msg_IconWarning,
                         g_c.window);
    return;
  }
  StartRun(path);
}

void Browse() {
  const std::u16string chosen =
      Ui::OpenFileRequester(u"Select Dataset to Profile", Ui::GetGadgetText(g_c.path),
                            u"Data Files (*.csv *.tsv *.parquet)|*.csv;*.tsv;*.parquet|All Files (*)|*");
  if (!chosen.empty()) Ui::SetGadgetText(g_c.path, chosen);
}

// The text is built by the caller before the save requester opens, so the file holds the profile
// as it was at the click.
void Export(const std::u16string& title, const std::u16string& name, const std::u16string& patterns,
            const std::u16string& extension, const std::string& text, const std::u16string& confirmation) {
  std::u16string path = Ui::SaveFileRequester(title, name, patterns);
  if (path.empty()) return;
  const size_t slash = path.rfind(u'/');
  // The extension is added only when the file name itself has no dot. For "/tmp/v1.2/report" the
  // search starts after the last slash, finds none and appends ".md"; "report.txt" is kept as
  // typed.
  if (path.find(u'.', slash == std::u16string::npos ? 0 : slash + 1) == std::u16string::npos) path += extension;
  const Platform_Files::ReplaceResult written = Platform_Files::ReplaceFileContents(Utf16ToUtf8(path), text);
  if (!written.ok) {
    Ui::MessageRequester(u"Export Failed",
                         u"Could not write " + path + u": " + Utf8ToUtf16(std::strerror(written.error)) + u".",
                         Ui::Msg_Ok | Ui::Msg_IconError, g_c.window);
    return;
  }
  Ui::MessageRequester(u"Export Complete", confirmation + u"\n" + path, Ui::Msg_Ok | Ui::Msg_IconInfo, g_c.window);
}

void Finished() {
  ShowRunning(false);
  g_state.shown = g_state.job->result;
  if (g_state.shown.success == 1) {
    DataProfileStoreCache(g_state.session, g_state.shown);
    Refresh();
    return;
  }
  const std::u16string message = Utf8ToUtf16(g_state.shown.errorMessage);
  Ui::SetGadgetText(g_c.status, u"Analysis failed: " + message);
  Ui::MessageRequester(u"Data Profiler Error", message, Ui::Msg_Ok | Ui::Msg_IconError, g_c.window);
}

void OnGadget(const Ui::UiEvent& e) {
  const int g = e.gadget;
  const bool click = e.type == Ui::TypeLeftClick;
  // Branches that react to change events come before the !click test; everything after it needs a
  // left click. Browse, Profile and Cancel also depend on running, so a click queued before the
  // button was disabled has no effect.
  if (g == g_c.table && (click || e.type == Ui::TypeChange)) {
    DrillDown();
  } else if (g == g_c.filter && e.type == Ui::TypeChange) {
    Refresh();
  } else if (!click) {
    return;
  } else if (g == g_c.onlyConflicts) {
    Refresh();
  } else if (g == g_c.browse && !g_state.running) {
    Browse();
  } else if (g == g_c.profile && !g_state.running) {
    ProfileButton();
  } else if (g == g_c.cancel && g_state.running) {
    // This only asks the worker to stop. running stays true until a finished or canceled event
    // arrives, so a run that completes first still shows its result.
    DataProfileCancelJob(g_state.job);
    Ui::SetGadgetText(g_c.status, u"Canceling profile...");
  } else if (g == g_c.exportMarkdown) {
    Export(u"Export Profile to Markdown", u"data_profile.md", u"Markdown (*.md)|*.md|All Files (*)|*", u".md",
           DataProfileToMarkdown(&g_state.shown), u"Data profile exported to Markdown successfully:");
  } else if (g == g_c.exportJson) {
    Export(u"Export Profile to JSON", u"data_profile.json", u"JSON (*.json)|*.json|All Files (*)|*", u".json",
           DataProfileToJson(&g_state.shown), u"Data profile exported to JSON successfully:");
  } else if (g == g_c.copyMarkdown) {
    Ui::SetClipboardText(Utf8ToUtf16(DataProfileToMarkdown(&g_state.shown)));
    Ui::MessageRequester(u"Clipboard Copied", u"Markdown profile copied to clipboard.", Ui::Msg_Ok | Ui::Msg_IconInfo,
                         g_c.window);
  } else if (g == g_c.close) {
    g_state.done = true;
  }
}

int DialogEvent(const Ui::UiEvent& e) {
  // The event's data is the job's address, compared here so that events of another job are
  // ignored. Together with the running test it also drops events that come after the run has
  // ended.
  const bool ours = e.data == reinterpret_cast<intptr_t>(g_state.job);
  if (e.kind == Ui::Ev_CloseWindow) {
    g_state.done = true;
  } else if (e.kind == Ui::Ev_Gadget) {
    OnGadget(e);
  } else if (e.kind == Event_ProfilerProgress && ours && g_state.running) {
    int percent = 0;
    std::string text;
    // The event says only that something changed; percent and text are fetched from the job, so a
    // late event shows the newest state.
    DataProfileJobProgress(g_state.job, percent, text);
    Ui::SetGadgetState(g_c.progress, percent);
    Ui::SetGadgetText(g_c.status, Utf8ToUtf16(text));
  } else if (e.kind == Event_ProfilerFinished && ours && g_state.running) {
    Finished();
  } else if (e.kind == Event_ProfilerCanceled && ours && g_state.running) {
    ShowRunning(false);
    Ui::SetGadgetText(g_c.status, u"Profiling canceled by user.");
  }
  return g_state.done ? Ui::Modal_End : Ui::Modal_Continue;
}

bool Build(const std::u16string& path) {
  g_c = DataProfilerControls{};
  g_c.window = Ui::OpenWindow(Ui::Any, 0, 0, 840, 600, u"Interactive Data Profiler (Column Quality & Statistics)",
                              Ui::Window_ScreenCentered | Ui::Window_Tool | Ui::Window_Dialog,
                              Ui::IsWindow(kOwnerWindow) ? kOwnerWindow : -1);
  if (g_c.window < 0) return false;
  Ui::FrameGadget(Ui::Any, At(10, 10, 820, 68), u"Target Dataset");
  g_c.path = Ui::StringGadget(Ui::Any, At(20, 32, 580, 24), path);
  g_c.browse = Ui::ButtonGadget(Ui::Any, At(610, 32, 95, 24), u"Browse...");
  g_c.profile = Ui::ButtonGadget(Ui::Any, At(715, 32, 105, 24), u"Profile Data");
  g_c.progress = Ui::ProgressBarGadget(Ui::Any, At(10, 82, 700, 18), 0, 100);
  g_c.cancel = Ui::ButtonGadget(Ui::Any, At(720, 80, 100, 22), u"Cancel");
  g_c.status = Ui::TextGadget(Ui::Any, At(10, 84, 820, 18), kHint);
  g_c.filter = Ui::StringGadget(Ui::Any, At(10, 106, 260, 22), u"");
  Ui::SetGadgetPlaceholder(g_c.filter, u"Filter columns (name or 'conflict')...");
  g_c.onlyConflicts = Ui::CheckBoxGadget(Ui::Any, At(280, 108, 160, 20), u"Show Only Conflicts");
  g_c.count = Ui::TextGadget(Ui::Any, At(450, 108, 380, 20), u"", Ui::Text_Right);
  g_c.table = Ui::VirtualListGadget(Ui::Any, At(10, 132, 820, 290),
                                    {u"#", u"Column Name", u"Type", u"Nulls (%)", u"Distinct (HLL)", u"Min", u"Max",
                                     u"Mean", u"Median", u"q95", u"Conflicts", u"Distribution Sparkline / Top Values"},
                                    {35, 120, 75, 85, 95, 75, 75, 75, 75, 75, 75, 200});
  // Called for single cells: the row is mapped through rows, then one of the twelve cells is
  // picked. index + 1 is passed as the number, so the column at index 2 stays 3 however the table
  // is filtered.
  Ui::SetVirtualListProvider(g_c.table, [](int64_t row, int column) -> std::u16string {
    if (row < 0 || row >= static_cast<int64_t>(g_state.rows.size()) || column < 0 || column > 11) return u"";
    const int index = g_state.rows[size_t(row)];
    return DataProfileRowCells(g_state.shown.columns[size_t(index)], index + 1)[size_t(column)];
  });
  Ui::FrameGadget(Ui::Any, At(10, 428, 820, 122), u"Column Drilldown Details");
  g_c.drillDown = Ui::EditorGadget(Ui::Any, At(20, 448, 800, 92), Ui::Editor_ReadOnly);
  g_c.exportMarkdown = Ui::ButtonGadget(Ui::Any, At(10, 560, 130, 28), u"Export Markdown...");
  g_c.exportJson = Ui::ButtonGadget(Ui::Any, At(148, 560, 120, 28), u"Export JSON...");
  g_c.copyMarkdown = Ui::ButtonGadget(Ui::Any, At(276, 560, 120, 28), u"Copy Markdown");
  g_c.close = Ui::ButtonGadget(Ui::Any, At(720, 560, 110, 28), u"Close");
  for (int g : {g_c.exportMarkdown, g_c.exportJson, g_c.copyMarkdown}) Ui::DisableGadget(g, true);
  ShowRunning(false);
  return true;
}

}  // namespace

const DataProfilerControls& DataProfilerGadgets() { return g_c; }
// A reference to live state: a finished run replaces its contents, and closing the dialog resets
// them.
const DataProfileResult& DataProfilerShownResult() { return g_state.shown; }
bool DataProfilerRunning() { return g_state.running; }

void DataProfilerDialog(EditorSession* session) {
  g_state = DialogState{};
  g_state.session = session;
  const std::string path = session ? session->path : std::string();
  if (!Build(Utf8ToUtf16(path))) return;
  // Created only once the window exists, so the early return above has no job to give up.
  g_state.job = new DataProfileJob;

  Ui::ModalDialog dialog;
  dialog.window = g_c.window;
  dialog.owner = Ui::IsWindow(kOwnerWindow) ? kOwnerWindow : -1;
  dialog.onEvent = DialogEvent;
  dialog.onShown = [] {
    // A cached result for the session is shown without a run. Refresh writes the "complete" status
    // line, so the cached line has to be set after it.
    if (DataProfileCachedResult(g_state.session, g_state.shown)) {
      Refresh();
      Ui::SetGadgetText(g_c.status, DataProfileCachedLine(g_state.shown));
    } else if (IsFile(Utf16ToUtf8(TrimBlanks(Ui::GetGadgetText(g_c.path))), true)) {
      StartRun(Utf16ToUtf8(TrimBlanks(Ui::GetGadgetText(g_c.path))));
    }
  };
  const int window = g_c.window;
  Ui::RunModalDialog(dialog);
  // A run still going is stopped now and its job handed to the worker; nothing it posted earlier
  // reaches a later window of the same number.
  if (g_state.running) DataProfileCancelJob(g_state.job);
  // Reached on every way out of the modal loop, whether a run is going or not. The job must not be
  // used after this; resetting g_state below drops the pointer.
  DataProfileAbandonJob(g_state.job);
  Ui::DiscardWindowEvents(window);
  g_state = DialogState{};
  g_c = DataProfilerControls{};
}
