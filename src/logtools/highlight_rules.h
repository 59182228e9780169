// Highlight and alert rules: the records the settings file stores ("highlight_rule_sets",
// "active_highlight_rule_set") and the module's active rule set.
//
// A rule matches a log line by substring or regular expression and gives it colours, a gutter
// badge and, for lines that arrive by Live Tail, an alert. This file holds the records, their
// compiling and the choice of the active set; matching and alerting come with the log tools'
// painting and tail code. Colours pack red + 256 * green + 65536 * blue; -1 = none.
//
// Ownership: a compiled rule holds a regular-expression handle (core/text/regex.h). Handles are
// freed only by FreeCompiledRules and re-made by CompileRuleSet; a plain copy of a rule set
// shares the handles, so sets are copied with CopyRuleSet. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HighlightRule {
  std::u16string name;
  std::u16string pattern;
  int64_t is_regex = 0;
  int64_t ignore_case = 0;
  int64_t fg_color = -1;
  int64_t bg_color = -1;
  std::u16string gutter_icon;
  int64_t gutter_color = -1;
  int64_t sound = 0;
  int64_t notify = 0;
  int64_t enabled = 1;
  // Not stored:
  int64_t compiledHandle = 0;  // regular-expression handle, 0 = none
  int64_t valid = 0;           // compiled, or needs no compiling
};

struct HighlightRuleSet {
  std::u16string name;
  std::vector<HighlightRule> rules;
};

// The configured rule sets (settings state) and the name of the active one.
inline std::vector<HighlightRuleSet> G_HighlightRuleSets;
inline std::u16string G_ActiveRuleSetName = u"Default";

namespace HighlightAlertRules {

void CompileRuleSet(HighlightRuleSet* set);
void FreeCompiledRules(HighlightRuleSet* set);
// Names the set "Default" and fills it with the three default rules, compiled.
void BuildDefaultRuleSet(HighlightRuleSet* set);
// The destination becomes a compiled deep copy of the source (its old handles freed first);
// 0 when either is null.
int CopyRuleSet(const HighlightRuleSet* source, HighlightRuleSet* destination);
// Makes a copy of the set the module's active set and remembers its name.
void SetActiveRuleSet(const HighlightRuleSet* set);
// The active set, null while none was made active.
const HighlightRuleSet* ActiveRuleSet();
// Frees the configured sets and the active set (settings reload, tests, exit).
void ClearRuleSets();

}  // namespace HighlightAlertRules
