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
