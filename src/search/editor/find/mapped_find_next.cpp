// Find Next in a mapped file on a worker; see mapped_find_next.h.
#include "search/editor/find/mapped_find_next.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "core/buffer/buffer_find.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/session/editor_session.h"
#include "core/text/byte_literal.h"
#include "core/work/background_op.h"
#include "logs/levels/session_log_levels.h"
#include "platform/os/files/mapped_file.h"
#include "search/editor/filter/find_in_lines.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/find/find_options.h"
#include "search/editor/results/search_session.h"
#include "search/state/find_texts_state.h"
#include "view/carets/caret_position.h"
#include "view/carets/selections.h"
#include "view/find/find_scope.h"
#include "view/rows/row_mappings.h"
#include "view/state/caret_state.h"
#include "view/wiring/view_calls.h"

namespace {

// The worker looks at the cancel flag after each piece of this many bytes.
constexpr int64_t kPieceBytes = int64_t(4) << 20;

// What the worker is given (copied: it never touches the session) and what it answers.
struct Job {
  std::string path;
  int64_t textStart = 0, length = 0;  // the session's text: its first byte and its length
  std::u16string needle;
  int matchCase = 0, wholeWord = 0;
  int direction = 1, wrap = 0;
  int64_t from = 0;
  ByteLiteral literal;
  std::atomic<int> cancel{0};
  std::atomic<int> finished{0};
  std::atomic<int64_t> bytesDone{0};
  // Out.
  bool failed = false;  // the file could not be mapped, or its pages went away
  bool loneCr = false;  // a line the search read holds a CR that no LF follows
  bool found = false;
  int64_t pos = 0, len = 0;
};

// A line of the text: its start (a session position), the next line's start (-1 for the last
// line) and its text.
struct Line {
  int64_t start = 0, next = -1;
  std::u16string text;
};

// The search over the worker's own mapping, as the line search walks the lines.
class Searcher {
 public:
  Searcher(Job& job, const unsigned char* v, int64_t lo, int64_t hi)
      : job_(job), v_(v), lo_(lo), hi_(hi), n_(FoldedNeedleLength(job.needle, job.matchCase)) {}

  bool Stopped() const { return job_.loneCr || job_.cancel.load(std::memory_order_relaxed) != 0; }
  int64_t Length() const { return hi_ - lo_; }

  // The line that holds text position `at`: lines end at an LF (a CR before it left out).
  Line LineAt(int64_t at) const {
    Line l;
    const int64_t a = lo_ + std::clamp<int64_t>(at, 0, Length());
    const void* back = a > lo_ ? memrchr(v_ + lo_, '\n', size_t(a - lo_)) : nullptr;
    const int64_t s = back ? static_cast<const unsigned char*>(back) - v_ + 1 : lo_;
    const void* ahead = hi_ > a ? std::memchr(v_ + a, '\n', size_t(hi_ - a)) : nullptr;
    const int64_t e = ahead ? static_cast<const unsigned char*>(ahead) - v_ : hi_;
    int64_t n = e - s;
    if (ahead && n > 0 && v_[s + n - 1] == '\r') --n;
    // A CR alone may end a line of the view: the window thread's search answers for such a file.
    if (n > 0 && std::memchr(v_ + s, '\r', size_t(n))) job_.loneCr = true;
    l.start = s - lo_;
    l.next = ahead ? e + 1 - lo_ : -1;
    l.text = LargeFile_Buffer::DecodeMappedLine(v_ + s, n, s, nullptr);
    return l;
  }

  // The first occurrence starting in [from, to), or -1 (also when stopped).
  int64_t NextCandidate(int64_t from, int64_t to) {
    for (int64_t at = from; at < to && !Stopped(); at += kPieceBytes) {
      const int64_t limit = std::min(to, at + kPieceBytes);
      int64_t end = 0;
      const int64_t hit = FindByteLiteral(job_.literal, v_, lo_, hi_, lo_ + at, lo_ + limit, &end);
      job_.bytesDone.fetch_add(limit - at, std::memory_order_relaxed);
      if (hit >= 0) return hit - lo_;
    }
    return -1;
  }

  // The last occurrence starting in [from, to), or -1: piece by piece from the end.
  int64_t LastCandidate(int64_t from, int64_t to) {
    for (int64_t pieceEnd = to; pieceEnd > from && !Stopped();) {
      const int64_t pieceStart = std::max(from, pieceEnd - kPieceBytes);
      int64_t last = -1;
      for (int64_t at = pieceStart; at < pieceEnd;) {
        int64_t end = 0;
        const int64_t hit = FindByteLiteral(job_.literal, v_, lo_, hi_, lo_ + at, lo_ + pieceEnd, &end);
        if (hit < 0) break;
        last = hit - lo_;
        at = last + 1;
      }
      job_.bytesDone.fetch_add(pieceEnd - pieceStart, std::memory_order_relaxed);
      if (last >= 0) return last;
      pieceEnd = pieceStart;
    }
    return -1;
  }

