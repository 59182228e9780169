// Copy, Cut and Paste of the editor.
//
// Copy takes whichever selection the session has: a rectangular block (its rows padded to the
// block's width and joined by LF, remembered as the session's block text), the CSV grid's cell
// block, or the stream range; it asks before copying more than 104,857,600 characters. Cut
// deletes only what the copy put on the clipboard. Paste turns every line break into LF, pastes
// the session's own block text (or into a rectangle or column caret) row by row, and otherwise
// puts the text, with the session's line break, in place of the selection through the
// pending-edit queue, as one undo step; a text of G_BackgroundPasteMinUnits or more is prepared
// on a worker first (view/editing/background_paste.h). The clipboard is reached through the core's setter
// and reader (core/buffer/clipboard_slot.h). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kLargeCopyChars = 0x6400000;

// The active session's selection to the clipboard; nothing without a selection.
void CopySelectionToClipboard();
// The selection (stream or rectangle) to the clipboard, then deleted when the copy took.
void CutSelection();
void PasteFromClipboard();
// 1 to go on: up to kLargeCopyChars, without the main window, or when the user says Yes.
int ConfirmLargeCopy(int64_t characterCount);
// The rectangle's rows, each padded with spaces to the block's width, joined by LF; empty
// without a non-empty rectangle.
std::u16string RectSelectionText(EditorSession* session);
// The clipboard's Unicode text, "" when there is none or it cannot be read.
std::u16string ReadClipboardTextWithRetry();
// Every CR LF and every lone CR as LF.
std::u16string NormalizeLineBreaksToLf(std::u16string text);
// Around the insert of a stream paste: it is an undo step of its own (the typing before and
// after does not join it); afterwards the caret blinks on, inside the text and in view.
void BeginStreamPaste(EditorSession* session);
void FinishStreamPaste(EditorSession* session);
