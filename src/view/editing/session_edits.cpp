// Text edits with row bookkeeping; see session_edits.h.
#include "view/editing/session_edits.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "view/rows/display_rows.h"

namespace {

// The edit `apply` makes (replacing `length` units at `position` by `inserted` units), with the
// display rows' bookkeeping of the lines it replaced.
template <class Apply>
void EditWithRowBookkeeping(EditorSession* s, int64_t position, int64_t length, int64_t inserted, Apply apply) {
  Document_Core::PieceTable& pt = s->text;
  position = Document_Core::ClampPos(pt, position);
  // Needs the clamped position: in a text of 10 units, position 8 with length 5 becomes length 2.
  length = std::clamp<int64_t>(length, 0, Document_Core::GetLength(pt) - position);
  const int64_t generation = pt.generation;
  // Both lines and the generation are read before the edit, because afterwards the replaced lines
  // can no longer be looked up.
  const int64_t firstLine = Document_Core::LineFromPos(pt, position);
  const int64_t lastLine = Document_Core::LineFromPos(pt, position + length);
  apply(position, length);
  const int64_t insertedLast = Document_Core::LineFromPos(pt, position + inserted);
  NoteTextEdit(s, generation, firstLine, lastLine - firstLine + 1, insertedLast - firstLine + 1);
}

}  // namespace

void ReplaceSessionText(EditorSession* s, int64_t position, int64_t length, const std::u16string& text) {
  if (!s || (length <= 0 && text.empty())) return;
  EditWithRowBookkeeping(s, position, length, int64_t(text.size()), [&](int64_t at, int64_t count) {
    Document_Core::PieceTable& pt = s->text;
    if (text.empty()) Document_Core::DeleteRange(pt, at, count);
    else if (count == 0) Document_Core::InsertText(pt, at, text);
    else Document_Core::ReplaceRange(pt, at, count, text);
  });
}

void InsertPreparedSessionText(EditorSession* s, int64_t position, Document_Core::PreparedText&& text) {
  if (!s || !text.text || text.text->empty()) return;
  // The size is taken by value before the lambda moves the text away, so the line lookup after the
  // insert still has it.
  EditWithRowBookkeeping(s, position, 0, int64_t(text.text->size()), [&](int64_t at, int64_t) {
    Document_Core::InsertPrepared(s->text, at, std::move(text));
  });
}
