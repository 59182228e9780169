// The Correlate Multiple Logs by Time window; see correlate_logs_dialog.h.
#include "logs/ui/correlate/correlate_logs_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "logs/ui/correlate/correlate_task.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/folders.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Runs the modal window that collects logs and merges them on a worker. ShowCorrelateLogsDialog
// resets the state, builds the gadgets and enters the modal loop, which hands its events to
// DialogEvent. A click on the merge button leads to Correlate, which fills the shared task and
// starts the worker; the worker's done event leads to Finished. The gadgets and the state are
// file-level variables, so only one such window can exist at a time. The worker must be joined
// before that state is cleared.
constexpr int kOwnerWindow = 1;  // the main window
constexpr char16_t kTitle[] = u"Correlate Logs";

// Lives for one showing of the window. The running flag stays set until Finished has handled the
// done event, so if it is still set after the modal loop, the merge was abandoned.
struct DialogState {
  std::vector<CorrelateSourceRow> rows;
  std::shared_ptr<CorrelateTask> task;
  bool running = false;
  bool quit = false;
  bool reservedOutput = false;  // the new tab's file was made by us and goes when the merge fails
  std::string openWhenClosed;   // the merged file, opened in a new tab once the window has closed
};

CorrelateLogsControls g_c;
DialogState g_state;

Ui::Place At(int x, int y, int w, int h) { return Ui::Place{g_c.window, -1, x, y, w, h}; }

void Say(const std::u16string& text, int icon) {
  Ui::MessageRequester(kTitle, text, Ui::Msg_Ok | icon, g_c.window);
}

void ShowRows() {
  Ui::SetVirtualListRowCount(g_c.list, int64_t(g_state.rows.size()));
  Ui::RepaintGadgetNow(g_c.list);
}

// Gives -1 for no selection and also for a selection beyond the rows, so callers can index with
// any result that is not negative.
int64_t SelectedRow() {
  const int64_t row = Ui::GetGadgetState(g_c.list);
  return row >= 0 && row < int64_t(g_state.rows.size()) ? row : -1;
}

// The bar stands at the middle of its 0 to 100 range during a merge, as DialogEvent handles no
// progress event. Only the merge button is disabled; OnGadget ignores the other inputs while the
// flag is set.
void ShowRunning(bool running) {
  g_state.running = running;
  Ui::HideGadget(g_c.progress, !running);
  Ui::SetGadgetState(g_c.progress, running ? 50 : 0);
  Ui::DisableGadget(g_c.correlate, running);
}

void ShowOutputChoice() {
  const bool toFile = Ui::GetGadgetState(g_c.saveToFile) != 0;
  Ui::DisableGadget(g_c.outputPath, !toFile);
  Ui::DisableGadget(g_c.browse, !toFile);
}

std::u16string AskSavePath() {
  return Ui::SaveFileRequester(u"Save Correlated Log", u"correlated.log", u"Log Files (*.log)|*.log|All Files (*.*)|*.*");
}

