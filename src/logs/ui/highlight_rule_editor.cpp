// The rules dialog's list and rule editor; see highlight_rules_dialog.h.
#include "logs/rules/highlight_rule_sets.h"
#include "logs/ui/highlight_rules_dialog.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace {

// Moves rule data between a caller's working copy of the sets and the dialog's controls: one
// function feeds the list, one fills the editor from a rule, one writes the editor back and
// compiles the set again. They reach a rule through RuleAt, which answers null for a position
// outside the vectors, so a selection of -1 touches nothing. The pointer it gives is good only
// until the rules vector changes.
HighlightRule* RuleAt(std::vector<HighlightRuleSet>& sets, int setIndex, int ruleIndex) {
  if (setIndex < 0 || setIndex >= int(sets.size())) return nullptr;
  std::vector<HighlightRule>& rules = sets[size_t(setIndex)].rules;
  return ruleIndex >= 0 && ruleIndex < int(rules.size()) ? &rules[size_t(ruleIndex)] : nullptr;
}

}  // namespace

void FillHighlightRuleList(std::vector<HighlightRuleSet>& sets, int setIndex) {
  const int list = HighlightRulesDialogGadgets().ruleList;
  // Emptied before the provider is swapped, so the old provider has no rows left to answer for; an
  // out-of-range set leaves the list empty.
  Ui::SetVirtualListRowCount(list, 0);
  if (setIndex < 0 || setIndex >= int(sets.size())) return;
  // The provider holds the sets by reference and looks the rule up at each call, so a repaint
  // shows edits without a refill; the vector must outlive the provider's use.
  Ui::SetVirtualListProvider(list, [&sets, setIndex](int64_t row, int column) {
    HighlightRule* rule = RuleAt(sets, setIndex, int(row));
    if (!rule || column < 0 || column >= 7) return std::u16string();
    return HighlightRuleRowTexts(*rule)[size_t(column)];
  });
  Ui::SetVirtualListRowCount(list, int64_t(sets[size_t(setIndex)].rules.size()));
}

int LoadHighlightRuleEditor(std::vector<HighlightRuleSet>& sets, int setIndex, int ruleIndex) {
  const HighlightRule* rule = RuleAt(sets, setIndex, ruleIndex);
  if (!rule) return 0;
  const HighlightRulesDialogControls& c = HighlightRulesDialogGadgets();
  Ui::SetGadgetText(c.name, rule->name);
  Ui::SetGadgetText(c.pattern, rule->pattern);
  Ui::SetGadgetState(c.regex, rule->is_regex ? 1 : 0);
  Ui::SetGadgetState(c.ignoreCase, rule->ignore_case ? 1 : 0);
  Ui::SetGadgetState(c.enabled, rule->enabled ? 1 : 0);
  Ui::SetGadgetState(c.sound, rule->sound ? 1 : 0);
  Ui::SetGadgetState(c.notify, rule->notify ? 1 : 0);
  Ui::SetGadgetText(c.gutterIcon, rule->gutter_icon);
  Ui::SetGadgetText(c.textColorLabel, HighlightColorLabel(rule->fg_color));
  Ui::SetGadgetText(c.backColorLabel, HighlightColorLabel(rule->bg_color));
  return 0;
}

int StoreHighlightRuleEditor(std::vector<HighlightRuleSet>& sets, int setIndex, int ruleIndex) {
  HighlightRule* rule = RuleAt(sets, setIndex, ruleIndex);
  if (!rule) return 0;
  const HighlightRulesDialogControls& c = HighlightRulesDialogGadgets();
  rule->name = Ui::GetGadgetText(c.name);
  rule->pattern = Ui::GetGadgetText(c.pattern);
  rule->is_regex = Ui::GetGadgetState(c.regex) ? 1 : 0;
  rule->ignore_case = Ui::GetGadgetState(c.ignoreCase) ? 1 : 0;
  rule->enabled = Ui::GetGadgetState(c.enabled) ? 1 : 0;
  rule->sound = Ui::GetGadgetState(c.sound) ? 1 : 0;
  rule->notify = Ui::GetGadgetState(c.notify) ? 1 : 0;
  rule->gutter_icon = Ui::GetGadgetText(c.gutterIcon);
  // The regular-expression handle was made from the earlier pattern and flags, so the set is
  // compiled again before anything matches with it.
  HighlightAlertRules::CompileRuleSet(&sets[size_t(setIndex)]);
  return 0;
}
