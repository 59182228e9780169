// A scanned tab's results, made on the scan's thread; see mapped_tab_results.h.
#include "search/editor/results/mapped/mapped_tab_results.h"

#include <algorithm>
#include <new>

#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/scan_parts.h"
#include "platform/os/files/mapped_file.h"

namespace {

// The listing order: from the pivot on (the first hit at or after it), wrapping round; backwards
// from the last hit before it, going back.
struct Listing {
  size_t n = 0, split = 0;
  int direction = 1;
  // The document index of the hit listed i-th.
  size_t DocIndex(size_t i) const {
    if (direction > 0) return i < n - split ? split + i : i - (n - split);
    return i < split ? split - 1 - i : n - 1 - (i - split);
  }
  // Calls visit(i) for every i of [a, b), in an order that visits ascending document indices
  // within each of the (at most two) runs the range falls into.
  template <class F>
  void Visit(size_t a, size_t b, F&& visit) const {
    const size_t edge = direction > 0 ? n - split : split;  // where the listing wraps round
    const size_t runs[3] = {a, std::clamp(edge, a, b), b};
    for (int r = 0; r < 2; ++r) {
      if (direction > 0) {
        for (size_t i = runs[r]; i < runs[r + 1]; ++i) visit(i);
      } else {
        for (size_t i = runs[r + 1]; i > runs[r]; --i) visit(i - 1);
      }
    }
  }
};

}  // namespace

void MakeMappedTabResults(const MappedTabInfo& tab, const MappedLineScan& scan, const MappedKeptHits& kept,
                          MappedTabResults& out) {
  out.status = scan.status;
  out.matchError = scan.matchError;
  out.linesScanned = scan.linesScanned;
  out.path = tab.path;
  out.displayName = tab.displayName;
  out.encoding = tab.encoding;
  Listing listing;
  listing.n = kept.Count();
  listing.direction = tab.direction;
  out.notKept = scan.hitsFound.load() - int64_t(listing.n);
  size_t lo = 0, hi = listing.n;  // the first hit at or after the pivot
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (kept.StartAt(mid) < tab.pivot) lo = mid + 1;
    else hi = mid;
  }
  listing.split = lo;
  const size_t shareCount = (listing.n + kMappedTabShare - 1) / kMappedTabShare;
  try {
    out.shares.resize(shareCount);
  } catch (const std::bad_alloc&) {
    out.shares.clear();
    out.notKept += int64_t(listing.n);
    return;
  }
  const int cores = int(std::min<size_t>(size_t(std::max(1, LargeFile_Buffer::ScanPartCount(int64_t(listing.n) * 4096))),
                                         std::max<size_t>(1, shareCount)));
  // The shares' memory first, each core its own run of them (faster than each share taking its
  // own as it is made: the cores' allocations then hold up each other's page faults less).
  LargeFile_Buffer::RunScanParts(cores, [&](int c) {
    for (size_t k = shareCount * size_t(c) / size_t(cores); k < shareCount * size_t(c + 1) / size_t(cores); ++k) {
      const size_t size = std::min(listing.n, (k + 1) * kMappedTabShare) - k * kMappedTabShare;
      try {
        out.shares[k].entries.resize(size);
        out.shares[k].matches.resize(size);
      } catch (const std::bad_alloc&) {
        std::vector<SearchResultEntry>().swap(out.shares[k].entries);
        std::vector<SearchMatch>().swap(out.shares[k].matches);
      }
    }
  });
  // Then the results, share after share as each core gets free (a core slowed down by a busy
  // machine makes fewer).
  std::atomic<size_t> next{0};
  LargeFile_Buffer::RunScanParts(cores, [&](int) {
    Document_Core::MappedUnitCounter units = kept.Counter();
    MappedScanHit h;
    for (size_t k; (k = next.fetch_add(1)) < shareCount && !scan.cancel.load(std::memory_order_relaxed);) {
      MappedTabResults::Share& share = out.shares[k];
      const size_t a = k * kMappedTabShare, b = std::min(listing.n, a + kMappedTabShare);
      const bool made = share.entries.size() == b - a && share.matches.size() == b - a &&
                        Platform_Files::GuardedMappedRead([&] {
        listing.Visit(a, b, [&](size_t i) {
          kept.Fill(listing.DocIndex(i), h, units);
          SearchResultEntry& e = share.entries[i - a];
          e.kind = kEntryTabMatch;
          e.tabIndex = tab.tab;
          e.session = tab.session;
          e.displayName = tab.displayName;
          e.path = tab.path;
          e.encoding = tab.encoding;
          // A mapped tab's text offset is its line's start byte and the UTF-16 column in it.
          e.position = tab.unitPositions ? h.unitStart : h.lineStart - tab.textStart + h.column;
          e.length = tab.unitPositions ? h.unitLength : h.columnLength;
          e.line = h.line;
          e.column = h.column;
          share.matches[i - a] = SearchMatch{e.position, e.length, e.line, e.column, std::move(h.preview), -1};
        });
      });
      if (!made) {  // no memory, or the file was cut short under the scan: counted, not listed
        std::vector<SearchResultEntry>().swap(share.entries);
        std::vector<SearchMatch>().swap(share.matches);
        out.notKept += int64_t(b - a);
      }
    }
  });
}
