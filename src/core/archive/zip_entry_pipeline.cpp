// The zip entries decoded ahead of their reader; see zip_entry_pipeline.h.
//
// Layout: a window (a deque) of the next entries in the archive's order, filled by the calling
// thread as it walks the list. Each small entry goes Waiting -> Decoding (taken by a helper or by
// the calling thread) -> Decoded; the calling thread hands the front entry over once it is
// decoded and drops it. Helpers take the first waiting entry whose bytes fit in what may be held
// ahead; the front entry always fits, so the window always moves. One lock guards the window's
// states; an entry's bytes belong to whoever decodes it until it is Decoded.
#include "core/archive/zip_entry_pipeline.h"

#include <condition_variable>
#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "core/buffer/scan_parts.h"
#include "core/text/text_utf.h"

namespace Platform_Archive {
namespace {

// What a helper takes at once: neighbouring small entries up to this many declared bytes.
constexpr uint64_t kTakeBytes = uint64_t(64) << 10;

enum class JobState { Waiting, Decoding, Decoded };

struct Job {
  std::u16string name;
  std::u16string_view whyNot;
  ZipEntrySpan span;
  bool whole = false;  // decoded ahead (else read as a stream in its turn, or refused)
  JobState state = JobState::Waiting;
  bool opened = false;  // its decoder could be made
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  StreamStatus status = StreamStatus::End;
};

// Decodes one entry whole into its bytes (up to its damage).
void DecodeWhole(int fd, Job& job) {
  std::unique_ptr<DecompressStream> stream = OpenZipSpanStream(fd, job.span);
  if (!stream) return;
  job.opened = true;
  const size_t capacity = size_t(job.span.declaredSize);  // the stream gives no more than this
  job.bytes = std::make_unique_for_overwrite<unsigned char[]>(std::max<size_t>(capacity, 1));
  for (;;) {
    size_t produced = 0;
    const StreamStatus rc = stream->Read(job.bytes.get() + job.size, capacity - job.size, produced);
    job.size += produced;
    if (rc != StreamStatus::Ok) {
      job.status = rc;
      return;
    }
  }
}

class Pipeline {
 public:
  Pipeline(ZipWalker& zip, int fd, const std::function<bool(const std::u16string&)>& wanted,
           const std::function<bool(ZipEntryRead&)>& read)
      : zip_(zip), fd_(fd), wanted_(wanted), read_(read) {}

