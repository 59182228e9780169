// The configured rule sets as the dialog edits them; see highlight_rule_sets.h.
#include "logs/rules/highlight_rule_sets.h"

#include <cstdio>

#include "core/document/recent_files.h"
#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"

namespace {

using namespace HighlightAlertRules;

bool SameName(std::u16string_view a, std::u16string_view b) {
  return Utf16ToLower(TrimBlanks(a)) == Utf16ToLower(TrimBlanks(b));
}

void ConfigureDefaultSet() {
  // The set is built in its place in the list, so its handles have a single holder from the start.
  G_HighlightRuleSets.emplace_back();
  BuildDefaultRuleSet(&G_HighlightRuleSets.back());
}

}  // namespace

HighlightRuleSet* FindConfiguredHighlightRuleSet(std::u16string_view name) {
  // The result points into the vector, so it must not be kept across a call that adds or removes
  // configured sets.
  for (HighlightRuleSet& s : G_HighlightRuleSets)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

void FreeHighlightRuleSetList(std::vector<HighlightRuleSet>* list) {
  if (!list) return;
  // Rule records have no destructor that frees their handles, so this must come before the clear.
  for (HighlightRuleSet& s : *list) FreeCompiledRules(&s);
  list->clear();
}

void CloneHighlightRuleSets(std::vector<HighlightRuleSet>* list) {
  if (!list) return;
  // `list` must not be G_HighlightRuleSets itself, because it is emptied before the configured
  // sets are read.
  FreeHighlightRuleSetList(list);
  if (G_HighlightRuleSets.empty()) ConfigureDefaultSet();
  list->resize(G_HighlightRuleSets.size());
  for (size_t i = 0; i < G_HighlightRuleSets.size(); ++i) CopyRuleSet(&G_HighlightRuleSets[i], &(*list)[i]);
}

void SaveHighlightRuleSet(const HighlightRuleSet& set) {
  if (TrimBlanks(set.name).empty()) return;
  HighlightRuleSet* target = FindConfiguredHighlightRuleSet(set.name);
  if (!target) target = &G_HighlightRuleSets.emplace_back();
  // The name is copied too, so saving "ERRORS" over "errors" also changes the stored spelling.
  CopyRuleSet(&set, target);
  // Matching runs on the module's separate copy, so a change to the active set takes effect only
  // by activating it again.
  if (TrimBlanks(G_ActiveRuleSetName).empty() || SameName(G_ActiveRuleSetName, set.name)) SetActiveRuleSet(&set);
  Document_Core::MarkSettingsDirty();
}

void DeleteHighlightRuleSet(std::u16string_view name) {
  const std::u16string_view wanted = TrimBlanks(name);
  if (wanted.empty()) return;
  for (auto it = G_HighlightRuleSets.begin(); it != G_HighlightRuleSets.end(); ++it) {
    if (!SameName(it->name, wanted)) continue;
    FreeCompiledRules(&*it);
    G_HighlightRuleSets.erase(it);
    Document_Core::MarkSettingsDirty();
    // The erase invalidated the iterator, so the loop must end here; at most one set is removed
    // per call.
    break;
  }
  // Comes before the next line because front() needs a list that is not empty.
  if (G_HighlightRuleSets.empty()) ConfigureDefaultSet();
  if (SameName(G_ActiveRuleSetName, wanted)) SetActiveRuleSet(&G_HighlightRuleSets.front());
}

void ActivateHighlightRuleSet(std::u16string_view name) {
  const std::u16string_view wanted = TrimBlanks(name);
  if (wanted.empty()) return;
  // Copied first because SetActiveRuleSet overwrites G_ActiveRuleSetName, which `name` may be a
  // view of.
  const std::u16string stored(wanted);
  if (const HighlightRuleSet* set = FindConfiguredHighlightRuleSet(stored)) SetActiveRuleSet(set);
  // The name as given, also when no set has it (the module keeps its previous set then).
  G_ActiveRuleSetName = stored;
  Document_Core::MarkSettingsDirty();
}

std::u16string GetActiveHighlightRuleSetName() {
  if (G_ActiveRuleSetName.empty()) G_ActiveRuleSetName = u"Default";
  return G_ActiveRuleSetName;
}

std::array<std::u16string, 7> HighlightRuleRowTexts(const HighlightRule& rule) {
  const auto yes = [](int64_t flag) { return std::u16string(flag ? u"Yes" : u"-"); };
  return {rule.enabled ? u"ON" : u"OFF", rule.name, rule.pattern, rule.is_regex ? u"Regex" : u"Text",
          rule.gutter_icon, yes(rule.sound), yes(rule.notify)};
}

std::u16string HighlightColorLabel(int64_t color) {
  if (color == -1) return u"Default";
  char hex[24];
  // 139 gives "$8B". A negative value other than -1 prints as 16 digits, which still fits the
  // buffer.
  std::snprintf(hex, sizeof hex, "$%llX", static_cast<unsigned long long>(color));
  return Utf8ToUtf16(hex);
}

// Returned uncompiled, enabled and without sound or notification. By the colour packing, 255 is
// full red text and 204 a darker red badge; the background stays unset.
HighlightRule NewHighlightRule() {
  HighlightRule r;
  r.name = u"New Rule";
  r.pattern = u"ERROR";
  r.fg_color = 255;
  r.gutter_icon = u"!";
  r.gutter_color = 204;
  return r;
}

std::u16string TestHighlightRuleSet(HighlightRuleSet* set, std::u16string_view line) {
  if (!set) return u"Result: NO MATCH";
  // Compiling each time lets the test see edits made to the rules since the last one. Passing the
  // caller's set also keeps plugin rules out of the verdict.
  CompileRuleSet(set);
  return MatchLineVisual(set, line, nullptr) ? u"Result: MATCH (Hit)" : u"Result: NO MATCH";
}
