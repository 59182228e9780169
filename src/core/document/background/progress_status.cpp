// Progress status texts; see progress_status.h.
#include "core/document/background/progress_status.h"

#include <unistd.h>

#include <algorithm>

#include "core/work/background_op.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/document/background/progress_records.h"
#include "core/text/text_utf.h"

namespace {

constexpr char16_t kCancelHint[] = u"  (Esc: cancel)";

std::u16string N(int64_t v) { return FormatIntU16(v); }

// A total that is not positive becomes 1 in its record first.
int64_t Guarded(int64_t& total) {
  if (total <= 0) total = 1;
  return total;
}

std::u16string OpenText(AsyncOpenProgress& r) {
  int64_t pos = 0;
  if (r.mode == 2)
    pos = r.scanBytePos;
  else if (r.fileHandle >= 0)
    pos = std::max<int64_t>(0, int64_t(::lseek(r.fileHandle, 0, SEEK_CUR)));
  pos = std::clamp<int64_t>(pos, 0, std::max<int64_t>(0, r.fileSize));
  r.percent = ProgressPercent(pos, r.fileSize);
  return u"Opening " + StatusFileName(r.path) + u" " + N(r.percent) + (r.mode == 2 ? u"%  scan lines:" : u"%  lines:") +
         N(r.lines) + kCancelHint;
}

std::u16string SortText(CsvSortProgress& r) {
  const std::u16string col = u"%  col:" + N(r.sortColumn + 1);
  if (r.phase == 0) {
    const int64_t total = Guarded(r.totalRows);
    r.percent = std::clamp<int64_t>(int64_t(double(r.rowsDone) * 70.0 / double(total)), 0, 70);
    std::u16string eta;
    const int64_t elapsed = G_ElapsedMsClock() - r.startTimeMs;
    const int64_t progressed = r.rowsDone - r.rowsAtStart;
    const int64_t remaining = r.totalRows - r.rowsDone;
    if (elapsed > 0 && progressed > 0 && remaining > 0) {
      const int64_t ms = elapsed * remaining / progressed;
      if (ms >= 60000)
        eta = u"  eta:" + N(ms / 60000) + u"m";
      else if (ms >= 1000)
        eta = u"  eta:" + N(ms / 1000) + u"s";
    }
    return u"CSV sort: collecting keys " + N(r.percent) + col + eta + kCancelHint;
  }
  if (r.phase == 1) {
    r.percent = 80;
    return u"CSV sort: sorting keys 80" + col + kCancelHint;
  }
  r.percent = std::max<int64_t>(r.percent, 95);
  return u"CSV sort: applying order " + N(r.percent) + col + kCancelHint;
}

int64_t ResultsCount() { return G_ProgressStatusSlots.searchResultsCount ? G_ProgressStatusSlots.searchResultsCount() : 0; }

// The text for the running kind, or false when its record is not active (or it has none).
bool BuildText(int kind, std::u16string& text) {
  switch (kind) {
    case kOpAsyncOpen: {
      if (!G_AsyncOpenProgress.active) return false;
      text = OpenText(G_AsyncOpenProgress);
      return true;
    }
    case kOpFind: {
      FindProgress& r = G_FindProgress;
      if (!r.active) return false;
      const int64_t p = r.finished ? 100 : ProgressPercent(r.linesSearched, Guarded(r.totalLines));
      text = u"Finding " + CutStatusText(r.searchText, 28) + u" " + N(p) + u"%" + kCancelHint;
      return true;
    }
    case kOpFindAll: {
      FindAllProgress& r = G_FindAllProgress;
      if (!r.active) return false;
      int64_t done = r.linesDoneEarlierTabs;
      if (r.tabIndex >= 0 && r.tabIndex < int64_t(G_SessionList.size()))
        done += GetSessionLineFromPos(G_SessionList[size_t(r.tabIndex)], r.positionInTab);
      const int64_t p = r.finished ? 100 : ProgressPercent(done, Guarded(r.totalLines));
      text = u"Searching all tabs: " + CutStatusText(r.searchText, 24) + u" " + N(p) + u"%  matches:" +
             N(ResultsCount()) + kCancelHint;
      return true;
    }
    case kOpFindInFiles: {
      FindInFilesProgress& r = G_FindInFilesProgress;
      if (!r.active) return false;
      const int64_t p = r.finished ? 100 : ProgressPercent(r.done, Guarded(r.total));
      text = u"Searching files: " + CutStatusText(r.searchText, 24) + u" " + N(p) + u"%  matches:" +
             N(ResultsCount()) + kCancelHint;
      return true;
    }
    case kOpLineFilter: {
      LineFilterProgress& r = G_LineFilterProgress;
      if (!r.active) return false;
      r.percent = ProgressPercent(r.linesDone, Guarded(r.totalLines));
      text = u"Filtering " + CutStatusText(r.filterText, 24) + u" " + N(r.percent) + u"%  visible:" +
             N(r.visibleLines) + kCancelHint;
      return true;
    }
    case kOpLevelFilter: {
      LevelFilterProgress& r = G_LevelFilterProgress;
      if (!r.active) return false;
      text = (r.navigation ? u"Finding level lines " : u"Filtering log levels ") +
             N(ProgressPercent(r.bytesDone, Guarded(r.totalBytes))) + u"%" + kCancelHint;
      return true;
    }
    case kOpCsvSort: {
      if (!G_CsvSortProgress.active) return false;
      text = SortText(G_CsvSortProgress);
      return true;
    }
    case kOpDiff: {
      DiffProgress& r = G_DiffProgress;
      if (!r.active) return false;
      r.percent = ProgressPercent(r.done, Guarded(r.total));
      const int64_t hunks = G_ProgressStatusSlots.diffHunkCount ? G_ProgressStatusSlots.diffHunkCount() : 0;
      text = u"Diffing " + StatusFileName(r.leftPath) + u" vs " + StatusFileName(r.rightPath) + u" " +
             N(r.percent) + u"%  hunks:" + N(hunks) + kCancelHint;
      return true;
    }
    case kOpPaste: {
      const PasteProgress& r = G_PasteProgress;
      if (!r.active) return false;
      text = u"Pasting\u2026 " + N(std::clamp<int64_t>(r.percent, 0, 100)) + u"%" + kCancelHint;
      return true;
    }
    default:
      return false;
  }
}

bool HasRecord(int kind) {
  return kind == kOpAsyncOpen || kind == kOpFind || kind == kOpFindAll || kind == kOpFindInFiles ||
         kind == kOpLineFilter || kind == kOpCsvSort || kind == kOpDiff || kind == kOpPaste || kind == kOpLevelFilter;
}

}  // namespace

std::u16string CutStatusText(const std::u16string& text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, limit >= 3 ? limit - 3 : 0) + u"...";
}

int64_t ProgressPercent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  const double p = double(done) * 100.0 / double(total);
  return std::clamp<int64_t>(int64_t(p), 0, 100);
}

std::u16string StatusFileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
}

void SetStatusMessage(const std::u16string& text) {
  G_StatusMessage = text;
  if (G_ProgressStatusSlots.updateStatusBar) G_ProgressStatusSlots.updateStatusBar();
}

void ShowOperationStatus(const std::u16string& text) {
  SetStatusMessage(text);
  Document_Core::ShowStatusText(text);
}

int FormatProgressStatus() {
  const int kind = G_RunningBackgroundKind.load();
  if (HasRecord(kind)) {
    std::u16string text;
    if (!BuildText(kind, text)) return 0;  // the record is not active: nothing at all
    SetStatusMessage(text);
  }
  if (kind != kOpAsyncOpen && G_ProgressStatusSlots.refreshScrollBars)
    G_ProgressStatusSlots.refreshScrollBars(G_ActiveTab ? G_ActiveTab->activeSession : nullptr);
  return 0;
}