  // The calling thread's part: walks, decodes what no helper took, hands the entries over.
  bool Lead() {
    bool completed = true;
    for (;;) {
      TopUp();
      if (window_.empty()) break;
      Job& front = window_.front();
      if (!HandOver(front)) {
        completed = false;
        break;
      }
      std::lock_guard lock(mutex_);
      // Helpers that stopped at the bound on what is held ahead may go on.
      const bool atBound = heldAhead_ + kZipWholeBelow > kZipAheadBytes;
      if (front.whole) heldAhead_ -= front.span.declaredSize;
      window_.pop_front();
      if (atBound) changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    over_ = true;
    changed_.notify_all();
    return completed;
  }

  // A helper's part: decodes waiting entries until the walk is over.
  void Help() {
    std::vector<Job*> taken;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return over_ || TakeLocked(taken, kTakeBytes, true); });
        if (taken.empty()) return;
      }
      for (Job* job : taken) Decode(*job);
      taken.clear();
    }
  }

 private:
  // Walks on until the window is full or the list ends.
  void TopUp() {
    bool added = false;
    while (!walked_ && window_.size() < kZipAheadEntries) {
      Job job;
      if (!NextJob(job)) {
        walked_ = true;
        break;
      }
      std::lock_guard lock(mutex_);
      added = added || job.whole;
      window_.push_back(std::move(job));
    }
    if (added) {
      std::lock_guard lock(mutex_);
      changed_.notify_all();
    }
  }

  bool NextJob(Job& job) {
    std::string name;
    while (zip_.Next(name)) {
      if (name.empty() || name.back() == '/' || name.back() == '\\') continue;
      job.name = Utf8ToUtf16(name);
      if (!wanted_(job.name)) continue;
      if (zip_.CurrentSpan(job.span, job.whyNot)) job.whole = job.span.declaredSize < kZipWholeBelow;
      return true;
    }
    return false;
  }

  // The calling thread takes the first waiting entry; a helper takes the last ones (a run of
  // neighbours of at most `bytes`), so that the two meet in the middle and the calling thread
  // seldom waits for an entry a helper holds. Only the front entry may go past the bound on what
  // is held ahead. False when nothing can be taken.
  bool TakeLocked(std::vector<Job*>& taken, uint64_t bytes, bool fromBack) {
    uint64_t took = 0;
    const size_t n = window_.size();
    for (size_t i = 0; i < n; ++i) {
      const size_t k = fromBack ? n - 1 - i : i;
      Job& job = window_[k];
      if (!job.whole || job.state != JobState::Waiting) {
        if (taken.empty()) continue;
        break;  // a run of neighbours only
      }
      if (k > 0 && heldAhead_ + job.span.declaredSize > kZipAheadBytes) {
        if (fromBack && taken.empty()) continue;  // nearer ones may still fit
        break;
      }
      if (!taken.empty() && took + job.span.declaredSize > bytes) break;
      job.state = JobState::Decoding;
      heldAhead_ += job.span.declaredSize;
      took += job.span.declaredSize;
      taken.push_back(&job);
    }
    return !taken.empty();
  }

  // Decodes a taken entry and tells who waits for it.
  void Decode(Job& job) {
    DecodeWhole(fd_, job);
    std::lock_guard lock(mutex_);
    job.state = JobState::Decoded;
    if (leadWaits_) changed_.notify_all();
  }

  // The calling thread's wait for the front entry: it decodes the front itself when no helper
  // took it, and other waiting entries while a helper decodes the front.
  void AwaitDecoded(Job& front) {
    std::vector<Job*> taken;
    std::unique_lock lock(mutex_);
    while (front.state != JobState::Decoded) {
      if (TakeLocked(taken, 0, false)) {  // one entry, or a run of empty ones
        lock.unlock();
        for (Job* job : taken) Decode(*job);
        taken.clear();
        lock.lock();
        continue;
      }
      leadWaits_ = true;
      changed_.wait(lock);
      leadWaits_ = false;
    }
  }

  bool HandOver(Job& job) {
    ZipEntryRead entry;
    entry.name = job.name;
    entry.whyNot = job.whyNot;
    entry.declaredSize = job.span.declaredSize;
    if (!job.whyNot.empty()) return read_(entry);
    if (!job.whole) {
      entry.stream = OpenZipSpanStream(fd_, job.span);
      if (!entry.stream) entry.whyNot = u"damaged entry header";
      return read_(entry);
    }
    AwaitDecoded(job);
    if (!job.opened) {
      entry.whyNot = u"damaged entry header";
      return read_(entry);
    }
    entry.bytes = job.bytes.get();
    entry.size = job.size;
    entry.status = job.status;
    return read_(entry);
  }

  ZipWalker& zip_;
  const int fd_;
  const std::function<bool(const std::u16string&)>& wanted_;
  const std::function<bool(ZipEntryRead&)>& read_;
  bool walked_ = false;  // the calling thread's alone

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> window_;  // pushed and popped by the calling thread, under the lock
  uint64_t heldAhead_ = 0;  // declared bytes of the entries taken and not yet dropped
  bool over_ = false;
  bool leadWaits_ = false;  // the calling thread sleeps until an entry is decoded
};

}  // namespace

bool ReadZipEntries(ZipWalker& zip, int fd, int parts, const std::function<bool(const std::u16string&)>& wanted,
                    const std::function<bool(ZipEntryRead&)>& read) {
  Pipeline pipeline(zip, fd, wanted, read);
  bool completed = true;
  LargeFile_Buffer::RunScanParts(std::max(1, parts), [&](int k) {
    if (k == 0) {
      completed = pipeline.Lead();
    } else {
      pipeline.Help();  // a part that runs after the walk is over finds nothing left
    }
  });
  return completed;
}

}  // namespace Platform_Archive
