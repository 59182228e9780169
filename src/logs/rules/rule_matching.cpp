// Matching a line against a rule set; see logs/rules/highlight_rules.h.
#include <deque>

#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/text_case.h"
#include "logs/rules/highlight_rules.h"

namespace HighlightAlertRules {
namespace {

PluginVisualHook g_pluginVisual = nullptr;
PluginAlertHook g_pluginAlert = nullptr;
std::deque<std::u16string> g_turnedOff;

// The lower case of the line, made once per call and only when a case-less rule asks for it.
struct LineText {
  explicit LineText(std::u16string_view t) : text(t) {}
  std::u16string_view text;
  std::u16string folded;
  bool haveFolded = false;
  std::u16string_view Folded() {
    if (!haveFolded) folded = Utf16ToLower(text), haveFolded = true;
    return folded;
  }
};

enum class Outcome { NoMatch, Match, TooSlow };

Outcome Match(const HighlightRule& rule, LineText& line) {
  if (!rule.enabled || rule.pattern.empty()) return Outcome::NoMatch;
  if (!rule.is_regex) {
    if (!rule.ignore_case)
      return line.text.find(rule.pattern) != std::u16string_view::npos ? Outcome::Match : Outcome::NoMatch;
    // A rule that was never compiled has no folded pattern yet.
    const std::u16string onTheFly = rule.foldedPattern.empty() ? Utf16ToLower(rule.pattern) : std::u16string();
    const std::u16string& needle = rule.foldedPattern.empty() ? onTheFly : rule.foldedPattern;
    return line.Folded().find(needle) != std::u16string_view::npos ? Outcome::Match : Outcome::NoMatch;
  }
  if (rule.compiledHandle == 0) return Outcome::NoMatch;
  RegexBudget budget(kRuleMatchStepBudget);
  RegexBudgetScope scope(&budget);
  const int found = RegexMatchRange(rule.compiledHandle, line.text, 0, nullptr, nullptr);
  return found > 0 ? Outcome::Match : found < 0 ? Outcome::TooSlow : Outcome::NoMatch;
}

// `turnOff`: a rule that ran out of steps loses its handle, so it stays quiet until the set is
// compiled again, and its name is kept once for the status line.
int MatchVisual(HighlightRuleSet* set, std::u16string_view text, LineVisual* out, bool turnOff) {
  if (text.empty()) return 0;
  const bool ownSet = set != nullptr;
  if (!set) set = ActiveRuleSetForMatching();
  LineText line(text);
  if (set) {
    for (HighlightRule& rule : set->rules) {
      const Outcome o = Match(rule, line);
      if (o == Outcome::Match) {
        WriteRuleVisual(rule, out);
        return 1;
      }
      if (o == Outcome::TooSlow && turnOff) {
        RegexFree(rule.compiledHandle);
        rule.compiledHandle = 0;
        rule.valid = 0;
        g_turnedOff.push_back(rule.name);
      }
    }
  }
  if (ownSet || !g_pluginVisual) return 0;
  return g_pluginVisual(text, out) ? 1 : 0;
}

}  // namespace

void WriteRuleVisual(const HighlightRule& rule, LineVisual* out) {
  if (!out) return;
  if (rule.fg_color != -1) out->textColor = rule.fg_color;
  if (rule.bg_color != -1) out->backColor = rule.bg_color;
  if (!rule.gutter_icon.empty()) out->gutterIcon = rule.gutter_icon;
  if (rule.gutter_color != -1) out->gutterColor = rule.gutter_color;
}

int MatchRule(const HighlightRule& rule, std::u16string_view text) {
  LineText line(text);
  return Match(rule, line) == Outcome::Match ? 1 : 0;
}

void SetPluginRuleHooks(PluginVisualHook visual, PluginAlertHook alert) {
  g_pluginVisual = visual;
  g_pluginAlert = alert;
}

PluginAlertHook PluginAlertRuleHook() { return g_pluginAlert; }

int MatchLineVisual(HighlightRuleSet* set, std::u16string_view text, LineVisual* out) {
  return MatchVisual(set, text, out, false);
}

int MatchLineVisualForPaint(std::u16string_view text, LineVisual* out) { return MatchVisual(nullptr, text, out, true); }

std::u16string TakeTurnedOffRuleName() {
  if (g_turnedOff.empty()) return {};
  std::u16string name = std::move(g_turnedOff.front());
  g_turnedOff.pop_front();
  return name;
}

}  // namespace HighlightAlertRules
