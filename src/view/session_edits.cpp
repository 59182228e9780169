// Text edits with row bookkeeping; see session_edits.h.
#include "view/session_edits.h"

#include <algorithm>

#include "core/document/editor_session.h"
#include "view/display_rows.h"

void ReplaceSessionText(EditorSession* s, int64_t position, int64_t length, const std::u16string& text) {
  if (!s || (length <= 0 && text.empty())) return;
  Document_Core::PieceTable& pt = s->text;
  position = Document_Core::ClampPos(pt, position);
  length = std::clamp<int64_t>(length, 0, Document_Core::GetLength(pt) - position);
  // Taken before the edit, as are the two line numbers below: NoteTextEdit gets the generation and
  // line range of the old text, which can't be read once the table has changed.
  const int64_t generation = pt.generation;
  const int64_t firstLine = Document_Core::LineFromPos(pt, position);
  const int64_t lastLine = Document_Core::LineFromPos(pt, position + length);
  if (text.empty()) Document_Core::DeleteRange(pt, position, length);
  else if (length == 0) Document_Core::InsertText(pt, position, text);
  else Document_Core::ReplaceRange(pt, position, length, text);
  const int64_t insertedLast = Document_Core::LineFromPos(pt, position + int64_t(text.size()));
  NoteTextEdit(s, generation, firstLine, lastLine - firstLine + 1, insertedLast - firstLine + 1);
}
