// The Highlighting & Alert Rules dialog; see highlight_rules_dialog.h.
#include "logs/ui/highlight_rules_dialog.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "logs/rules/highlight_rule_sets.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Runs a modal dialog over file-wide state: the working sets, the indexes of the shown set and
// rule, and the control ids. Showing it clones the sets, selects the active one, builds the
// controls and enters the modal loop, where OnGadget routes events to the actions. Edits to the
// text fields and check boxes go into the working copy as they happen, and saving or deleting a
// set carries changes on to the configured ones. The two indexes decide which rule the controls
// belong to, so fields are stored before an index moves to another set or row.
constexpr int kOwnerWindow = 1;  // the main window
constexpr const char16_t* kDefaultTestLine = u"2026-08-21 [FATAL] Database connection failed";

HighlightRulesDialogControls g_c;

// The position is kept as indexes, not pointers, because work grows and is cloned again while the
// dialog runs. rule is -1 when the list has no selection. The sets in work own compiled handles,
// which dropping the vector would not free.
struct DialogState {
  std::vector<HighlightRuleSet> work;
  int set = 0;
  int rule = 0;
  bool done = false;
};
DialogState g_state;

Ui::Place At(int x, int y, int w, int h) { return Ui::Place{g_c.window, -1, x, y, w, h}; }

// Null when the index is outside work; the pointer is good only until work grows or is cloned
// again.
HighlightRuleSet* CurrentSet() {
  return g_state.set >= 0 && g_state.set < int(g_state.work.size()) ? &g_state.work[size_t(g_state.set)] : nullptr;
}

// Tests the working copy, so edits count before they are applied.
void RunTester() {
  Ui::SetGadgetText(g_c.result, TestHighlightRuleSet(CurrentSet(), Ui::GetGadgetText(g_c.testLine)));
}

// Writes the controls into the rule at g_state.set and g_state.rule, so it must run before either
// index moves; later it would put one rule's fields into another.
void StoreFields() {
  StoreHighlightRuleEditor(g_state.work, g_state.set, g_state.rule);
  Ui::RepaintGadgetNow(g_c.ruleList);  // the row shows the edit
}

// The list of the current set with `rule` selected and loaded, then the tester.
void ShowRule(int rule) {
  FillHighlightRuleList(g_state.work, g_state.set);
  // Set before the list's selection, so a list event for this row finds it already current in
  // OnGadget and stores nothing.
  g_state.rule = rule;
  Ui::SetGadgetState(g_c.ruleList, rule);
  LoadHighlightRuleEditor(g_state.work, g_state.set, rule);
  RunTester();
}

// Items go in the order of work, so the combo's state serves directly as the index into it; NewSet
// appends to both to keep them in step.
void FillSetCombo() {
  Ui::ClearGadgetItems(g_c.setCombo);
  for (const HighlightRuleSet& s : g_state.work) Ui::AddGadgetItem(g_c.setCombo, -1, s.name);
  Ui::SetGadgetState(g_c.setCombo, g_state.set);
}

// Leaves at least one set in the working copy, so index 0 is valid afterwards.
void CloneWorkingSets() {
  CloneHighlightRuleSets(&g_state.work);
  if (g_state.work.empty()) {
    g_state.work.emplace_back();
    HighlightAlertRules::BuildDefaultRuleSet(&g_state.work.back());
  }
}

void NewSet() {
  const Ui::TextChoice answer =
      Ui::InputRequester(u"New Rule Set", u"Enter name for new rule set:", u"Custom", false, g_c.window);
  const std::u16string name(TrimBlanks(answer.text));
  // A name made only of blanks trims to nothing and counts as a cancel.
  if (answer.cancelled || name.empty()) return;
  // The reference stays good down to the save because nothing below adds to work.
  HighlightRuleSet& set = g_state.work.emplace_back();
  HighlightAlertRules::BuildDefaultRuleSet(&set);
  // BuildDefaultRuleSet names the set "Default", so the typed name must go in after it.
  set.name = name;
  g_state.set = int(g_state.work.size()) - 1;
  Ui::AddGadgetItem(g_c.setCombo, -1, name);
  Ui::SetGadgetState(g_c.setCombo, g_state.set);
  ShowRule(0);
  SaveHighlightRuleSet(set);
}

