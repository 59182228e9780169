// Buffer load, save and clipboard copy; see buffer_io.h.
#include "core/buffer/buffer_io.h"
#include "core/buffer/mapped/lazy_line_index.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/buffer/clipboard_slot.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "core/buffer/undo/undo_history.h"
#include "platform/os/files/file_replace.h"

namespace Document_Core {
namespace {

// Keeps one shared message: a later failure overwrites an earlier one, and the successful paths
// here do not clear it, so read it only after a failure result.
void SetError(const std::string& text) { G_TextStoreLastError = text; }

std::string SystemError(const char* what, const std::string& path, int err) {
  std::string m = "Could not ";  // appended piece by piece: g++ 12 misjudges the bounds of a + chain
  m.append(what).append(" \"").append(path).append("\": ").append(std::strerror(err)).append(".");
  return m;
}

// Streams UTF-8 into a pending replacement in blocks. UTF-16 text passes through here unit by
// unit across pieces, so a surrogate pair split over two pieces is written as one character.
struct Utf8Writer {
  // Borrowed: the writer only appends to the replacement, and committing or aborting it stays with
  // the functions that opened or received it.
  Platform_Files::PendingReplacement& out;
  std::string buf;
  bool ok = true;
  // High half left over from the end of the last Units call, 0 when none waits. It is not in buf
  // yet, so Flush alone does not write it.
  char16_t pendingHigh = 0;

