// The direct road's file scan; see csv_source_scan.h.
#include "logtools/parquetexport/csv_source_scan.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/buffer/line_feed_scan.h"
#include "platform/os/mapped_file.h"

namespace {

constexpr int64_t kMinPieceBytes = 4 << 20;

// Fields of one line in the plain form, or -1 when it is not.
int64_t PlainFieldCount(const unsigned char* p, const unsigned char* end, unsigned char delimiter) {
  if (p == end || end - p > kCsvSourceMaxLineBytes) return -1;
  int64_t fields = 1;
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

struct Piece {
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

// The bytes in pieces of whole lines, one per thread (at most 8), each scanned on its own thread.
std::vector<Piece> ScanInPieces(const unsigned char* bytes, int64_t size, unsigned char delimiter,
                                const std::function<bool()>& canceled) {
  const int64_t hardware = std::max<int64_t>(1, std::thread::hardware_concurrency());
  const int64_t count = std::clamp<int64_t>(size / kMinPieceBytes, 1, std::min<int64_t>(hardware, 8));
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
