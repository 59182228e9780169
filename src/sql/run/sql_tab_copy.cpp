// The tab's copy for the engine; see sql_tab_copy.h.
#include "sql/run/sql_tab_copy.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/mapped_file.h"

namespace {

using Document_Core::PieceTable;

bool WriteAll(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = Platform_Files::FileWrite(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// One slice as the copy's bytes in a single pass. Runs of 16 ASCII units without a LF (most of
// a table) are narrowed at once. `bytes` keeps its size between slices (only `used` bytes
// count), so it is not cleared each time.
void ConvertSlice(const std::u16string& slice, char16_t before, bool crlf, std::string& bytes, size_t& used) {
  const size_t n = slice.size();
  if (bytes.size() < 3 * n) bytes.resize(3 * n);  // the worst case: three bytes a unit
  const char16_t* text = slice.data();
  char* const out = bytes.data();
  char* q = out;
  std::string run;
  size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
      const __m128i ascii = _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero),
                                          _mm_cmpeq_epi16(_mm_and_si128(b, high), zero));
      if (_mm_movemask_epi8(ascii) != 0xFFFF) break;
      if (crlf && _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(b, lf))) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(a, b));
      q += 16;
      i += 16;
    }
    if (i >= n) break;
#endif
    const char16_t c = text[i];
    if (c < 0x80) {
      if (crlf && c == u'\n' && (i == 0 ? before : text[i - 1]) != u'\r') *q++ = '\r';
      *q++ = char(c);
      ++i;
    } else {  // a run of other units (a surrogate pair stays in one run), rare in a table
      size_t runEnd = i + 1;
      while (runEnd < n && text[runEnd] >= 0x80) ++runEnd;
      run.clear();
      AppendUtf16AsUtf8(run, std::u16string_view(text + i, runEnd - i));
      std::memcpy(q, run.data(), run.size());
      q += run.size();
      i = runEnd;
    }
  }
  used = static_cast<size_t>(q - out);
}

struct SliceWork {
  std::u16string slice;
  char16_t before = 0;
  std::string bytes;
  size_t used = 0;
};
using SliceBatch = std::vector<SliceWork>;

// Reads the next slices of [at, end) into the batch; the count filled, or -1 when nothing could
// be read. A slice never ends inside a surrogate pair unless the range does. `last` is the unit
// before `at` and follows it.
int FillBatch(const PieceTable& text, int64_t& at, int64_t end, char16_t& last, SliceBatch& batch) {
  constexpr int64_t kSlice = 1 << 20;
  int filled = 0;
  for (; filled < static_cast<int>(batch.size()) && at < end; ++filled) {
    SliceWork& part = batch[static_cast<size_t>(filled)];
    part.slice.clear();
    Document_Core::AppendTextRange(text, at, std::min(kSlice, end - at), part.slice);
    at += static_cast<int64_t>(part.slice.size());
    if (at < end && !part.slice.empty() && part.slice.back() >= 0xD800 && part.slice.back() <= 0xDBFF) {
      part.slice.pop_back();
      --at;
    }
    if (part.slice.empty()) return -1;  // nothing readable (cannot happen for a non-empty range)
    part.before = last;
    last = part.slice.back();
  }
  return filled;
}

// The batch's slices converted side by side (the first on this thread).
void ConvertBatch(SliceBatch& batch, int filled, bool crlf) {
  std::vector<std::thread> helpers;
  for (int i = 1; i < filled; ++i) {
    SliceWork& part = batch[static_cast<size_t>(i)];
    try {
      helpers.emplace_back([&part, crlf] { ConvertSlice(part.slice, part.before, crlf, part.bytes, part.used); });
    } catch (...) {
      ConvertSlice(part.slice, part.before, crlf, part.bytes, part.used);  // no thread: convert here
    }
  }
  if (filled > 0) ConvertSlice(batch[0].slice, batch[0].before, crlf, batch[0].bytes, batch[0].used);
  for (std::thread& t : helpers) t.join();
}

