// The background line diff's worker; see diff_worker.h.
#include "search/diff/diff_worker.h"

#include <algorithm>
#include <new>

#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "platform/os/files/mapped_file.h"
#include "search/diff/diff_hunk_builder.h"
#include "search/diff/line_diff.h"

namespace {

// A read-only mapping released on every path.
struct Mapping {
  Platform_Files::MappedFileView view;
  // Runs for both mappings on every return, so it also meets a view that was never mapped, such as
  // B's after A failed to open.
  ~Mapping() { Platform_Files::UnmapFileView(view); }
  // The text points into the view and owns nothing, so it is valid only while this Mapping lives.
  // Offsets count from after the byte-order mark.
  LineDiff::Text Text() const { return LineDiff::SkipByteOrderMark(view.viewAddress, view.size); }
};

class WorkerSink : public LineDiff::Sink {
 public:
  WorkerSink(int64_t token, WorkerHandle* handle, DiffHunkBuilder& hunks)
      : token_(token), handle_(handle), hunks_(hunks) {}

  bool OnBlock(const LineDiff::Block& block) override {
    hunks_.Add(block);
    return true;
  }

  bool Poll(int64_t linesA, int64_t bytesDone, int64_t bytesTotal) override {
    if (!Current()) return false;
    if (linesA - lastLines_ < kDiffProgressLines) return true;
    const int64_t now = G_ElapsedMsClock();
    if (lastMs_ != 0 && now - lastMs_ < kDiffProgressMs) return true;
    lastLines_ = linesA;
    lastMs_ = now;
    // 300 of 1200 bytes gives 25; two empty texts give 100 instead of dividing by zero.
    const int64_t percent = bytesTotal > 0 ? std::clamp<int64_t>(bytesDone * 100 / bytesTotal, 0, 100) : 100;
    PostWorkerPercent(Event_DiffProgress, percent);
    return true;
  }

  bool Current() const {
    if (handle_ && handle_->cancel.load()) return false;
    return IsBackgroundOpStillCurrent(kOpDiff, token_) != 0;
  }

 private:
  int64_t token_;
  WorkerHandle* handle_;
  DiffHunkBuilder& hunks_;
  int64_t lastLines_ = 0, lastMs_ = 0;
};

std::string CouldNotOpen(const std::string& path) { return "Diff: could not open " + path + "."; }

}  // namespace

void DiffWorker_PostDone(int64_t token, std::unique_ptr<DiffTask> task, std::unique_ptr<DiffResult> result) {
  // Both are freed before the post, so their memory is already released when the receiver sees the
  // event.
  result.reset();
  task.reset();
  PostWorkerToken(Event_DiffCanceled, token);
}

void DiffWorkerThread(std::unique_ptr<DiffTask> task, WorkerHandle* handle) {
  if (G_DiffWorkerHold) G_DiffWorkerHold();
  const int64_t token = task->token;
  const auto current = [&] {
    return !(handle && handle->cancel.load()) && IsBackgroundOpStillCurrent(kOpDiff, token) != 0;
  };
  if (!current()) return DiffWorker_PostDone(token, std::move(task), nullptr);
  std::unique_ptr<DiffResult> result(new (std::nothrow) DiffResult);
  if (!result) return DiffWorker_PostDone(token, std::move(task), nullptr);
  result->stamp = task->stamp;
  result->token = token;
  result->pathA = task->pathA;
  result->pathB = task->pathB;
  Mapping a, b;
  if (!Platform_Files::MapFileView(task->pathA, a.view)) {
    result->error = CouldNotOpen(task->pathA);
  } else if (!Platform_Files::MapFileView(task->pathB, b.view)) {
    result->error = CouldNotOpen(task->pathB);
  }
  if (!result->error.empty()) {
    PostWorkerResult(Event_DiffDone, std::move(result));
    return;
  }
  // `hunks` keeps the address of `textA`, so the texts and mappings are declared before it and
  // destroyed after it.
  const LineDiff::Text textA = a.Text(), textB = b.Text();
  DiffHunkBuilder hunks(&textA, task->contextLines, task->cap);
  WorkerSink sink(token, handle, hunks);
  LineDiff::Outcome outcome;
  try {
    outcome = LineDiff::Walk(textA, textB, sink);
  } catch (const std::bad_alloc&) {
    // A default Outcome has status 0, which would be taken for a cancel below; -1 leads to the
    // error text.
    outcome.status = -1;
  }
  // Tested before the error branch, so a superseded run ends as canceled even when its read
  // failed.
  if (outcome.status == 0 || !current()) return DiffWorker_PostDone(token, std::move(task), std::move(result));
  // `Finish` runs only after a complete walk, since the line counts are set only then.
  if (outcome.status < 0 || !hunks.Finish(outcome.linesA, outcome.linesB)) {
    result->error = "Diff: could not read " + task->pathA + " and " + task->pathB + " to the end.";
  } else {
    result->lineCountA = std::max<int64_t>(1, outcome.linesA);
    result->lineCountB = std::max<int64_t>(1, outcome.linesB);
    result->totalLines = std::max(result->lineCountA, result->lineCountB);
    result->changedLines = hunks.ChangedLines();
    result->hunksFound = hunks.HunksFound();
    result->hunks = std::move(hunks.Hunks());
    // Counted from the result because the builder's vector has just been moved from.
    result->hunksStored = int64_t(result->hunks.size());
  }
  if (!current()) return DiffWorker_PostDone(token, std::move(task), std::move(result));
  // Bypasses the gates in `Poll`, which may have swallowed the last step.
  PostWorkerPercent(Event_DiffProgress, 100);
  PostWorkerResult(Event_DiffDone, std::move(result));
}

int StartDiffWorker(const std::string& pathA, const std::string& pathB, int64_t contextLines, int64_t cap,
                    const SessionRequestStamp& stamp, int64_t token) {
  if (pathA.empty() || pathB.empty() || token < 1) return 0;
  // The shared_ptr keeps the lambda copyable, which a captured unique_ptr would not. The body
  // moves the task out, so it may run only once.
  auto task = std::make_shared<std::unique_ptr<DiffTask>>(std::make_unique<DiffTask>());
  DiffTask& t = **task;
  t.token = token;
  t.stamp = stamp;
  t.pathA = pathA;
  t.pathB = pathB;
  t.contextLines = contextLines;
  t.cap = cap;
  const bool started = StartRegisteredWorker([task](WorkerHandle& handle) { DiffWorkerThread(std::move(*task), &handle); });
  return started ? 1 : 0;
}
