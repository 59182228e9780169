// The second lane of a tree's download; see fm_downloads_ahead.h.
#include "filemanager/ops/transfer/fm_downloads_ahead.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#include "filemanager/ftp/ftp_requests.h"

namespace {

// Files fetched and not yet taken, at most: the lane stays about one file ahead of the walk,
// and a folder met in between holds one back.
constexpr int kMostReady = 3;
// How long the walk waits for a file the lane is fetching while no byte of it arrives before it
// stops relying on the lane (a server that serves that connection slowly).
constexpr auto kLongestStall = std::chrono::seconds(10);

int CountBytes(int64_t done, int64_t /*total*/, void* bytes) {
  static_cast<std::atomic<int64_t>*>(bytes)->store(done, std::memory_order_relaxed);
  return 0;
}

}  // namespace

FmDownloadsAhead::FmDownloadsAhead(const FtpConnectSettings& settings, bool wantTimes)
    : settings_(settings), wantTimes_(wantTimes) {}

FmDownloadsAhead::~FmDownloadsAhead() {
  stop_ = 1;
  {
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  for (auto& [remote, entry] : files_)
    if (entry.fetched.fd >= 0) close(entry.fetched.fd);  // unnamed: the file goes with it
}

void FmDownloadsAhead::Queue(const std::vector<File>& files) {
  if (files.empty()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (ended_) return;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread(&FmDownloadsAhead::Run, this, settings_);
      } catch (...) {
        ended_ = true;  // no lane: the walk downloads every file itself
        return;
      }
    }
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      if (files_.count(it->remote)) continue;
      files_[it->remote].localFolder = it->localFolder;
      order_.push_front(it->remote);
    }
  }
  changed_.notify_all();
}

FmDownloadsAhead::Fetched FmDownloadsAhead::Take(const std::string& remote, const std::atomic<int32_t>& stop,
                                                 const std::function<void(int64_t bytes)>& waiting) {
  std::unique_lock<std::mutex> guard(lock_);
  auto giveUp = std::chrono::steady_clock::now() + kLongestStall;
  int64_t seen = -1;
  for (;;) {
    const auto it = files_.find(remote);
    if (it == files_.end()) return {};
    Entry& entry = it->second;
    if (entry.state == State::Done) {
      const Fetched fetched = entry.fetched;
      files_.erase(it);
      --ready_;
      guard.unlock();
      changed_.notify_all();
      return fetched;
    }
    const bool late = std::chrono::steady_clock::now() >= giveUp;
    if (entry.state == State::Waiting || late || stop.load(std::memory_order_relaxed) != 0) {
      // The walk downloads it itself; a fetch under way is dropped when it ends.
      if (entry.state == State::Waiting) order_.erase(std::remove(order_.begin(), order_.end(), remote), order_.end());
      files_.erase(it);
      if (late) {
        ended_ = true;
        stop_ = 1;
      }
      guard.unlock();
      changed_.notify_all();
      return {};
    }
    changed_.wait_for(guard, std::chrono::milliseconds(20));
    if (const auto again = files_.find(remote); again == files_.end() || again->second.state != State::Fetching) continue;
    const int64_t bytes = fetchingBytes_.load(std::memory_order_relaxed);
    if (bytes != seen) {
      seen = bytes;
      giveUp = std::chrono::steady_clock::now() + kLongestStall;
    }
    if (waiting) {
      guard.unlock();
      waiting(bytes);
      guard.lock();
    }
  }
}

bool FmDownloadsAhead::GiveName(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) {
    stop_ = 1;
    {
      std::lock_guard<std::mutex> guard(lock_);
      ended_ = true;
    }
    changed_.notify_all();
  }
  return false;
}

bool FmDownloadsAhead::Fetch(FtpSession* session, const std::string& remote, const std::string& folder,
                             Fetched& out, bool& laneGone) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A file system without unnamed files: the walk does them all.
    laneGone = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return false;
  }
  session->State->WantDownloadTime = wantTimes_;
  fetchingBytes_ = 0;
  const bool whole = FtpSession_DownloadInto(session, remote, fd, CountBytes, &stop_, &fetchingBytes_) != 0;
  session->State->WantDownloadTime = false;
  if (!whole) {
    close(fd);
    laneGone = stop_ != 0 || FtpConnectionDropped(session->State);
    return false;
  }
  out.fd = fd;
  out.seconds = session->State->LastDownloadTime;
  return true;
}

void FmDownloadsAhead::Run(FtpConnectSettings settings) {
  FtpSession* session = FtpSession_Create(settings);
  if (session) session->State->AbortFlag = &stop_;
  const bool connected = session && stop_ == 0 && session->Connect(session, "") != 0;
  if (!connected) {
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;  // refused (a server that allows one connection) or unreachable
  }
  changed_.notify_all();
  while (connected) {
    std::string remote, folder;
    {
      std::unique_lock<std::mutex> guard(lock_);
      // The walk's next file is left to the walk: the lane takes the one after it.
      changed_.wait(guard, [&] { return stop_ != 0 || ended_ || (order_.size() >= 2 && ready_ < kMostReady); });
      if (stop_ != 0 || ended_) break;
      remote = order_[1];
      order_.erase(order_.begin() + 1);
      Entry& entry = files_[remote];
      entry.state = State::Fetching;
      folder = entry.localFolder;
    }
    Fetched fetched;
    bool laneGone = false;
    const bool ok = Fetch(session, remote, folder, fetched, laneGone);
    {
      std::lock_guard<std::mutex> guard(lock_);
      const auto it = files_.find(remote);
      if (!ok || it == files_.end() || it->second.state != State::Fetching) {
        if (fetched.fd >= 0) close(fetched.fd);  // given up by the walk meanwhile
        if (it != files_.end()) files_.erase(it);  // the walk downloads it itself
      } else {
        it->second.state = State::Done;
        it->second.fetched = fetched;
        ++ready_;
      }
      if (laneGone) ended_ = true;
    }
    changed_.notify_all();
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
  }
  changed_.notify_all();
  FtpSession_Destroy(session);
}
