// Counting a diff result's statuses from its bytes; see diff_status_count.h.
#include "sql/diff/diff_status_count.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/os/files/mapped_file.h"
#include "sql/diff/tabular_diff_run.h"
#include "tabular/fields/csv_scan.h"
#include "tabular/sort/parallel_parts.h"

namespace {

enum Status { kAdded, kRemoved, kChanged, kUnchanged, kOther, kStatusKinds };

// Records of a part by status; [1] counts those that start after a line break the part saw with
// an odd number of quotes before it (inside a field, if the part began outside one).
struct PartTally {
  std::array<std::array<int64_t, kStatusKinds>, 2> records{};
  bool oddQuotes = false;
  bool read = false;
};

constexpr int64_t kStepBytes = int64_t(8) << 20;  // the resident pages read are given back per step
constexpr int kMostParts = 16;

Status StatusAt(const unsigned char* p, const unsigned char* end) {
  static constexpr std::pair<std::string_view, Status> kWords[] = {
      {"ADDED,", kAdded}, {"REMOVED,", kRemoved}, {"CHANGED,", kChanged}, {"UNCHANGED,", kUnchanged}};
  for (const auto& [word, status] : kWords)
    if (end - p >= int64_t(word.size()) && std::memcmp(p, word.data(), word.size()) == 0) return status;
  return kOther;
}

// Tallies the records that start after each line break in [from, to); a record's status may
// lie past `to`, up to `end`.
void ScanStep(const unsigned char* from, const unsigned char* to, const unsigned char* end, PartTally& tally) {
  const unsigned char* p = from;
  while (p < to) {
    p = CsvScan::FindEither(p, to, (unsigned char)'\n', (unsigned char)'"');
    if (p == to) break;
    if (*p == '"') {
      tally.oddQuotes = !tally.oddQuotes;
    } else if (p + 1 < end) {
      ++tally.records[tally.oddQuotes ? 1 : 0][StatusAt(p + 1, end)];
    }
    ++p;
  }
}

}  // namespace

int CountDiffStatusesInOpenFile(int fd, TabularDiffResult* result) {
  if (!result || fd < 0) return 0;
  const int own = ::dup(fd);
  if (own < 0) return 0;
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapOrCopyOpenFile(own, view, 0)) return 0;
  const unsigned char* const begin = view.viewAddress;
  const unsigned char* const end = begin + view.size;

  const int64_t cores = std::max<int64_t>(1, int64_t(std::thread::hardware_concurrency()));
  const int parts = int(std::clamp<int64_t>(view.size / kStepBytes, 1, std::min<int64_t>(cores, kMostParts)));
  const int64_t share = view.size / parts;
  std::vector<PartTally> tallies(static_cast<size_t>(parts));
  RunInParallelParts(parts, [&](int k) {
    const int64_t first = share * k;
    const int64_t last = k + 1 == parts ? view.size : share * (k + 1);
    PartTally& tally = tallies[size_t(k)];
    tally.read = begin && Platform_Files::GuardedMappedRead([&] {
      for (int64_t at = first; at < last; at += kStepBytes) {
        const int64_t stop = std::min(last, at + kStepBytes);
        ScanStep(begin + at, begin + stop, end, tally);
        Platform_Files::ReleaseMappedPages(view, at, stop);
      }
    });
  });
  Platform_Files::UnmapFileView(view);

  // The first part starts at the header, outside any field; each later one starts inside a field
  // when the quotes before it are odd in number.
  std::array<int64_t, kStatusKinds> counts{};
  bool inside = false;
  for (const PartTally& tally : tallies) {
    if (!tally.read) return 0;
    const auto& records = tally.records[inside ? 1 : 0];
    for (int s = 0; s < kStatusKinds; ++s) counts[size_t(s)] += records[size_t(s)];
    inside = inside != tally.oddQuotes;
  }
  if (counts[kOther] != 0) return 0;
  result->Added = counts[kAdded];
  result->Removed = counts[kRemoved];
  result->Changed = counts[kChanged];
  result->Unchanged = counts[kUnchanged];
  result->TotalRows = counts[kAdded] + counts[kRemoved] + counts[kChanged] + counts[kUnchanged];
  return 1;
}