bool WriteBatch(int fd, const SliceBatch& batch, int filled) {
  for (int i = 0; i < filled; ++i) {
    const SliceWork& part = batch[static_cast<size_t>(i)];
    if (!WriteAll(fd, part.bytes.data(), part.used)) return false;
  }
  return true;
}

bool Stopped(const std::atomic<int>* stop) { return stop && stop->load() != 0; }

// Units [from, to) converted in slices. The text store is read on this thread (it is not for
// several); a batch's slices are converted side by side while a writer puts the batch before in
// the file, so the reading and converting hide behind the writing.
bool WriteConverted(const PieceTable& text, int64_t from, int64_t to, char16_t before, bool crlf, int fd,
                    const std::atomic<int>* stop) {
  constexpr size_t kBatch = 4;
  SliceBatch current(kBatch), previous(kBatch);
  int previousFilled = 0;
  bool ok = true;
  for (int64_t at = from; ok && (at < to || previousFilled > 0);) {
    if (Stopped(stop)) return false;
    bool written = true;
    std::thread writer;
    if (previousFilled > 0) {
      try {
        writer = std::thread([&] { written = WriteBatch(fd, previous, previousFilled); });
      } catch (...) {
        written = WriteBatch(fd, previous, previousFilled);  // no thread: write here first
      }
    }
    const int filled = at < to ? FillBatch(text, at, to, before, current) : 0;
    if (filled > 0) ConvertBatch(current, filled, crlf);
    if (writer.joinable()) writer.join();
    ok = written && filled >= 0;
    std::swap(current, previous);
    previousFilled = std::max(filled, 0);
  }
  return ok;
}

// Whether the copy's next byte (at the descriptor's position) and the file's byte `at` sit at the
// same place within a page. The kernel copies between such offsets page by page; between others
// (a stretch after an edit that changed the text's length) it shifts every byte and takes about
// twice as long as reading into a buffer and writing from it.
bool SameWithinPage(int fd, int64_t at) {
  static const int64_t page = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? int64_t(size) : int64_t(4096);
  }();
  const off_t out = ::lseek(fd, 0, SEEK_CUR);
  return out >= 0 && (int64_t(out) - at) % page == 0;
}

// The file's bytes [at, at + n) appended to the copy: in the kernel where it can and the offsets
// sit alike within a page (`inKernel` goes false for the rest of the copy once the file system
// says it cannot copy between these two files), else read and written as cp does.
bool CopyFromFile(const PieceTable& text, int64_t at, int64_t n, int fd, bool& inKernel, std::string& buffer) {
  constexpr int64_t kCall = 1 << 30;
  constexpr int64_t kBuffer = 1 << 20;
  const bool kernel = inKernel && SameWithinPage(fd, at);
  for (int64_t done = 0; done < n;) {
    if (inKernel && kernel) {
      const size_t part = static_cast<size_t>(std::min(kCall, n - done));
      const ssize_t k = Platform_Files::FileCopyRangeFrom(text.map.fileHandle, at + done, fd, part);
      if (k > 0) {
        done += k;
        continue;
      }
      if (k == 0) return false;  // the file ends early: another program cut it short
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) return false;
      inKernel = false;
    }
    buffer.resize(static_cast<size_t>(kBuffer));
    const ssize_t got = ::pread(text.map.fileHandle, buffer.data(), static_cast<size_t>(std::min(kBuffer, n - done)),
                                static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || !WriteAll(fd, buffer.data(), static_cast<size_t>(got))) return false;
    done += got;
  }
  return true;
}

// True when the bytes [p, p + n), after the byte `before`, hold an LF without a CR before it (in
// UTF-8 neither byte is ever part of a longer sequence).
bool HasLoneLf(const unsigned char* p, int64_t n, unsigned char before) {
  int64_t i = 0;
  if (n > 0 && p[0] == '\n' && before != '\r') return true;
#if defined(__SSE2__)
  // 16 bytes at a time from 1 on: an LF whose byte before (one back, always inside) is no CR.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (i = 1; i + 16 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
    const int lone = _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(back, cr), _mm_cmpeq_epi8(here, lf)));
    if (lone != 0) return true;
  }
