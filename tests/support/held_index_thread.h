// A mapped file's indexing thread held between its steps, so that a test sees the window while
// the index stands at a known point: the thread takes a step only when the test allows one.
// Install() arms the hook and lowers the step to `stepBytes`; Release() lets every step go (a held
// thread must finish before its tab closes); Restore() puts the hook and the step back.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/document/large/large_file_buffer.h"
#include "core/document/session/editor_session.h"

namespace QuorvexTest {

struct HeldIndexThread {
  static std::atomic<int>& Allowed() {
    static std::atomic<int> allowed{0};
    return allowed;
  }
  static std::atomic<int>& Taken() {
    static std::atomic<int> taken{0};
    return taken;
  }
  static void Hold(MappedLineIndex&) {
    while (Taken().load() >= Allowed().load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++Taken();
  }
  static void Install(int64_t stepBytes) {
    Allowed() = 0;
    Taken() = 0;
    G_IndexingStepBytes = stepBytes;
    G_IndexingStepHook = Hold;
  }
  static void Allow(int steps) { Allowed() += steps; }
  static void Release() { Allowed() = 1 << 30; }
  static void Restore() {
    Release();
    G_IndexingStepHook = nullptr;
    G_IndexingStepBytes = LargeFile_Buffer::kIndexStep;
  }
  // The line starts the index holds now.
  static int64_t IndexedLines(EditorSession* s) {
    std::lock_guard<std::mutex> lock(*s->largeIndex.mutex);
    return s->largeIndex.lineStartCount;
  }
};

}  // namespace QuorvexTest
