// Progress status texts; see progress_status.h.
#include "core/document/background/progress_status.h"

#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "core/work/background_op.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/document/background/progress_records.h"
#include "core/text/text_utf.h"

namespace {

// The jobs that report their own status (RegisterBackgroundJobStatus). GUI thread only.
std::unordered_map<int, BackgroundJobStatus>& RegisteredJobs() {
  // Built on the first call, so a registration made during static initialization already finds a
  // live map.
  static std::unordered_map<int, BackgroundJobStatus> jobs;
  return jobs;
}

const BackgroundJobStatus* RegisteredJob(int kind) {
  const auto found = RegisteredJobs().find(kind);
  return found == RegisteredJobs().end() ? nullptr : &found->second;
}

std::u16string N(int64_t v) { return FormatIntU16(v); }

// A total that is not positive becomes 1 in its record first.
int64_t Guarded(int64_t& total) {
  // Takes a reference because the corrected total stays in the record for later readers.
  if (total <= 0) total = 1;
  return total;
}

// A line scan reports its own byte counter; other modes take the descriptor's current offset as
// the progress. The percentage is also stored in the record.
std::u16string OpenText(AsyncOpenProgress& r) {
  int64_t pos = 0;
  if (r.mode == 2)
    pos = r.scanBytePos;
  else if (r.fileHandle >= 0)
    pos = std::max<int64_t>(0, int64_t(::lseek(r.fileHandle, 0, SEEK_CUR)));
  // Keeps the position within the file: 2500 of 10000 bytes shows 25%, and an empty file shows 0%.
  pos = std::clamp<int64_t>(pos, 0, std::max<int64_t>(0, r.fileSize));
  r.percent = ProgressPercent(pos, r.fileSize);
  return u"Opening " + StatusFileName(r.path) + u" " + N(r.percent) + (r.mode == 2 ? u"%  scan lines:" : u"%  lines:") +
         N(r.lines) + kProgressCancelHint;
}

int64_t ResultsCount() { return G_ProgressStatusSlots.searchResultsCount ? G_ProgressStatusSlots.searchResultsCount() : 0; }

// The text for the running kind, or false when its record is not active (or it has none).
bool BuildText(int kind, std::u16string& text) {
  // The text is written only after the record proves active. A registered job is reached only
  // through the default branch, so registering one of the kinds listed here does not replace its
  // text.
  switch (kind) {
    case kOpAsyncOpen: {
      if (!G_AsyncOpenProgress.active) return false;
      text = OpenText(G_AsyncOpenProgress);
      return true;
    }
    case kOpFind: {
      FindProgress& r = G_FindProgress;
      if (!r.active) return false;
      // A finished search shows 100 even if fewer lines were counted than the total.
      const int64_t p = r.finished ? 100 : ProgressPercent(r.linesSearched, Guarded(r.totalLines));
      text = u"Finding " + CutStatusText(r.searchText, 28) + u" " + N(p) + u"%" + kProgressCancelHint;
      return true;
    }
    case kOpFindAll: {
      FindAllProgress& r = G_FindAllProgress;
      if (!r.active) return false;
      int64_t done = r.linesDoneEarlierTabs;
      if (r.tabIndex >= 0 && r.tabIndex < int64_t(G_SessionList.size()))
        done += EstimateSessionLineFromPos(G_SessionList[size_t(r.tabIndex)], r.positionInTab);
      const int64_t p = r.finished ? 100 : ProgressPercent(done, Guarded(r.totalLines));
      text = u"Searching all tabs: " + CutStatusText(r.searchText, 24) + u" " + N(p) + u"%  matches:" +
             N(ResultsCount()) + kProgressCancelHint;
      return true;
    }
    case kOpFindInFiles: {
      FindInFilesProgress& r = G_FindInFilesProgress;
      if (!r.active) return false;
      const int64_t p = r.finished ? 100 : ProgressPercent(r.done, Guarded(r.total));
      text = u"Searching files: " + CutStatusText(r.searchText, 24) + u" " + N(p) + u"%  matches:" +
             N(ResultsCount()) + kProgressCancelHint;
      return true;
    }
    case kOpLineFilter: {
      LineFilterProgress& r = G_LineFilterProgress;
      if (!r.active) return false;
      // Stored as well as shown, so that other readers of the record see the same percentage as
      // the status line.
      r.percent = ProgressPercent(r.linesDone, Guarded(r.totalLines));
      text = u"Filtering " + CutStatusText(r.filterText, 24) + u" " + N(r.percent) + u"%  visible:" +
             N(r.visibleLines) + kProgressCancelHint;
      return true;
    }
    case kOpLevelFilter: {
      LevelFilterProgress& r = G_LevelFilterProgress;
      if (!r.active) return false;
      // Progress is measured in bytes here, not lines, and is not stored in the record.
      text = (r.navigation ? u"Finding level lines " : u"Filtering log levels ") +
             N(ProgressPercent(r.bytesDone, Guarded(r.totalBytes))) + u"%" + kProgressCancelHint;
      return true;
    }
    default: {
      const BackgroundJobStatus* job = RegisteredJob(kind);
      return job && job->text && job->text(text);
    }
  }
}

// Has to agree with the cases of BuildText: a kind listed here without a case there would make
// FormatProgressStatus return early each time. A registration takes precedence, and one without a
// text function means no record.
bool HasRecord(int kind) {
  if (const BackgroundJobStatus* job = RegisteredJob(kind)) return job->text != nullptr;
  return kind == kOpAsyncOpen || kind == kOpFind || kind == kOpFindAll || kind == kOpFindInFiles ||
         kind == kOpLineFilter || kind == kOpLevelFilter;
}

}  // namespace