  // The first match of the line at or after column `column` that ends by `rangeEnd`.
  bool First(const Line& l, int64_t column, int64_t rangeEnd) {
    const int64_t c = FindTextInLine(l.text, job_.needle, column + 1, job_.matchCase, job_.wholeWord);
    if (c <= 0 || l.start + c - 1 + n_ > rangeEnd) return false;
    return Give(l.start + c - 1);
  }

  // The last match of the line that starts by column `limit` and at or after `rangeStart`.
  bool Last(const Line& l, int64_t limit, int64_t rangeStart) {
    if (int64_t(l.text.size()) < n_) return false;
    const int64_t c = FindLastTextInLine(l.text, job_.needle, limit, job_.matchCase, job_.wholeWord);
    if (c < 0 || l.start + c < rangeStart || l.start + c + n_ > Length()) return false;
    return Give(l.start + c);
  }

  // Forward from `from` over [0, rangeEnd]: the start line from its column, then the lines of
  // the occurrences after it.
  bool Forward(int64_t from, int64_t rangeEnd) {
    const Line first = LineAt(from);
    if (First(first, std::clamp<int64_t>(from - first.start, 0, int64_t(first.text.size())), rangeEnd)) return true;
    // The scan ends with the line that holds the range's end.
    int64_t scanEnd = Length();
    if (rangeEnd < Length()) {
      const Line last = LineAt(rangeEnd);
      if (last.next >= 0) scanEnd = last.next;
    }
    for (int64_t scanFrom = first.next; scanFrom >= 0 && first.start <= rangeEnd;) {
      const int64_t at = NextCandidate(scanFrom, scanEnd);
      if (at < 0) return false;
      const Line l = LineAt(at);
      if (First(l, 0, rangeEnd)) return true;
      if (l.start > rangeEnd) return false;
      scanFrom = l.next;
    }
    return false;
  }

  // Backward from `from` over [rangeStart, the text's end]: the start line before its column,
  // then the lines of the occurrences before it.
  bool Backward(int64_t from, int64_t rangeStart) {
    const Line first = LineAt(from);
    const int64_t scanStart = LineAt(rangeStart).start;
    if (Last(first, std::min<int64_t>(from - first.start - 1, int64_t(first.text.size()) - n_), rangeStart))
      return true;
    if (first.start < rangeStart || first.start <= scanStart) return false;
    for (int64_t scanEnd = first.start;;) {
      const int64_t at = LastCandidate(scanStart, scanEnd);
      if (at < 0) return false;
      const Line l = LineAt(at);
      if (Last(l, int64_t(l.text.size()) - n_, rangeStart)) return true;
      if (l.start < rangeStart || l.start <= scanStart) return false;
      scanEnd = l.start;
    }
  }

 private:
  bool Give(int64_t pos) {
    job_.found = true;
    job_.pos = pos;
    job_.len = n_;
    return true;
  }

