// The tab's copy for the engine; see sql_tab_copy.h.
#include "logtools/sqlrun/sql_tab_copy.h"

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

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "platform/os/file_calls.h"
#include "platform/os/mapped_file.h"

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

// Units [from, to) converted in slices. The text store is read on this thread (it is not for
// several); a batch's slices are converted side by side while a writer puts the batch before in
// the file, so the reading and converting hide behind the writing.
bool WriteConverted(const PieceTable& text, int64_t from, int64_t to, char16_t before, bool crlf, int fd) {
  constexpr size_t kBatch = 4;
  SliceBatch current(kBatch), previous(kBatch);
  int previousFilled = 0;
  bool ok = true;
  for (int64_t at = from; ok && (at < to || previousFilled > 0);) {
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

// The file's bytes [at, at + n) appended to the copy: in the kernel where it can, else written
// from the mapping (a file system that cannot copy between these two files).
bool CopyFromFile(const PieceTable& text, int64_t at, int64_t n, int fd) {
  constexpr int64_t kCall = 1 << 30;
  bool inKernel = true;
  for (int64_t done = 0; done < n;) {
    const size_t part = static_cast<size_t>(std::min(kCall, n - done));
    if (inKernel) {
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
    // The kernel reads the mapping: pages cut off the file fail the write, not the process.
    if (!WriteAll(fd, reinterpret_cast<const char*>(text.map.viewAddress + at + done), part)) return false;
    done += static_cast<int64_t>(part);
  }
  return true;
}

// True when the ASCII bytes [p, p + n), after the byte `before`, hold an LF without a CR before it.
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

// One step of the copy: units [from, to) converted, or (fileAt >= 0) the file's bytes from fileAt.
struct CopyStep {
  int64_t from = 0, to = 0, fileAt = -1;
};

void AddStep(std::vector<CopyStep>& steps, int64_t from, int64_t to, int64_t fileAt) {
  if (to <= from) return;
  if (!steps.empty()) {
    CopyStep& last = steps.back();
    const bool joins = last.to == from && (fileAt < 0 ? last.fileAt < 0 : last.fileAt >= 0 && last.fileAt + (from - last.from) == fileAt);
    if (joins) {
      last.to = to;
      return;
    }
  }
  steps.push_back(CopyStep{from, to, fileAt});
}

char16_t UnitBefore(const PieceTable& text, int64_t pos) {
  if (pos <= 0) return 0;
  const std::u16string unit = Document_Core::GetText(text, pos - 1, 1);
  return unit.empty() ? 0 : unit[0];
}

// The steps of the whole copy. False when the mapped file could not be read for the check.
bool PlanCopy(const PieceTable& text, bool crlf, std::vector<CopyStep>& steps) {
  const unsigned char* bytes = Document_Core::MappedTextBytes(text);
  const int64_t byteCount = Document_Core::MappedTextByteCount(text);
  // In an ASCII original a unit is a byte, so a unit's place in the file is plain arithmetic.
  const bool fromFile = text.mapped && text.isAscii && text.map.fileHandle >= 0 && bytes;
  const int64_t block = std::max<int64_t>(1, G_TabCopyFileBlockUnits);
  int64_t pos = 0;
  bool read = true;
  for (const Document_Core::Piece& p : text.pieces) {
    const bool copied = fromFile && p.source == Document_Core::kSourceOriginal && p.length >= G_TabCopyMinFileUnits &&
                        p.start >= 0 && p.start + p.length <= byteCount;
    if (!copied) {
      AddStep(steps, pos, pos + p.length, -1);
      pos += p.length;
      continue;
    }
    for (int64_t off = 0; off < p.length; off += block) {
      const int64_t n = std::min(block, p.length - off);
      const int64_t at = p.start + off;
      bool lone = false;
      if (crlf) {
        const bool afterCr = off == 0 && UnitBefore(text, pos) == u'\r';
        read = read && Platform_Files::GuardedMappedRead([&] {
          lone = HasLoneLf(bytes + at, n, off > 0 ? bytes[at - 1] : afterCr ? '\r' : 0);
        });
      }
      AddStep(steps, pos + off, pos + off + n, lone ? -1 : at);
    }
    pos += p.length;
  }
  return read;
}

}  // namespace

bool WriteTextStoreCsv(const PieceTable& text, int fd) {
  const bool crlf = text.lineEndingKind == 2;
  std::vector<CopyStep> steps;
  if (!PlanCopy(text, crlf, steps)) return false;
  const int64_t fileStart = text.textStart;  // the mark is not copied
  for (const CopyStep& step : steps) {
    const bool ok = step.fileAt >= 0 ? CopyFromFile(text, fileStart + step.fileAt, step.to - step.from, fd)
                                     : WriteConverted(text, step.from, step.to, UnitBefore(text, step.from), crlf, fd);
    if (!ok) return false;
  }
  // The last line ends with a break too, unless the text already did (or is a lone empty line).
  const int64_t length = Document_Core::GetLength(text);
  const bool endsInBreak = length > 0 && Document_Core::GetText(text, length - 1, 1) == u"\n";
  return endsInBreak || (crlf ? WriteAll(fd, "\r\n", 2) : WriteAll(fd, "\n", 1));
}