void DeleteSet() {
  if (g_state.work.size() < 2) {
    Ui::MessageRequester(u"Quorvex", u"Cannot delete the only remaining rule set.", Ui::Msg_Ok | Ui::Msg_IconWarning,
                         g_c.window);
    return;
  }
  const HighlightRuleSet* set = CurrentSet();
  if (!set) return;
  const std::u16string name = set->name;
  if (Ui::MessageRequester(u"Delete Rule Set", u"Delete rule set '" + name + u"'?",
                           Ui::Msg_YesNo | Ui::Msg_IconQuestion, g_c.window) != Ui::Answer_Yes)
    return;
  DeleteHighlightRuleSet(name);
  // Cloned after the delete, so the working copy comes back without that set. The old index may
  // now lie past the end (deleting set 2 of 0 to 2 leaves 0 and 1), hence the return to 0.
  CloneWorkingSets();
  g_state.set = 0;
  FillSetCombo();
  ShowRule(0);
}

void AddRule() {
  HighlightRuleSet* set = CurrentSet();
  if (!set) return;
  set->rules.push_back(NewHighlightRule());
  HighlightAlertRules::CompileRuleSet(set);
  // The new rule is the last one: a set that had 3 rules now shows index 3.
  ShowRule(int(set->rules.size()) - 1);
}

void RemoveRule() {
  HighlightRuleSet* set = CurrentSet();
  // A set keeps at least one rule, so removing the only one is refused.
  if (!set || set->rules.size() < 2 || g_state.rule < 0 || g_state.rule >= int(set->rules.size())) return;
  // Freed before the erase, because erasing a record does not free its regular-expression handle;
  // the compile below makes the handles of the remaining rules again.
  HighlightAlertRules::FreeCompiledRules(set);
  set->rules.erase(set->rules.begin() + g_state.rule);
  HighlightAlertRules::CompileRuleSet(set);
  ShowRule(0);
}

void ChooseColor(bool text) {
  HighlightRuleSet* set = CurrentSet();
  if (!set || g_state.rule < 0 || g_state.rule >= int(set->rules.size())) return;
  HighlightRule& rule = set->rules[size_t(g_state.rule)];
  int64_t& color = text ? rule.fg_color : rule.bg_color;
  // A colour of -1 means none, so the requester then starts at 0, black.
  const int chosen = Ui::ColorRequester(color < 0 ? 0 : int(color), g_c.window);
  // A negative answer leaves the rule's colour, including none, as it was.
  if (chosen < 0) return;
  color = chosen;
  Ui::SetGadgetText(text ? g_c.textColorLabel : g_c.backColorLabel, HighlightColorLabel(color));
}

// "Apply" and "Close": the shown set becomes the configured and active one, the file is written
// and the editor repainted.
void ApplyShownSet() {
  // Stored first, so the save below takes what the controls show.
  StoreFields();
  HighlightRuleSet* set = CurrentSet();
  if (!set) return;
  SaveHighlightRuleSet(*set);
  // Activation goes by name alone, so the set is saved first for that name to stand for the edited
  // rules.
  ActivateHighlightRuleSet(set->name);
  // Both hooks are optional; an empty one is skipped.
  if (G_HighlightRulesDialogSlots.saveSettings) G_HighlightRulesDialogSlots.saveSettings();
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
}

