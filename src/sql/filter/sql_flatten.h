// A multi-line SQL text as one line that keeps its meaning, for the one-line SQL bar: lines are
// trimmed of spaces and joined with single spaces, "--" comments become block comments. Quoted
// text ('…' and "…") and block comments (which the engine nests) are skipped while looking for
// "--", also where they run on from one line into the next; inside a converted comment "*/" and "/*" are split by a space
// so the comment cannot end early or open another. "" when nothing but spaces, line breaks and
// empty comments is left.
#pragma once

#include <string>
#include <string_view>

std::u16string FlattenSqlQueryText(std::u16string_view text);
