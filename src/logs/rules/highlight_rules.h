// Highlight and alert rules: the records the settings file stores ("highlight_rule_sets",
// "active_highlight_rule_set") and the module's active rule set.
//
// A rule matches a log line by substring or regular expression and gives it colours, a gutter
// badge and, for lines that arrive by Live Tail, an alert. This file holds the records, their
// compiling, matching and the choice of the active set; alerts are in rules/highlight_alerts.h,
// the configured sets' editing in rules/highlight_rule_sets.h. Colours pack
// red + 256 * green + 65536 * blue; -1 = none.
//
// Ownership: a compiled rule holds a regular-expression handle (core/text/regex/regex.h). Handles are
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
  std::u16string foldedPattern;  // the pattern in lower case, for a case-less substring rule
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
// The same for the module's own matching, which turns a runaway rule off in place.
HighlightRuleSet* ActiveRuleSetForMatching();
// Frees the configured sets and the active set (settings reload, tests, exit).
void ClearRuleSets();
// When no set was made active yet, the default set becomes the active set.
void EnsureDefaultRules();

// The steps one regular-expression rule may spend on one line. A line is short and a rule runs on
// every painted row and every arriving line, so a pattern that backtracks hard must stay cheap.
inline constexpr int64_t kRuleMatchStepBudget = 100'000;

// 1 when the rule matches the text: enabled, non-empty pattern; a regular-expression rule through
// its handle (none: never), a substring rule exactly or, with ignore_case, both sides in lower
// case. A regular expression that spends its step budget does not match.
int MatchRule(const HighlightRule& rule, std::u16string_view text);

struct LineVisual {
  int64_t textColor = -1, backColor = -1, gutterColor = -1;
  std::u16string gutterIcon;
};
// Writes the rule's colours other than -1 and its non-empty icon into `out` (may be null).
void WriteRuleVisual(const HighlightRule& rule, LineVisual* out);
// Plugins' rules, asked when no own rule applies to a call without a set. The visual hook writes
// only what it has into the outputs and answers 1 on a match; the alert hook answers non-zero
// when the line raised an alert (the plugin delivers its own notification).
using PluginVisualHook = int (*)(std::u16string_view text, LineVisual* out);
using PluginAlertHook = int (*)(std::u16string_view text);
void SetPluginRuleHooks(PluginVisualHook visual, PluginAlertHook alert);
PluginAlertHook PluginAlertRuleHook();

// The first matching rule of the set (null: the active set) writes the attributes it has (colours
// other than -1, a non-empty icon) into `out` (may be null); 1 on a match. Without a set of the
// caller's, when no rule matched, the plugin visual hook answers. Never raises alerts.
int MatchLineVisual(HighlightRuleSet* set, std::u16string_view text, LineVisual* out);

// For painting: MatchLineVisual on the active set where a regular-expression rule that spends its
// step budget is turned off (its handle freed) until the set is compiled again, and its name is
// kept for TakeTurnedOffRuleName.
int MatchLineVisualForPaint(std::u16string_view text, LineVisual* out);
// The name of a rule painting turned off since the last call (each once), "" when none.
std::u16string TakeTurnedOffRuleName();

}  // namespace HighlightAlertRules
