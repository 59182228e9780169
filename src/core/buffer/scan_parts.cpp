// Splitting a scan across cores; see scan_parts.h.
#include "core/buffer/scan_parts.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/text/regex/regex_budget.h"
#include "platform/os/process/process_memory.h"
#include "platform/os/process/thread_priority.h"

namespace LargeFile_Buffer {
namespace {

// The helper threads the parts run on. They live as long as the program: a thread that ends
// leaves the memory it allocated (a scan's previews, a million strings) to the allocator's
// abandoned list, which the next allocation of another thread, the GUI's included, then takes
// over in one long step. Idle helpers wait for one part at a time; a call takes the idle ones
// it can get and runs the rest of its parts itself, so a part may itself run parts.
//
// A helper keeps the nice value of the thread that started it (a thread may raise its own
// nice value but not lower it again), so each nice value has its own helpers: the parts of a
// background scan that yields to the GUI run as low as it does, and those of a scan at the
// normal priority never land on a helper left low by another.
class PartHelpers {
 public:
  static constexpr int kNiceSlots = 40;

  static PartHelpers& ForCallingThread() {
    const int slot = std::clamp(Platform_Threads::CurrentThreadNice() + 20, 0, kNiceSlots - 1);
    std::lock_guard<std::mutex> lock(SetsMutex());
    if (!Sets()[slot]) Sets()[slot] = new PartHelpers;
    return *Sets()[slot];
  }

  // Every set of helpers there is, for a call that must reach them all.
  static std::vector<PartHelpers*> All() {
    std::lock_guard<std::mutex> lock(SetsMutex());
    std::vector<PartHelpers*> all;
    PartHelpers** sets = Sets();
    for (int k = 0; k < kNiceSlots; ++k)
      if (sets[k]) all.push_back(sets[k]);
    return all;
  }

  // Has every helper give the allocator's free pages back to the system (what the thread's own
  // heap keeps, and what other threads freed of its allocations), and waits until the idle ones
  // have; a busy helper does it after its job, without being waited for.
  void ReturnFreedMemory() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++collectGeneration_;
    collectsPending_ = idle_;
    wake_.notify_all();
    collected_.wait_for(lock, std::chrono::seconds(2), [this] { return collectsPending_ <= 0; });
  }

  // Runs `job` on an idle helper (one is started when fewer than kMaxHelpers exist), then `then`
  // once the helper counts as idle again; false when none can be had. A caller that waits for
  // `then` so finds its helpers idle for its next call, instead of starting new ones.
  bool Give(std::function<void()> job, std::function<void()> then = {}) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (idle_ == 0) {
      if (helpers_ >= kMaxHelpers) return false;
      try {
        std::thread([this] { Serve(); }).detach();
      } catch (...) {
        return false;
      }
      ++helpers_;
      ++idle_;
    }
    try {
      queue_.push_back({std::move(job), std::move(then)});
    } catch (...) {
      return false;
    }
    --idle_;
    wake_.notify_one();
    return true;
  }

 private:
  static constexpr int kMaxHelpers = 32;

  static std::mutex& SetsMutex() {
    static std::mutex mutex;
    return mutex;
  }
  static PartHelpers** Sets() {
    static PartHelpers* byNice[kNiceSlots] = {};  // never destroyed: the threads outlive exit
    return byNice;
  }

  void Serve() {
    bool batch = Platform_Threads::CurrentThreadIsBatch();
    uint64_t collectedGeneration = 0;
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return !queue_.empty() || collectedGeneration != collectGeneration_; });
        if (collectedGeneration != collectGeneration_) {
          collectedGeneration = collectGeneration_;
          lock.unlock();
          Platform_Process::ReturnThreadFreedMemory();
          lock.lock();
          if (--collectsPending_ <= 0) collected_.notify_all();
          continue;
        }
        job = std::move(queue_.back());
        queue_.pop_back();
      }
      // Parts never preempt a window's thread; with no window open they take their share of a
      // busy machine as the thread that waits for them does.
      const bool yield = G_ScanHelpersYield && Platform_Threads::OpenWindowCount() > 0;
      if (yield != batch) Platform_Threads::SetCurrentThreadBatch(batch = yield);
      job.run();
      job.run = nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++idle_;
      }
      if (job.then) job.then();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable collected_;
  struct Job {
    std::function<void()> run, then;
  };
  std::vector<Job> queue_;
  int helpers_ = 0;
  int idle_ = 0;
  uint64_t collectGeneration_ = 0;  // raised by ReturnFreedMemory; each helper collects once per raise
  int collectsPending_ = 0;
};

// One call's parts; the helpers count them down.
struct Batch {
  int pending = 0;
  std::mutex mutex;
  std::condition_variable done;
};

}  // namespace

int ScanPartCount(int64_t bytes) {
  int threads = G_IndexScanThreads;
  // The processor count is read once (the processors this process was started on): this is asked
  // for every file a Find in Files maps.
  static const int cores = Platform_Threads::UsableProcessorCount();
  if (threads <= 0) threads = std::min(8, cores);
  const int64_t minPart = std::max<int64_t>(1, G_ScanPartMinBytes);
  return int(std::clamp<int64_t>(bytes / minPart, 1, threads));
}

bool RunOnHelper(std::function<void()> job) { return PartHelpers::ForCallingThread().Give(std::move(job)); }

void ReturnHelpersFreedMemory() {
  for (PartHelpers* set : PartHelpers::All()) set->ReturnFreedMemory();
}

void RunScanParts(int count, const std::function<void(int)>& part) {
  if (count <= 0) return;
  Batch batch;
  // The parts are one search: their matches are charged to the caller's budget.
  RegexBudget* budget = CurrentRegexBudget();
  std::vector<int> inlineParts;
  for (int k = 1; k < count; ++k) {
    {
      std::lock_guard<std::mutex> lock(batch.mutex);
      ++batch.pending;
    }
    const bool given = PartHelpers::ForCallingThread().Give(
        [&part, budget, k] {
          RegexBudgetScope scope(budget);
          part(k);
        },
        [&batch] {
          std::lock_guard<std::mutex> lock(batch.mutex);
          if (--batch.pending == 0) batch.done.notify_all();
        });
    if (!given) {  // no helper to be had: run it here
      std::lock_guard<std::mutex> lock(batch.mutex);
      --batch.pending;
      inlineParts.push_back(k);
    }
  }
  part(0);
  for (int k : inlineParts) part(k);
  std::unique_lock<std::mutex> lock(batch.mutex);
  batch.done.wait(lock, [&] { return batch.pending == 0; });
}

}  // namespace LargeFile_Buffer
