// The Log Analysis & Diagnostics Report window; see log_analysis_dialog.h.
#include "logs/ui/analysis/log_analysis_dialog.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "core/document/session/editor_session.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "logs/ui/analysis/log_analysis_view.h"
#include "logs/ui/analysis/log_report_task.h"
#include "platform/os/files/file_replace.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Runs a modal window that analyzes one log file on a worker thread, shows the report in four tabs
// and exports it. The dialog call builds the gadgets, creates one task and enters the modal loop;
// the worker reports back through window events, which DialogEvent turns into progress, a finished
// report or a cancellation. The gadget numbers and the dialog state are file-wide, so one dialog
// can exist at a time. A run goes from Analyze through the worker to Finished and ShowReport, and
// the worker is joined before the state is reset.
constexpr int kOwnerWindow = 1;  // the main window
constexpr char16_t kTitle[] = u"Quorvex";
constexpr char16_t kLogPatterns[] = u"Log Files (*.log;*.txt)|*.log;*.txt|All Files (*.*)|*.*";

// Lives for one dialog call: reset before the window is built and again after the worker has been
// joined.
struct DialogState {
  // One task serves every run of the dialog; Analyze refills it once the earlier worker has
  // returned.
  std::shared_ptr<LogReportTask> task;
  // Being a copy, it keeps feeding the lists and exports while a new run works on the task, and it
  // survives a run that fails or is canceled.
  LogReportResult shown;  // the last successful report, copied on its done event
  bool running = false;
  // Read at the end of DialogEvent; setting it ends the modal loop once the current event is
  // handled.
  bool quit = false;
  // Only a successful report closes the window by itself; after an error or a cancellation it
  // stays open with the status text.
  bool closeWhenDone = false;
};

LogAnalysisControls g_c;
DialogState g_state;

// Reads the window number at the time of the call, so the window must be open first. A parent of
// -1 places the gadget on the window itself, otherwise on the given tab.
Ui::Place At(int x, int y, int w, int h, int parent = -1) { return Ui::Place{g_c.window, parent, x, y, w, h}; }

void Status(const std::u16string& text) { Ui::SetGadgetText(g_c.status, text); }

// Directories, pipes and devices fail the test, while a symbolic link counts as what it points to.
// With needBytes an empty file fails too.
bool IsFile(const std::string& path, bool needBytes) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (!needBytes || st.st_size > 0);
}

std::string FieldPath() { return Utf16ToUtf8(TrimBlanks(Ui::GetGadgetText(g_c.path))); }

// The running flag and the gadgets change together here. Export and Close stay as they are, so an
// earlier report can still be saved during a run.
void ShowRunning(bool running) {
  g_state.running = running;
  for (int g : {g_c.analyze, g_c.browse, g_c.path}) Ui::DisableGadget(g, running);
  Ui::HideGadget(g_c.progress, !running);
  Ui::HideGadget(g_c.cancel, !running);
  Ui::DisableGadget(g_c.cancel, !running);
}

void ShowReport() {
  const LogReportResult& r = g_state.shown;
  const auto overview = LogAnalysisOverview(r);
  // Same order as the texts LogAnalysisOverview returns, since the loop pairs them by index.
  const int texts[4] = {g_c.format, g_c.totalLines, g_c.fileSize, g_c.timeRange};
  for (int i = 0; i < 4; ++i) Ui::SetGadgetText(texts[i], overview[size_t(i)]);
  // The row counts come from the new report, and the cell providers read that same report, so it
  // must be stored before this call. The severity list has a fixed number of rows.
  Ui::SetVirtualListRowCount(g_c.severity, kReportLevels);
  Ui::SetVirtualListRowCount(g_c.gaps, int64_t(r.gaps.size()));
  Ui::SetVirtualListRowCount(g_c.spikes, int64_t(r.spikes.size()));
  Ui::SetVirtualListRowCount(g_c.templates, int64_t(r.templates.size()));
  for (int g : {g_c.severity, g_c.gaps, g_c.spikes, g_c.templates}) Ui::RepaintGadgetNow(g);
  for (int g : {g_c.exportMarkdown, g_c.exportHtml, g_c.exportText}) Ui::DisableGadget(g, false);
}

