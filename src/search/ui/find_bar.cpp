// The find bar; see find_bar.h.
#include "search/ui/find_bar.h"

#include <initializer_list>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/window_helpers.h"
#include "search/editor/find/find_bar_slots.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/find/find_options.h"
#include "search/editor/find/find_range_answer.h"
#include "view/find/find_scope.h"
#include "view/carets/selections.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "search/state/find_texts_state.h"

namespace {

// Builds the find bar's gadgets, shows and hides them, copies their values into the session's find
// state and handles the keys of its two text fields. FindBar_Create makes the gadgets hidden and
// puts an event filter on each field; FindBar_Open and FindBar_Close both go through FindBar_Show,
// which sets the visibility flags. Keys reach HandleFindFieldKey from the field's filter or from
// FindBar_CloseByEscape, and Enter stores the options before it searches. The shell is called
// through g_bind, so those calls have no effect until FindBar_Bind has run.
FindBarBindings g_bind;

// Skips an empty slot; calling an empty std::function would throw std::bad_function_call.
template <class F, class... A>
void Call(const F& slot, A&&... args) {
  if (slot) slot(std::forward<A>(args)...);
}

bool Live(int gadget) { return Ui::IsGadget(gadget); }
// Null without an active tab, so callers test the result before they use the session.
EditorSession* Active() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

void Show(int gadget, bool shown) {
  if (Live(gadget)) Ui::HideGadget(gadget, !shown);
}

// Moves the button outside the window as well as hiding it, to the same place where FindBar_Create
// first puts it.
void ParkClearButton() {
  if (!Live(FindCtl_Clear)) return;
  Ui::HideGadget(FindCtl_Clear, true);
  Ui::ResizeGadget(FindCtl_Clear, -100, -100, 18, 20);
}

// Does not test that the button exists; both callers do so first. It is drawn again after it has
// been brought above the field.
void RaiseClearButton() {
  Ui::HideGadget(FindCtl_Clear, false);
  Platform_Input::BringGadgetToTop(FindCtl_Clear);
  Call(g_bind.drawClearButton, 0);
}

bool FieldHasText() { return Live(FindCtl_Field) && !Ui::GetGadgetText(FindCtl_Field).empty(); }

// Tab and Shift+Tab in the bar's two fields go from one to the other, as in a dialog (the
// window's Tab shortcut would take them for the editor); without a usable replace row they stay
// where they are. Nothing is typed either way.
bool MoveBetweenFields(int from, const Ui::UiEvent& e) {
  // Shift is let through because with two fields both directions lead to the other one; Tab with
  // Ctrl or Alt is left to the other filters.
  if (e.type != Ui::TypeKeyDown || e.keyCode != Ui::VK_Tab || (e.modifiers & (Ui::ModCtrl | Ui::ModAlt))) return false;
  const int to = from == FindCtl_Field ? FindCtl_ReplaceField : FindCtl_Field;
  if (G_FindBarVisible && G_ReplaceRowVisible && Live(to) && Ui::IsGadgetEnabled(to)) Ui::SetActiveGadget(to);
  return true;
}

// The find field's own events: its keys, and the clear button kept above it when it loses the
// focus. Everything else goes to the filter it replaced.
Ui::GadgetEventFilter g_previousFieldFilter;
bool FindFieldFilter(const Ui::UiEvent& e) {
  // The bar's own keys are tried first, so an Enter or Esc handled here does not reach the earlier
  // filter.
  if (e.type == Ui::TypeKeyDown && HandleFindFieldKey(e.keyCode, (e.modifiers & Ui::ModShift) ? 1 : 0)) return true;
  if (MoveBetweenFields(FindCtl_Field, e)) return true;
  if (e.type == Ui::TypeLostFocus && Live(FindCtl_Clear) && FieldHasText() && G_FindBarVisible) RaiseClearButton();
  return g_previousFieldFilter ? g_previousFieldFilter(e) : false;
}

Ui::GadgetEventFilter g_previousReplaceFilter;
bool ReplaceFieldFilter(const Ui::UiEvent& e) {
  if (MoveBetweenFields(FindCtl_ReplaceField, e)) return true;
  return g_previousReplaceFilter ? g_previousReplaceFilter(e) : false;
}

}  // namespace

void FindBar_Bind(const FindBarBindings& bindings) { g_bind = bindings; }

