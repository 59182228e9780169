// A scanned tab's results, made on the scan's thread; see mapped_tab_results.h.
#include "search/editor/results/mapped/mapped_tab_results.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "core/buffer/scan_parts.h"

void MakeMappedTabResults(const MappedTabInfo& tab, MappedLineScan& scan, MappedTabResults& out) {
  out.status = scan.status;
  out.matchError = scan.matchError;
  out.linesScanned = scan.linesScanned;
  out.path = tab.path;
  out.displayName = tab.displayName;
  out.encoding = tab.encoding;
  std::vector<MappedScanHit>& hits = scan.hits;
  out.notKept = scan.hitsFound.load() - int64_t(hits.size());
  const size_t n = hits.size();
  const size_t split = size_t(std::lower_bound(hits.begin(), hits.end(), tab.pivot,
                                               [](const MappedScanHit& h, int64_t p) { return h.start < p; }) -
                              hits.begin());
  // The hit listed i-th.
  auto hitAt = [&](size_t i) -> MappedScanHit& {
    if (tab.direction > 0) return hits[i < n - split ? split + i : i - (n - split)];
    return hits[i < split ? split - 1 - i : n - 1 - (i - split)];
  };
  const int shares = int(std::min<size_t>(size_t(std::max(1, LargeFile_Buffer::ScanPartCount(int64_t(n) * 4096))), n));
  out.shares.resize(size_t(shares));
  std::atomic<int> failed{0};
  LargeFile_Buffer::RunScanParts(shares, [&](int k) {
    const size_t lo = n * size_t(k) / size_t(shares), hi = n * size_t(k + 1) / size_t(shares);
    MappedTabResults::Share& share = out.shares[size_t(k)];
    try {
      share.entries.resize(hi - lo);
      share.matches.resize(hi - lo);
    } catch (const std::bad_alloc&) {
      std::vector<SearchResultEntry>().swap(share.entries);
      std::vector<SearchMatch>().swap(share.matches);
      failed = 1;
      return;
    }
    for (size_t i = lo; i < hi; ++i) {
      MappedScanHit& h = hitAt(i);
      SearchResultEntry& e = share.entries[i - lo];
      e.kind = kEntryTabMatch;
      e.tabIndex = tab.tab;
      e.session = tab.session;
      e.displayName = tab.displayName;
      e.path = tab.path;
      e.encoding = tab.encoding;
      e.position = tab.unitPositions ? h.unitStart : h.start - tab.textStart;
      e.length = tab.unitPositions ? h.unitLength : h.end - h.start;
      e.line = h.line;
      e.column = h.column;
      e.preview = h.preview;
      share.matches[i - lo] = SearchMatch{e.position, e.length, e.line, e.column, std::move(h.preview), -1};
    }
  });
  if (failed) {  // no memory for a share: the tab lists none of them (the order has no gaps)
    out.shares.clear();
    out.notKept += int64_t(n);
  }
  std::vector<MappedScanHit>().swap(hits);
}
