// The bytes of a document line or range read straight from a mapped UTF-8 original, for the host
// calls that go through a whole mapped document (getLine, the selected text, the severity
// counts): no decoding to UTF-16 and back when the text lies inside one unedited stretch of the
// original.
#pragma once

#include <cstdint>
#include <string>

namespace Document_Core {
struct PieceTable;
struct MappedLocateCache;
}

namespace EditorHost {

// The bytes of `line` without its LF and CR into `out`, when the whole line lies inside one
// stretch of the mapped original (edits elsewhere do not matter). They may hold ill-formed
// UTF-8: where decoding gives U+FFFD the bytes are as in the file. False (and `out`
// unspecified) when the table is not mapped, the line was edited, is empty or its pages went
// away: read the decoded text then.
bool MappedLineBytes(const Document_Core::PieceTable& pt, int64_t line, std::string& out);

// Mapped bytes [from, from + n) of the original (offsets from the text's start) into `out`: read
// from the file when the table maps the file itself, so its pages reach the copy without being
// mapped (as the line index scan reads them: each page mapped costs a fault, and its unmapping at
// the end), else copied from the view. False when they could not all be had (the file was cut).
bool CopyOriginalBytes(const Document_Core::PieceTable& pt, int64_t from, int64_t n, char* out);

// Where units [from, to) of the document lie in the mapping, as mapped bytes [*byteFrom, *byteTo),
// when one unedited stretch of the original holds them all; false otherwise.
// `cache` is where a lookup in a non-ASCII original starts from: the table's own on the script's
// thread, one of its own for each thread that reads the table at the same time.
bool MappedRangeSpan(const Document_Core::PieceTable& pt, int64_t from, int64_t to, int64_t* byteFrom,
                     int64_t* byteTo, Document_Core::MappedLocateCache* cache = nullptr);
// The bytes of units [from, to) into `out` (line breaks as in the file), when the range lies
// inside one stretch of the mapped original and both ends are character boundaries: a script
// reading a block of lines at a time gets them with one copy. False as for MappedLineBytes, and
// for an empty range.
bool MappedRangeBytes(const Document_Core::PieceTable& pt, int64_t from, int64_t to, std::string& out,
                      Document_Core::MappedLocateCache* cache = nullptr);

// The bytes of lines [from, to) of a mapped original with one copy, when one unedited stretch
// holds them and every break among them is an LF (a CR LF keeps its CR): a pass over the copy may
// then break lines at LF alone. False otherwise, e.g. for a lone CR, which the document counts
// as a break: read those lines one by one. The bytes may hold ill-formed UTF-8 as the file does.
bool MappedLinesBytes(const Document_Core::PieceTable& pt, int64_t from, int64_t to, std::string& out,
                      Document_Core::MappedLocateCache* cache = nullptr);

}  // namespace EditorHost
