// DB Builder at start-up; see dbbuilder_wiring.h.
#include "app/dbbuilder/dbbuilder_wiring.h"
#include "app/dbbuilder/report_wiring.h"

#include "cli/console/cli_console.h"
#include "cli/cli_startup_mode.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/dbb_mode_state.h"
#include "dbbuilder/reports/scripts/action_compiler.h"
#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "dbbuilder/reports/scripts/host/script_host.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/form/edit/form_commit.h"
#include "dbbuilder/ui/form/edit/form_records.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/form/form_view.h"
#include "dbbuilder/ui/form/related/related_rows.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "shell/commands/command_services.h"
#include "shell/window/control_events.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "shell/startup/editor_startup.h"
#include "shell/help/help_docs.h"
#include "shell/startup/main_loop.h"
#include "shell/startup/shutdown_signals.h"

// Compares the two timer numbers and the two event numbers at compile time. If either pair drifts
// apart the build stops, instead of one loop waiting for a number the other side never sends.
static_assert(Dbb::kDbbActivateTimer == kTimerDbbActivate && Dbb::kDbbActivateEvent == Event_ActivateDbbWindow,
              "the editor's loop and DB Builder mode bring the DB Builder window up the same way");

namespace {

// The loop knows windows by number while the DB Builder handlers take a session, so the slots
// below look the session up anew on each call and hold no pointer to one that may have closed.
Dbb::DbbSession* SessionOf(int window) { return Dbb::DbbSessionByWindow(window); }

// Lets the editor's main loop drive DB Builder windows through slots. The argument order changes
// on the way: the loop passes the window first, the handlers take the session last.
void WireEditorLoop() {
  MainLoopSlots& l = G_MainLoopSlots;
  l.isDbbWindow = [](int window) { return Dbb::IsDbbWindow(window); };
  l.handleDbbMenuEvent = [](int window, int id) { Dbb::HandleDbbWindowEvent(id, SessionOf(window)); };
  l.refreshDbbWindowOnActivate = [](int window) { Dbb::RefreshDbbWindowOnActivate(SessionOf(window)); };
  l.resizeDbbWindow = [](int window) { Dbb::ResizeDbbWindow(SessionOf(window)); };
  l.handleDbbWindowDrop = [](int window, const Ui::UiEvent& e) { Dbb::HandleDbbWindowDrop(e.gadget, e.files, SessionOf(window)); };
  l.closeDbbWindow = [](int window) { Dbb::CloseDbbWindow(1, SessionOf(window)); };
  l.activateCurrentDbbWindow = [] { Dbb::ActivateCurrentDbbWindow(); };
  l.handleDbbCountEvent = [](int window) { Dbb::HandleDbbCountEvent(SessionOf(window)); };
  l.handleDbbTimer = [](int window, int timer) { Dbb::HandleDbbWindowTimer(timer, SessionOf(window)); };
  // The window test is repeated after the close request. If it still holds, 0 is returned and the
  // session database stays open; otherwise the result is that of closing the database.
  l.closeAllDbbWindows = [] {
    if (Dbb::IsDbbWindow(0)) Dbb::CloseAllDbbWindows(1);
    if (Dbb::IsDbbWindow(0)) return 0;
    return Dbb::CloseDbbSessionDatabase();
  };
  G_ControlEventSlots.handleDbbGadgetEvent = [](const Ui::UiEvent& e) {
    Dbb::HandleDbbGadgetEvent(e.gadget, e.type, SessionOf(e.window));
  };
}

// The script host's runners and the global variables behind the windows' slots. The form passes
// its commit-in-progress flag as the runner's argument text ("1" only for the on-save trigger).
void WireScriptHost() {
  // The script host is registered before the slots that run scripts are filled.
  Dbb::RegisterDbbScriptHost();
  Dbb::G_DbbScriptSlots.formScriptRunner = [](Dbb::DbbForm* form, const std::u16string& script,
                                              const std::u16string& arg) {
    // Any text other than exactly "1", the empty text included, is passed on as 0.
    return int64_t(Dbb::DBB_RunScriptBody(form, script, arg == u"1" ? 1 : 0));
  };
  Dbb::DBB_Layout_SetScriptRunner([](Dbb::DbbListLayoutView* view, const std::u16string& script, int64_t row) {
    Dbb::DBB_RunLayoutScriptBody(view, script, row);
  });
  Dbb::DbbGlobalsSlots& g = Dbb::G_DbbGlobalsSlots;
  g.loadPersistentGlobals = [](sqlite3* db) { Dbb::LoadPersistentGlobals(db); };
  g.resolveGlobalForExpr = [](Dbb::ExprContext* context) { Dbb::ResolveGlobalForExpr(context); };
  g.addGlobalsListener = [](Dbb::DbbGlobalsListener listener, void* data) { Dbb::AddGlobalsListener(listener, data); };
  g.removeGlobalsListener = [](Dbb::DbbGlobalsListener listener, void* data) {
    Dbb::RemoveGlobalsListener(listener, data);
  };
  g.autoEnterEval = [](const std::u16string& expression, std::u16string* error) {
    return Dbb::DBB_AutoEnterEval(expression, error);
  };
  // A script's form is the window's live form.
  Dbb::DbbFormScriptSlots& f = Dbb::G_DbbFormScript;
  // The script slots carry the form as an untyped pointer, and this cast does no check, so callers
  // must pass a real DbbForm. The slots capture the helper by value because it is a local that
  // ends with this function.
  auto form = [](void* p) { return static_cast<Dbb::DbbForm*>(p); };
  f.formCurrentRow = [form](void* p) { return form(p)->current_row; };
  f.formTableSource = [form](void* p) { return form(p)->source; };
  f.formWindow = [form](void* p) { return form(p)->window; };
  f.formLayoutName = [form](void* p) { return form(p)->layout_name; };
  // Turns the result round: a load result of 0 becomes 1, and any other, such as 4, becomes 0.
  f.formLoadRecord = [form](void* p, int64_t row) { return Dbb::DBB_Form_LoadRecord(form(p), row) == 0 ? 1 : 0; };
  f.formFocusColumn = [form](void* p, int64_t column) { return Dbb::DbbFormFocusFieldOfColumn(form(p), column); };
  f.formShowFieldValue = [form](void* p, int64_t column, const std::u16string& value) {
    return Dbb::DbbFormShowFieldValue(form(p), column, value);
  };
  f.formRevertRecord = [form](void* p) { Dbb::DBB_Form_RevertRecord(form(p)); };
  f.formCommitRecord = [form](void* p, std::u16string* error, int messages) {
    return Dbb::DBB_Form_CommitRecord(form(p), error, messages);
  };
  f.formDeleteRecord = [form](void* p, int ask) { return Dbb::DBB_DeleteRecord(form(p), ask); };
  // Reduces the result to a flag: a positive value such as 37 gives 1, zero or a negative value
  // gives 0.
  f.formAddRelatedRecord = [form](void* p, int messages) {
    return Dbb::DBB_AddRelatedRecord(form(p), nullptr, messages) > 0 ? 1 : 0;
  };
  f.formRelatedTableSource = [form](void* p) { return Dbb::DbbFormRelatedSource(form(p)); };
  // The close box's road, later: no script or form code still running sees its form go.
  f.closeWindow = [](int64_t window) { Dbb::RequestDbbWindowClose(window); };
  f.formSetLayoutName = [form](void* p, const std::u16string& name) { form(p)->layout_name = name; };
  // The database handle is accepted to fit the slot but not forwarded, unlike in viewParseLayout
  // below, which passes its handle on.
  f.formBuildFromLayout = [form](void* p, Dbb::DbbTableSource* source, sqlite3*, const std::u16string& json) {
    return Dbb::DBB_FormWindowWithLayout(form(p), source, json);
  };
  // The last argument is likewise dropped; only the widget and the trigger kind reach the form.
  f.formRunWidgetTrigger = [form](void* p, int64_t widget, int kind, int64_t) {
    return Dbb::DBB_Form_RunWidgetTrigger(form(p), widget, kind);
  };
  // A script's list is the window's list-layout view.
  auto list = [](void* p) { return static_cast<Dbb::DbbListLayoutView*>(p); };
  f.viewTableSource = [list](void* p) { return list(p)->Source; };
  f.viewWindow = [list](void* p) { return list(p)->Window; };
  f.viewDraw = [list](void* p) { return Dbb::DBB_DrawLayout(list(p)); };
  f.viewSelectRow = [list](void* p, int64_t row) { Dbb::DBB_ListSelectRow(list(p), row); };
  f.viewParseLayout = [list](void* p, Dbb::DbbTableSource* source, sqlite3* db, const std::u16string& json) {
    return Dbb::DBB_ParseLayout(list(p), source, db, json);
  };
}

}  // namespace

