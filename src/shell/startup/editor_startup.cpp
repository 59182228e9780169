// The editor's start-up and shutdown; see editor_startup.h.
#include "shell/startup/editor_startup.h"
#include "core/text/ascii_text.h"
#include "shell/wiring/ui_hooks.h"

#include <cstdlib>

#include "cli/console/cli_console.h"
#include "cli/console/cli_log.h"
#include "cli/cli_options.h"
#include "cli/cli_process.h"
#include "core/document/settings_record.h"
#include "core/text/hotkey_text.h"
#include "dbbuilder/reports/attachments/store/attachment_extract.h"
#include "scripting/plugins/plugin_loader.h"
#include "search/editor/find/find_options.h"
#include "core/buffer/undo/undo_snapshots.h"
#include "core/document/crash_recovery.h"
#include "core/document/background/deferred_jobs.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/files/file_safety.h"
#include "core/text/timestamps/log_timestamps.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "sql/engine/duckdb_api.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/host/js_host.h"
#include "scripting/runs/script_runs.h"
#include "shell/startup/command_line_files.h"
#include "shell/commands/command_states.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/find_bar_sync.h"
#include "shell/startup/main_loop.h"
#include "shell/window/panel_visibility.h"
#include "shell/startup/session_registry.h"
#include "shell/window/shell_helpers.h"
#include "shell/startup/shutdown_signals.h"
#include "shell/startup/ui_stall_stats.h"
#include "shell/window/window_title.h"
#include "shell/window/main_window.h"
#include "shell/assistant/nl_sql_popup.h"
#include "shell/favorites/favorites_bar.h"
#include "shell/settings/hotkeys.h"
#include "shell/settings/settings_apply.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/settings_notice.h"
#include "shell/window/control_events.h"
#include "view/open/time_sliced_open.h"
#include "logs/rules/highlight_alerts.h"
#include "shell/settings/preferences_window.h"

namespace {

EditorWindowSlots& W() { return G_EditorWindowSlots; }

template <class F, class... A>
void Call(const F& slot, A&&... args) {
  if (slot) slot(std::forward<A>(args)...);
}


bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#else
  return false;
#endif
}

int FailToOpenWindow() {
  CliPrintError(kOpenWindowFailed);
  if (Ui::HasGuiContext() && Ui::IsWindow(kMainWindow))
    Ui::MessageRequester(u"Error", Utf8ToUtf16(kOpenWindowFailed), Ui::Msg_Ok | Ui::Msg_IconError);
  G_ExitCode = 1;
  return G_ExitCode;
}

void Layout() { LayoutMainWindow(CurrentSession()); }

// The provisional session lets the bars being built find a session; it goes again before the
// first real one is made.
EditorSession* MakeProvisionalSession() {
  EditorSession* s = CreateEditorSession(&G_MainTab);
  if (s) SetActiveSession(s, &G_MainTab);
  return s;
}
void DropProvisionalSession(EditorSession* s) {
  if (!s) return;
  if (G_MainTab.activeSession == s) G_MainTab.activeSession = nullptr;
  std::erase(G_SessionList, s);
  FreeEditorSession(s);
}

// The --cli-log path as the read-only report reads it: "--cli-log=<path>" as written, or
// "--cli-log" / "/cli-log" followed by the path; else the options' own.
std::string ReportLogPath(const CliOptions& options) {
  const std::vector<std::string>& args = Cli_ProgramArguments();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string lower = AsciiLowerBytes(args[i]);
    if (lower.rfind("--cli-log=", 0) == 0) return args[i].substr(10);
    if ((lower == "--cli-log" || lower == "/cli-log") && i + 1 < args.size()) return args[i + 1];
  }
  return options.CliLogPath;
}

bool ReportAsked() {
  for (const std::string& arg : Cli_ProgramArguments()) {
    const std::string lower = AsciiLowerBytes(arg);
    if (lower == "--test-report-readonly" || lower == "/test-report-readonly") return true;
  }
  return false;
}

}  // namespace

int EditorDisplayUsable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return 1;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland) ? 1 : 0;
}

std::string ReadOnlyReportLine() {
  EditorSession* s = CurrentSession();
  if (!s) return "readonly=0 reason=";
  return "readonly=" + std::to_string(IsSessionReadOnly(s)) + " reason=" + Utf16ToUtf8(s->source.readOnlyReason);
}

int RunReadOnlyReport(CliOptions& options) {
  if (!ReportAsked()) return 0;
  const std::string line = ReadOnlyReportLine();
  const std::string path = ReportLogPath(options);
  if (!path.empty()) WriteCliLog(path, line + "\r\n");
  CliPrintLine(line);
  G_ExitCode = 0;
  return 1;
}

void PrepareEditorSettings(CliOptions& options) {
  G_TailPath = options.TailPath;
  LoadConfigState();
  ReapplyEditorFont(int(AppConfig.font_size));
  ApplyConfigToGlobals(0);
  CompileLogTimestampRegexes();
}

