// The direct road's file scan; see csv_source_scan.h.
#include "datagrids/parquetexport/csv_source_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/buffer/line_feed_scan.h"
#include "platform/os/cache_line.h"
#include "platform/os/files/mapped_file.h"

namespace {

constexpr int64_t kMinPieceBytes = 4 << 20;

// Fields of the rest of a line in the plain form from a field's start, that field numbered
// `fields`, or -1 when it is not in the form.
int64_t PlainFieldsFrom(const unsigned char* p, const unsigned char* end, unsigned char delimiter, int64_t fields) {
  while (true) {
    if (p < end && *p == '"') {
      ++p;
      while (true) {
        const void* q = std::memchr(p, '"', size_t(end - p));
        if (!q) return -1;  // runs past the line
        p = static_cast<const unsigned char*>(q) + 1;
        if (p < end && *p == '"') {
          ++p;
          continue;
        }
        break;
      }
      if (p < end && *p != delimiter) return -1;  // text after the closing quote
    } else {
      while (p < end && *p != delimiter) {
        if (*p == '"' || *p == '\r' || *p == 0) return -1;
        ++p;
      }
    }
    if (p == end) return fields;
    ++p;  // the delimiter
    ++fields;
  }
}

// Fields of one line in the plain form, or -1 when it is not. The unquoted stretch before the
// first quote is read 16 bytes a round: its delimiters counted, a CR or NUL in it refusing the
// line; from a quote on, field by field.
int64_t PlainFieldCount(const unsigned char* p, const unsigned char* end, unsigned char delimiter) {
  if (p == end || end - p > kCsvSourceMaxLineBytes) return -1;
#if !defined(__SSE2__)
  return PlainFieldsFrom(p, end, delimiter, 1);
#else
  const unsigned char* const line = p;
  int64_t delimiters = 0;
  const __m128i d = _mm_set1_epi8(char(delimiter)), quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'),
                zero = _mm_setzero_si128();
  // Each byte of `counts` counts the delimiters at its place, summed before it can wrap.
  __m128i counts = zero;
  int rounds = 0;
  const auto sum = [&] {
    const __m128i halves = _mm_sad_epu8(counts, zero);
    delimiters += _mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4);
    counts = zero;
    rounds = 0;
  };
  for (; end - p >= 16; p += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned special = unsigned(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, cr)), _mm_cmpeq_epi8(x, zero))));
    const __m128i delims = _mm_cmpeq_epi8(x, d);
    if (special) {
      const unsigned at = unsigned(__builtin_ctz(special));
      delimiters += __builtin_popcount(unsigned(_mm_movemask_epi8(delims)) & ((1u << at) - 1));
      p += at;
      break;
    }
    counts = _mm_sub_epi8(counts, delims);
    if (++rounds == 255) sum();
  }
  sum();
  if (end - p < 16) {
    for (; p < end && *p != '"' && *p != '\r' && *p != 0; ++p) delimiters += *p == delimiter ? 1 : 0;
  }
  if (p == end) return delimiters + 1;
  // A quote opens a field only at its start; a CR or NUL outside quotes is out of the form.
  if (*p != '"' || (p != line && p[-1] != delimiter)) return -1;
  return PlainFieldsFrom(p, end, delimiter, delimiters + 1);
#endif
}

struct alignas(kCacheLine) Piece {
  int64_t from = 0, to = 0;  // [from, to): whole lines, each ending in LF except perhaps the file's last
  bool plain = true;
  int64_t fieldCount = -2;   // -2: no line yet
  int64_t lines = 0;
};

// The form checked and the lines counted.
void ScanLines(const unsigned char* bytes, Piece& piece, unsigned char delimiter,
               const std::function<bool()>& canceled) {
  int64_t at = piece.from;
  int64_t sinceCheck = 0;
  while (at < piece.to) {
    const void* nl = std::memchr(bytes + at, '\n', size_t(piece.to - at));
    const int64_t end = nl ? static_cast<const unsigned char*>(nl) - bytes : piece.to;
    const unsigned char* lineStart = bytes + at;
    if (at == 0 && end >= 3 && std::memcmp(lineStart, "\xEF\xBB\xBF", 3) == 0) lineStart += 3;
    const int64_t fields = PlainFieldCount(lineStart, bytes + end, delimiter);
    if (fields < 0 || (piece.fieldCount != -2 && fields != piece.fieldCount)) {
      piece.plain = false;
      return;
    }
    piece.fieldCount = fields;
    ++piece.lines;
    at = end + 1;
    if ((sinceCheck += 1) == 4096) {
      sinceCheck = 0;
      if (canceled()) {
        piece.plain = false;
        return;
      }
    }
  }
}