void Analyze() {
  const std::string path = FieldPath();
  if (!IsFile(path, false)) {
    Ui::MessageRequester(kTitle, u"Please select a valid log file.", Ui::Msg_Ok | Ui::Msg_IconWarning, g_c.window);
    return;
  }
  if (g_state.running) return;
  LogReportTask& task = *g_state.task;
  task.worker.Join();  // the previous worker has posted its last event: only its return is left
  // Written only after the join, because the earlier worker used this same task object.
  task.request = LogAnalysisRequest(path);
  task.window = g_c.window;
  // Without this reset, the flag left by an earlier cancellation would still be set for the new
  // run.
  task.cancel.store(0);
  // Set before the start, as DialogEvent ignores the worker's events unless a run is marked as
  // running.
  ShowRunning(true);
  Ui::SetGadgetState(g_c.progress, 0);
  // For /var/log/app.log the last slash is at 8, so the status shows the text from 9 on, app.log;
  // a path without a slash is shown whole.
  const size_t slash = path.rfind('/');
  Status(u"Analyzing " + Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1)) + u"...");
  if (!StartLogReportTask(g_state.task)) {
    ShowRunning(false);
    Status(u"Failed to start analysis thread.");
  }
}

void Browse() {
  const std::u16string chosen = Ui::OpenFileRequester(u"Select Log File", Ui::GetGadgetText(g_c.path), kLogPatterns);
  if (!chosen.empty()) Ui::SetGadgetText(g_c.path, chosen);
}

// Saves the report on show, not the one being computed. Nothing is written when that rendering is
// empty or the requester is canceled.
void Export(int kind) {
  const std::u16string& rendering = LogAnalysisRendering(g_state.shown, kind);
  if (rendering.empty()) return;
  const LogAnalysisExportKind& k = LogAnalysisExportKindOf(kind);
  const std::u16string chosen = Ui::SaveFileRequester(k.title, k.defaultName, k.patterns);
  if (chosen.empty()) return;
  // The final path can differ from the chosen one, so both messages below name this one.
  const std::u16string path = LogAnalysisExportPath(chosen, kind);
  const Platform_Files::ReplaceResult written =
      Platform_Files::ReplaceFileContents(Utf16ToUtf8(path), Utf16ToUtf8(rendering));
  if (!written.ok) {
    Ui::MessageRequester(kTitle,
                         u"Could not write " + path + u": " + Utf8ToUtf16(std::strerror(written.error)) + u".",
                         Ui::Msg_Ok | Ui::Msg_IconError, g_c.window);
    return;
  }
  Ui::MessageRequester(kTitle, k.confirmation + path, Ui::Msg_Ok | Ui::Msg_IconInfo, g_c.window);
}

// Does not wait for the worker: the flag asks it to stop, and the join comes after the modal loop
// has ended.
void RequestClose() {
  if (g_state.running) g_state.task->cancel.store(1);
  g_state.quit = true;
}

void Finished() {
  ShowRunning(false);
  const LogReportResult& r = g_state.task->result;
  // On failure the earlier report stays in the lists and remains exportable; only the status text
  // changes.
  if (r.success != 1) {
    Status(u"Analysis error: " + r.errorMessage);
    return;
  }
  g_state.shown = r;
  Status(LogAnalysisCompletedText(r));
  ShowReport();
  if (g_state.closeWhenDone) g_state.quit = true;
}

void OnGadget(const Ui::UiEvent& e) {
  if (e.type != Ui::TypeLeftClick) return;
  const int g = e.gadget;
  if (g == g_c.close) {
    RequestClose();
  } else if (g == g_c.browse && !g_state.running) {
    Browse();
  } else if (g == g_c.analyze) {
    Analyze();
  } else if (g == g_c.cancel && g_state.running) {
    // The run still counts as running until the worker's event arrives, so Analyze stays disabled;
    // the button is disabled against a second click.
    g_state.task->cancel.store(1);
    Status(u"Canceling analysis...");
    Ui::DisableGadget(g_c.cancel, true);
  } else if (g == g_c.exportMarkdown) {
    Export(kExportMarkdown);
  } else if (g == g_c.exportHtml) {
    Export(kExportHtml);
  } else if (g == g_c.exportText) {
    Export(kExportText);
  }
}