int RunEditor(CliOptions& options, const EditorStartupChecks& checks) {
  Ui::ClearProgramEndRequest();  // before the signals: one that comes early still ends the run
  InstallShutdownSignals();
  G_QuitRequested = 0;
  G_KeepRecoveryAtExit = 0;
  // A platform nobody can see would leave an editor running unseen: refused.
  if (!EditorDisplayUsable() || !Ui::EnsureGuiContext() || Ui::DisplayUnavailable()) return FailToOpenWindow();
  if (!OpenMainWindow(1000, 700)) return FailToOpenWindow();
  // The status line follows the window's size at once, also while the frame is dragged.
  Ui::SetWindowSizeCallback(kMainWindow, [](int, int width, int height) { DockStatusBar(width, height); });
  // The crash handler comes after the window and before any file is mapped; the mapped view's
  // SIGBUS guard, installed at the first mapping, chains to it.
  if (!Sanitized()) InstallCrashHandler();

  G_ActiveTab = &G_MainTab;
  EditorSession* provisional = MakeProvisionalSession();
  BuildMainMenu();
  Call(W().createSqlBar);
  CreateNlSqlAssistantPanel();
  CreateFavoritesBar(0);
  DropProvisionalSession(provisional);

  if (!SessionManager::NewSession(&G_MainTab)) {
    Ui::MessageRequester(u"Error", u"Could not initialize first editor session.", Ui::Msg_Ok | Ui::Msg_IconError);
    G_ExitCode = 1;
    return G_ExitCode;
  }
  // Snapshot files a killed run left (a bulk edit's undo steps) are nobody's any more.
  Document_Core::RemoveOrphanedSnapshots();
  if (!PromptCrashRecovery()) ResetSessionToNewDocument(CurrentSession());
  InitMacroHotkey();  // "Ctrl+Shift+M" when its text does not parse
  InstallMacroHotkeyShortcut();
  UpdateEncodingMenuChecks(CurrentSession());
  ProbeRegexEngine();
  Call(W().findBarBind);
  FindBar_SyncFromSession(CurrentSession());
  Call(W().findBarHide);
  SetResultsPanelVisible(CurrentSession(), 0);
  Layout();

  if (checks.runPostWindowModes && checks.runPostWindowModes(options)) return G_ExitCode;
  LoadStartupPlugins();
  OpenCommandLineFile(options);
  OpenTailFile(options);
  G_PendingTailStart = int(options.TailPending);
  // The one-time notices of an interactive run: what the settings load had to say, then the
  // shortcuts other programs hold.
  if (options.CliLogPath.empty()) {
    ShowPendingSettingsNotices();
    WarnGlobalHotkeyConflicts();
  }
  Call(W().registerScriptHotkeys);

  Ui::MaximizeWindow(kMainWindow);
  Ui::ShowWindow(kMainWindow);
  Layout();
  UpdateMainWindowTitle(CurrentSession());
  UpdateCommandStates(CurrentSession());
  // The status line shows its fields from the first paint, before any event asks for them.
  UpdateStatusBar();

  if (RunReadOnlyReport(options)) return G_ExitCode;
  if (options.TestStartupVisibility) {
    const int hidden = MainWindowCreatedHidden();
    const int visible = Ui::IsWindowVisible(kMainWindow) ? 1 : 0;
    if (checks.reportStartupVisibility) checks.reportStartupVisibility(options, hidden, visible);
    return G_ExitCode;
  }

  Ui::AddWindowTimer(kMainWindow, kTimerCaret, 500);
  Ui::AddWindowTimer(kMainWindow, kTimerFrame, 16);
  SetDeferredJobPumpWake([] { Ui::HurryWindowTimer(kMainWindow, kTimerFrame); });
  ResetUiStallStats();
  ClearBackgroundOpState();
  Document_Core::TabDebugLog("Main loop running | " + Utf16ToUtf8(Ui::GetWindowTitle(kMainWindow)));
  MainEventLoop();
  ShutdownEditor();
  // The end of the run: calls still queued for the main thread are refused from here on.
  MainThreadCalls::BeginShutdown();
  Ui::ShutdownGuiContext();
  return G_ExitCode;
}

void EndProgramWithCode(int exitCode) {
  G_ExitCode = exitCode;
  MainThreadCalls::BeginShutdown();
  if (Ui::HasGuiContext()) Ui::ShutdownGuiContext();
  std::exit(G_ExitCode);
}

void ShutdownEditor() {
  // Workers hold sessions and report to the window: every one is stopped and joined before
  // anything they could touch goes away.
  ShutdownBackgroundWork();
  EndPreviewSplitterDrag();
  if (IsPreferencesWindowOpen()) ClosePreferencesWindow(0);
  SyncSettingsFromUi();
  const bool missing = SettingsFileMissing() != 0;
  if (Document_Core::G_ConfigDirty || missing) SaveConfigState();
  FreeLogTimestampRegexes();  // the workers that read them are joined
  FreeFavoritesBar();
  HighlightAlertRules::RemoveTrayIcon();
  ShutdownScriptHost();  // a script still running is asked to stop; the script lock goes
  JsHostShutdownEngine();
  UnloadDuckDbLibrary();
  if (Ui::IsWindow(kMainWindow)) {
    Ui::RemoveWindowTimer(kMainWindow, kTimerCaret);
    SetDeferredJobPumpWake(nullptr);
    Ui::RemoveWindowTimer(kMainWindow, kTimerFrame);
  }
  ResetAsyncOpenState();  // a file still opening is let go: its scan stops, then its mapping
  Document_Core::ResetDiffViewState();
  // After a terminate request the records of unsaved documents are the next start's to offer.
  if (!G_KeepRecoveryAtExit) ClearRecoveryFolder();
  G_MainTab.activeSession = nullptr;
  while (!G_SessionList.empty()) {
    EditorSession* s = G_SessionList.front();
    G_SessionList.erase(G_SessionList.begin());
    if (G_SessionHooks.writeCsvSidecar) G_SessionHooks.writeCsvSidecar(s);  // each tab closes with the program
    FreeEditorSession(s);
  }
  if (G_ActiveTab == &G_MainTab) G_ActiveTab = nullptr;
  DestroyAppIcons();
  Dbb::DBB_Attachment_DeletePreviewFiles();
  FreeMainWindowGdiObject();
  RemoveShutdownSignals();
}
