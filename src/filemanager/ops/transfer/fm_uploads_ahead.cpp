// The second lane of a tree's upload; see fm_uploads_ahead.h.
#include "filemanager/ops/transfer/fm_uploads_ahead.h"

#include <chrono>

#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ops/fm_transfer.h"

namespace {

int CountBytes(int64_t done, int64_t /*total*/, void* bytes) {
  static_cast<std::atomic<int64_t>*>(bytes)->store(done, std::memory_order_relaxed);
  return 0;
}

}  // namespace

FmUploadsAhead::FmUploadsAhead(const FtpConnectSettings& settings) : settings_(settings) {}

FmUploadsAhead::~FmUploadsAhead() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
    stopStore_ = 1;
  }
  changed_.notify_all();
  // The store under way ends at once and its partial goes; only then every request stops.
  {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(settings_.Timeout > 0 ? settings_.Timeout : 30), [&] {
      for (const Entry& e : files_)
        if (e.state == State::Storing) return false;
      return true;
    });
  }
  stop_ = 1;
  if (thread_.joinable()) thread_.join();
}

bool FmUploadsAhead::Open() const {
  std::lock_guard<std::mutex> guard(lock_);
  return !ended_;
}

size_t FmUploadsAhead::Held() const {
  std::lock_guard<std::mutex> guard(lock_);
  return files_.size();
}

void FmUploadsAhead::Hand(const File& file) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (ended_) return;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread(&FmUploadsAhead::Run, this, settings_);
      } catch (...) {
        ended_ = true;  // no lane: the walk stores every file itself
        return;
      }
    }
    files_.push_back(Entry{file, State::Waiting, {}});
  }
  changed_.notify_all();
}

void FmUploadsAhead::Finish() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
  }
  changed_.notify_all();
}

FmUploadsAhead::Stored FmUploadsAhead::Take(const std::string& remote, const std::atomic<int32_t>& stop,
                                            const std::function<void(int64_t bytes)>& waiting) {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    auto it = files_.begin();
    while (it != files_.end() && it->file.remote != remote) ++it;
    if (it == files_.end()) return {};
    if (it->state == State::Done) {
      const Stored stored = it->stored;
      files_.erase(it);
      return stored;
    }
    const bool stopped = stop.load(std::memory_order_relaxed) != 0;
    if (it->state == State::Waiting) {
      // Never sent (the lane is still connecting, or ended): the walk stores it itself, or the run
      // ends without it.
      files_.erase(it);
      guard.unlock();
      changed_.notify_all();
      return {};
    }
    if (stopped && it->state == State::Storing) {
      // The lane stores nothing more; the store under way ends and its partial goes.
      ended_ = true;
      stopStore_ = 1;
      changed_.notify_all();
      changed_.wait(guard, [&] { return it->state == State::Done; });
      continue;
    }
    changed_.wait_for(guard, std::chrono::milliseconds(20));
    if (waiting && it->state == State::Storing) {
      const int64_t bytes = storingBytes_.load(std::memory_order_relaxed);
      guard.unlock();
      waiting(bytes);
      guard.lock();
    }
  }
}

FmUploadsAhead::Stored FmUploadsAhead::Store(FtpSession* session, const File& file, bool& laneGone) {
  Stored stored;
  storingBytes_ = 0;
  if (!FmSendFile(session, file.local, file.remote, 0, CountBytes, &storingBytes_, &stopStore_, true)) {
    const bool dropped = FtpConnectionDropped(session->State);
    // A stopped store leaves nothing: the file was new, in a folder the walk made.
    if (stopStore_ != 0 && !dropped) (void)session->Delete(session, file.remote);
    laneGone = stopStore_ != 0 || dropped;
    return stored;  // a failed store: the walk stores the file itself and reports what it meets
  }
  stored.got = FmStoredSize(session, file.remote, true);
  stored.outcome = stored.got == file.size ? Outcome::Whole : Outcome::Short;
  if (stored.outcome == Outcome::Whole) FmCarryTime(session, file.remote, file.time);
  return stored;
}

void FmUploadsAhead::Run(FtpConnectSettings settings) {
  FtpSession* session = FtpSession_Create(settings);
  if (session) session->State->AbortFlag = &stop_;
  const bool connected = session && stop_ == 0 && session->Connect(session, "") != 0;
  std::unique_lock<std::mutex> guard(lock_);
  if (!connected) ended_ = true;  // refused (a server that allows one connection) or unreachable
  while (connected) {
    changed_.wait(guard, [&] {
      if (ended_) return true;
      for (const Entry& e : files_)
        if (e.state == State::Waiting) return true;
      return false;
    });
    if (ended_) break;
    auto it = files_.begin();
    while (it->state != State::Waiting) ++it;
    it->state = State::Storing;
    const File file = it->file;
    guard.unlock();
    bool laneGone = false;
    const Stored stored = Store(session, file, laneGone);
    guard.lock();
    // The walk removes only entries that are Waiting or Done: this one is still there.
    for (Entry& e : files_) {
      if (e.file.remote != file.remote || e.state != State::Storing) continue;
      e.state = State::Done;
      e.stored = stored;
    }
    if (laneGone) ended_ = true;
    changed_.notify_all();
  }
  ended_ = true;
  guard.unlock();
  changed_.notify_all();
  FtpSession_Destroy(session);
}