int DialogEvent(const Ui::UiEvent& e) {
  // The worker's events carry the task's address; events from another task, or arriving when no
  // run is active, are ignored.
  const bool ours = g_state.running && e.data == reinterpret_cast<intptr_t>(g_state.task.get());
  if (e.kind == Ui::Ev_CloseWindow) {
    RequestClose();
  } else if (e.kind == Ui::Ev_Gadget) {
    OnGadget(e);
  } else if (e.kind == Event_LogReportProgress && ours) {
    const LogReportTask& task = *g_state.task;
    Ui::SetGadgetState(g_c.progress, task.progressPercent.load());
    Status(LogAnalysisProgressText(task.progressLines.load(), task.progressBytes.load()));
  } else if (e.kind == Event_LogReportDone && ours) {
    Finished();
  } else if (e.kind == Event_LogReportCanceled && ours) {
    ShowRunning(false);
    Status(u"Analysis canceled by user.");
  }
  return g_state.quit ? Ui::Modal_End : Ui::Modal_Continue;
}

int List(const Ui::Place& at, const std::vector<std::u16string>& titles, const std::vector<int>& widths,
         std::u16string (*cell)(const LogReportResult&, int64_t, int)) {
  const int list = Ui::VirtualListGadget(Ui::Any, at, titles, widths);
  // The provider looks up the shown report at each call, so a new report needs only new row counts
  // and a repaint, not a new provider.
  Ui::SetVirtualListProvider(list, [cell](int64_t row, int column) { return cell(g_state.shown, row, column); });
  return list;
}

std::u16string SeverityCell(const LogReportResult& r, int64_t row, int column) {
  // The rows are built anew for each cell asked for; a row or column outside them gives an empty
  // text.
  const auto rows = LogAnalysisSeverityRows(r);
  return row >= 0 && row < int64_t(rows.size()) && column >= 0 && column < 4 ? rows[size_t(row)][size_t(column)]
                                                                             : u"";
}

void BuildOverview(int tab) {
  g_c.format = Ui::TextGadget(Ui::Any, At(15, 15, 330, 18, tab), u"Detected Format: -");
  g_c.totalLines = Ui::TextGadget(Ui::Any, At(15, 38, 330, 18, tab), u"Total Lines: -");
  g_c.fileSize = Ui::TextGadget(Ui::Any, At(15, 61, 330, 18, tab), u"File Size: -");
  g_c.timeRange = Ui::TextGadget(Ui::Any, At(15, 84, 680, 18, tab), u"Time Range: -");
  Ui::FrameGadget(Ui::Any, At(15, 110, 685, 215, tab), u"Severity Breakdown");
  g_c.severity = List(At(25, 130, 665, 185, tab), {u"Level", u"Count", u"Percentage", u"Visual Proportion"},
                      {100, 120, 120, 280}, SeverityCell);
}

