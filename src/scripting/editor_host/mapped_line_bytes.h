// The bytes of a document line or range read straight from a mapped UTF-8 original, for the host
// calls that go through a whole mapped document (getLine, the selected text, the severity
// counts): no decoding to UTF-16 and back when the text lies inside one unedited stretch of the
// original.
#pragma once

#include <cstdint>
#include <string>

namespace Document_Core {
struct PieceTable;
}

namespace EditorHost {

// The bytes of `line` without its LF and CR into `out`, when the whole line lies inside one
// stretch of the mapped original (edits elsewhere do not matter). They may hold ill-formed
// UTF-8: where decoding gives U+FFFD the bytes are as in the file. False (and `out`
// unspecified) when the table is not mapped, the line was edited, is empty or its pages went
// away: read the decoded text then.
bool MappedLineBytes(const Document_Core::PieceTable& pt, int64_t line, std::string& out);

// The bytes of units [from, to) into `out` (line breaks as in the file), when the range lies
// inside one stretch of the mapped original and both ends are character boundaries: a script
// reading a block of lines at a time gets them with one copy. False as for MappedLineBytes, and
// for an empty range.
bool MappedRangeBytes(const Document_Core::PieceTable& pt, int64_t from, int64_t to, std::string& out);

}  // namespace EditorHost
