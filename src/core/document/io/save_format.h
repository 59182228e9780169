// The format the next save writes (encoding and byte-order mark), as the user chooses it from the
// File menu's Save with Encoding items or the status bar's encoding menu.
//
// The choice is the document's encoding at once: the status line names it, the menu ticks it, and
// the text stays as it is. A choice that changes the bytes a save would write marks the document
// modified, so that Save writes it (a read-only document keeps its state). GUI thread only.
#pragma once

#include <cstdint>

#include "core/text/encodings/text_encodings.h"

struct EditorSession;
struct SessionEncodingState;

namespace Document_Core {

// Whether a save in `encoding` writes a byte-order mark, by the session's two mark flags.
int64_t WritesByteOrderMark(const SessionEncodingState& encoding, TextEncodingId saveEncoding);
// The writer's mark choice (core/files/document_writer.h) for a save in `encoding`: the session's
// flag for UTF-8 and UTF-16 (1 a mark, 0 none), the encoding's own default (-1) otherwise.
int SaveMarkChoice(const SessionEncodingState& encoding, TextEncodingId saveEncoding);
// The encoding a save of the session writes (before any offer to keep characters a code page lacks).
TextEncodingId SaveEncodingOf(const SessionEncodingState& encoding);
// A file read in `decoded` (after the mark, when `mark`) is saved the same way: its encoding and
// its mark or none become the next save's.
void TakeReadFormat(SessionEncodingState& encoding, TextEncodingId decoded, int mark);
// Save in `encoding` from now on (1 UTF-8, 2 UTF-16 LE, 3 UTF-16 BE, 4 ANSI, ...).
void ChooseSaveEncoding(EditorSession* session, TextEncodingId encoding);
// Turns the UTF-8 (utf16 = 0) or the UTF-16 byte-order mark of later saves on or off.
void ToggleSaveByteOrderMark(EditorSession* session, int utf16);

}  // namespace Document_Core
