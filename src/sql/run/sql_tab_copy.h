// The copy of a tab's text store that the engine reads in place of the tab: every unit of the
// document as UTF-8, no byte-order mark, each line break in the document's own form (an LF
// document keeps its LFs; in a CR LF document every LF without a CR before it gets one), and a
// break after the last line unless the text ends in one. A quoted field that holds a line break
// thus reads as it does from the file itself.
//
// Stretches of a mapped original whose bytes already are the copy's (well-formed UTF-8 and, in a
// CR LF document, no lone LF) go from the file to the copy as cp copies, not through the
// decoder: in the kernel (copy_file_range) where the stretch sits in the copy at the same place
// within a page as in the file, else read and written through a buffer (an edit before it changed
// the length). An edited big tab costs about a cp of its file. Everything else (edits, decoded
// originals, ill-formed bytes) is converted in slices.
#pragma once

#include <atomic>
#include <cstdint>

namespace Document_Core {
struct PieceTable;
}

// Writes the copy to `fd` (open for writing, at its start). False when a write failed, the
// file behind a mapped original was cut short meanwhile, or `stop` (when given) went non-zero:
// it is looked at before every few MiB, so a stop ends even the copy of a big tab at once.
bool WriteTextStoreCsv(const Document_Core::PieceTable& text, int fd, const std::atomic<int>* stop = nullptr);

// Original stretches at least this long are copied from the file (shorter ones are converted
// with the edits around them, so a text of many small edits does not cost a call for each);
// tests lower it. A CR LF document is checked for lone LFs in blocks of G_TabCopyFileBlockUnits.
inline int64_t G_TabCopyMinFileUnits = 65536;
inline int64_t G_TabCopyFileBlockUnits = 4 << 20;
// False: the stretches are read and written as cp does where the kernel cannot copy between
// the two files (tests take that road on one file system).
inline bool G_TabCopyInKernel = true;