  // After a failure nothing more is written, but the buffer is still emptied so it cannot go on
  // growing.
  void Flush() {
    if (ok && !buf.empty()) {
      const auto r = Platform_Files::WriteReplacement(out, buf.data(), int64_t(buf.size()));
      if (!r.ok) {
        ok = false;
        SetError(r.message);
      }
    }
    buf.clear();
  }
  void MaybeFlush() {
    if (int64_t(buf.size()) >= G_SaveBlockBytes) Flush();
  }
  void FlushHigh() {
    if (pendingHigh) AppendUtf16AsUtf8(buf, std::u16string_view(&pendingHigh, 1));  // a lone half: U+FFFD
    pendingHigh = 0;
  }
  // Holds back a trailing high half until the next call shows what follows. Units "x", D83D and
  // then DE00, "y" write "x" first, then the pair as the four bytes F0 9F 98 80, then "y".
  void Units(std::u16string_view s) {
    // An empty run must leave a waiting half alone; the indexing below also needs at least one
    // unit.
    if (s.empty()) return;
    if (pendingHigh) {
      if (IsLowSurrogate(s[0])) {
        const char16_t pair[2] = {pendingHigh, s[0]};
        AppendUtf16AsUtf8(buf, std::u16string_view(pair, 2));
        s.remove_prefix(1);
        pendingHigh = 0;
      } else {
        FlushHigh();
      }
    }
    // Tested again for emptiness because the low half removed above may have been the only unit.
    if (!s.empty() && IsHighSurrogate(s.back())) {
      pendingHigh = s.back();
      s.remove_suffix(1);
    }
    AppendUtf16AsUtf8(buf, s);
    MaybeFlush();
  }
  // Raw bytes of the mapped original (copied under the SIGBUS guard).
  bool Bytes(const unsigned char* p, int64_t n) {
    // Raw bytes start at a whole sequence, so they cannot complete a waiting high half; it has to
    // go out before them to keep the order.
    FlushHigh();
    while (ok && n > 0) {
      // The lower bound of 1 keeps the loop moving when G_SaveBlockBytes is 0 or negative.
      const int64_t step = std::min<int64_t>(n, std::max<int64_t>(1, G_SaveBlockBytes));
      const size_t base = buf.size();
      buf.resize(base + size_t(step));
      if (!Platform_Files::CopyMappedBytes(buf.data() + base, p, step)) {
        // Drops the block that was only partly copied, leaving just the bytes that were there
        // before.
        buf.resize(base);
        ok = false;
        SetError("The file behind the document was changed or cut short by another program while it was read.");
        return false;
      }
      p += step;
      n -= step;
      MaybeFlush();
    }
    return ok;
  }
};

// One mapped original piece: whole sequences as raw bytes, halves of split pairs as units.
void WriteMappedPiece(const PieceTable& pt, const Piece& p, Utf8Writer& w) {
  const unsigned char* text = MappedTextBytes(pt);
  const int64_t total = MappedTextByteCount(pt);
  if (pt.isAscii) {
    // In ASCII text a unit offset is also a byte offset, so no lookup is needed; both ends are
    // clamped to the mapped bytes.
    const int64_t a = std::min(p.start, total), z = std::min(p.start + p.length, total);
    w.Bytes(text + a, z - a);
    return;
  }
  MappedUnitPos A, Z;
  std::u16string head, tail;
  // Looking up a position can read the mapping, so it runs under the guard; A and Z are used only
  // when both lookups finished.
  const bool read = Platform_Files::GuardedMappedRead([&] {
    A = LocateMappedUnit(text, total, pt.checkpoints, false, p.start);
    Z = LocateMappedUnit(text, total, pt.checkpoints, false, p.start + p.length);
  });
  if (!read) {
    w.ok = false;
    SetError("The file behind the document was changed or cut short by another program while it was read.");
    return;
  }
  // For "a", a surrogate pair, "b", the pair takes units 1 and 2 and bytes 1 to 4. A piece of
  // units 2 and 3 gets the low half as head and raw bytes from 1 + 4 = 5. A piece of units 0 and 1
  // ends inside the pair, so Z.byte is 1: "a" goes raw and the high half becomes the tail.
  int64_t from = A.byte, to = Z.byte;
  if (A.second) {  // the piece starts with the second half of a pair
    AppendMappedUnits(head, text, total, pt.checkpoints, false, p.start, p.start + 1);
    from = A.byte + 4;
  }
  if (Z.second) AppendMappedUnits(tail, text, total, pt.checkpoints, false, p.start + p.length - 1, p.start + p.length);
  if (A.second && Z.second && from > to) {  // both halves are the same piece of one pair: impossible for length > 0
    to = from;
  }
  // The order matters: head may complete a high half left by the previous piece, and tail may
  // leave one for the next.
  w.Units(head);
  if (to > from) w.Bytes(text + from, to - from);
  w.Units(tail);
}

// Takes the mapping already in pt.map as the original, past its UTF-8 byte-order mark.
void TakeOwnMapping(PieceTable& pt, const std::string& path) {
  pt.mapped = 1;
  pt.textStart = 0;
  // A file of fewer than three bytes cannot hold the mark, and reading v[2] would run past its
  // end.
  if (pt.map.size >= 3) {
    const unsigned char* v = pt.map.viewAddress;
    Platform_Files::GuardedMappedRead([&] {
      if (v[0] == 0xEF && v[1] == 0xBB && v[2] == 0xBF) pt.textStart = 3;
    });
  }
  pt.sourcePath = path;
}

// Scans the mapping already in pt.map.
int ScanOwnMapping(PieceTable& pt, const std::string& path) {
  // The scan gets nothing but the table, so the text start has to be set before it runs.
  TakeOwnMapping(pt, path);
  if (!ScanMappedText(pt)) {
    SetError("The file \"" + path + "\" was cut short by another program while it was read.");
    return 0;
  }
  return 1;
}

// On failure the table may be left half filled; FinishMappedInit resets it.
int MapAndScan(PieceTable& pt, const std::string& path) {
  if (!Platform_Files::MapFileView(path, pt.map)) {
    SetError(SystemError("open", path, errno ? errno : EIO));
    return 0;
  }
  return ScanOwnMapping(pt, path);
}

int FinishMappedInit(PieceTable& pt, bool scanned) {
  if (!scanned) {
    Reset(pt);
    return 0;
  }
  // A fresh document is one piece over the whole original; an empty one has no piece at all.
  if (pt.length > 0) pt.pieces.push_back(Piece{kSourceOriginal, 0, pt.length});
  pt.modified = 0;
  pt.typingRun = 0;
  return 1;
}

}  // namespace

// Empty text gives 0, not 1.
int IsAsciiText(const std::u16string& text) {
  if (text.empty()) return 0;
  for (char16_t c : text)
    if (c > 127) return 0;
  return 1;
}

int LoadUtf8File(PieceTable& pt, const std::string& path) {
  // Decoded straight from a mapping of the file: no copy of the bytes in between.
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapFileView(path, view)) {
    struct stat st {};
    SetError(stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? "\"" + path + "\" is not a file that can be read."
                                                                   : SystemError("open", path, errno ? errno : EIO));
    return 0;
  }
  std::u16string text;
  bool read = true;
  try {
    std::string_view body(reinterpret_cast<const char*>(view.viewAddress), size_t(view.size));
    // Decoding reads the mapping directly, so a file cut short meanwhile ends in read == false,
    // and the partly decoded text is thrown away.
    read = Platform_Files::GuardedMappedRead([&] {
      if (body.size() >= 3 && body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.remove_prefix(3);
      AppendUtf8AsUtf16(text, body);  // NUL bytes are kept
    });
  } catch (...) {
    Platform_Files::UnmapFileView(view);
    SetError("There is not enough memory to load \"" + path + "\".");
    return 0;
  }
  Platform_Files::UnmapFileView(view);
  if (!read) {
    SetError("The file \"" + path + "\" was cut short by another program while it was read.");
    return 0;
  }
  // CR LF -> LF, then a lone CR -> LF, and the line starts, in one pass; the kind of break the
  // file used is what a save writes back.
  std::vector<int64_t> starts{0};
  // Write index of the in-place rewrite. It never passes r, since each step reads one or two units
  // and writes one. "a\r\nb\rc" becomes "a\nb\nc" with line starts 0, 2 and 4.
  size_t w = 0;
  bool sawCrLf = false, sawLoneCr = false, sawLf = false;
  for (size_t r = 0; r < text.size(); ++r) {
    const char16_t c = text[r];
    if (c == u'\r') {
      text[w++] = u'\n';
      if (r + 1 < text.size() && text[r + 1] == u'\n') {
        // Skips the LF of the pair, which would otherwise count as a second break and set sawLf.
        ++r;
        sawCrLf = true;
      } else {
        sawLoneCr = true;
      }
      starts.push_back(int64_t(w));
    } else {
      text[w++] = c;
      if (c == u'\n') {
        starts.push_back(int64_t(w));
        sawLf = true;
      }
    }
  }
  text.resize(w);

  // The returns with 0 all lie above, so a load that reports failure leaves the table's old
  // document in place.
  Reset(pt);
  pt.originalText = std::move(text);
  pt.mapped = 0;
  pt.textStart = 0;
  pt.length = int64_t(pt.originalText.size());
  pt.lineEndingKind = LineEndingKindOfBreaks(sawCrLf, sawLoneCr, sawLf);
  // Stays 0 even for pure ASCII text; the save code here consults the flag only for mapped pieces.
  pt.isAscii = 0;
  pt.sourcePath = path;
  if (pt.length > 0) pt.pieces.push_back(Piece{kSourceOriginal, 0, pt.length});
  pt.lineStarts.Assign(std::move(starts));
  SyncLineArray(pt);
  pt.modified = 0;
  pt.typingRun = 0;
  return 1;
}

int InitFromMappedFile(PieceTable& pt, const std::string& path) {
  // Must come before MapAndScan, which fills pt.map while the argument of the next call is
  // evaluated.
  Reset(pt);
  return FinishMappedInit(pt, MapAndScan(pt, path) != 0);
}

int InitFromMappedFileLazily(PieceTable& pt, const std::string& path) {
  Reset(pt);
  if (!Platform_Files::MapFileView(path, pt.map)) {
    SetError(SystemError("open", path, errno ? errno : EIO));
    Reset(pt);
    return 0;
  }
  // Returns without scanning the text or adding a piece here, which is why the save and copy
  // functions call CompleteLineIndex first.
  TakeOwnMapping(pt, path);
  BeginLazyLineIndex(pt);
  return 1;
}

int InitFromMappedView(PieceTable& pt, const std::string& path, Platform_Files::MappedFileView& view) {
  Reset(pt);
  pt.map = view;
  // The table now owns the mapping, and the caller's record is emptied so that it is not released
  // twice. This holds even when the scan then fails.
  view = Platform_Files::MappedFileView{};
  return FinishMappedInit(pt, ScanOwnMapping(pt, path) != 0);
}

LineStartIndex ScannedLineIndex(std::vector<int64_t> lineStarts, int64_t charCount) {
  // A scan's list keeps the rule already; it is checked (one read) and only rebuilt when not.
  bool kept = !lineStarts.empty() && lineStarts[0] == 0;
  for (size_t i = 1; kept && i < lineStarts.size(); ++i) kept = lineStarts[i] > lineStarts[i - 1] && lineStarts[i] <= charCount;
  if (!kept) {
    // With charCount 8, the list 0, 5, 3, 9 becomes 0, 5: 3 does not rise and 9 lies past the end.
    std::vector<int64_t> starts{0};
    for (int64_t v : lineStarts)
      if (v > starts.back() && v <= charCount) starts.push_back(v);  // keeps invariant 3
    lineStarts.swap(starts);
  }
  LineStartIndex index;
  index.Assign(std::move(lineStarts));
  return index;
}

int AdoptScannedMapping(PieceTable& pt, const std::string& path, Platform_Files::MappedFileView& mapRecord,
                        int64_t textStart, int64_t charCount, int64_t lineEndingKind, int64_t isAscii,
                        LineStartIndex&& lines, std::vector<int64_t>&& checkpoints) {
  // Refused before anything changes: the table keeps its document and the caller keeps the
  // mapping. No error text is set.
  if (mapRecord.fileHandle < 0 || !mapRecord.mappingHandle || !mapRecord.viewAddress) return 0;
  Reset(pt);
  pt.map = mapRecord;
  mapRecord = Platform_Files::MappedFileView{};
  pt.textStart = std::clamp<int64_t>(textStart, 0, pt.map.size);
  pt.mapped = 1;
  pt.length = pt.charTotal = std::max<int64_t>(0, charCount);
  pt.sourcePath = path;
  pt.isAscii = isAscii != 0 ? 1 : 0;
  // Kinds other than 2 and 3 are stored as 1.
  pt.lineEndingKind = lineEndingKind == 2 || lineEndingKind == 3 ? lineEndingKind : 1;
  SetCharCheckpoints(pt, std::move(checkpoints));
  if (pt.length > 0) pt.pieces.push_back(Piece{kSourceOriginal, 0, pt.length});
  // Checking the last start is enough for an ascending index. One that does not fit is replaced by
  // a single line over the whole text.
  if (lines.empty() || lines.back() > pt.length) lines = ScannedLineIndex({0}, pt.length);  // not of this text
  pt.lineStarts = std::move(lines);
  SyncLineArray(pt);
  pt.modified = 0;
  pt.typingRun = 0;
  return 1;
}

int AdoptScannedMapping(PieceTable& pt, const std::string& path, Platform_Files::MappedFileView& mapRecord,
                        int64_t textStart, int64_t charCount, int64_t lineEndingKind, int64_t isAscii,
                        const std::vector<int64_t>& lineStarts, const std::vector<int64_t>& checkpoints) {
  // Works on copies, so the caller's lists survive, and checks the starts against the same clamped
  // count that becomes the length.
  return AdoptScannedMapping(pt, path, mapRecord, textStart, charCount, lineEndingKind, isAscii,
                             ScannedLineIndex(lineStarts, std::max<int64_t>(0, charCount)),
                             std::vector<int64_t>(checkpoints));
}

int WriteDocumentToFile(const PieceTable& pt, const std::string& path, std::string* usedTemp, bool utf8Mark) {
  CompleteLineIndex(pt);
  Platform_Files::PendingReplacement rep;
  const auto begun = Platform_Files::BeginReplacement(path, rep, 0644, ".saving.tmp");
  if (!begun.ok) {
    SetError(begun.message);
    return 0;
  }
  // Given before writing starts, so the caller has the name even when the write fails.
  if (usedTemp) *usedTemp = rep.tempPath;
  // Needs no abort here, because the callee has already aborted the replacement when it returns 0.
  if (!WriteDocumentToReplacement(pt, rep, utf8Mark)) return 0;
  const auto done = Platform_Files::CommitReplacement(rep);
  if (!done.ok) {
    SetError(done.message);
    return 0;
  }
  return 1;
}

// On 1 the replacement is complete but still pending, and the caller commits it; on 0 it has been
// aborted and must not be committed.
int WriteDocumentToReplacement(const PieceTable& pt, Platform_Files::PendingReplacement& rep, bool utf8Mark) {
  CompleteLineIndex(pt);
  Utf8Writer w{rep, {}, true, 0};
  if (utf8Mark) w.buf.assign("\xEF\xBB\xBF");
  const int64_t chunk = std::max<int64_t>(1, G_SaveBlockBytes);
  std::u16string units;
  for (const Piece& p : pt.pieces) {
    if (!w.ok) break;
    if (p.length <= 0) continue;
    if (p.source == kSourceOriginal && pt.mapped) {
      // Mapped text is copied as bytes without being decoded, apart from halves of split pairs.
      WriteMappedPiece(pt, p, w);
      continue;
    }
    // A chunk may end between the halves of a pair; the writer carries the high half into the next
    // chunk or piece.
    for (int64_t off = 0; off < p.length && w.ok; off += chunk) {
      units.clear();
      AppendPieceText(pt, p, off, std::min(chunk, p.length - off), units);
      w.Units(units);
    }
  }
  // Has to precede Flush: a document ending in a lone high half still has it outside the buffer.
  w.FlushHigh();
  w.Flush();
  if (!w.ok) {
    Platform_Files::AbortReplacement(rep);
    return 0;
  }
  return 1;
}

int SaveToFile(PieceTable& pt, const std::string& path) {
  if (path.empty()) {
    SetError("No file name was given to save to.");
    return 0;
  }
  // The path and the modified mark change only after the commit, so a failed save leaves the
  // document marked as it was.
  if (!WriteDocumentToFile(pt, path, nullptr)) return 0;
  pt.sourcePath = path;
  pt.modified = 0;
  pt.typingRun = 0;
  return 1;
}

// Gives 1 when copied, 0 when the range is empty or starts at the end, and -1 on a failure with
// the error text set.
int CopyRangeToClipboard(const PieceTable& pt, int64_t pos, int64_t len) {
  CompleteLineIndex(pt);
  pos = ClampPos(pt, pos);
  if (pos >= pt.length || len <= 0) return 0;
  // Compared by subtraction, so a huge len cannot overflow pos + len. With length 10, pos 7 and
  // len 5, three units are copied.
  if (len > pt.length - pos) len = pt.length - pos;
  // Units and positions count alike in every piece, so the size is known before reading.
  std::u16string text;
  try {
    text.reserve(size_t(len));
  } catch (...) {
    SetError("There is not enough memory to copy the selection.");
    return -1;
  }
  if (!AppendTextRange(pt, pos, len, text)) {
    SetError("The file behind the document was changed or cut short by another program while it was read.");
    return -1;
  }
  // An unset clipboard hook counts as a failure, like a hook that reports one.
  if (!G_SetClipboardText || !G_SetClipboardText(std::move(text))) {
    SetError("The clipboard could not be opened.");
    return -1;
  }
  return 1;
}

}  // namespace Document_Core
