// The Highlighting & Alert Rules dialog (command 571): a child of the main window with a loop of
// its own, in which the user picks, creates and deletes rule sets, adds, removes and edits rules
// and tries the shown set on a test line. It works on a working copy of the configured sets
// (logs/rules/highlight_rule_sets.h); "New Set...", "Delete Set" store at once, "Apply" and
// "Close" store the shown set, make it active, write the settings file and repaint the editor,
// and the window's close box leaves the configured sets as they were. GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include "logs/rules/highlight_rules.h"

// What the dialog reaches above its layer; filled at start-up.
struct HighlightRulesDialogSlots {
  std::function<int()> saveSettings;  // writes the settings file; 1 when it holds the state
};
inline HighlightRulesDialogSlots G_HighlightRulesDialogSlots;

struct HighlightRulesDialogControls {
  int window = -1;
  int setCombo = -1, newSet = -1, deleteSet = -1;
  int ruleList = -1, addRule = -1, removeRule = -1;
  int name = -1, pattern = -1, regex = -1, ignoreCase = -1, enabled = -1;
  int textColor = -1, textColorLabel = -1, backColor = -1, backColorLabel = -1;
  int gutterIcon = -1, sound = -1, notify = -1;
  int testLine = -1, result = -1;
  int apply = -1, close = -1;
};

// Opens the dialog and returns 1 when it ended (also 1, with nothing shown, when the main window
// does not exist).
int ShowHighlightRulesDialog();
// The open dialog's controls (window -1 when none), the working copy and the shown set (tests).
const HighlightRulesDialogControls& HighlightRulesDialogGadgets();
const std::vector<HighlightRuleSet>& HighlightRulesWorkingSets();
int HighlightRulesCurrentSet();

// The rule list and the rule editor of the open dialog over a working copy: the list shows the
// rules of that set; a rule is loaded into the editor controls, or the controls are stored into
// it (name, pattern, the five check boxes and the gutter icon; colours are set by their buttons)
// and its set compiled again. Positions outside the copy change nothing.
void FillHighlightRuleList(std::vector<HighlightRuleSet>& sets, int setIndex);
int LoadHighlightRuleEditor(std::vector<HighlightRuleSet>& sets, int setIndex, int ruleIndex);
int StoreHighlightRuleEditor(std::vector<HighlightRuleSet>& sets, int setIndex, int ruleIndex);