// A file cut short under the mapping ends the scan as a fault, not as a crash.
void ScanPiece(const unsigned char* bytes, Piece& piece, unsigned char delimiter,
               const std::function<bool()>& canceled) {
  if (!Platform_Files::GuardedMappedRead([&] { ScanLines(bytes, piece, delimiter, canceled); }))
    piece.plain = false;
}

// The bytes in pieces of whole lines, one per thread, each scanned on its own thread. Two threads
// end well before the engine's COPY that the scan runs beside, and leave it the other cores.
constexpr int64_t kScanThreads = 2;

std::vector<Piece> ScanInPieces(const unsigned char* bytes, int64_t size, unsigned char delimiter,
                                const std::function<bool()>& canceled) {
  const int64_t hardware = std::max<int64_t>(1, std::thread::hardware_concurrency());
  const int64_t count = std::clamp<int64_t>(size / kMinPieceBytes, 1, std::min<int64_t>(hardware, kScanThreads));
  std::vector<Piece> pieces(static_cast<size_t>(count));
  int64_t from = 0;
  for (int64_t i = 0; i < count; ++i) {
    int64_t to = i + 1 == count ? size : std::max(from, size * (i + 1) / count);
    if (to < size) {
      const void* nl = std::memchr(bytes + to, '\n', size_t(size - to));
      to = nl ? static_cast<const unsigned char*>(nl) - bytes + 1 : size;
    }
    pieces[size_t(i)].from = from;
    pieces[size_t(i)].to = to;
    from = to;
  }
  std::vector<std::thread> threads;
  for (size_t i = 1; i < pieces.size(); ++i)
    threads.emplace_back([&, i] { ScanPiece(bytes, pieces[i], delimiter, canceled); });
  ScanPiece(bytes, pieces[0], delimiter, canceled);
  for (std::thread& t : threads) t.join();
  return pieces;
}

}  // namespace

int64_t PlainCsvLineFields(const unsigned char* line, const unsigned char* end, char delimiter) {
  return PlainFieldCount(line, end, static_cast<unsigned char>(delimiter));
}

CsvSourceScan ScanCsvSource(const unsigned char* bytes, int64_t size, char delimiter,
                            const std::function<bool()>& canceled) {
  CsvSourceScan scan;
  const unsigned char d = static_cast<unsigned char>(delimiter);
  if (!bytes || size <= 0 || d >= 0x80 || d == '"' || d == '\n' || d == '\r' || d == 0) return scan;
  const std::vector<Piece> pieces = ScanInPieces(bytes, size, d, canceled);
  int64_t fields = -2;
  for (const Piece& p : pieces) {
    if (!p.plain) return scan;
    if (p.fieldCount == -2) continue;  // an empty piece
    if (fields != -2 && p.fieldCount != fields) return scan;
    fields = p.fieldCount;
    scan.lineCount += p.lines;
  }
  if (fields < 1) return scan;
  scan.plain = true;
  scan.fieldCount = fields;
  if (bytes[size - 1] == '\n') ++scan.lineCount;  // the empty line a final line break opens
  return scan;
}

std::vector<int64_t> CsvLineStarts(const unsigned char* bytes, int64_t size, const std::function<bool()>& canceled) {
  std::vector<int64_t> starts;
  if (!bytes || size <= 0 || canceled()) return starts;
  // The line feeds 64 bytes a round on several cores: each one's offset + 1 starts a line.
  std::vector<std::vector<int64_t>> parts;
  int64_t scannedTo = 0;
  if (!LargeFile_Buffer::CollectLineStartsInParts(bytes, 0, size, parts, &scannedTo) || scannedTo != size ||
      canceled())
    return {};
  size_t count = 0;
  for (const std::vector<int64_t>& p : parts) count += p.size();
  // Line i ends one byte before line i + 1 starts (at its LF, or at the end of the file); a final
  // LF's entry (size) starts the empty line it opens.
  starts.reserve(count + 2);
  starts.push_back(0);
  for (const std::vector<int64_t>& p : parts) starts.insert(starts.end(), p.begin(), p.end());
  starts.push_back(size + 1);
  return starts;
}
