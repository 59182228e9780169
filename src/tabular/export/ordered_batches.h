// Batches made one after another on the calling thread, worked on by helper threads, and handed
// back on the calling thread in the order they were made.
//
// At most two batches per helper (and two more) exist at a time, so memory stays bounded
// whatever the input's size, and batch objects are reused. The helpers start only when a second
// batch is made: an input that fits in one batch is worked on where it was read. When no thread
// can be had, every batch is worked on by the calling thread.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// fill(Batch&) -> int: 1 a batch was made and more may follow; 0 the input ended (the batch may
// hold its last items, or none: isEmpty tells); -1 stop.
// work(Batch&) runs on any thread; done(Batch&) -> bool runs on the calling thread, in order;
// false stops. Answers true when every batch made was worked on and handed back.
template <typename Batch, typename Fill, typename IsEmpty, typename Work, typename Done>
bool RunOrderedBatches(int helpers, Fill fill, IsEmpty isEmpty, Work work, Done done) {
  helpers = std::max(0, helpers);
  const int ring = 2 * helpers + 2;
  std::vector<Batch> batches(static_cast<size_t>(ring));
  std::vector<char> ready(static_cast<size_t>(ring), 0);  // guarded by m
  std::mutex m;
  std::condition_variable queued, worked;
  std::deque<int> queue;
  bool closing = false;
  std::vector<std::thread> threads;

  auto serve = [&] {
    for (;;) {
      int i;
      {
        std::unique_lock<std::mutex> lock(m);
        queued.wait(lock, [&] { return closing || !queue.empty(); });
        if (queue.empty()) return;
        i = queue.front();
        queue.pop_front();
      }
      work(batches[size_t(i)]);
      {
        std::lock_guard<std::mutex> lock(m);
        ready[size_t(i)] = 1;
      }
      worked.notify_all();
    }
  };
  auto handBack = [&](int i) {
    {
      std::unique_lock<std::mutex> lock(m);
      worked.wait(lock, [&] { return ready[size_t(i)] != 0; });
    }
    return done(batches[size_t(i)]);
  };
  auto workHere = [&](int i) {
    work(batches[size_t(i)]);
    std::lock_guard<std::mutex> lock(m);
    ready[size_t(i)] = 1;
  };

  bool ok = true;
  int64_t made = 0, handed = 0;
  for (;;) {
    const int i = int(made % ring);
    if (made - handed == ring) {
      if (!handBack(int(handed % ring))) {
        ok = false;
        break;
      }
      ++handed;
    }
    {
      std::lock_guard<std::mutex> lock(m);
      ready[size_t(i)] = 0;
    }
    const int filled = fill(batches[size_t(i)]);
    if (filled < 0) {
      ok = false;
      break;
    }
    if (!isEmpty(batches[size_t(i)])) {
      if (helpers > 0 && threads.empty() && !(made == 0 && filled == 0)) {
        for (int k = 0; k < helpers; ++k) {
          try {
            threads.emplace_back(serve);
          } catch (const std::system_error&) {
            break;
          }
        }
        if (threads.empty()) helpers = 0;
      }
      if (threads.empty()) {
        workHere(i);
      } else {
        {
          std::lock_guard<std::mutex> lock(m);
          queue.push_back(i);
        }
        queued.notify_one();
      }
      ++made;
    }
    if (filled == 0) break;
  }
  for (; ok && handed < made; ++handed) ok = handBack(int(handed % ring));
  {
    std::lock_guard<std::mutex> lock(m);
    closing = true;
    queue.clear();  // after a stop: batches not yet begun are dropped
  }
  queued.notify_all();
  for (std::thread& t : threads) t.join();
  return ok;
}
