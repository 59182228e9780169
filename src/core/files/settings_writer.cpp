// The settings file's background writer; see settings_writer.h.
#include "core/files/settings_writer.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct QueuedMember {
  std::string path, member;
  OrderedJson value;
  SettingsNotify notify;
};

struct WriterState {
  std::mutex lock;
  std::condition_variable idle;
  std::deque<QueuedMember> queue;
  bool running = false;  // a writer thread is draining the queue
};

// Never destroyed: a write may still be draining while the program's statics go away.
WriterState& S() {
  static WriterState* state = new WriterState;
  return *state;
}

void Write(QueuedMember& m) { ReplaceSettingsMember(m.path, m.member.c_str(), std::move(m.value), m.notify); }

// The writer thread: drains the queue, then ends (the next queued write starts a new one).
void Drain() {
  WriterState& s = S();
  std::unique_lock<std::mutex> lock(s.lock);
  while (!s.queue.empty()) {
    QueuedMember m = std::move(s.queue.front());
    s.queue.pop_front();
    lock.unlock();
    Write(m);
    lock.lock();
  }
  s.running = false;
  s.idle.notify_all();
}

}  // namespace

void QueueSettingsMember(const std::string& path, const char* member, OrderedJson value, SettingsNotify notify) {
  static const int flushAtExit = std::atexit(FlushSettingsWrites);
  (void)flushAtExit;
  WriterState& s = S();
  std::unique_lock<std::mutex> lock(s.lock);
  bool replaced = false;
  for (QueuedMember& q : s.queue) {
    if (q.path == path && q.member == member) {
      q.value = std::move(value);
      q.notify = std::move(notify);
      replaced = true;
      break;
    }
  }
  if (!replaced) s.queue.push_back({path, member, std::move(value), std::move(notify)});
  if (s.running) return;
  s.running = true;
  try {
    std::thread(Drain).detach();
  } catch (...) {
    // No thread to be had: the caller writes the queue itself rather than lose it.
    lock.unlock();
    Drain();
  }
}

void FlushSettingsWrites() {
  WriterState& s = S();
  std::unique_lock<std::mutex> lock(s.lock);
  s.idle.wait(lock, [&] { return !s.running; });
}

int PendingSettingsWrites() {
  WriterState& s = S();
  std::lock_guard<std::mutex> lock(s.lock);
  return int(s.queue.size());
}
