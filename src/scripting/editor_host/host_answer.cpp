// The shared answer text and the edit bookkeeping of the editor host (see host_answer.h).
#include "scripting/editor_host/host_answer.h"

#include <algorithm>

#include "core/buffer/piece_table.h"
#include "core/document/document_hooks.h"
#include "core/document/editor_session.h"
#include "core/text/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/mapped_file.h"

namespace EditorHost {

namespace {

std::string g_lastHostResult;

namespace DC = Document_Core;

// Units [from, to) of the original as the bytes that hold them, when both ends are sequence
// boundaries (not inside a surrogate pair). False when the pages went away.
bool OriginalByteRange(const DC::PieceTable& pt, int64_t from, int64_t to, int64_t* byteFrom, int64_t* byteTo) {
  const unsigned char* bytes = DC::MappedTextBytes(pt);
  const int64_t count = DC::MappedTextByteCount(pt);
  if (pt.isAscii) {
    *byteFrom = std::min(from, count);
    *byteTo = std::min(to, count);
    return true;
  }
  DC::MappedUnitPos a, z;
  const bool read = Platform_Files::GuardedMappedRead([&] {
    a = DC::LocateMappedUnit(bytes, count, pt.checkpoints, false, from, &pt.locateCache);
    z = DC::LocateMappedUnit(bytes, count, pt.checkpoints, false, to, &pt.locateCache);
  });
  if (!read || a.second || z.second) return false;
  *byteFrom = a.byte;
  *byteTo = z.byte;
  return true;
}

// The fast road of AnswerLine: a line that lies inside one unedited stretch of a mapped UTF-8
// original is answered from its bytes, with no decoding to UTF-16 and back. Only well-formed
// UTF-8 takes it (the decoding road turns every ill-formed byte into U+FFFD), so the answer is
// byte for byte what the decoding road gives. False: take the decoding road.
bool AnswerMappedLine(const DC::PieceTable& pt, int64_t start, int64_t end) {
  if (!pt.mapped || end <= start) return false;
  int64_t pieceStart = 0;
  size_t index = pt.pieces.FindEndingAtOrAfter(start, pieceStart);
  if (index >= pt.pieces.size()) return false;
  const DC::Piece* piece = &pt.pieces[index];
  if (pieceStart + piece->length == start) {  // ends where the line begins
    pieceStart += piece->length;
    if (++index >= pt.pieces.size()) return false;
    piece = &pt.pieces[index];
  }
  if (piece->source != DC::kSourceOriginal || start < pieceStart || end > pieceStart + piece->length) return false;
  const int64_t from = piece->start + (start - pieceStart);
  int64_t byteFrom = 0, byteTo = 0;
  if (!OriginalByteRange(pt, from, from + (end - start), &byteFrom, &byteTo) || byteTo < byteFrom) return false;
  g_lastHostResult.resize(size_t(byteTo - byteFrom));
  if (!Platform_Files::CopyMappedBytes(g_lastHostResult.data(), DC::MappedTextBytes(pt) + byteFrom, byteTo - byteFrom))
    return false;
  if (!g_lastHostResult.empty() && g_lastHostResult.back() == '\n') g_lastHostResult.pop_back();
  if (!g_lastHostResult.empty() && g_lastHostResult.back() == '\r') g_lastHostResult.pop_back();
  return pt.isAscii ||
         IsValidUtf8Buffer(reinterpret_cast<const unsigned char*>(g_lastHostResult.data()),
                           int64_t(g_lastHostResult.size()));
}

}  // namespace

const char* Answer(std::u16string_view text) { return AnswerUtf8(Utf16ToUtf8(text)); }

const char* AnswerUtf8(std::string text) {
  g_lastHostResult = std::move(text);
  return g_lastHostResult.c_str();
}

const char* AnswerLine(EditorSession* s, int64_t line) {
  if (IsMappedLargeFile(s)) return Answer(GetSessionLine(s, line));
  static std::u16string text;
  const Document_Core::PieceTable& pt = s->text;
  const int64_t start = Document_Core::GetLineStart(pt, line);
  const int64_t end = line + 1 < Document_Core::GetLineCount(pt) ? Document_Core::GetLineStart(pt, line + 1) : pt.length;
  if (AnswerMappedLine(pt, start, end)) return g_lastHostResult.c_str();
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
  return g_lastHostResult.c_str();
}

const char* AnswerRange(EditorSession* s, int64_t from, int64_t to) {
  const int64_t length = GetSessionTextLength(s);
  from = std::clamp<int64_t>(from, 0, length);
  to = std::clamp<int64_t>(to, from, length);
  if (IsMappedLargeFile(s)) {
    const char* text = reinterpret_cast<const char*>(s->largeIndex.view.viewAddress + s->largeIndex.textStart);
    return AnswerUtf8(std::string(text + from, size_t(to - from)));
  }
  return Answer(Document_Core::GetText(s->text, from, to - from));
}

void AfterScriptEdit(EditorSession* s, int64_t line) {
  ++s->find.textRevision;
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