void FindBar_Create() {
  const int w = kFindBarWindow;
  Ui::TextGadget(FindCtl_Label, {w, -1, 0, 0, 40, 20}, u"Find:");
  Ui::StringGadget(FindCtl_Field, {w, -1, 0, 0, 180, 24}, u"", Ui::String_JoinPastedLines);
  Ui::CanvasGadget(FindCtl_Clear, {w, -1, -100, -100, 18, 20});
  Ui::SetGadgetToolTip(FindCtl_Clear, u"Clear search text");
  Ui::ButtonGadget(FindCtl_Next, {w, -1, 0, 0, 80, 24}, u"Next");
  Ui::ButtonGadget(FindCtl_Previous, {w, -1, 0, 0, 80, 24}, u"Prev");
  Ui::ButtonGadget(FindCtl_Close, {w, -1, 0, 0, 70, 24}, u"Close");
  Ui::ButtonGadget(FindCtl_CopyCli, {w, -1, 0, 0, 75, 24}, u"Copy CLI");
  Ui::SetGadgetToolTip(FindCtl_CopyCli, u"Copy current filter pattern as Quorvex CLI command");
  Ui::CheckBoxGadget(FindCtl_MatchCase, {w, -1, 0, 0, 96, 20}, u"Match case");
  Ui::CheckBoxGadget(FindCtl_WholeWord, {w, -1, 0, 0, 100, 20}, u"Whole word");
  Ui::CheckBoxGadget(FindCtl_Regex, {w, -1, 0, 0, 80, 20}, u"Regex");
  Ui::TextGadget(FindCtl_ScopeLabel, {w, -1, 0, 0, 50, 20}, u"Scope:");
  Ui::ComboBoxGadget(FindCtl_Scope, {w, -1, 0, 0, 170, 24});
  // ReadFindBarOptions takes the index of the chosen item as the scope value, so the order of
  // these items must agree with the kFindIn constants.
  for (const char16_t* item : {u"Selection", u"Current Document", u"All Tabs", u"Files in Folder", u"Line Range"})
    Ui::AddGadgetItem(FindCtl_Scope, -1, item);
  Ui::SetGadgetState(FindCtl_Scope, kFindInDocument);
  Ui::TextGadget(FindCtl_ReplaceLabel, {w, -1, 0, 0, 60, 20}, u"Replace:");
  Ui::StringGadget(FindCtl_ReplaceField, {w, -1, 0, 0, 180, 24}, u"");
  Ui::ButtonGadget(FindCtl_Replace, {w, -1, 0, 0, 80, 24}, u"Replace");
  Ui::ButtonGadget(FindCtl_ReplaceAll, {w, -1, 0, 0, 92, 24}, u"Replace All");
  for (int g : {FindCtl_Label, FindCtl_Field, FindCtl_Next, FindCtl_Previous, FindCtl_Close, FindCtl_CopyCli,
                FindCtl_MatchCase, FindCtl_WholeWord, FindCtl_Regex, FindCtl_ScopeLabel, FindCtl_Scope,
                FindCtl_ReplaceLabel, FindCtl_ReplaceField, FindCtl_Replace, FindCtl_ReplaceAll})
    Show(g, false);
  ParkClearButton();
  // The filter that was there before is kept, so that events the bar does not use still reach it.
  if (Live(FindCtl_Field)) g_previousFieldFilter = Ui::SetGadgetEventFilter(FindCtl_Field, FindFieldFilter);
  if (Live(FindCtl_ReplaceField))
    g_previousReplaceFilter = Ui::SetGadgetEventFilter(FindCtl_ReplaceField, ReplaceFieldFilter);
}

void FindBar_Show(int show, int withReplace) {
  G_FindBarVisible = show ? 1 : 0;
  // Hiding leaves this flag as it was; the replace row is hidden all the same, because replace
  // below also needs the bar to be visible.
  if (show) G_ReplaceRowVisible = withReplace ? 1 : 0;
  const bool bar = G_FindBarVisible != 0, replace = bar && G_ReplaceRowVisible;
  Show(FindCtl_Label, bar);
  Show(FindCtl_Field, bar);
  if (Live(FindCtl_Clear)) {
    // The clear button appears only while there is text to clear, and is parked in every other
    // case.
    if (bar && FieldHasText()) RaiseClearButton();
    else ParkClearButton();
  }
  for (int g : {FindCtl_Next, FindCtl_Previous, FindCtl_Close, FindCtl_CopyCli, FindCtl_MatchCase, FindCtl_WholeWord,
                FindCtl_Regex, FindCtl_ScopeLabel, FindCtl_Scope})
    Show(g, bar);
  for (int g : {FindCtl_ReplaceLabel, FindCtl_ReplaceField, FindCtl_Replace, FindCtl_ReplaceAll}) Show(g, replace);
  EditorSession* s = Active();
  // The layout is called after the flags and gadgets have their new state, so it can place what is
  // now shown.
  Call(g_bind.layoutMainWindow, s);
  if (bar && s) Call(g_bind.syncFromSession, s);
  Call(g_bind.updateCommandStates);
}

void FindBar_Open(int withReplace) {
  EditorSession* s = Active();
  // A read-only session cannot take replacements, so the request for the replace row is dropped.
  if (s && IsSessionReadOnly(s)) withReplace = 0;
  if (g_bind.paletteVisible && g_bind.paletteVisible()) Call(g_bind.hidePalette);
  FindBar_Show(1, withReplace);
  if (s) Call(g_bind.syncFromSession, s);
  // The focus is set last because the field may have been hidden until FindBar_Show ran.
  if (Live(FindCtl_Field)) Ui::SetActiveGadget(FindCtl_Field);
}

void FindBar_Close() {
  // The focus leaves first: a hidden focused field would hand it to the next control of the bar.
  if (Live(kEditorCanvasGadget)) Ui::SetActiveGadget(kEditorCanvasGadget);
  FindBar_Show(0, 0);
}

