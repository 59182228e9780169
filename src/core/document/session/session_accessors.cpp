// The session accessors: lines, lengths, positions, selection and modes, whether the text lives
// in the piece table or in a mapped large file; see editor_session.h.
#include <algorithm>
#include <cstdint>

#include "core/work/background_op.h"
#include "core/document/background/progress_records.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/caret_slots.h"
#include "core/document/document_hooks.h"
#include "core/text/text_utf.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/session/session_line_head.h"
#include "core/document/session/table_mode_slots.h"
#include "core/document/session/live_tail_slots.h"
#include "core/document/session/line_filter_slots.h"

namespace {

// Session arguments below this value are script ids or garbage, never records.
constexpr uintptr_t kLowestSessionAddress = 0x10000;

// Uses IsMappedLargeFile, so a null session here would mean the active one; the callers below test
// for null first.
bool Mapped(EditorSession* s) { return IsMappedLargeFile(s) != 0; }

}  // namespace

// Null stands for the active tab's session, and the answer is still null when there is no active
// tab, so callers have to test it.
EditorSession* GetSessionOrActive(EditorSession* s) {
  if (s) return s;
  return G_ActiveTab ? G_ActiveTab->activeSession : nullptr;
}

// Both conditions must hold: large-file mode alone is not enough while the index is closed, and
// the accessors below then read the piece table. The address test also covers a null left by
// GetSessionOrActive and small numbers passed as a session, e.g. 5 is below 0x10000 and answers 0
// without being dereferenced.
int IsMappedLargeFile(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (reinterpret_cast<uintptr_t>(s) < kLowestSessionAddress) return 0;
  return (s->largeFile.largeFileMode && s->largeIndex.open.load()) ? 1 : 0;
}

int IsSessionReadOnly(EditorSession* s) {
  if (!s) return 0;
  return (Mapped(s) || s->source.readOnly) ? 1 : 0;
}

int CanScriptEditSession(EditorSession* s) {
  // largeFileMode is tested besides IsSessionReadOnly because that one sees a large file only once
  // its index is open; a large file whose index is not open is refused here.
  if (!s || IsSessionReadOnly(s) || s->largeFile.largeFileMode || IsLiveTailOn(s) ||
      (G_TableModeSlots.jsonGridOn && G_TableModeSlots.jsonGridOn(s)) || IsSessionLineFiltered(s))
    return 0;
  // The diff test takes no session: while the side-by-side diff is active, scripts can edit no
  // tab. An unfilled hook counts as no diff.
  const auto& diffShown = Document_Core::G_DocumentHooks.isSideBySideDiffActive;
  return diffShown && diffShown() ? 0 : 1;
}

int IsSessionPristine(EditorSession* s) {
  if (!s) return 0;
  // A tab a time-sliced open is filling is empty until the file is in, but it is taken: a file
  // opened meanwhile goes to a tab of its own, not under the open that would then replace it.
  if (G_AsyncOpenProgress.active && G_AsyncOpenProgress.session == s) return 0;
  // The undo list counts too: a tab where text was typed and deleted again has length 0 but is not
  // pristine.
  return (s->path.empty() && !s->stamp.modified && !Mapped(s) && Document_Core::GetLength(s->text) == 0 &&
          s->text.undoList.empty())
             ? 1
             : 0;
}

int64_t GetSessionLineCountOrZero(EditorSession* s) {
  if (!s) return 0;
  int64_t n = 1;
  if (Mapped(s))
    n = LargeFile_Buffer::GetDisplayLineCount(s->largeIndex);
  else
    n = Document_Core::GetLineCount(s->text);
  // An existing session has at least one line, so 0 from this function means a null session.
  // GetSessionLineCount answers 1 in that case, for callers that need a nonzero count.
  return std::max<int64_t>(1, n);
}

int64_t GetSessionLineCount(EditorSession* s) { return s ? GetSessionLineCountOrZero(s) : 1; }

