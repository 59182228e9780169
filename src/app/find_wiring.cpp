// The find engine's slots; see find_wiring.h.
#include "app/find_wiring.h"

#include "scripting/macros/macro_state.h"

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "core/document/find_hooks.h"
#include "core/document/search_result_open.h"
#include "search/editor/find/find_bar_slots.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/find/find_engine.h"
#include "search/editor/filter/find_in_lines.h"
#include "search/editor/find/find_options.h"
#include "search/editor/find/replace_commands.h"
#include "search/editor/find/replace_text.h"
#include "search/ui/find_bar.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/window/control_events.h"
#include "shell/startup/editor_startup.h"
#include "shell/bars/find_bar_sync.h"
#include "shell/window/main_window.h"
#include "shell/window/main_window_slots.h"
#include "view/find/find_scope.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "shell/palette/command_palette.h"

namespace {

// Fills the slots through which other modules reach the find engine, the replace commands and the
// find bar, so that they need not call them by name. Nothing is searched or opened here: each slot
// gets a small function that forwards its arguments when it is called later. WireFindEngine runs
// the three fill steps and sets the search result and line search hooks itself. The find bar in
// turn gets its way back into the shell through a set of bindings, which is built only when the
// editor window calls its bind slot.
void FillFindHooks() {
  FindHooks& h = G_FindHooks;
  h.getFindFlags = [](EditorSession* s) { return GetFindFlags(s); };
  h.getFindScope = [](EditorSession* s) { return GetEffectiveFindScope(s); };
  // The match comes back through pos and len, while the return value is passed on unchanged from
  // FindMatchInSession.
  h.findMatchInSession = [](EditorSession* s, int direction, int64_t from, int wrap, int64_t* pos, int64_t* len) {
    return FindMatchInSession(s, direction, from, wrap, pos, len);
  };
  h.regexReplaceText = [](const std::u16string& pattern, const std::u16string& replacement, int64_t flags,
                          const std::u16string& subject, std::u16string* out) {
    return RegexReplaceText(pattern, replacement, flags, subject, out);
  };
  h.executeFindNext = [](EditorSession* s) { return ExecuteFindNext(s); };
  h.executeFindPrevious = [](EditorSession* s) { return ExecuteFindPrevious(s); };
  // Unlike the two find steps above, the replace hooks take no session, so a caller cannot choose
  // the document through them.
  h.executeReplace = [] { return ExecuteReplace(); };
  h.replaceAllInDocument = [] { return ReplaceAllInDocument(); };
}

// The command dispatcher and macro playback open the bar through this table; playback tests
// findBarOpen for null before it calls it.
void FillCommandServices() {
  CommandServiceSlots& c = G_CommandServices;
  c.findBarOpen = [](int withReplace) { FindBar_Open(withReplace); };
  c.findBarClose = [] { FindBar_CloseByEscape(); };
  c.setFindBarControlsEnabled = [](int blocked, int regexOff, int replaceOff) {
    FindBar_EnableControls(blocked, regexOff, replaceOff);
  };
}

// The find bar's controls and what it calls in the shell.
void WireFindBar() {
  // The control ids are matched to the struct's members by position alone, so their order here
  // must follow the order in which FindBarGadgets declares them.
  G_FindBarGadgets = FindBarGadgets{FindCtl_Field, FindCtl_Clear,     FindCtl_ReplaceField, FindCtl_MatchCase,
                                    FindCtl_WholeWord, FindCtl_Regex, FindCtl_Scope};
  G_FindBarSlots.readOptions = [](EditorSession* s) { ReadFindBarOptions(s); };
  // The same reader serves the find bar's own slot and the shell's control events, so both paths
  // take the options from the controls in the same way.
  G_ControlEventSlots.readFindBarOptions = [](EditorSession* s) { ReadFindBarOptions(s); };
  G_FindBarSlots.open = [](int withReplace) { FindBar_Open(withReplace); };
  G_MainWindowSlots.findBarCreate = [] { FindBar_Create(); };
  // Hiding is the show call with both arguments 0, so there is no separate hide path to keep in
  // step.
  G_EditorWindowSlots.findBarHide = [] { FindBar_Show(0, 0); };
  G_EditorWindowSlots.findBarBind = [] {
    // The bindings are made when the slot runs, not at start-up, and are handed over only after
    // every member below is set.
    FindBarBindings b;
    b.layoutMainWindow = [](EditorSession* s) { LayoutMainWindow(s); };
    b.syncFromSession = [](EditorSession* s) { FindBar_SyncFromSession(s); };
    // With no active tab a null session is passed, which keeps the tab pointer from being
    // dereferenced.
    b.updateCommandStates = [] { UpdateCommandStates(G_ActiveTab ? G_ActiveTab->activeSession : nullptr); };
    b.paletteVisible = [] { return G_PaletteVisible; };
    b.hidePalette = [] { HideCommandPalette(0); };
    b.drawClearButton = [](int hot) { DrawFindClearButton(hot); };
    b.recordMacroCommand = [](int id, const std::u16string& text) { RecordMacroCommandWithText(id, text); };
    FindBar_Bind(b);
  };
}

}  // namespace

void WireFindEngine() {
  FillFindHooks();
  FillCommandServices();
  // Lets the code that opens a search result move the CSV cell to the match at this offset without
  // depending on the view.
  Document_Core::G_SearchResultHooks.syncCsvCellToMatch = [](EditorSession* s, int64_t offset) {
    SyncCsvCellToMatch(s, offset);
  };
  G_ViewSearchSlots.findTextInLine = [](const std::u16string& line, const std::u16string& needle, int64_t start,
                                        int matchCase, int wholeWord) {
    return FindTextInLine(line, needle, start, matchCase, wholeWord);
  };
  WireFindBar();
}
