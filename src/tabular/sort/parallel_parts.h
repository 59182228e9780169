// Runs fn(0 .. count - 1) on threads of their own; a part whose thread cannot be made runs on the
// calling thread instead, so the work never depends on getting threads. Returns when every part
// is done.
#pragma once

#include <thread>
#include <vector>

template <typename Fn>
void RunInParallelParts(int count, const Fn& fn) {
  std::vector<std::thread> threads;
  for (int k = 1; k < count; ++k) {
    try {
      threads.emplace_back(fn, k);
    } catch (...) {
      fn(k);
    }
  }
  if (count > 0) fn(0);
  for (std::thread& t : threads) t.join();
}