void RegisterBackgroundJobStatus(int kind, BackgroundJobStatus status) { RegisteredJobs()[kind] = status; }

// Leaves percent to the job's own function; when none is registered the caller's value is
// untouched.
bool BackgroundJobPercent(int kind, int64_t& percent) {
  const BackgroundJobStatus* job = RegisteredJob(kind);
  return job && job->percent && job->percent(percent);
}

// The limit counts UTF-16 units and includes the dots: with a limit of 8, "searching" becomes
// "searc...". A limit below 3 still yields the three dots for a longer text.
std::u16string CutStatusText(const std::u16string& text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, limit >= 3 ? limit - 3 : 0) + u"...";
}

int64_t ProgressPercent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  // Computed in double so that done * 100 cannot overflow for large byte counts. 2 of 3 gives 66,
  // and a done beyond the total gives 100.
  const double p = double(done) * 100.0 / double(total);
  return std::clamp<int64_t>(int64_t(p), 0, 100);
}

// A path without a slash is used whole; one ending in a slash gives an empty name.
std::u16string StatusFileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
}

void SetStatusMessage(const std::u16string& text) {
  // Stored before the slot is called, so a status bar that reads the message while updating finds
  // the new text.
  G_StatusMessage = text;
  if (G_ProgressStatusSlots.updateStatusBar) G_ProgressStatusSlots.updateStatusBar();
}

void ShowOperationStatus(const std::u16string& text) {
  SetStatusMessage(text);
  Document_Core::ShowStatusText(text);
}

// Works only from the shared records and the running kind, so callers must update their record
// first. An inactive record leaves the previous message in place and skips the scroll bars too. A
// kind without a record keeps the message but still refreshes them.
int FormatProgressStatus() {
  const int kind = G_RunningBackgroundKind.load();
  if (HasRecord(kind)) {
    std::u16string text;
    if (!BuildText(kind, text)) return 0;  // the record is not active: nothing at all
    SetStatusMessage(text);
  }
  // An opening file is the one kind that gets no scroll bar refresh here. Without an active tab
  // the slot receives nullptr and must cope with it.
  if (kind != kOpAsyncOpen && G_ProgressStatusSlots.refreshScrollBars)
    G_ProgressStatusSlots.refreshScrollBars(G_ActiveTab ? G_ActiveTab->activeSession : nullptr);
  return 0;
}
