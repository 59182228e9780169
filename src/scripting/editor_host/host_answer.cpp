// The shared answer text and the edit bookkeeping of the editor host (see host_answer.h).
#include "scripting/editor_host/host_answer.h"

#include <algorithm>
#include <cstdint>

#include "core/buffer/mapped/lazy_line_index.h"
#include "core/buffer/piece_table.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/mapped_file.h"
#include "scripting/editor_host/mapped_line_bytes.h"
#include "scripting/host/js_host_tables.h"

namespace EditorHost {

namespace {

std::string g_lastHostResult;

// The shared answer text as the answer, its length named (a NUL in it is part of the text).
const char* LastHostResult() {
  JsHostNoteAnswerLength(g_lastHostResult.c_str(), g_lastHostResult.size());
  return g_lastHostResult.c_str();
}

// A line of a mapped original answers its bytes when they are well-formed UTF-8: decoding them
// to UTF-16 and back gives the same bytes (and turns every ill-formed byte into U+FFFD).
bool AnswerMappedLine(const Document_Core::PieceTable& pt, int64_t line) {
  if (!MappedLineBytes(pt, line, g_lastHostResult)) return false;
  return pt.isAscii || IsValidUtf8Buffer(reinterpret_cast<const unsigned char*>(g_lastHostResult.data()),
                                         int64_t(g_lastHostResult.size()));
}

// From this size on an ASCII range of a mapped original is copied once, into a buffer the
// bridge makes the script's string as it is (a script reading a block at a time); below it the
// shared answer text serves, with no allocation.
constexpr int64_t kAsciiAnswerBytes = 64 * 1024;

// Units [from, to) of a mapped original as the bridge's ASCII answer buffer, or null when the
// range is short, edited, not all ASCII or its pages went away. An original that is not all ASCII
// mostly is (a log with one accented line): its ranges are checked on the copy, and all but the
// few that hold other bytes take this road too.
const char* AnswerAsciiRange(const Document_Core::PieceTable& pt, int64_t from, int64_t to) {
  int64_t byteFrom = 0, byteTo = 0;
  if (!pt.mapped || to - from < kAsciiAnswerBytes || !MappedRangeSpan(pt, from, to, &byteFrom, &byteTo)) return nullptr;
  const int64_t bytes = byteTo - byteFrom;
  char* buffer = JsHostAsciiAnswerBuffer(size_t(bytes));
  if (!buffer || !CopyOriginalBytes(pt, byteFrom, bytes, buffer)) return nullptr;
  if (!pt.isAscii && Utf8AsciiPrefixLength(std::string_view(buffer, size_t(bytes))) != bytes) {
    JsHostAsciiAnswerBuffer(SIZE_MAX);  // dropped: the bytes take the UTF-8 road
    return nullptr;
  }
  return buffer;
}

}  // namespace

EditorSession* SessionOf(void* host) {
  auto* s = static_cast<EditorSession*>(host);
  if (s) Document_Core::CompleteLineIndex(s->text);
  return s;
}

const char* Answer(std::u16string_view text) { return AnswerUtf8(Utf16ToUtf8(text)); }

const char* AnswerUtf8(std::string text) {
  g_lastHostResult = std::move(text);
  return LastHostResult();
}

const char* AnswerLine(EditorSession* s, int64_t line) {
  if (IsMappedLargeFile(s)) return Answer(GetSessionLine(s, line));
  static std::u16string text;
  const Document_Core::PieceTable& pt = s->text;
  if (AnswerMappedLine(pt, line)) return LastHostResult();
  const int64_t start = Document_Core::GetLineStart(pt, line);
  const int64_t end = Document_Core::LineIndexHolds(pt, line + 1) ? Document_Core::GetLineStart(pt, line + 1)
                                                                  : Document_Core::GetLength(pt);
  text.clear();
  Document_Core::AppendTextRange(pt, start, end - start, text);
  if (!text.empty() && text.back() == u'\n') text.pop_back();
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  // The ASCII stretch at the start (most lines are all ASCII) is its own UTF-8.
  g_lastHostResult.resize(text.size());
  size_t ascii = 0;
  for (; ascii < text.size() && text[ascii] < 0x80; ++ascii) g_lastHostResult[ascii] = char(text[ascii]);
  if (ascii < text.size()) {
    g_lastHostResult.resize(ascii);
    AppendUtf16AsUtf8(g_lastHostResult, std::u16string_view(text).substr(ascii));
  }
  return LastHostResult();
}

const char* AnswerRange(EditorSession* s, int64_t from, int64_t to) {
  const int64_t length = GetSessionTextLength(s);
  from = std::clamp<int64_t>(from, 0, length);
  to = std::clamp<int64_t>(to, from, length);
  if (IsMappedLargeFile(s)) {
    const char* text = reinterpret_cast<const char*>(s->largeIndex.view.viewAddress + s->largeIndex.textStart);
    return AnswerUtf8(std::string(text + from, size_t(to - from)));
  }
  const Document_Core::PieceTable& pt = s->text;
  if (const char* text = AnswerAsciiRange(pt, from, to)) return text;
  // A range of a mapped original is its bytes when they are well-formed UTF-8 (as for a line).
  std::string bytes;
  if (MappedRangeBytes(pt, from, to, bytes) &&
      (pt.isAscii || IsValidUtf8Buffer(reinterpret_cast<const unsigned char*>(bytes.data()), int64_t(bytes.size()))))
    return AnswerUtf8(std::move(bytes));
  return Answer(Document_Core::GetText(s->text, from, to - from));
}

void AfterScriptEdit(EditorSession* s, int64_t line) {
  ++s->serials.textRevision;
  SetSessionModified(1, s);
  MarkSessionChanged(s, kDirtyAll);
  const auto& changed = Document_Core::G_DocumentHooks.onSessionTextChanged;
  if (changed) changed(s, line < 0 ? 0 : line);
}

void AfterFormatChange(EditorSession* s) {
  SetSessionModified(1, s);
  MarkSessionChanged(s, kDirtyAll);
  const auto& refresh = Document_Core::G_DocumentHooks.refreshStatusBar;
  if (refresh) refresh();
}

}  // namespace EditorHost