void OnGadget(const Ui::UiEvent& e) {
  const int g = e.gadget;
  const bool click = e.type == Ui::TypeLeftClick;
  const bool change = e.type == Ui::TypeChange;
  if (g == g_c.setCombo && change) {
    // The controls still show a rule of the old set, so they are stored before the index changes.
    StoreFields();
    // A combo without a selection gives a negative state, which becomes set 0.
    g_state.set = std::max(0, int(Ui::GetGadgetState(g_c.setCombo)));
    ShowRule(0);
  } else if (g == g_c.ruleList && (change || click)) {
    const int row = int(Ui::GetGadgetState(g_c.ruleList));
    // One selection can arrive as both a change and a click; the second finds the row current and
    // stops.
    if (row == g_state.rule) return;
    StoreFields();
    g_state.rule = row;
    // With no selection the editor keeps its text, but later stores change nothing because RuleAt
    // rejects -1.
    if (row >= 0) LoadHighlightRuleEditor(g_state.work, g_state.set, row);
  } else if (click && g == g_c.newSet) {
    NewSet();
  } else if (click && g == g_c.deleteSet) {
    DeleteSet();
  } else if (click && g == g_c.addRule) {
    AddRule();
  } else if (click && g == g_c.removeRule) {
    RemoveRule();
  } else if (click && (g == g_c.textColor || g == g_c.backColor)) {
    ChooseColor(g == g_c.textColor);
  } else if (click && g == g_c.apply) {
    ApplyShownSet();
  } else if (click && g == g_c.close) {
    ApplyShownSet();
    // Only a flag: DialogEvent reads it once OnGadget returns and ends the loop.
    g_state.done = true;
  } else if (g == g_c.testLine && change) {
    RunTester();
  } else if ((change && (g == g_c.name || g == g_c.pattern || g == g_c.gutterIcon)) ||
             (click && (g == g_c.regex || g == g_c.ignoreCase || g == g_c.enabled || g == g_c.sound ||
                        g == g_c.notify))) {
    // Stored and compiled before the tester runs, since it reads the working set and not the
    // controls.
    StoreFields();
    RunTester();
  }
}

int DialogEvent(const Ui::UiEvent& e) {
  if (e.kind == Ui::Ev_CloseWindow) return Ui::Modal_End;  // the close box stores nothing
  if (e.kind == Ui::Ev_Gadget) OnGadget(e);
  return g_state.done ? Ui::Modal_End : Ui::Modal_Continue;
}

void Label(int x, int y, int w, const char16_t* text) { Ui::TextGadget(Ui::Any, At(x, y, w, 20), text); }

