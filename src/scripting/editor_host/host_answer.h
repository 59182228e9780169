// What the editor host procedures share: the session behind a host handle, the answer text
// handed back to the bridge, and the bookkeeping after a script edit.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

namespace EditorHost {

// The session behind a host handle, its document's line index whole: a document opened with its
// index built as lines are asked for (core/buffer/mapped/lazy_line_index.h) completes it here,
// and only the line reads and the selection's lines go without, through LineReadSessionOf.
EditorSession* SessionOf(void* host);
inline EditorSession* LineReadSessionOf(void* host) { return static_cast<EditorSession*>(host); }

// The program-wide last host result: stays valid until the next text answer (the bridge copies
// it at once).
const char* Answer(std::u16string_view text);
const char* AnswerUtf8(std::string text);
// The text of a document line (without its break) as the answer, through buffers kept from
// call to call: a script reading line after line allocates nothing.
const char* AnswerLine(EditorSession* s, int64_t line);

// The text between two positions as the answer; a mapped large file answers its bytes as they
// are (they are UTF-8 and positions there are bytes).
const char* AnswerRange(EditorSession* s, int64_t from, int64_t to);

// After an edit from a script: the revision moves on, the session is modified and the view
// hears that the text changed from `line` on.
void AfterScriptEdit(EditorSession* s, int64_t line);
// After a change of the saved form (encoding, line ending): modified, status bar refreshed.
void AfterFormatChange(EditorSession* s);

}  // namespace EditorHost
