// Timed search of one file; see file_search_timing.h.
#include "core/files/search/file_search_timing.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>
#include <vector>

#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"

namespace {

// Times a plain search over a whole file, repeated on a freshly loaded document each time. Each
// run refuses archives, unpacks a compressed file to a TempCopy, loads the result into a scratch
// piece table and only then starts the clock. The first match and the rest of the scan are timed
// apart with NowMs and Since, on a steady clock that changes to the system time do not move. The
// run times are sorted for the median and 95th percentile, while the match count, length and match
// timings come from the first run.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t Since(int64_t t) { return std::max<int64_t>(0, NowMs() - t); }

// The temp copy of one run, deleted when the run ends, however it ends.
struct TempCopy {
  std::string path;
  ~TempCopy() {
    if (!path.empty()) unlink(path.c_str());
  }
};

}  // namespace

int64_t FindInFileScratch(const std::string& path, std::u16string_view needle, int64_t repeats, int64_t* matchCount,
                          int64_t* medianMs, int64_t* p95Ms, int64_t* firstMatchMs, int64_t* microsecondsPerMatch,
                          int64_t* documentLength) {
  if (repeats < 1) repeats = 1;
  std::vector<int64_t> times(size_t(repeats), 0);
  int64_t total = 0, firstCount = 0, firstMs = 0, perMatchUs = 0, length = 0;
  for (int64_t run = 0; run < repeats; ++run) {
    if (Platform_Archive::ArchiveKindByExtension(path) != 0) return -1;
    TempCopy temp;
    std::string file = path;
    if (Platform_Archive::IsCompressedFile(path)) {
      // The path goes straight into temp, whose destructor removes the file on the early returns
      // below as well.
      if (Platform_Archive::DecompressToTempFile(path, Platform_Archive::CompressionKind(path), &temp.path, nullptr,
                                                 nullptr, nullptr) != Platform_Archive::DecompressStatus_Ok)
        return -1;
      if (Platform_Archive::HasTarHeader(temp.path)) return -1;
      file = temp.path;
    }
    // Declared after temp, so the table is gone before the temp file it was loaded from is
    // deleted.
    Document_Core::PieceTable scratch;
    if (!Document_Core::InitFromMappedFile(scratch, file)) return -1;
    const int64_t docLength = Document_Core::GetLength(scratch);
    if (run == 0) length = docLength;

    const int64_t t0 = NowMs();
    int64_t count = 0, first = 0, scan = 0, pos = 0, at = 0, len = 0;
    const int64_t t1 = NowMs();
    if (Document_Core::FindNextEx(&scratch, needle, 0, pos, 1, 0, &at, &len)) {
      count = 1;
      first = Since(t1);
      // Going on after the match counts without overlap: a match at 10 of length 3 resumes at 13.
      // A zero length still moves on by 1, or the loop would not end.
      pos = at + std::max<int64_t>(len, 1);
      const int64_t t2 = NowMs();
      while (pos <= docLength && Document_Core::FindNextEx(&scratch, needle, 0, pos, 1, 0, &at, &len)) {
        ++count;
        pos = at + std::max<int64_t>(len, 1);
      }
      scan = Since(t2);
    } else {
      first = Since(t1);
    }
    times[size_t(run)] = Since(t0);
    total += times[size_t(run)];
    if (run == 0) {
      firstCount = count;
      firstMs = first;
      // scan starts after the first match, so it is shared among the others: 5 matches and 8 ms
      // give 8000 / 4 = 2000 microseconds.
      perMatchUs = count > 1 ? scan * 1000 / (count - 1) : 0;
    }
    Document_Core::Free(scratch);
  }
  std::sort(times.begin(), times.end());
  if (matchCount) *matchCount = firstCount;
  // For an even number of runs this is the upper middle one: index 2 of 4.
  if (medianMs) *medianMs = times[size_t(repeats / 2)];
  // 20 runs give index 19, the slowest, and 10 give 9.
  if (p95Ms) *p95Ms = times[size_t(std::min<int64_t>(repeats * 95 / 100, repeats - 1))];
  if (firstMatchMs) *firstMatchMs = firstMs;
  if (microsecondsPerMatch) *microsecondsPerMatch = perMatchUs;
  if (documentLength) *documentLength = length;
  return total / repeats;
}