// Runs DB Builder without the editor and returns the process's exit code: 1 if the display or
// window runtime is unavailable, otherwise the result of OpenDbbWindow.
int RunDbBuilderMode(const std::string& startPath, int demo) {
  // The runtime is not tried when the display is unusable. This test comes before signals, event
  // and mode are set, so the early return has nothing to undo.
  if (!EditorDisplayUsable() || !Dbb::EnsureDbbWindowRuntime()) {
    CliPrintError(kOpenWindowFailed);
    return 1;
  }
  // SIGTERM, SIGINT and SIGHUP close the windows the way their close boxes do.
  InstallShutdownSignals();
  // Names the event that stands for closing all windows; it is set before the mode is entered and
  // put back to 0 once background work has ended.
  Dbb::G_DbbCloseAllEvent = Event_ShutdownSignal;
  Dbb::EnterDbbMode();
  // The result is kept in a local so that the teardown below runs whatever the code is.
  const int code = Dbb::OpenDbbWindow(Utf8ToUtf16(startPath), demo);
  Dbb::LeaveDbbMode();
  // The found-set counts are joined before the process ends.
  ShutdownBackgroundWork();
  Dbb::G_DbbCloseAllEvent = 0;
  RemoveShutdownSignals();
  return code;
}

// Fills the start-up, command, loop, script and help slots. It must run before any of them is
// used, and only assigns handlers: no window opens until one is called.
void WireDbBuilder() {
  Dbb::RegisterDbbBoxSlots();
  G_StartupApplications.RunDbBuilder = RunDbBuilderMode;
  G_CommandServices.openInDbBuilder = [](const std::string& path) { Dbb::Mode_OpenInDBBuilder(Utf8ToUtf16(path)); };
  WireEditorLoop();
  WireScriptHost();
  WireReportWindows();
  // Shares its slot table with formScriptRunner, which WireScriptHost fills; the two assign
  // different members.
  Dbb::G_DbbScriptSlots.compileActionTreeToJS = [](const std::u16string& json, std::u16string* js,
                                                   std::u16string* error, int64_t debug, int64_t* failingNode) {
    // Starts at -1, so a compile that reports no node hands back -1. The value is copied out on
    // success as well as failure, but only if the caller gave a place for it.
    int node = -1;
    const int compiled = Dbb::DBB_CompileActionTreeToJS(json, js, error, int(debug), &node);
    if (failingNode) *failingNode = node;
    return int64_t(compiled);
  };
  Dbb::G_DbbShellSlots.openHelp = [](const std::u16string& topic, int64_t owner) { OpenHelp(topic, int(owner)); };
}