void FindBar_CloseByEscape() {
  // Going through the key handler also drops the session's selection, which FindBar_Close alone
  // does not do.
  if (Live(FindCtl_Field) && Ui::GetActiveGadget() == FindCtl_Field) HandleFindFieldKey(Ui::VK_Escape, 0);
  else FindBar_Close();
}

void ReadFindBarOptions(EditorSession* s) {
  if (!s) return;
  FindStateValues v;
  // The assignment inside the condition is meant: each has flag records whether the gadget exists,
  // and its value is read only then, so StoreFindState can tell a missing field from an empty one.
  if ((v.hasSearchText = Live(FindCtl_Field))) v.searchText = Ui::GetGadgetText(FindCtl_Field);
  if ((v.hasReplaceText = Live(FindCtl_ReplaceField))) v.replaceText = Ui::GetGadgetText(FindCtl_ReplaceField);
  if ((v.hasMatchCase = Live(FindCtl_MatchCase))) v.matchCase = Ui::GetGadgetState(FindCtl_MatchCase) ? 1 : 0;
  if ((v.hasWholeWord = Live(FindCtl_WholeWord))) v.wholeWord = Ui::GetGadgetState(FindCtl_WholeWord) ? 1 : 0;
  if ((v.hasRegex = Live(FindCtl_Regex))) v.regex = Ui::GetGadgetState(FindCtl_Regex) ? 1 : 0;
  // The texts first: the range prompt loads the session's state back into the bar.
  StoreFindState(s, v);
  if (!Live(FindCtl_Scope)) return;
  const int64_t before = G_FindScope;
  int64_t scope = Ui::GetGadgetState(FindCtl_Scope);
  // A state outside the known scopes falls back to the current document.
  if (scope < kFindInSelection || scope > kFindInLineRange) scope = kFindInDocument;
  G_FindScope = scope;
  // The prompt comes up only on a change to Line Range, so reading the options again, as Enter
  // does, does not ask each time.
  if (scope == kFindInLineRange && before != kFindInLineRange && !PromptFindLineRange()) {
    // The variable and the box are put back together, so that the bar shows the scope in use.
    G_FindScope = before;
    Ui::SetGadgetState(FindCtl_Scope, before);
  }
}

int PromptFindLineRange() {
  const Ui::TextChoice answer = Ui::InputRequester(u"Find Range", u"Line range (start-end):",
                                                   FormatFindRange(G_FindLineRangeFirst, G_FindLineRangeLast), false,
                                                   kFindBarWindow);
  int64_t first = 0, last = 0;
  // A cancelled prompt and an answer that cannot be parsed end alike: the stored range and the
  // scope stay as they were. Parsing goes into locals for that reason.
  if (answer.cancelled || !ParseFindRangeAnswer(answer.text, &first, &last)) return 0;
  G_FindLineRangeFirst = first;
  G_FindLineRangeLast = last;
  // Set here too, so that a call that did not come from the scope box also switches to Line Range;
  // the sync then loads it into the bar.
  G_FindScope = kFindInLineRange;
  if (EditorSession* s = Active()) Call(g_bind.syncFromSession, s);
  return 1;
}

// Each flag covers its own group only: blocked alone leaves the Regex box and the replace row to
// the other two flags.
void FindBar_EnableControls(int blocked, int regexOff, int replaceOff) {
  auto enable = [](int gadget, bool on) {
    if (Live(gadget)) Ui::DisableGadget(gadget, !on);
  };
  for (int g : {FindCtl_Field, FindCtl_Next, FindCtl_Previous, FindCtl_MatchCase, FindCtl_WholeWord, FindCtl_Scope,
                FindCtl_CopyCli})
    enable(g, !blocked);
  // The Regex box also stays off while G_RegexAvailable is 0, whatever the caller asks for.
  enable(FindCtl_Regex, !regexOff && G_RegexAvailable);
  for (int g : {FindCtl_ReplaceField, FindCtl_Replace, FindCtl_ReplaceAll}) enable(g, !replaceOff);
}

int HandleFindFieldKey(int keyCode, int shift) {
  EditorSession* s = Active();
  if (keyCode == Ui::VK_Return) {
    // The options are stored first, because the recorded text below is read from the session and
    // must be what the field holds now.
    ReadFindBarOptions(s);
    // Command 32 goes with the search backwards and 31 with the one forwards; the choice must
    // match the branch below.
    if (s) Call(g_bind.recordMacroCommand, shift ? 32 : 31, FindTextsOf(s).SearchText);
    if (shift) ExecuteFindPrevious(s);
    else ExecuteFindNext(s);
    return 1;
  }
  if (keyCode == Ui::VK_Escape) {
    if (s) {
      ClearSelectionAtCaret(s);
      CollapseRectSelectionToCaret(s);
    }
    G_FindHighlightsDismissed = 0;
    FindBar_Close();
    // The selection was dropped above, so the editor is refreshed once the bar is gone.
    RefreshActiveEditor();
    return 1;
  }
  return 0;
}
