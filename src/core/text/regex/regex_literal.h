// The literal every match of a regular expression must contain, for searches that look for that
// literal first (in the bytes of a big file) and run the expression only where it occurs.
//
// Conservative by design: only the top level of the pattern is read, a top-level alternation or
// anything that changes how later characters match (option settings such as (?i) or (?x), \Q,
// verbs) gives no literal, and a character followed by a quantifier is left out. Groups, classes,
// escapes such as \d, anchors and assertions end a run of literal characters; the longest run is
// the answer. Ignoring case, only characters whose other cases are ASCII letters alone are kept
// (k and s are not: KELVIN SIGN and LONG S match them), so that a search for the literal
// ignoring ASCII case never misses a line the expression matches.
#pragma once

#include <string>
#include <string_view>

// The longest run of characters every match contains, or "" when there is none to rely on.
std::u16string RegexRequiredLiteral(std::u16string_view pattern, bool caseless);
