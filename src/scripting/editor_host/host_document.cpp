// The document members of the editor host: lines, text, edits, encoding and line ending.
#include <algorithm>

#include "core/buffer/changed_part.h"
#include "core/buffer/mapped/lazy_line_index.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/ascii_text.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/editor_host/host_answer.h"

namespace DC = Document_Core;
using EditorHost::SessionOf;

namespace {

// The session a script may edit, or null.
EditorSession* Editable(void* host) {
  EditorSession* s = SessionOf(host);
  // Null covers both a missing session and one scripts may not edit, so callers need one test to
  // answer 1. SessionOf has completed the line index by then, which the line and column
  // conversions of the edits rely on.
  return s && CanScriptEditSession(s) ? s : nullptr;
}

int64_t HostDocumentGetLineCount(void* host) {
  EditorSession* s = SessionOf(host);
  // An open session reports at least one line, so 0 comes back only for a null host.
  return s ? std::max<int64_t>(1, GetSessionLineCount(s)) : 0;
}

// A line of a document opened lazily is read as far as its index needs, never the whole.
const char* HostDocumentGetLine(void* host, int64_t line) {
  EditorSession* s = EditorHost::LineReadSessionOf(host);
  if (!s || line < 0) return nullptr;
  // Lines count from 0: a mapped large file of 10 lines answers 0 to 9 and gives null for 10.
  // Other sessions ask the index for this one line, since asking for the count would need the
  // index whole.
  if (IsMappedLargeFile(s) ? line >= GetSessionLineCount(s) : !DC::LineIndexHolds(s->text, line)) return nullptr;
  return EditorHost::AnswerLine(s, line);
}

const char* HostDocumentGetText(void* host) {
  EditorSession* s = SessionOf(host);
  // Null here keeps a missing session apart from an empty document, which answers an empty text.
  if (!s) return nullptr;
  return EditorHost::AnswerRange(s, 0, GetSessionTextLength(s));
}

int HostDocumentDeleteRange(void* host, int64_t startLine, int64_t startColumn, int64_t endLine, int64_t endColumn) {
  EditorSession* s = Editable(host);
  if (!s) return 1;
  const int64_t from = LineColToSessionPos(s, startLine, startColumn);
  const int64_t to = LineColToSessionPos(s, endLine, endColumn);
  // An empty or reversed range succeeds without touching the text, so the revision and the
  // modified state stay as they were.
  if (to <= from) return 0;
  DC::DeleteRange(s->text, from, to - from);
  // The position of the range's start is still valid after the cut, while its end may lie past the
  // new text.
  EditorHost::AfterScriptEdit(s, GetSessionLineFromPos(s, from));
  return 0;
}

const char* HostDocumentGetEncoding(void* host) {
  EditorSession* s = SessionOf(host);
  if (!s) return "UTF-8";
  // A requested encoding of 0 means none was chosen, so the decoded one is named; after
  // HostSetEncoding a script reads back its own choice.
  const int64_t id = s->encoding.requestedEncoding ? s->encoding.requestedEncoding : s->encoding.decodedEncoding;
  return EditorHost::Answer(EncodingDisplayName(id));
}

const char* HostDocumentGetLineEnding(void* host) {
  EditorSession* s = SessionOf(host);
  if (!s) return "CRLF";
  const int64_t kind = DC::GetLineEndingKind(s->text);
  return kind == kLineEndingCrLf ? "CRLF" : kind == kLineEndingCr ? "CR" : "LF";
}

int HostSetEncoding(void* host, const char* name) {
  EditorSession* s = Editable(host);
  if (!s || !name) return 1;
  int64_t id = ParseEncodingName(Utf8ToUtf16(name));
  if (id == 0) id = 1;  // unknown or automatic: UTF-8
  s->encoding.requestedEncoding = id;
  s->encoding.saveEncoding = id;
  // The text itself is unchanged, so this marks the session modified without moving the text
  // revision as an edit does.
  EditorHost::AfterFormatChange(s);
  return 0;
}

// Trimmed, any case: "CRLF" or the four characters \R\N pick CR LF, "CR" or \R pick CR, any
// other name LF.
int64_t LineEndingKindOf(const char* name) {
  // The trimmed word is a view into this string, which therefore has to outlive the comparisons.
  const std::u16string text = Utf8ToUtf16(name);
  const std::u16string_view word = TrimBlanks(text);
  const auto is = [&](std::u16string_view form) { return AsciiEqualIgnoreCase(word, form); };
  if (is(u"CRLF") || is(u"\\R\\N")) return kLineEndingCrLf;
  if (is(u"CR") || is(u"\\R")) return kLineEndingCr;
  // An empty or misspelled name ends here too; " crlf " was already matched above, after trimming
  // and without regard to case.
  return kLineEndingLf;
}

int HostSetLineEnding(void* host, const char* name) {
  EditorSession* s = Editable(host);
  if (!s || !name) return 1;
  s->text.lineEndingKind = LineEndingKindOf(name);
  EditorHost::AfterFormatChange(s);
  return 0;
}

}  // namespace

int HostDocumentInsert(void* host, int64_t line, int64_t column, const char* text) {
  EditorSession* s = Editable(host);
  if (!s || !text) return 1;
  const int64_t at = LineColToSessionPos(s, line, column);
  DC::InsertText(s->text, at, Utf8ToUtf16(text));
  // The insertion point keeps its position when text is added after it, so it still gives the
  // first changed line.
  EditorHost::AfterScriptEdit(s, GetSessionLineFromPos(s, at));
  return 0;
}

int HostDocumentReplaceRange(void* host, int64_t startLine, int64_t startColumn, int64_t endLine, int64_t endColumn,
                             const char* text) {
  EditorSession* s = Editable(host);
  if (!s || !text) return 1;
  const int64_t from = LineColToSessionPos(s, startLine, startColumn);
  const int64_t to = LineColToSessionPos(s, endLine, endColumn);
  // With nothing between the two positions the new text is not inserted and the answer is 0;
  // adding text at a point is the work of HostDocumentInsert.
  if (to <= from) return 0;
  DC::ReplaceChangedPart(s->text, from, to - from, Utf8ToUtf16(text));
  EditorHost::AfterScriptEdit(s, GetSessionLineFromPos(s, from));
  return 0;
}

// FillEditorHostCallbacks calls this through its own declaration in host_app.cpp, so the name and
// signature must stay the same in both places.
void FillEditorDocumentCallbacks(QVCallbackTable& t) {
  t.documentGetLineCount = HostDocumentGetLineCount;
  t.documentGetLine = HostDocumentGetLine;
  t.documentGetText = HostDocumentGetText;
  t.documentInsert = HostDocumentInsert;
  t.documentDeleteRange = HostDocumentDeleteRange;
  t.documentReplaceRange = HostDocumentReplaceRange;
  t.documentGetEncoding = HostDocumentGetEncoding;
  t.documentGetLineEnding = HostDocumentGetLineEnding;
  t.setEncoding = HostSetEncoding;
  t.setLineEnding = HostSetLineEnding;
}
