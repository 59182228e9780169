// Small helpers the document-core self-checks share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Document_Core {
struct PieceTable;
}
struct EditorSession;

// The position clamped into 0..length (the document core clamps edit offsets the same way).
int64_t ClampPosToLength(int64_t position, int64_t length);

// Compares the document's line index with a fresh scan of its text, in which only LF starts a
// line (what edits produce). 1 when they agree; otherwise 0 and *message names the first
// disagreement, the step label and the first 120 characters of the text (CR and LF escaped).
// The steps, in order: the stored count, GetLineCount, each stored start and GetLineStart,
// LineFromPos at and before each start, LineFromPos at the document's length.
int CheckLineIndexConsistency(const Document_Core::PieceTable& document, std::string* message,
                              std::string_view stepLabel);

// Document_Core::FindNext with the same arguments, unchanged (1 found with *foundPos, 0 not found):
// the core editing suite's view of plain find.
int FindNextForTest(Document_Core::PieceTable* document, std::u16string_view text, int matchCase, int wholeWord,
                    int64_t from, int wrap, int64_t* foundPos);

// Three insertions at the caret of the session (in the middle of a line, at its end, at its
// start): the live caret decides where the text goes. 1 when all three gave the expected line;
// *failures (when given) receives one line per failed scenario ("" when all passed), or the one
// line "Insert-at-caret test: active session is null." without a session.
int CheckInsertAtCaret(EditorSession* session, std::string* failures);

// Four edits of the session, which must be the active one, in a viewport of 10 rows without
// word wrap, each on a fresh 40-line document: deleting the line break that ends line 19 while
// line 15 is the top leaves the top where it was; typing on line 5 while line 30 is the top
// brings line 5 to the top; inserting twenty lines at the start, directly and through the
// clipboard with the Paste command, leaves the caret on line 20 shown on the last row (top 11).
// 1 when every comparison held; *failures (when given) receives one CR LF line per failed one
// ("" when all held). The session is left holding the pasted document; the wrap mode, the row
// count, the scroll-bar flag, the edit-queue flag and the user's clipboard text are put back.
//
// The clipboard is probed first: where it reads back (a desktop, offscreen) the paste text must
// arrive and the paste must apply at once; only without a clipboard is the text inserted
// directly and the paste's comparisons skipped.
int CheckScrollStability(EditorSession* session, std::string* failures);