std::u16string GetSessionLine(EditorSession* s, int64_t line) {
  // An out-of-range line gives an empty string, the same answer as an empty line; a caller that
  // must tell them apart checks the line count itself.
  if (!s || line < 0 || line >= GetSessionLineCountOrZero(s)) return {};
  if (Mapped(s)) return LargeFile_Buffer::GetLineTextWithChunks(s->largeIndex, line, s->largeFile.chunks);
  return Document_Core::GetLineText(s->text, line);
}

std::u16string GetSessionLineHead(EditorSession* s, int64_t line, int64_t maxUnits) {
  if (!s || line < 0 || line >= GetSessionLineCountOrZero(s) || maxUnits < 1) return {};
  if (Mapped(s)) return GetSessionLine(s, line).substr(0, size_t(maxUnits));  // decoded up to 1 MB
  const int64_t start = Document_Core::GetLineStart(s->text, line);
  // Column INT64_MAX asks for the end of the line, so the difference is its length, found without
  // reading the text. A line from 100 to 112 has length 12; with maxUnits 5 only 5 units are then
  // read, however long the line is.
  const int64_t length = Document_Core::LineColToPos(s->text, line, INT64_MAX) - start;
  return Document_Core::GetText(s->text, start, std::min(length, maxUnits));
}

int64_t GetSessionTextLength(EditorSession* s) {
  if (!s) return 0;
  // Positions before textStart are not text: a view of 1003 with textStart 3 has length 1000.
  if (Mapped(s)) return std::max<int64_t>(0, s->largeIndex.view.size - s->largeIndex.textStart);
  return Document_Core::GetLength(s->text);
}

int64_t GetSessionLineLength(EditorSession* s, int64_t line) {
  if (!s) return 0;
  // The view's display text differs from the document's line only while the side-by-side diff
  // shows its aligned rows; else a piece-table line is measured from its line starts, unread.
  const auto& diffShown = Document_Core::G_DocumentHooks.isSideBySideDiffActive;
  if (G_SessionHooks.displayLineText && diffShown && diffShown())
    return int64_t(G_SessionHooks.displayLineText(s, line).size());
  // A mapped line has to be decoded to be measured, so this costs as much as reading it; avoid it
  // in loops over many lines.
  if (Mapped(s)) return int64_t(GetSessionLine(s, line).size());
  if (line < 0 || line >= GetSessionLineCountOrZero(s)) return 0;
  return Document_Core::LineColToPos(s->text, line, INT64_MAX) - Document_Core::GetLineStart(s->text, line);
}

int64_t GetSessionLineFromPos(EditorSession* s, int64_t pos) {
  if (!s) return 0;
  if (Mapped(s)) return LargeFile_Buffer::LineFromPos(s->largeIndex, pos);
  return Document_Core::LineFromPos(s->text, pos);
}

// Only a mapped file is estimated; a piece table gives the exact line, and a null session gives 0.
int64_t EstimateSessionLineFromPos(EditorSession* s, int64_t pos) {
  if (s && Mapped(s)) return LargeFile_Buffer::EstimateLineFromPos(s->largeIndex, pos);
  return GetSessionLineFromPos(s, pos);
}

int64_t LineColToSessionPos(EditorSession* s, int64_t line, int64_t column) {
  if (!s) return 0;
  if (Mapped(s))
    return LargeFile_Buffer::LineColToPos(s->largeIndex, line, column);
  return Document_Core::LineColToPos(s->text, line, column);
}

int64_t ClampSessionColumn(EditorSession* s, int64_t pos) {
  if (!s) return 0;
  if (Mapped(s)) return LargeFile_Buffer::ClampColumn(s->largeIndex, pos);
  return Document_Core::ClampColumn(s->text, pos);
}

void SetSessionModified(int64_t flag, EditorSession* s) {
  if (!s) return;
  // The flag is kept in two places, the session's stamp and its text store, and both are set
  // before the hooks run, so a hook that reads either sees the new value. Any nonzero flag is
  // stored as 1.
  s->stamp.modified = flag != 0 ? 1 : 0;
  s->text.modified = s->stamp.modified;
  if (G_SessionHooks.drawTabBar) G_SessionHooks.drawTabBar();
  if (G_SessionHooks.updateWindowTitle) G_SessionHooks.updateWindowTitle();
  if (G_SessionHooks.updateCommandStates) G_SessionHooks.updateCommandStates();
}