bool Build() {
  // Ids go back to -1 first, so a window that fails to open leaves none from an earlier dialog.
  g_c = HighlightRulesDialogControls{};
  // Opened before any control, because At places each one in g_c.window.
  g_c.window = Ui::OpenWindow(Ui::Any, 0, 0, 680, 520, u"Highlighting & Alert Rules",
                              Ui::Window_ScreenCentered | Ui::Window_Dialog,
                              kOwnerWindow);
  if (g_c.window < 0) return false;
  Label(15, 15, 60, u"Rule Set:");
  g_c.setCombo = Ui::ComboBoxGadget(Ui::Any, At(80, 12, 220, 24));
  g_c.newSet = Ui::ButtonGadget(Ui::Any, At(310, 12, 75, 24), u"New Set...");
  g_c.deleteSet = Ui::ButtonGadget(Ui::Any, At(390, 12, 75, 24), u"Delete Set");
  // Seven headings and seven widths, matching the columns 0 to 6 that the list's provider answers.
  g_c.ruleList = Ui::VirtualListGadget(Ui::Any, At(15, 46, 650, 150),
                                       {u"Status", u"Rule Name", u"Pattern", u"Type", u"Icon", u"Sound", u"Toast"},
                                       {50, 140, 180, 60, 45, 50, 50});
  g_c.addRule = Ui::ButtonGadget(Ui::Any, At(15, 202, 80, 24), u"+ Add Rule");
  g_c.removeRule = Ui::ButtonGadget(Ui::Any, At(100, 202, 80, 24), u"- Remove");
  Ui::FrameGadget(Ui::Any, At(15, 235, 650, 185), u"Rule Properties");
  Label(25, 258, 78, u"Rule Name:");
  g_c.name = Ui::StringGadget(Ui::Any, At(105, 256, 210, 22), u"");
  Label(330, 258, 58, u"Pattern:");
  g_c.pattern = Ui::StringGadget(Ui::Any, At(390, 256, 255, 22), u"");
  g_c.regex = Ui::CheckBoxGadget(Ui::Any, At(105, 286, 108, 20), u"Regex (PCRE2)");
  g_c.ignoreCase = Ui::CheckBoxGadget(Ui::Any, At(215, 286, 95, 20), u"Ignore Case");
  g_c.enabled = Ui::CheckBoxGadget(Ui::Any, At(330, 286, 80, 20), u"Enabled");
  Label(25, 318, 78, u"Text Color:");
  g_c.textColor = Ui::ButtonGadget(Ui::Any, At(105, 316, 85, 22), u"Choose...");
  g_c.textColorLabel = Ui::TextGadget(Ui::Any, At(195, 318, 60, 20), u"Default");
  Label(270, 318, 83, u"Background:");
  g_c.backColor = Ui::ButtonGadget(Ui::Any, At(355, 316, 85, 22), u"Choose...");
  g_c.backColorLabel = Ui::TextGadget(Ui::Any, At(445, 318, 60, 20), u"Default");
  Label(25, 348, 78, u"Gutter Icon:");
  g_c.gutterIcon = Ui::StringGadget(Ui::Any, At(105, 346, 50, 22), u"!");
  g_c.sound = Ui::CheckBoxGadget(Ui::Any, At(195, 348, 130, 20), u"Play Alert Sound");
  g_c.notify = Ui::CheckBoxGadget(Ui::Any, At(355, 348, 220, 20), u"Show Tray Toast Notification");
  Label(25, 385, 78, u"Test Match:");
  g_c.testLine = Ui::StringGadget(Ui::Any, At(105, 383, 330, 22), kDefaultTestLine);
  // A first text only; ShowRule(0) runs the tester before the modal loop starts.
  g_c.result = Ui::TextGadget(Ui::Any, At(445, 385, 200, 20), u"Result: MATCH");
  g_c.apply = Ui::ButtonGadget(Ui::Any, At(490, 478, 85, 28), u"Apply");
  g_c.close = Ui::ButtonGadget(Ui::Any, At(585, 478, 80, 28), u"Close");
  return true;
}

// Ignores case. Without a match it gives 0, which exists because CloneWorkingSets ran before.
int FirstSetNamed(const std::u16string& name) {
  const std::u16string wanted = Utf16ToLower(name);
  for (size_t i = 0; i < g_state.work.size(); ++i)
    if (Utf16ToLower(g_state.work[i].name) == wanted) return int(i);
  return 0;
}

}  // namespace

const HighlightRulesDialogControls& HighlightRulesDialogGadgets() { return g_c; }
const std::vector<HighlightRuleSet>& HighlightRulesWorkingSets() { return g_state.work; }
int HighlightRulesCurrentSet() { return g_state.set; }

int ShowHighlightRulesDialog() {
  if (!Ui::IsWindow(kOwnerWindow)) return 1;
  g_state = DialogState{};
  CloneWorkingSets();
  g_state.set = FirstSetNamed(GetActiveHighlightRuleSetName());
  if (!Build()) {
    // The clone was made before the window, so it is released on this path too.
    FreeHighlightRuleSetList(&g_state.work);
    return 1;
  }
  FillSetCombo();
  ShowRule(0);
  Ui::ModalDialog dialog;
  dialog.window = g_c.window;
  dialog.owner = kOwnerWindow;
  dialog.onEvent = DialogEvent;
  Ui::RunModalDialog(dialog);
  // The list's provider reads work by reference while the dialog runs, so the sets are freed only
  // after the loop.
  FreeHighlightRuleSetList(&g_state.work);
  g_state = DialogState{};
  g_c = HighlightRulesDialogControls{};
  return 1;
}
