// The batch conversion window; see batch_convert_window.h.
#include "shell/batch/batch_convert_window.h"

#include <memory>
#include <vector>

#include "core/document/background/batch_convert_worker.h"
#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/startup/background_cancel.h"
#include "shell/batch/batch_convert_run.h"
#include "shell/window/control_numbers.h"

namespace {

// The handles of the open dialog. Build fills them, and ShowBatchConvertDialog resets them at the
// end so that no caller gets the handle of a gone control.
BatchConvertControls g_c;

// The state of one dialog, reset by each Build. The entries of files stand in the same order as
// the rows of the file list control, so both must be changed together. While running is set, the
// worker's events are acted on and closing turns into a cancel request.
struct DialogState {
  std::vector<std::string> files;
  std::vector<BatchResultRow> rows;
  int running = 0;
  int cancelRequested = 0;
  int64_t token = 0;
  int closing = 0;
};
DialogState g_state;
std::function<void(int)> g_probe;

std::u16string Dec(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// Needs g_c.window to be set already, since it goes into each place. A parent of -1 puts the
// control on the window itself, otherwise on the given tab.
Ui::Place At(int x, int y, int w, int h, int parent = -1) { return Ui::Place{g_c.window, parent, x, y, w, h}; }

void Status(const std::u16string& text) { Ui::SetGadgetText(g_c.status, text); }

void Warn(const std::u16string& text) {
  Ui::MessageRequester(u"Batch Convert", text, Ui::Msg_Ok | Ui::Msg_IconWarning, g_c.window);
}

// The position is zero-based and the label counts from 1, so an unsaved tab at position 2 reads
// "[Untitled Document 3]".
std::u16string SessionLine(EditorSession* s, size_t position) {
  const std::u16string name =
      s->path.empty() ? u"[Untitled Document " + Dec(int64_t(position) + 1) + u"]" : Utf8ToUtf16(s->path);
  return name + u"  (" + EncodingDisplayName(s->encoding.saveEncoding) + u", " +
         LineEndingChoiceLabel(Document_Core::GetLineEndingKind(s->text)) + u")";
}

// The tab count and the tab list are taken once, while the window is built. A saved active
// document becomes the first file of the run, and its folder fills the directory field.
void BuildScopeTab(int tab, EditorSession* session) {
  g_c.scopeFiles = Ui::OptionGadget(Ui::Any, At(15, 12, 180, 20, tab), u"Specific files");
  g_c.scopeTabs = Ui::OptionGadget(Ui::Any, At(205, 12, 180, 20, tab), u"All open tabs");
  g_c.scopeFolder = Ui::OptionGadget(Ui::Any, At(395, 12, 200, 20, tab), u"Folder (mask + recursive)");
  Ui::SetGadgetState(g_c.scopeFiles, 1);
  g_c.fileList = Ui::ListViewGadget(Ui::Any, At(15, 42, 470, 140, tab));
  g_c.addFiles = Ui::ButtonGadget(Ui::Any, At(495, 42, 105, 26, tab), u"Add Files...");
  g_c.remove = Ui::ButtonGadget(Ui::Any, At(495, 74, 105, 26, tab), u"Remove");
  g_c.clearAll = Ui::ButtonGadget(Ui::Any, At(495, 106, 105, 26, tab), u"Clear All");
  Ui::TextGadget(Ui::Any, At(15, 195, 200, 18, tab), u"Directory:");
  g_c.directory = Ui::StringGadget(Ui::Any, At(15, 215, 470, 24, tab), u"");
  g_c.browse = Ui::ButtonGadget(Ui::Any, At(495, 215, 105, 24, tab), u"Browse...");
  Ui::TextGadget(Ui::Any, At(15, 248, 200, 18, tab), u"File mask:");
  g_c.mask = Ui::StringGadget(Ui::Any, At(15, 268, 280, 24, tab), u"*.txt;*.csv;*.log;*.json;*.pb;*.xml");
  g_c.recursive = Ui::CheckBoxGadget(Ui::Any, At(310, 270, 280, 20, tab), u"Include subdirectories (recursive)");
  Ui::SetGadgetState(g_c.recursive, 1);
  g_c.tabsLabel = Ui::TextGadget(Ui::Any, At(15, 305, 585, 18, tab),
                                 u"Active open tabs (" + Dec(int64_t(G_SessionList.size())) + u" tabs in memory):");
  g_c.tabsList = Ui::ListViewGadget(Ui::Any, At(15, 325, 585, 65, tab));
  // Empty places in the session list are skipped but still counted, so the numbers in untitled
  // names follow the position in the list, not the row shown.
  for (size_t i = 0; i < G_SessionList.size(); ++i)
    if (G_SessionList[i]) Ui::AddGadgetItem(g_c.tabsList, -1, SessionLine(G_SessionList[i], i));
  if (session && !session->path.empty()) {
    // The path goes into g_state.files as well as the control, because the run reads the former.
    g_state.files.push_back(session->path);
    Ui::AddGadgetItem(g_c.fileList, -1, Utf8ToUtf16(session->path));
    const size_t slash = session->path.find_last_of('/');
    if (slash != std::string::npos) Ui::SetGadgetText(g_c.directory, Utf8ToUtf16(session->path.substr(0, slash)));
  }
}

void BuildOptionsTab(int tab) {
  Ui::TextGadget(Ui::Any, At(20, 20, 280, 18, tab), u"Target Encoding:");
  g_c.target = Ui::ComboBoxGadget(Ui::Any, At(20, 42, 280, 26, tab));
  Ui::TextGadget(Ui::Any, At(320, 20, 275, 18, tab), u"Source Encoding:");
  g_c.source = Ui::ComboBoxGadget(Ui::Any, At(320, 42, 275, 26, tab));
  // Each list has exactly one fixed item before the encodings. ItemEncoding relies on this when it
  // subtracts 1 from the selected item.
  Ui::AddGadgetItem(g_c.target, -1, u"Keep Unchanged (No encoding change)");
  Ui::AddGadgetItem(g_c.source, -1, u"Auto-detect");
  for (const TextEncodingId id : BatchEncodingIds()) {
    Ui::AddGadgetItem(g_c.target, -1, EncodingDisplayName(id));
    Ui::AddGadgetItem(g_c.source, -1, EncodingDisplayName(id));
  }
  // Item 1 is the first encoding of BatchEncodingIds, so a new dialog starts with a target already
  // chosen.
  Ui::SetGadgetState(g_c.target, 1);
  Ui::SetGadgetState(g_c.source, 0);
  Ui::TextGadget(Ui::Any, At(20, 95, 280, 18, tab), u"Target Line Ending (EOL):");
  g_c.lineEnding = Ui::ComboBoxGadget(Ui::Any, At(20, 117, 280, 26, tab));
  // The order of these items is part of the logic: PlanBatchRun takes the selected number, 0 to 3,
  // directly as the line ending choice.
  for (const char16_t* item : {u"Keep Unchanged", u"LF (\\n, Unix / macOS / Linux)", u"CRLF (\\r\\n, Windows)",
                               u"CR (\\r, Classic Mac)"})
    Ui::AddGadgetItem(g_c.lineEnding, -1, item);
  Ui::SetGadgetState(g_c.lineEnding, 0);
  Ui::TextGadget(Ui::Any, At(20, 180, 575, 18, tab), u"Safety & Simulation Options:");
  g_c.lossy = Ui::CheckBoxGadget(Ui::Any, At(20, 205, 575, 22, tab),
                                 u"Allow lossy conversion (substitute unmapped chars with '?' / replacement char)");
  g_c.dryRun = Ui::CheckBoxGadget(Ui::Any, At(20, 235, 575, 22, tab),
                                  u"Dry Run (simulate and detect errors without modifying disk files)");
  Ui::SetGadgetState(g_c.dryRun, 1);
  Ui::TextGadget(Ui::Any, At(20, 275, 575, 80, tab),
                 u"Notes:\r\n- If a file's encoding and EOL already match the target, it will be skipped (status: "
                 u"UNCHANGED).\r\n- When Allow Lossy is disabled, files containing characters unrepresentable in the "
                 u"target codepage are left completely untouched (status: FAILED_LOSSY).\r\n- Source files with "
                 u"corrupted byte sequences are safely aborted unless Allow Lossy is enabled.");
}

void BuildRunTab(int tab) {
  Ui::TextGadget(Ui::Any, At(15, 10, 460, 20, tab), u"Scan Results / Conversion Log:");
  g_c.dryRunPreview = Ui::ButtonGadget(Ui::Any, At(480, 8, 120, 24, tab), u"Dry Run Preview");
  g_c.results = Ui::VirtualListGadget(Ui::Any, At(15, 36, 585, 285, tab),
                                      {u"File", u"Status", u"Src Enc", u"Tgt Enc", u"EOL", u"Lost", u"Warnings / Details"},
                                      {220, 80, 75, 75, 55, 45, 200});
  // The list holds no text of its own and asks here for each cell. Both indexes are checked,
  // because the list may ask for a row that g_state.rows no longer has; such a cell is empty.
  Ui::SetVirtualListProvider(g_c.results, [](int64_t row, int column) {
    if (row < 0 || row >= int64_t(g_state.rows.size())) return std::u16string();
    const BatchResultRow& r = g_state.rows[size_t(row)];
    return column >= 0 && column < int(r.size()) ? r[size_t(column)] : std::u16string();
  });
  g_c.progress = Ui::ProgressBarGadget(Ui::Any, At(15, 330, 585, 20, tab), 0, 100);
  g_c.status = Ui::TextGadget(Ui::Any, At(15, 360, 585, 32, tab),
                              u"Ready. Click 'Dry Run Preview' or 'Start Conversion'.");
}

// The rows are replaced before the count is announced, so the list finds the new data when it asks
// for cells.
void ShowRows(std::vector<BatchResultRow> rows) {
  g_state.rows = std::move(rows);
  Ui::SetVirtualListRowCount(g_c.results, int64_t(g_state.rows.size()));
}

// The Close button is left out on purpose: during a run it is the way to cancel. Disabling the
// panel also locks the choices while the worker is busy.
void EnableRunControls(bool enabled) {
  for (const int g : {g_c.panel, g_c.start, g_c.dryRunPreview, g_c.back, g_c.next}) Ui::DisableGadget(g, !enabled);
}

// Does nothing during a run, as it would otherwise enable buttons that EnableRunControls has just
// disabled. On the first tab only Next is enabled, and Start is enabled on the third tab only.
void UpdateNavigation() {
  if (g_state.running || g_state.closing) return;
  const int64_t tab = Ui::GetGadgetState(g_c.panel);
  Ui::DisableGadget(g_c.back, tab <= 0);
  Ui::DisableGadget(g_c.next, tab >= 2);
  Ui::DisableGadget(g_c.start, tab != 2);
}

// Copies the controls into a plain record, so PlanBatchRun needs no window. If neither the tabs
// nor the folder option is set, the scope is 0, specific files.
BatchDialogChoices Choices(int startConversion) {
  BatchDialogChoices c;
  c.scope = Ui::GetGadgetState(g_c.scopeTabs) ? 1 : Ui::GetGadgetState(g_c.scopeFolder) ? 2 : 0;
  c.files = g_state.files;
  c.directory = Utf16ToUtf8(Ui::GetGadgetText(g_c.directory));
  c.mask = Ui::GetGadgetText(g_c.mask);
  c.recursive = int(Ui::GetGadgetState(g_c.recursive));
  c.targetItem = int(Ui::GetGadgetState(g_c.target));
  c.sourceItem = int(Ui::GetGadgetState(g_c.source));
  c.lineEndingItem = int(Ui::GetGadgetState(g_c.lineEnding));
  c.allowLossy = int(Ui::GetGadgetState(g_c.lossy));
  c.dryRunBox = int(Ui::GetGadgetState(g_c.dryRun));
  c.startConversion = startConversion;
  return c;
}

void StartRun(int startConversion) {
  // One long operation at a time: starting would take the running one's token and stop it.
  if (IsBackgroundOpRunning())
    return Status(
        u"The conversion was not started: another operation is still running. Wait for it to finish, or "
        u"cancel it, and click again.");
  BatchRunPlan plan = PlanBatchRun(Choices(startConversion));
  if (!plan.warning.empty()) return Warn(plan.warning);
  // Open tabs are converted right here on the GUI thread. No token is taken and running stays 0,
  // so there is nothing to cancel and the results are shown before this returns.
  if (plan.openTabs) {
    OpenTabsOutcome out = ConvertOpenTabs(plan);
    ShowRows(std::move(out.rows));
    Ui::SetGadgetState(g_c.progress, 100);
    Status(out.summary);
    // A real run may have changed the document on screen, so the editor is refreshed if a hook is
    // installed. A dry run needs none.
    if (plan.realRun && G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
    return;
  }
  // The token ties the worker's options to this operation and is needed again to end it. State,
  // controls and wait cursor are all set before the thread starts, so the worker's first event
  // finds the dialog ready.
  g_state.token = BeginBackgroundOp(kOpBatchConvert);
  plan.options->token = g_state.token;
  g_state.running = 1;
  g_state.cancelRequested = 0;
  EnableRunControls(false);
  Ui::SetGadgetState(g_c.progress, 5);
  Status(plan.realRun ? u"Converting files on disk..." : u"Scanning & simulating conversion (Dry Run)...");
  Ui::BeginWaitCursor();
  // A lambda that captures a unique_ptr cannot be copied. The shared holder makes it copyable, and
  // the worker then moves the options out, so the lambda must run only once.
  auto options = std::make_shared<std::unique_ptr<BatchConvertOptions>>(std::move(plan.options));
  // If no thread starts, no end event will arrive, so everything set up above has to be undone
  // here: the running flag, the operation, the wait cursor and the disabled controls.
  if (!StartRegisteredWorker([options](WorkerHandle&) { BatchConvertWorker(std::move(*options)); })) {
    g_state.running = 0;
    EndBackgroundOp(g_state.token);
    Ui::EndWaitCursor();
    Status(u"Failed to start background worker thread.");
    EnableRunControls(true);
  }
}

// The common end of finished and canceled runs. It must be called once per started run, to pair
// with BeginBackgroundOp and BeginWaitCursor in StartRun.
void RunEnded() {
  ReapFinishedWorkers();  // an earlier run's thread, long gone
  g_state.running = 0;
  EndBackgroundOp(g_state.token);
  Ui::EndWaitCursor();
  EnableRunControls(true);
}

// Takes ownership of the totals and frees them on return, after the rows have been copied out as
// text. Null totals are accepted: the list is emptied and a plain text is shown.
void OnDone(BatchConvertTotals* totals) {
  RunEnded();
  std::unique_ptr<BatchConvertTotals> owned(totals);
  if (!owned) {
    ShowRows({});
    Status(u"Operation completed.");
  } else {
    std::vector<BatchResultRow> rows;
    for (const BatchConvertFileResult& r : owned->results) rows.push_back(WorkerResultRow(r));
    ShowRows(std::move(rows));
    Status(WorkerRunSummary(*owned));
  }
  Ui::SetGadgetState(g_c.progress, 100);
}

// With no run active this only sets closing, and the event handler then ends the dialog. During a
// run the first request cancels and the window stays open; further requests are ignored until the
// run has ended, after which the user can close it.
void RequestClose(const std::u16string& cancelText) {
  if (!g_state.running) {
    g_state.closing = 1;
    return;
  }
  if (g_state.cancelRequested) return;
  g_state.cancelRequested = 1;
  CancelBackgroundOperation();
  Status(cancelText);
}

void OnGadget(const Ui::UiEvent& e) {
  // Buttons act on their click only (they also report the pointer and the focus).
  if (e.type != Ui::TypeLeftClick) return;
  const int g = e.gadget;
  if (g == g_c.addFiles) {
    for (const std::u16string& path :
         Ui::OpenFilesRequester(u"Select files to convert", u"",
                                u"All files (*.*)|*.*|Text / CSV (*.txt;*.csv;*.log)|*.txt;*.csv;*.log")) {
      // The requester gives UTF-16, but the run works with UTF-8 paths, so the converted path is
      // stored and the original one displayed.
      g_state.files.push_back(Utf16ToUtf8(path));
      Ui::AddGadgetItem(g_c.fileList, -1, path);
    }
  } else if (g == g_c.remove) {
    const int64_t row = Ui::GetGadgetState(g_c.fileList);
    // The row is checked because there may be no selection. The same index is then removed from
    // the vector and from the control, which keeps the two aligned.
    if (row >= 0 && row < int64_t(g_state.files.size())) {
      g_state.files.erase(g_state.files.begin() + row);
      Ui::RemoveGadgetItem(g_c.fileList, int(row));
    }
  } else if (g == g_c.clearAll) {
    g_state.files.clear();
    Ui::ClearGadgetItems(g_c.fileList);
  } else if (g == g_c.browse) {
    const std::u16string folder =
        Ui::PathRequester(u"Select directory for batch conversion", Ui::GetGadgetText(g_c.directory));
    // An empty answer leaves the directory as it was.
    if (!folder.empty()) Ui::SetGadgetText(g_c.directory, folder);
  } else if (g == g_c.back || g == g_c.next) {
    const int64_t tab = Ui::GetGadgetState(g_c.panel) + (g == g_c.next ? 1 : -1);
    // A step off either end is dropped: Back on tab 0 gives -1 and Next on tab 2 gives 3.
    if (tab >= 0 && tab <= 2) Ui::SetGadgetState(g_c.panel, tab);
  } else if (g == g_c.close) {
    RequestClose(u"Canceling...");
  } else if ((g == g_c.start || g == g_c.dryRunPreview) && !g_state.running &&
             Ui::GetGadgetState(g_c.panel) == 2) {
    StartRun(g == g_c.start ? 1 : 0);
  }
}

bool Build(EditorSession* session) {
  // Both records are reset before the window opens, so nothing from an earlier dialog, such as its
  // closing flag, carries over.
  g_c = BatchConvertControls{};
  g_state = DialogState{};
  g_c.window = Ui::OpenWindow(Ui::Any, 0, 0, 640, 490, u"Batch Convert Encoding & EOL",
                              Ui::Window_ScreenCentered | Ui::Window_Dialog, Ui::IsWindow(kMainWindow) ? kMainWindow : -1);
  if (g_c.window < 0) return false;
  g_c.panel = Ui::PanelGadget(Ui::Any, At(10, 10, 620, 425));
  BuildScopeTab(Ui::AddPanelTab(g_c.panel, Ui::Any, u"1. Scope"), session);
  BuildOptionsTab(Ui::AddPanelTab(g_c.panel, Ui::Any, u"2. Conversion Options"));
  BuildRunTab(Ui::AddPanelTab(g_c.panel, Ui::Any, u"3. Preview && Run"));
  Ui::SetGadgetState(g_c.panel, 0);
  g_c.back = Ui::ButtonGadget(Ui::Any, At(10, 448, 90, 30), u"< Back");
  g_c.next = Ui::ButtonGadget(Ui::Any, At(105, 448, 90, 30), u"Next >");
  g_c.start = Ui::ButtonGadget(Ui::Any, At(420, 448, 115, 30), u"Start Conversion");
  g_c.close = Ui::ButtonGadget(Ui::Any, At(540, 448, 90, 30), u"Close");
  // Must come after the buttons exist. It sets their first state for tab 0, with Back and Start
  // disabled.
  UpdateNavigation();
  return true;
}

}  // namespace

const BatchConvertControls& BatchConvertDialogControls() { return g_c; }
int BatchConvertDialogRunning() { return g_state.running; }

// One event of the dialog or, for the run's progress and end, of any window. The main loop's
// own events are kept for it.
int BatchConvertEvent(const Ui::UiEvent& e) {
  int step = Ui::Modal_Continue;
  if (e.kind == Ui::Ev_CloseWindow && e.window == g_c.window) {
    RequestClose(u"Canceling background conversion...");
  } else if (e.kind == Event_BatchConvertProgress && g_state.running) {
    // The event's data is the new bar position itself, on the bar's scale of 0 to 100.
    Ui::SetGadgetState(g_c.progress, int64_t(e.data));
  } else if (e.kind == Event_BatchConvertDone && g_state.running) {
    // The event carries the address of the totals, and whoever handles it must free them. Here
    // OnDone does so; when no run is active, the later branch for the same event does.
    OnDone(reinterpret_cast<BatchConvertTotals*>(e.data));
  } else if (e.kind == Event_BatchConvertCanceled && g_state.running) {
    RunEnded();
    Status(u"Batch conversion was canceled.");
    Ui::SetGadgetState(g_c.progress, 0);
  } else if (e.kind == Ui::Ev_Gadget && e.window == g_c.window) {
    OnGadget(e);
  } else if (e.kind == Event_BatchConvertDone) {
    FreeBatchConvertTotals(reinterpret_cast<BatchConvertTotals*>(e.data));  // a run this window no longer waits for
  } else if (e.kind >= Ui::Ev_FirstCustom) {
    // Keep asks the modal loop to save the event, so custom events meant for the main loop are not
    // lost while the dialog is open.
    step = Ui::Modal_Keep;
  }
  // Runs after every event, since a click on a tab changes which buttons apply and the end of a
  // run has just enabled them all.
  UpdateNavigation();
  // Added as a flag, so an event can be kept for the main loop and end the dialog at the same
  // time.
  if (g_state.closing) step |= Ui::Modal_End;
  return step;
}

// Returns 0 if the window could not be opened, and 1 after the dialog has ended, whatever was done
// in it.
int ShowBatchConvertDialog(EditorSession* session) {
  if (!Build(session)) return 0;
  Ui::ModalDialog dialog;
  dialog.window = g_c.window;
  dialog.owner = Ui::IsWindow(kMainWindow) ? kMainWindow : -1;
  dialog.pollMs = 20;
  dialog.onIdle = [] {
    if (g_probe) g_probe(g_c.window);
    // The main loop does not run while the dialog is up, so calls queued for the main thread are
    // served here.
    MainThreadCalls::Service();
    return !g_state.closing;
  };
  dialog.onEvent = BatchConvertEvent;
  // The worker's events may arrive for another window, so the same handler takes those too. This
  // is why it compares the window of close and gadget events with its own.
  dialog.onOtherEvent = BatchConvertEvent;
  Ui::RunModalDialog(dialog);
  // The value -1 tells the probe that the dialog is over; during the dialog it receives the
  // window's number.
  if (g_probe) g_probe(-1);
  if (Ui::IsGadget(Gadget_EditorCanvas)) Ui::SetActiveGadget(Gadget_EditorCanvas);
  g_c = BatchConvertControls{};
  return 1;
}

// The probe stays set across dialogs until it is replaced. An empty function turns it off, as both
// calls test it first.
void SetBatchConvertDialogProbe(std::function<void(int window)> probe) { g_probe = std::move(probe); }