int BeforeSessionChange() { return 0; }

void MarkSessionChanged(EditorSession* s, int64_t flags) {
  // Zero flags mean no change: neither the change counter nor the redraw request is touched.
  if (!s || !flags) return;
  BeforeSessionChange();
  ++G_SessionChangeCounter;
  s->document.dirtyFlags |= flags;
  // The redraw is asked of the active tab, even when the changed session belongs to another one.
  if (G_ActiveTab) G_ActiveTab->redrawRequested = 1;
}

// Only adds the bits; unlike MarkSessionChanged it neither counts a change nor requests a redraw.
void AddSessionDirtyFlags(EditorSession* s, int64_t flags) {
  if (s) s->document.dirtyFlags |= flags;
}

int64_t GetSessionViewLineCount(EditorSession* s) {
  if (!s) return 0;
  if (G_SessionHooks.diffRowCount) {
    const int64_t rows = G_SessionHooks.diffRowCount(s);
    // A negative row count means the session has no diff rows and its own lines are counted below;
    // 0 rows still answer 1.
    if (rows >= 0) return std::max<int64_t>(1, rows);
  }
  return GetSessionLineCountOrZero(s);
}

int IsSessionLargeDocument(EditorSession* s) {
  s = GetSessionOrActive(s);
  return (reinterpret_cast<uintptr_t>(s) >= kLowestSessionAddress && s->document.largeDocument) ? 1 : 0;
}

// The value may be either the session's address or its serialA, so both forms of identity match.
int IsSameSession(const EditorSession* s, intptr_t value) {
  if (!s) return 0;
  return (reinterpret_cast<intptr_t>(s) == value || s->serials.serialA == int64_t(value)) ? 1 : 0;
}

int64_t GetSessionIndex(EditorSession* s) {
  if (!s) s = G_ActiveTab ? G_ActiveTab->activeSession : nullptr;
  if (!s) return 0;
  const auto it = std::find(G_SessionList.begin(), G_SessionList.end(), s);
  // 0 is also the answer for a session that is not in the list or when none is active, so it does
  // not prove that the session is the first.
  return it == G_SessionList.end() ? 0 : int64_t(it - G_SessionList.begin());
}

void SetSessionReadOnlyReason(EditorSession* s, const std::u16string& reason) {
  if (s) s->source.readOnlyReason = reason;
}

int EnsureLineScratchBuffer(EditorSession* s, int64_t size) {
  if (!s) return 0;
  constexpr int64_t kStep = 0x10000, kMax = kLineBytesLimit + 1;
  // A request above kMax is cut to kMax and can still answer 1, so the caller limits its data
  // first, as GetSessionLineBytes does.
  size = std::clamp<int64_t>(size, 1, kMax);
  SessionLineBytes& v = s->lineBytes;
  if (v.lineBufferCapacity >= size) return 1;
  // Capacity grows in steps of 65536 and never shrinks: a request for 70000 on a new buffer gives
  // 131072.
  int64_t capacity = std::max(v.lineBufferCapacity, kStep);
  while (capacity < size) capacity += kStep;
  capacity = std::min(capacity, kMax);
  // The new buffer is reserved before the swap, so a failed allocation leaves the old buffer and
  // its recorded capacity as they were. After a swap the old contents are gone, and pointers into
  // them are invalid.
  try {
    std::string fresh;
    fresh.reserve(size_t(capacity));
    v.lineBuffer.swap(fresh);
  } catch (...) {
    return 0;
  }
  v.lineBufferCapacity = capacity;
  return 1;
}