#endif
  for (i = std::max<int64_t>(i, 1); i < n; ++i)
    if (p[i] == '\n' && p[i - 1] != '\r') return true;
  return false;
}

char16_t UnitBefore(const PieceTable& text, int64_t pos) {
  if (pos <= 0) return 0;
  const std::u16string unit = Document_Core::GetText(text, pos - 1, 1);
  return unit.empty() ? 0 : unit[0];
}

// A stretch of a mapped original that may come from the file: document units [from, to), the
// text's bytes [at, end), both ends on a sequence boundary.
struct FileBlock {
  int64_t from = 0, to = 0, at = 0, end = 0;
  bool startsPiece = false;  // the unit before is another piece's (a CR when afterCr)
  bool afterCr = false;
};

// Whether the block's bytes are the copy's: well-formed UTF-8 (the decoder turns anything else
// into U+FFFD) and, in a CR LF document, no LF without a CR before it. Reads the bytes.
bool BlockFits(const unsigned char* bytes, const FileBlock& b, bool ascii, bool crlf) {
  const std::string_view view(reinterpret_cast<const char*>(bytes + b.at), static_cast<size_t>(b.end - b.at));
  if (!ascii && Utf8FirstInvalid(view) >= 0) return false;
  const unsigned char before = b.startsPiece ? (b.afterCr ? '\r' : 0) : bytes[b.at - 1];
  return !crlf || !HasLoneLf(bytes + b.at, b.end - b.at, before);
}

// Checks the blocks on helper threads, ahead of the writer, which waits for each block's
// answer in turn (Wait): the checking hides behind the copying. Each block is read inside its
// own guard, so a file cut short meanwhile answers kUnreadable, not a crash.
class BlockChecker {
 public:
  enum : int { kPending = 0, kFits = 1, kConverted = 2, kUnreadable = 3 };

  BlockChecker(const unsigned char* bytes, const std::vector<FileBlock>& blocks, bool ascii, bool crlf)
      : bytes_(bytes), blocks_(blocks), ascii_(ascii), crlf_(crlf), states_(blocks.size()) {
    if (ascii && !crlf) {  // nothing to check: every byte is a unit of its own and an LF stays
      for (std::atomic<int>& state : states_) state.store(kFits);
      return;
    }
    const size_t helpers = std::min<size_t>(4, blocks.size());
    for (size_t k = 0; k < helpers; ++k) {
      try {
        threads_.emplace_back([this, k, helpers] { CheckEvery(k, helpers); });
      } catch (...) {
        CheckEvery(k, helpers);  // no thread: checked here, before any is written
      }
    }
  }
  ~BlockChecker() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
  }
  BlockChecker(const BlockChecker&) = delete;
  BlockChecker& operator=(const BlockChecker&) = delete;

  int Wait(size_t i) {
    states_[i].wait(kPending);
    return states_[i].load();
  }

 private:
  void CheckEvery(size_t first, size_t step) {
    for (size_t i = first; i < blocks_.size() && !stop_.load(); i += step) {
      bool fits = false;
      const bool read = Platform_Files::GuardedMappedRead([&] { fits = BlockFits(bytes_, blocks_[i], ascii_, crlf_); });
      states_[i].store(!read ? kUnreadable : fits ? kFits : kConverted);
      states_[i].notify_all();
    }
  }

  const unsigned char* bytes_;
  const std::vector<FileBlock>& blocks_;
  bool ascii_, crlf_;
  std::vector<std::atomic<int>> states_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// The file blocks of one original piece at document position `pos`: blocks of about