  Job& job_;
  const unsigned char* v_;
  int64_t lo_, hi_;
  int64_t n_;
};

void RunJob(Job& job) {
  while (G_MappedFindNextHeld.load() && !job.cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Platform_Files::MappedFileView view;
  if (job.cancel.load() || !Platform_Files::MapFileView(job.path, view) || !view.viewAddress) {
    job.failed = !job.cancel.load();
    Platform_Files::UnmapFileView(view);
    return;
  }
  const int64_t lo = std::min(job.textStart, view.size);
  const int64_t hi = std::min(view.size, lo + job.length);
  const bool readable = Platform_Files::GuardedMappedRead([&] {
    Searcher search(job, view.viewAddress, lo, hi);
    const int64_t length = search.Length();
    const int64_t from = std::clamp<int64_t>(job.from, 0, length);
    if (job.direction > 0) {
      if (!search.Forward(from, length) && job.wrap && from > 0 && !search.Stopped()) search.Forward(0, from);
    } else {
      const bool found = from > 0 && search.Backward(from, 0);
      if (!found && job.wrap && from < length && !search.Stopped()) search.Backward(length, from);
    }
  });
  if (!readable || job.loneCr) job.failed = true;
  Platform_Files::UnmapFileView(view);
}

// The one running search.
struct Running {
  std::unique_ptr<Job> job;
  std::thread worker;
  EditorSession* session = nullptr;
  int64_t token = 0;
  int64_t caret = 0, selectionStart = 0, selectionEnd = 0;
  bool selection = false;
};
Running g_run;
// A search still running when the program ends is stopped before its thread is let go.
struct StopAtExit {
  ~StopAtExit() {
    if (!g_run.worker.joinable()) return;
    g_run.job->cancel.store(1);
    g_run.worker.join();
  }
} g_stopAtExit;

void ShowProgress() {
  FindProgress& p = G_FindProgress;
  p.active = 1;
  p.searchText = g_run.job->needle;
  // Bytes for lines: the share of the text searched so far.
  p.totalLines = std::max<int64_t>(1, g_run.job->length);
  p.linesSearched = std::min(p.totalLines, g_run.job->bytesDone.load());
  p.finished = 0;
  FormatProgressStatus();
}

// Joins the worker and ends the operation; the job is handed back.
std::unique_ptr<Job> End() {
  if (g_run.worker.joinable()) g_run.worker.join();
  std::unique_ptr<Job> job = std::move(g_run.job);
  const bool current = IsBackgroundOpKind(kOpFind, g_run.token) != 0;
  EndBackgroundOp(g_run.token);
  g_run = Running{};
  G_FindProgress = FindProgress{};
  if (current) {
    ClearTempStatusText();
    UpdateCommandStates();
  }
  return job;
}

bool CaretMoved(EditorSession* s) {
  const bool selection = CaretOf(s).hasStreamSelection;
  if (selection != g_run.selection) return true;
  if (selection) return GetSelectionStart(s) != g_run.selectionStart || GetSelectionEnd(s) != g_run.selectionEnd;
  return GetCaretPos(s) != g_run.caret;
}

}  // namespace

bool IsMappedFindNextRunning() { return g_run.job != nullptr; }

bool StartMappedFindNext(EditorSession* s, int direction, int64_t fromPos, int wrap) {
  if (!s || g_run.job || IsBackgroundOpRunning() || !IsMappedLargeFile(s) || !s->largeFile.chunks.empty()) return false;
  const int64_t flags = GetFindFlags(s);
  const std::u16string& needle = FindTextsOf(s).SearchText;
  if ((flags & Document_Core::kFindRegex) || GetEffectiveFindScope(s) != kFindInDocument || !G_LineSearchSkipsLines ||
      IsSideBySideDiffActive() || IsLineFilterActive(s) || SessionLogLevelsOf(s).levelFilterActive || needle.empty() ||
      needle.find_first_of(u"\r\n") != std::u16string::npos)
    return false;
  auto job = std::make_unique<Job>();
  job->matchCase = (flags & Document_Core::kFindMatchCase) ? 1 : 0;
  job->wholeWord = (flags & Document_Core::kFindWholeWord) ? 1 : 0;
  if (!PrepareByteLiteral(needle, job->matchCase, job->literal) || !job->literal.usable) return false;
  job->path = s->largeIndex.path;  // the file the view maps, as Find All's scan maps it
  job->textStart = s->largeIndex.textStart;
  job->length = GetSessionTextLength(s);
  job->needle = needle;
  job->direction = direction < 0 ? -1 : 1;
  job->wrap = wrap ? 1 : 0;
  job->from = std::clamp<int64_t>(fromPos, 0, job->length);
  g_run.token = BeginBackgroundOp(kOpFind);
  g_run.session = s;
  g_run.selection = CaretOf(s).hasStreamSelection;
  g_run.caret = GetCaretPos(s);
  g_run.selectionStart = g_run.selection ? GetSelectionStart(s) : 0;
  g_run.selectionEnd = g_run.selection ? GetSelectionEnd(s) : 0;
  g_run.job = std::move(job);
  Job* raw = g_run.job.get();
  try {
    g_run.worker = std::thread([raw] {
      RunJob(*raw);
      raw->finished.store(1);
    });
  } catch (const std::system_error&) {
    End();
    return false;
  }
  ShowProgress();
  UpdateCommandStates();
  return true;
}

void CancelMappedFindNext() {
  if (!g_run.job) return;
  g_run.job->cancel.store(1);
  End();
}

void MappedFindNextStep(EditorSession* active) {
  if (!g_run.job) return;
  if (active != g_run.session || IsBackgroundOpStale(g_run.token) ||
      (G_ActiveTab && G_ActiveTab->cancelRequested.load())) {
    CancelMappedFindNext();
    return;
  }
  if (!g_run.job->finished.load()) {
    ShowProgress();
    return;
  }
  EditorSession* s = g_run.session;
  const int direction = g_run.job->direction;
  const bool moved = CaretMoved(s);
  const std::unique_ptr<Job> job = End();
  if (moved) return;
  if (job->failed) {
    // The worker could not read the file, or its lines may end where it does not end them: the
    // window thread's search answers.
    FindOnWindowThread(s, direction, job->from);
    return;
  }
  if (job->found) {
    SelectFoundMatch(s, job->pos, job->len, direction < 0 ? 0 : 1);
    RefreshActiveEditor();
    ShellUpdateStatusBar();
    return;
  }
  ShowFindMissed(s);
}
