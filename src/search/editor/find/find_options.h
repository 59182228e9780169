// The find state: each session's find text, replacement and three options (with the find
// revision that counts their changes), the option bits the find engine reads, whether regular
// expressions work in this run, and whether the find bar and its replace row are shown.
//
// The find bar (search/ui/find_bar.h) reads its controls into a FindStateValues record and
// stores it with StoreFindState; everything else reads the session's state as the bar last left
// it. The scope and the line range are program-wide (view/find/find_scope.h). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline int G_RegexAvailable = 1;    // ProbeRegexEngine sets it at start-up
inline int G_FindBarVisible = 0;
inline int G_ReplaceRowVisible = 0;

// What the find bar holds; a control that does not exist leaves the session's value (has* 0).
struct FindStateValues {
  int hasSearchText = 0, hasReplaceText = 0, hasMatchCase = 0, hasWholeWord = 0, hasRegex = 0;
  std::u16string searchText, replaceText;
  int matchCase = 0, wholeWord = 0, regex = 0;
};

// Copies the values into the session (regex only while regular expressions are available).
// When a text or a flag changed: the find revision rises by one, the match highlights are
// recomputed and shown again. An active line filter, which follows the find text, is applied
// again and the view refreshed. 1 when the find state changed, else 0.
int StoreFindState(EditorSession* session, const FindStateValues& values);

// 0 for no session; else 1 match case, 2 whole word, 4 regex (only while G_RegexAvailable).
int64_t GetFindFlags(EditorSession* session);

// G_RegexAvailable = whether the pattern "a" compiles (with the JIT).
void ProbeRegexEngine();