// G_TabCopyFileBlockUnits, each end moved off the middle of a surrogate pair (that pair is
// then converted with what lies around it). Reads the bytes.
void AddPieceBlocks(const PieceTable& text, const Document_Core::Piece& p, int64_t pos, std::vector<FileBlock>& blocks) {
  const unsigned char* bytes = Document_Core::MappedTextBytes(text);
  const int64_t byteCount = Document_Core::MappedTextByteCount(text);
  const bool ascii = text.isAscii != 0;
  auto locate = [&](int64_t unit) {
    return ascii ? Document_Core::MappedUnitPos{unit, 0}
                 : Document_Core::LocateMappedUnit(bytes, byteCount, text.checkpoints, false, unit);
  };
  const int64_t blockUnits = std::max<int64_t>(2, G_TabCopyFileBlockUnits);
  const int64_t pieceEnd = p.start + p.length;
  int64_t u = p.start;
  Document_Core::MappedUnitPos at = locate(u);
  if (at.second) at = locate(++u);
  const bool afterCr = UnitBefore(text, pos) == u'\r';
  while (u < pieceEnd) {
    int64_t e = std::min(u + blockUnits, pieceEnd);
    Document_Core::MappedUnitPos end = locate(e);
    if (end.second) end = locate(--e);
    if (e <= u || end.byte <= at.byte || end.byte > byteCount) break;
    FileBlock b;
    b.from = pos + (u - p.start);
    b.to = pos + (e - p.start);
    b.at = at.byte;
    b.end = end.byte;
    b.startsPiece = u == p.start;
    b.afterCr = afterCr;
    blocks.push_back(b);
    u = e;
    at = end;
  }
}

// The file blocks of the whole text. False when the mapped file could not be read.
bool FindFileBlocks(const PieceTable& text, std::vector<FileBlock>& blocks) {
  const unsigned char* bytes = Document_Core::MappedTextBytes(text);
  const int64_t byteCount = Document_Core::MappedTextByteCount(text);
  if (!text.mapped || text.map.fileHandle < 0 || !bytes) return true;
  return Platform_Files::GuardedMappedRead([&] {
    int64_t pos = 0;
    for (const Document_Core::Piece& p : text.pieces) {
      if (p.source == Document_Core::kSourceOriginal && p.length >= G_TabCopyMinFileUnits && p.start >= 0 &&
          p.start + p.length <= text.charTotal && (!text.isAscii || p.start + p.length <= byteCount))
        AddPieceBlocks(text, p, pos, blocks);
      pos += p.length;
    }
  });
}

}  // namespace

bool WriteTextStoreCsv(const PieceTable& text, int fd, const std::atomic<int>* stop) {
  const bool crlf = text.lineEndingKind == 2;
  std::vector<FileBlock> blocks;
  if (!FindFileBlocks(text, blocks)) return false;
  BlockChecker checker(Document_Core::MappedTextBytes(text), blocks, text.isAscii != 0, crlf);
  auto convert = [&](int64_t from, int64_t to) {
    return from >= to || WriteConverted(text, from, to, UnitBefore(text, from), crlf, fd, stop);
  };
  const int64_t fileStart = text.textStart;  // the mark is not copied
  bool inKernel = G_TabCopyInKernel;
  std::string buffer;
  int64_t pos = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const FileBlock& b = blocks[i];
    if (Stopped(stop) || !convert(pos, b.from)) return false;
    const int state = checker.Wait(i);
    if (state == BlockChecker::kUnreadable) return false;
    const bool ok = state == BlockChecker::kFits ? CopyFromFile(text, fileStart + b.at, b.end - b.at, fd, inKernel, buffer)
                                                  : convert(b.from, b.to);
    if (!ok) return false;
    pos = b.to;
  }
  const int64_t length = Document_Core::GetLength(text);
  if (!convert(pos, length)) return false;
  // The last line ends with a break too, unless the text already did (or is a lone empty line).
  const bool endsInBreak = length > 0 && Document_Core::GetText(text, length - 1, 1) == u"\n";
  return endsInBreak || (crlf ? WriteAll(fd, "\r\n", 2) : WriteAll(fd, "\n", 1));
}
