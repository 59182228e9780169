// The find matches of one line for drawing, cached per line for one text revision and one find
// stamp in the session's match map (the value is the match columns as decimal text joined by
// ","). At most 999,999 matches a line, 32 on a large document; overlapping matches count.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;

// The match columns of the active session's find text in the line; none while the find text is
// empty or a regular expression.
std::vector<int64_t> GetCachedLineFindMatches(int64_t line, const std::u16string& lineText);
// The match columns in a part of a line (a long line's window: `part` holds its units from
// `from` on), not cached: a window is searched again at each paint, the whole line never.
std::vector<int64_t> FindMatchesInLinePart(const std::u16string& part, int64_t from);
