// The configured highlight rule sets (G_HighlightRuleSets, stored in the settings file) as the
// Highlighting & Alert Rules dialog edits them: a working copy, saving one set back, deleting and
// activating sets by name, and the texts the dialog shows for a rule. Set names given by the user
// are trimmed and compared without regard to case. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logs/rules/highlight_rules.h"

// The first configured set of that name (trimmed, without regard to case), null when none.
HighlightRuleSet* FindConfiguredHighlightRuleSet(std::u16string_view name);
// Frees the compiled handles of every set and empties the list.
void FreeHighlightRuleSetList(std::vector<HighlightRuleSet>* list);
// `list` becomes compiled copies of the configured sets; the default set is configured first when
// none is.
void CloneHighlightRuleSets(std::vector<HighlightRuleSet>* list);
// Replaces the configured set of the same name (lower case) or appends a copy; makes it active
// when the active name is empty or the same. A set whose trimmed name is empty is not saved.
void SaveHighlightRuleSet(const HighlightRuleSet& set);
// Removes the configured set of that name; "Default" is recreated when none is left, and the first
// set becomes active when the active one was removed.
void DeleteHighlightRuleSet(std::u16string_view name);
// Stores the trimmed name as the active name and activates the configured set of that name.
void ActivateHighlightRuleSet(std::u16string_view name);
// The active set's name; "Default" is stored when none is.
std::u16string GetActiveHighlightRuleSetName();

// A rule's row in the dialog's list: status, name, pattern, type, icon, sound, toast.
std::array<std::u16string, 7> HighlightRuleRowTexts(const HighlightRule& rule);
// "Default" for -1, else "$" and the colour in upper-case hexadecimal ("$FF").
std::u16string HighlightColorLabel(int64_t color);
// The rule "New Rule" that "+ Add Rule" appends.
HighlightRule NewHighlightRule();
// The tester's verdict for a line against a set (compiled first): "Result: MATCH (Hit)" or
// "Result: NO MATCH".
std::u16string TestHighlightRuleSet(HighlightRuleSet* set, std::u16string_view line);
