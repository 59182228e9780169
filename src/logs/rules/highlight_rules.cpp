// Rule records, compiling and the active set; see highlight_rules.h.
#include "logs/rules/highlight_rules.h"

#include "core/text/regex/regex.h"
#include "core/text/text_case.h"

namespace HighlightAlertRules {
namespace {

// The module's own compiled copy; it counts as a set only while g_initialised is true.
HighlightRuleSet g_active;
bool g_initialised = false;

// `alert` switches sound and notification together. The rule stays a case-sensitive substring
// rule, as is_regex and ignore_case keep their 0.
HighlightRule PlainRule(const char16_t* name, const char16_t* pattern, int64_t fg, int64_t bg, const char16_t* icon,
                        int64_t gutter, int64_t alert) {
  HighlightRule r;
  r.name = name;
  r.pattern = pattern;
  r.fg_color = fg;
  r.bg_color = bg;
  r.gutter_icon = icon;
  r.gutter_color = gutter;
  r.sound = alert;
  r.notify = alert;
  return r;
}

}  // namespace

void FreeCompiledRules(HighlightRuleSet* set) {
  if (!set) return;
  for (HighlightRule& r : set->rules) {
    RegexFree(r.compiledHandle);
    // Zeroed so that a second call, or the next compile, does not free the same handle again.
    r.compiledHandle = 0;
    r.valid = 0;
    r.foldedPattern.clear();
  }
}

void CompileRuleSet(HighlightRuleSet* set) {
  if (!set) return;
  FreeCompiledRules(set);
  for (HighlightRule& r : set->rules) {
    // Skipped rules keep valid at 0 and no handle, so a regular-expression rule enabled later
    // matches nothing until the set is compiled again.
    if (!r.enabled || r.pattern.empty()) continue;
    if (!r.is_regex) {
      if (r.ignore_case) r.foldedPattern = Utf16ToLower(r.pattern);
      r.valid = 1;
      continue;
    }
    r.compiledHandle = RegexCompile(r.pattern, r.ignore_case ? Regex_NoCase : 0, 1);
    // A pattern that gives no handle only silences its own rule; the loop goes on with the others.
    r.valid = r.compiledHandle != 0 ? 1 : 0;
  }
}

void BuildDefaultRuleSet(HighlightRuleSet* set) {
  if (!set) return;
  FreeCompiledRules(set);
  set->name = u"Default";
  // Order decides, as the first match wins: a line holding both FATAL and ERROR gets the FATAL
  // look. Colours unpack by the header's formula, e.g. 42495 = 255 + 256 * 165, an orange.
  set->rules = {
      PlainRule(u"FATAL Alert", u"FATAL", 16777215, 139, u"!", 204, 1),
      PlainRule(u"ERROR Highlight", u"ERROR", 4474111, -1, u"E", 2631900, 0),
      PlainRule(u"WARN Highlight", u"WARN", 42495, -1, u"W", 42495, 0),
  };
  CompileRuleSet(set);
}

int CopyRuleSet(const HighlightRuleSet* source, HighlightRuleSet* destination) {
  if (!source || !destination) return 0;
  if (source == destination) return 1;
  FreeCompiledRules(destination);
  destination->name = source->name;
  destination->rules = source->rules;
  // Without this, the compile below would begin by freeing handles that still belong to the
  // source.
  for (HighlightRule& r : destination->rules) r.compiledHandle = 0;  // the source keeps its own
  CompileRuleSet(destination);
  return 1;
}

void SetActiveRuleSet(const HighlightRuleSet* set) {
  if (!set) return;
  CopyRuleSet(set, &g_active);
  G_ActiveRuleSetName = set->name;
  g_initialised = true;
}

const HighlightRuleSet* ActiveRuleSet() { return g_initialised ? &g_active : nullptr; }
HighlightRuleSet* ActiveRuleSetForMatching() { return g_initialised ? &g_active : nullptr; }

void EnsureDefaultRules() {
  if (g_initialised) return;
  HighlightRuleSet set;
  BuildDefaultRuleSet(&set);
  SetActiveRuleSet(&set);
  // The active set has compiled handles of its own by now, and the local set's would be lost when
  // it goes out of scope.
  FreeCompiledRules(&set);
}

void ClearRuleSets() {
  for (HighlightRuleSet& s : G_HighlightRuleSets) FreeCompiledRules(&s);
  G_HighlightRuleSets.clear();
  // Must precede the reset on the next line, which would otherwise drop the handles unfreed.
  FreeCompiledRules(&g_active);
  g_active = {};
  g_initialised = false;
}

}  // namespace HighlightAlertRules