bool Build(const std::u16string& path) {
  // Cleared first so that no gadget number of an earlier window remains; the window number is then
  // set before At is used.
  g_c = LogAnalysisControls{};
  g_c.window = Ui::OpenWindow(Ui::Any, 0, 0, 740, 540, u"Log Analysis & Diagnostics Report",
                              Ui::Window_ScreenCentered | Ui::Window_Tool | Ui::Window_Dialog,
                              Ui::IsWindow(kOwnerWindow) ? kOwnerWindow : -1);
  if (g_c.window < 0) return false;
  Ui::FrameGadget(Ui::Any, At(10, 10, 720, 70), u"Target Log File");
  g_c.path = Ui::StringGadget(Ui::Any, At(20, 35, 480, 24), path);
  g_c.browse = Ui::ButtonGadget(Ui::Any, At(510, 35, 95, 24), u"Browse...");
  g_c.analyze = Ui::ButtonGadget(Ui::Any, At(615, 35, 105, 24), u"Analyze Log");
  g_c.progress = Ui::ProgressBarGadget(Ui::Any, At(10, 85, 600, 18), 0, 100);
  g_c.cancel = Ui::ButtonGadget(Ui::Any, At(620, 83, 100, 22), u"Cancel");
  g_c.status = Ui::TextGadget(Ui::Any, At(10, 105, 720, 18), u"Select a log file and click 'Analyze Log' to begin.");
  // The panel ends at 125 + 365 = 490, which leaves 10 pixels above the export buttons at 500; a
  // taller panel would run into them.
  g_c.panel = Ui::PanelGadget(Ui::Any, At(10, 125, 720, 365));
  BuildOverview(Ui::AddPanelTab(g_c.panel, Ui::Any, u"Overview"));
  const int gapsTab = Ui::AddPanelTab(g_c.panel, Ui::Any, u"Time Gaps");
  g_c.gaps = List(At(10, 10, 695, 315, gapsTab), {u"#", u"Duration (s)", u"Line Range", u"Window Start", u"Window End"},
                  {40, 110, 140, 190, 190}, LogAnalysisGapCell);
  const int spikesTab = Ui::AddPanelTab(g_c.panel, Ui::Any, u"Frequency Spikes");
  g_c.spikes = List(At(10, 10, 695, 315, spikesTab),
                    {u"#", u"Rate (msg/s)", u"Errors", u"Dominant Level", u"Window Time", u"Sample Message"},
                    {40, 100, 80, 110, 170, 180}, LogAnalysisSpikeCell);
  const int templatesTab = Ui::AddPanelTab(g_c.panel, Ui::Any, u"Repeating Patterns");
  g_c.templates = List(At(10, 10, 695, 315, templatesTab), {u"#", u"Occurrences", u"Normalized Message Pattern"},
                       {40, 110, 520}, LogAnalysisTemplateCell);
  Ui::SetGadgetState(g_c.panel, 0);
  g_c.exportMarkdown = Ui::ButtonGadget(Ui::Any, At(10, 500, 140, 28), u"Export Markdown...");
  g_c.exportHtml = Ui::ButtonGadget(Ui::Any, At(160, 500, 140, 28), u"Export HTML...");
  g_c.exportText = Ui::ButtonGadget(Ui::Any, At(310, 500, 140, 28), u"Save Raw Text...");
  g_c.close = Ui::ButtonGadget(Ui::Any, At(620, 500, 110, 28), u"Close");
  // There is nothing to export until ShowReport enables these.
  for (int g : {g_c.exportMarkdown, g_c.exportHtml, g_c.exportText}) Ui::DisableGadget(g, true);
  ShowRunning(false);
  return true;
}

}  // namespace

const LogAnalysisControls& LogAnalysisGadgets() { return g_c; }
bool LogAnalysisRunning() { return g_state.running; }
const LogReportResult& LogAnalysisShownResult() { return g_state.shown; }

int ShowLogAnalysisDialog(EditorSession* session, bool closeWhenDone) {
  g_state = DialogState{};
  g_state.closeWhenDone = closeWhenDone;
  // An unnamed document or a null session gives an empty path field, and the user picks a file.
  if (!Build(Utf8ToUtf16(session ? session->path : std::string()))) return 0;
  g_state.task = std::make_shared<LogReportTask>();

  Ui::ModalDialog dialog;
  dialog.window = g_c.window;
  dialog.owner = Ui::IsWindow(kOwnerWindow) ? kOwnerWindow : -1;
  dialog.onEvent = DialogEvent;
  dialog.onShown = [] {
    // Starts by itself only for a regular file with content; otherwise the window waits for the
    // user, without a warning.
    if (IsFile(FieldPath(), true)) Analyze();
  };
  const int window = g_c.window;
  Ui::RunModalDialog(dialog);
  // A canceled worker stops at its next check; nothing it posted reaches a later window of the
  // same number.
  g_state.task->cancel.store(1);
  g_state.task->worker.Join();
  // Comes after the join, since the worker can post events until it returns.
  Ui::DiscardWindowEvents(window);
  g_state = DialogState{};
  g_c = LogAnalysisControls{};
  return 1;
}