// A new file of our own in the private temp folder, made with O_EXCL so that nothing already
// there (or planted there) is written through. "" when none could be made.
std::string ReserveNewTabFile() {
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  if (folder.empty()) return "";
  const int64_t ms = SystemElapsedMs();
  // Tries up to 100 names counting up from the elapsed time: 5000 gives 5000 to 5099. Only a name
  // already taken leads to another try; any other error gives up at once, since a new name would
  // not cure it.
  for (int64_t attempt = 0; attempt < 100; ++attempt) {
    const std::string path = folder + "/Quorvex_Correlated_" + std::to_string(ms + attempt) + ".log";
    const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Only the empty file is needed to hold the name, because the merge is given the path and not
    // this descriptor.
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

void Correlate() {
  if (g_state.running) return;
  if (g_state.rows.size() < 2) {
    Say(u"Please select at least 2 source logs to correlate (up to 5).", Ui::Msg_IconWarning);
    return;
  }
  const bool toFile = Ui::GetGadgetState(g_c.saveToFile) != 0;
  std::string output;
  if (toFile) {
    std::u16string path(TrimBlanks(Ui::GetGadgetText(g_c.outputPath)));
    // An empty path field opens the save requester; if that is left empty too, nothing has been
    // changed or started yet.
    if (path.empty()) path = AskSavePath();
    if (path.empty()) return;
    output = Utf16ToUtf8(path);
  } else {
    output = ReserveNewTabFile();
    if (output.empty()) {
      Say(u"Correlation failed: Failed to create output file in the temporary folder.", Ui::Msg_IconError);
      return;
    }
  }
  CorrelateTask& task = *g_state.task;
  // The earlier worker shares this task, so it must have ended before the fields below are
  // rewritten.
  task.worker.Join();
  task.sources = CorrelateSourcesOf(g_state.rows);  // tabs are copied here, on the GUI thread
  task.outputPath = output;
  task.windowMs = Ui::GetGadgetState(g_c.lookahead);
  // Clears a cancel left from an earlier run, which would otherwise count against this one.
  task.cancel.store(0);
  task.window = g_c.window;
  // Marks whether the output may be deleted on failure. A path the user chose is never unlinked in
  // this dialog, as it may name a file that existed before.
  g_state.reservedOutput = !toFile;
  ShowRunning(true);
  // The running flag is set before this call because DialogEvent drops a done event while it is
  // clear. A failed start must therefore undo it and remove the reserved file, as no event will
  // follow.
  if (!StartCorrelateTask(g_state.task)) {
    ShowRunning(false);
    if (g_state.reservedOutput) ::unlink(output.c_str());
    Say(u"Correlation failed: the merge could not be started.", Ui::Msg_IconError);
  }
}

void Finished() {
  ShowRunning(false);
  CorrelateTask& task = *g_state.task;
  // The done event can arrive just before the thread has ended; joining makes sure that it no
  // longer touches the task when the result is read.
  task.worker.Join();
  const bool canceled = task.cancel.load() != 0;
  // A canceled merge counts as canceled even if it completed: the reserved file goes and no
  // message appears. After a failure the window stays open with its rows, so the user can try
  // again.
  if (!task.ok || canceled) {
    if (g_state.reservedOutput) ::unlink(task.outputPath.c_str());
    if (!canceled) Say(u"Correlation failed: " + task.result.errorText, Ui::Msg_IconError);
    return;
  }
  if (Ui::GetGadgetState(g_c.saveToFile) != 0) {
    Say(u"Correlation complete!\r\nTotal Lines: " + Utf8ToUtf16(std::to_string(task.result.totalLines)) +
            u"\r\nSaved to: " + Utf8ToUtf16(task.outputPath),
        Ui::Msg_IconInfo);
  } else {
    // The path is only noted here; ShowCorrelateLogsDialog opens it after the modal loop has
    // ended.
    g_state.openWhenClosed = task.outputPath;
  }
  g_state.quit = true;
}

void EditTag() {
  const int64_t row = SelectedRow();
  if (row < 0) return;
  CorrelateSourceRow& r = g_state.rows[size_t(row)];
  const Ui::TextChoice answer = Ui::InputRequester(u"Edit Source Tag", u"Enter source prefix tag for this log:",
                                                   Utf8ToUtf16(r.Tag), false, g_c.window);
  const std::u16string tag(TrimBlanks(answer.text));
  // Canceling or entering only blanks keeps the old tag, so a tag is never emptied here.
  if (answer.cancelled || tag.empty()) return;
  r.Tag = Utf16ToUtf8(tag);
  ShowRows();
}

void AddFiles() {
  // Checked before the requester, so the user does not pick files that cannot be added. A choice
  // that is too long is cut by CorrelateAddFiles: with 4 rows and 3 files chosen, only the first
  // is added.
  if (g_state.rows.size() >= kCorrelateMaxSources) {
    Say(u"Maximum 5 source logs allowed.", Ui::Msg_IconWarning);
    return;
  }
  std::vector<std::string> paths;
  for (const std::u16string& path : Ui::OpenFilesRequester(
           u"Select Log Files", u"", u"Log Files (*.log;*.txt)|*.log;*.txt|All Files (*.*)|*.*"))
    paths.push_back(Utf16ToUtf8(path));
  if (CorrelateAddFiles(g_state.rows, paths) > 0) ShowRows();
}

void OnGadget(const Ui::UiEvent& e) {
  if (e.type != Ui::TypeLeftClick) return;
  const int g = e.gadget;
  // Tested before the running check, so the window can still be closed during a merge.
  if (g == g_c.close) {
    g_state.quit = true;
  } else if (g_state.running) {
    return;  // the inputs stay as the merge took them
  } else if (g == g_c.addTab) {
    // The message is for having no tabs at all. When every tab is already listed or the list is
    // full, nothing is added and nothing is said.
    if (G_SessionList.empty()) {
      Say(u"No open tabs available to add.", Ui::Msg_IconInfo);
    } else if (CorrelateAddOpenTabs(g_state.rows) > 0) {
      ShowRows();
    }
  } else if (g == g_c.addFiles) {
    AddFiles();
  } else if (g == g_c.editTag) {
    EditTag();
  } else if (g == g_c.remove) {
    const int64_t row = SelectedRow();
    if (row >= 0) {
      g_state.rows.erase(g_state.rows.begin() + row);
      ShowRows();
    }
  } else if (g == g_c.clearAll) {
    g_state.rows.clear();
    ShowRows();
  } else if (g == g_c.newTab || g == g_c.saveToFile) {
    ShowOutputChoice();
  } else if (g == g_c.browse) {
    const std::u16string path = AskSavePath();
    if (!path.empty()) Ui::SetGadgetText(g_c.outputPath, path);
  } else if (g == g_c.correlate) {
    Correlate();
  }
}

int DialogEvent(const Ui::UiEvent& e) {
  if (e.kind == Ui::Ev_CloseWindow) {
    g_state.quit = true;
  } else if (e.kind == Ui::Ev_Gadget) {
    // Data must be the current task's address, so a done event that belongs to another task is
    // ignored.
    OnGadget(e);
  } else if (e.kind == Event_CorrelateLogsDone && g_state.running &&
             e.data == reinterpret_cast<intptr_t>(g_state.task.get())) {
    Finished();
  }
  // Comes after the event has been handled: Finished has cleared the running flag by then, so a
  // merge that has just succeeded is not marked as canceled.
  if (g_state.quit && g_state.running) g_state.task->cancel.store(1);  // joined once the window has closed
  return g_state.quit ? Ui::Modal_End : Ui::Modal_Continue;
}

bool Build() {
  g_c = CorrelateLogsControls{};
  g_c.window = Ui::OpenWindow(Ui::Any, 0, 0, 640, 440, u"Correlate Multiple Logs by Time",
                              Ui::Window_ScreenCentered | Ui::Window_Dialog,
                              Ui::IsWindow(kOwnerWindow) ? kOwnerWindow : -1);
  if (g_c.window < 0) return false;
  Ui::TextGadget(Ui::Any, At(15, 12, 400, 18), u"Source Logs to Correlate (2 to 5 services):");
  g_c.list = Ui::VirtualListGadget(Ui::Any, At(15, 32, 480, 200),
                                   {u"Source Tag", u"Type", u"Path / Document", u"Size / Lines"}, {110, 70, 200, 90});
  // The list asks for cells while drawing and reads the live rows. The bounds check covers a
  // request for a row that has been removed since the last row count was set.
  Ui::SetVirtualListProvider(g_c.list, [](int64_t row, int column) {
    return row >= 0 && row < int64_t(g_state.rows.size()) ? CorrelateRowCell(g_state.rows[size_t(row)], column)
                                                          : std::u16string();
  });
  g_c.addTab = Ui::ButtonGadget(Ui::Any, At(505, 32, 120, 26), u"Add Open Tab...");
  g_c.addFiles = Ui::ButtonGadget(Ui::Any, At(505, 64, 120, 26), u"Add File(s)...");
  g_c.editTag = Ui::ButtonGadget(Ui::Any, At(505, 96, 120, 26), u"Edit Tag...");
  g_c.remove = Ui::ButtonGadget(Ui::Any, At(505, 128, 120, 26), u"Remove");
  g_c.clearAll = Ui::ButtonGadget(Ui::Any, At(505, 160, 120, 26), u"Clear All");
  Ui::FrameGadget(Ui::Any, At(15, 245, 610, 115), u"Correlation Options");
  Ui::TextGadget(Ui::Any, At(25, 268, 180, 18), u"Lookahead Smoothing Window:");
  g_c.lookahead = Ui::SpinGadget(Ui::Any, At(210, 265, 90, 24), 0, 60000);
  Ui::SetGadgetState(g_c.lookahead, 2000);
  Ui::TextGadget(Ui::Any, At(308, 268, 60, 18), u"ms");
  Ui::TextGadget(Ui::Any, At(25, 300, 100, 18), u"Output Target:");
  g_c.newTab = Ui::OptionGadget(Ui::Any, At(130, 300, 160, 20), u"Open in New Tab");
  g_c.saveToFile = Ui::OptionGadget(Ui::Any, At(300, 300, 160, 20), u"Save to File...");
  Ui::SetGadgetState(g_c.newTab, 1);
  g_c.outputPath = Ui::StringGadget(Ui::Any, At(130, 325, 360, 24), u"");
  g_c.browse = Ui::ButtonGadget(Ui::Any, At(500, 325, 115, 24), u"Browse...");
  g_c.progress = Ui::ProgressBarGadget(Ui::Any, At(15, 370, 610, 16), 0, 100);
  g_c.correlate = Ui::ButtonGadget(Ui::Any, At(375, 395, 140, 30), u"Correlate Logs");
  g_c.close = Ui::ButtonGadget(Ui::Any, At(525, 395, 100, 30), u"Close");
  // Both calls need the gadgets above to exist. With the new tab preselected, the first disables
  // the path field and its button; the second hides the bar.
  ShowOutputChoice();
  ShowRunning(false);
  return true;
}

}  // namespace

const CorrelateLogsControls& CorrelateLogsGadgets() { return g_c; }
const std::vector<CorrelateSourceRow>& CorrelateLogsRows() { return g_state.rows; }
bool CorrelateLogsRunning() { return g_state.running; }

int ShowCorrelateLogsDialog(EditorSession* session) {
  // Clears what an earlier showing left, so that even a failed Build leaves no old rows behind.
  g_state = DialogState{};
  if (!Build()) return 0;
  g_state.task = std::make_shared<CorrelateTask>();
  if (session) {
    // The name "Active Document" shows only for a session without a path; otherwise the row
    // carries the file's path.
    g_state.rows.push_back(CorrelateSessionRow(session, "Active Document", 1));
    ShowRows();
  }
  Ui::ModalDialog dialog;
  dialog.window = g_c.window;
  dialog.owner = Ui::IsWindow(kOwnerWindow) ? kOwnerWindow : -1;
  dialog.onEvent = DialogEvent;
  const int window = g_c.window;
  Ui::RunModalDialog(dialog);
  CorrelateTask& task = *g_state.task;
  // Sets the cancel flag again in case the modal loop ended by a way that did not pass through
  // DialogEvent.
  if (g_state.running) task.cancel.store(1);
  task.worker.Join();
  // Must follow the join, or the worker could still be writing the file.
  if (g_state.running && g_state.reservedOutput) ::unlink(task.outputPath.c_str());  // canceled: nothing to open
  // The worker may have posted its done event after the loop ended. Once it has been joined no
  // further one can come, so this leaves none behind for the closed window.
  Ui::DiscardWindowEvents(window);
  // Copied out because the reset on the next line clears it.
  const std::string open = g_state.openWhenClosed;
  g_state = DialogState{};
  g_c = CorrelateLogsControls{};
  if (!open.empty()) Document_Core::OpenFileInNewSession(GetSessionOrActive(session), open);
  return 1;
}

void OpenCorrelateLogsDialog(EditorSession* session) { ShowCorrelateLogsDialog(session); }
