// The find engine's core search: one match of a session's find text from a position, forwards
// or backwards, optionally wrapping, inside the effective find scope (view/find/find_scope.h).
//
// An editable document is searched through the document core (Document_Core::FindNextEx, which
// matches across line breaks); a read-only session (a mapped large file, a document opened
// read-only) through the line search over its displayed lines (search/editor/filter/find_in_lines.h), where a
// find text holding a line break finds nothing. An invalid regular expression finds nothing. A
// match error (match or heap limit) is not "nothing": it is reported through `stopReason`. One
// search has one budget of matching steps (core/text/regex/regex_budget.h) over every line and start
// position it tries, wrapping round included; spending it is the match limit's error. GUI thread
// only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// 1 with the match in the out-values (both set to 0 first), else 0. direction -1 searches
// backwards, anything else forwards. On 0, *stopReason (when given) is the regular-expression
// wrapper's error text when a match error stopped the search, else empty.
int FindMatchInSession(EditorSession* session, int direction, int64_t fromPos, int wrap, int64_t* outPos,
                       int64_t* outLen, std::u16string* stopReason = nullptr);
