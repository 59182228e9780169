// A second lane for a tree coming down from a server: a connection of its own (the same
// settings, so the same login and the same server checks) fetches, while the operation's own
// connection downloads one file, the file after it, into an unnamed file in its target folder.
// The walk keeps its order and everything it does per item (journal, checks, results); for a
// file fetched ahead its "download" is giving the unnamed file its name. Small files of a tree
// cost round trips, not bytes: two lanes take about half the time.
//
// Only files of folders the walk made go this way (no target can be there, so no question is
// asked and nothing is replaced). An unnamed file leaves nothing behind when the program dies.
// Nothing depends on the lane: a file it did not fetch (its connection refused, dropped or not
// made yet, a failed fetch, a file system without unnamed files) is downloaded by the walk
// itself, which reports what goes wrong as before.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "filemanager/ftp/ftp_session.h"

class FmDownloadsAhead {
 public:
  struct File {
    std::string remote;       // the file's remote path, as the walk names it
    std::string localFolder;  // the folder the walk made for it
  };
  struct Fetched {
    int fd = -1;           // the whole file, unnamed in its target folder; -1: not fetched
    int64_t seconds = -1;  // its time from the server, seconds since 1970 UTC; -1 none given
  };

  // With a copy of the session's settings; it connects when the first files are queued.
  // `wantTimes`: the listings' times are only to the minute, so each file's own is asked with it.
  FmDownloadsAhead(const FtpConnectSettings& settings, bool wantTimes);
  // Stops the lane, drops what it fetched and was not taken, ends its connection.
  ~FmDownloadsAhead();
  FmDownloadsAhead(const FmDownloadsAhead&) = delete;
  FmDownloadsAhead& operator=(const FmDownloadsAhead&) = delete;

  // The files of one folder, in the walk's order. They go before the files still waiting from
  // the folders above it: the walk goes depth first.
  void Queue(const std::vector<File>& files);
  // The walk's next file: fetched (the caller owns the descriptor), or not, and then the caller
  // downloads it itself and the lane leaves it alone. Waits while the lane is fetching it, telling
  // `waiting` the bytes it has of it every few milliseconds (the caller's progress, where a cancel
  // comes in), until `stop` turns non-zero or the fetch stalls.
  Fetched Take(const std::string& remote, const std::atomic<int32_t>& stop,
               const std::function<void(int64_t bytes)>& waiting);
  // Gives a fetched file its name (it must not exist); false when it could not. A name refused
  // for any other reason than an existing file stops the lane: the next ones would fare alike.
  bool GiveName(int fd, const std::string& path);

 private:
  enum class State { Waiting, Fetching, Done };
  struct Entry {
    State state = State::Waiting;
    std::string localFolder;
    Fetched fetched;
  };
  void Run(FtpConnectSettings settings);
  // One fetch on the lane's session: false when it failed; `laneGone` when the lane cannot go on.
  bool Fetch(FtpSession* session, const std::string& remote, const std::string& folder, Fetched& out, bool& laneGone);

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::string> order_;  // the waiting files, the walk's next first
  std::unordered_map<std::string, Entry> files_;
  const FtpConnectSettings settings_;
  const bool wantTimes_;
  int ready_ = 0;  // fetched, not taken
  std::atomic<int64_t> fetchingBytes_{0};  // of the file the lane is fetching
  bool ended_ = false;  // the lane fetches no more
  std::atomic<int32_t> stop_{0};
  std::thread thread_;
};
