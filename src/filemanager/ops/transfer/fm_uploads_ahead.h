// A second lane for a tree going up to a server: a connection of its own (the same settings, so
// the same login and the same server checks) stores files while the operation's own connection
// stores others. Small files of a tree cost round trips, not bytes: two lanes take about half
// the time.
//
// The walk decides everything per item, as for the files it stores itself: it hands the lane only
// new files of folders it made (no target can be there, so no question is asked and nothing is
// replaced), and it writes an item's journal record before it hands it over, so a crash at any
// moment leaves every file the lane touched in the journal. It takes each file's outcome back in
// its own order and records it (result, journal end, a move's source deleted), and it stores
// itself any file the lane did not (its connection refused, dropped or not made yet, a failed
// store), reporting what goes wrong as before. The lane checks each file's size as the walk does:
// a short file is handed back as short, with the size the server has.
//
// A file the lane was storing when the walk gave up on it (a cancel) is stopped and its partial
// deleted: the lane leaves whole files only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "filemanager/ftp/ftp_session.h"

class FmUploadsAhead {
 public:
  struct File {
    std::string local;   // the file's local path, as the walk names it
    std::string remote;  // its new target on the server
    int64_t size = 0;    // the source's size, which the stored file must have
    int64_t time = 0;    // the source's time (a calendar value), carried where the server sets times
  };
  enum class Outcome { NotStored, Whole, Short };
  struct Stored {
    // NotStored: never sent, stopped (its partial deleted), or failed (the walk stores it again)
    Outcome outcome = Outcome::NotStored;
    int64_t got = -1;                      // Short: the size the server has
  };

  // With a copy of the session's settings; it connects when the first file is handed over.
  explicit FmUploadsAhead(const FtpConnectSettings& settings);
  // Stops the lane (a store under way is stopped and its partial deleted), ends its connection.
  ~FmUploadsAhead();
  FmUploadsAhead(const FmUploadsAhead&) = delete;
  FmUploadsAhead& operator=(const FmUploadsAhead&) = delete;

  // False once the lane stores no more (refused, dropped, a server that allows one connection):
  // hand it nothing more.
  bool Open() const;
  // Files handed over and not taken back yet.
  size_t Held() const;
  // One file, journaled by the walk already; stored after the ones handed before it.
  void Hand(const File& file);
  // The lane starts no more stores (the one under way ends as it would): the walk leaves early.
  void Finish();
  // The outcome of a file handed over (NotStored for any other, and for one the lane has not
  // started yet, which it then leaves to the walk). Waits while the lane stores it,
  // telling `waiting` the bytes sent of it every few milliseconds (the caller's progress, where a
  // cancel comes in). Once `stop` turns non-zero the store is stopped and the file deleted from
  // the server (Whole when it was stored in the meantime), and so is every file after it.
  Stored Take(const std::string& remote, const std::atomic<int32_t>& stop,
              const std::function<void(int64_t bytes)>& waiting);

 private:
  enum class State { Waiting, Storing, Done };
  struct Entry {
    File file;
    State state = State::Waiting;
    Stored stored;
  };
  void Run(FtpConnectSettings settings);
  // One store on the lane's session; `laneGone` when the lane cannot go on.
  Stored Store(FtpSession* session, const File& file, bool& laneGone);

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Entry> files_;  // handed over and not taken, in the walk's order
  const FtpConnectSettings settings_;
  std::atomic<int64_t> storingBytes_{0};  // of the file the lane is storing
  bool ended_ = false;                    // the lane stores no more
  std::atomic<int32_t> stopStore_{0};     // stops the store under way (its partial is deleted)
  std::atomic<int32_t> stop_{0};          // stops every request of the lane
  std::thread thread_;
};