// Gives a line as bytes from one of three sources: the mapped file, the pieceLineRange hook, or a
// UTF-8 copy in the session's scratch buffer. A pointer to that copy holds only until the next
// call that refills the buffer for the same session. Failure returns 0 with null and length 0; an
// empty line from the copy returns 1 with length 0.
int GetSessionLineBytes(EditorSession* s, int64_t line, const unsigned char** bytes, int64_t* length) {
  if (bytes) *bytes = nullptr;
  if (length) *length = 0;
  if (!s || line < 0 || !FindOpenSession(s)) return 0;
  if (Mapped(s)) {
    const unsigned char* p = nullptr;
    int64_t n = 0;
    if (!LargeFile_Buffer::GetLineBytes(s->largeIndex, line, &p, &n)) return 0;
    if (bytes) *bytes = p;
    if (length) *length = std::min<int64_t>(n, 0x7FFFFFFF);
    return 1;
  }
  if (G_SessionHooks.pieceLineRange) {
    const unsigned char* p = nullptr;
    int64_t n = 0;
    // When the hook answers, its range is passed on as it is; the limits and counters below apply
    // only to the copy.
    if (G_SessionHooks.pieceLineRange(s, line, &p, &n)) {
      if (bytes) *bytes = p;
      if (length) *length = n;
      return 1;
    }
  }
  const Document_Core::PieceTable& pt = s->text;
  if (line >= Document_Core::GetLineCount(pt)) return 0;
  bool truncated = false;
  std::u16string text;
  if (line < int64_t(pt.lineStarts.size())) {
    const int64_t start = pt.lineStarts[size_t(line)];
    int64_t end = line + 1 < int64_t(pt.lineStarts.size()) ? pt.lineStarts[size_t(line + 1)] : pt.length;
    end = std::max(end, start);
    int64_t take = end - start;
    // The cut comes before GetText, so a huge line is never copied whole.
    if (take > kLineCharsLimit) {
      take = kLineCharsLimit;
      truncated = true;
    }
    text = Document_Core::GetText(pt, start, take);
  } else {
    text = GetSessionLine(s, line);
    if (int64_t(text.size()) > kLineCharsLimit) {
      text.resize(size_t(kLineCharsLimit));
      truncated = true;
    }
  }
  // The order matters: "ab\r\n" loses \n first and then \r; the other way round the \r would stay.
  if (!text.empty() && text.back() == u'\n') text.pop_back();
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  std::string utf8 = Utf16ToUtf8(text);
  // A second limit is needed because one UTF-16 unit can become up to three UTF-8 bytes.
  if (int64_t(utf8.size()) > kLineBytesLimit) {
    utf8.resize(size_t(kLineBytesLimit));
    truncated = true;
  }
  if (!EnsureLineScratchBuffer(s, int64_t(utf8.size()) + 1)) return 0;
  s->lineBytes.lineBuffer.assign(utf8);  // std::string keeps the terminating NUL
  ++s->lineBytes.lineRequests;
  if (truncated) ++s->lineBytes.truncatedRequests;
  s->lineBytes.bytesServed += int64_t(utf8.size());
  if (bytes) *bytes = reinterpret_cast<const unsigned char*>(s->lineBytes.lineBuffer.data());
  if (length) *length = int64_t(utf8.size());
  return 1;
}

// Length and line count come from the piece table, also for a mapped file; "mapped" shows the mode
// and the open index separately, the two halves of IsMappedLargeFile.
std::string DebugDump(const EditorSession& s) {
  auto n = [](int64_t v) { return std::to_string(v); };
  const CaretPlacement caret = CaretPlacementOf(&s);
  std::string out = "session serials=" + n(s.serials.serialA) + "/" + n(s.serials.serialB) +
                    " request=" + n(s.language.requestGeneration) + " path=\"" + s.path + "\"" +
                    " length=" + n(s.text.length) + " lines=" + n(s.text.lineCount) +
                    " caret=" + n(caret.caretLine) + ":" + n(caret.caretColumn) +
                    " dirty=" + n(s.document.dirtyFlags) + " modified=" + n(s.stamp.modified) +
                    " mapped=" + n(s.largeFile.largeFileMode) + "/" + n(s.largeIndex.open.load()) +
                    " snapshot=" + n(s.serials.lastAppliedSnapshotId) + "\n";
  return out;
}
