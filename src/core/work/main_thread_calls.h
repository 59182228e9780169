// Calls that a worker thread hands to the main thread, and the main thread's side of them.
//
// Some things may only run on the main thread (the JavaScript engine lives there), but a worker
// sometimes needs one of them: an export worker calling a plugin's exporter, for example. The
// worker queues a call and waits; the main thread runs queued calls whenever one of its event
// loops comes round (the main loop, modal dialogs, nested loops) and while it waits for a worker
// to finish (ServiceUntil, JoinWhileServicing: shutdown, closing a tab, canceling an export).
//
// The runtime's event wait must wake when a call is queued: start-up hands the runtime's wake
// procedure to SetWakeProc, and every event loop calls Service(). Service() runs nothing inside
// a ServiceBlock, which the script interrupt callback holds, so that a call queued while a script
// runs waits until the script returns instead of re-entering the engine from inside it.
//
// A waiting worker gives up when its cancel flag is set or shutdown begins: a call that has not
// started is withdrawn and never runs; one that has started runs to its end while the worker is
// already gone. So a call must own everything it touches (copies, shared pointers), never the
// worker's stack. No exception leaves Call or Service.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace MainThreadCalls {

// The calling thread becomes the main thread (start-up; the engine's first use when unset).
void SetMainThread();
bool HasMainThread();
bool IsMainThread();

// Called (from any thread) after a call was queued, to wake the main thread's event wait.
using WakeProc = void (*)();
void SetWakeProc(WakeProc wake);

// Runs fn on the main thread: at once when called there, else queued and waited for.
// Answers 1 when fn ran to its end, 0 when the wait was given up (*cancel non-zero, or shutdown).
int Call(std::function<void()> fn, const std::atomic<int>* cancel);

// Runs the calls queued at this moment, in order, on the main thread. Answers how many ran
// (0 off the main thread and inside a ServiceBlock).
int Service();
int PendingCount();

// While one is alive on the main thread, Service() runs nothing.
class ServiceBlock {
 public:
  ServiceBlock();
  ~ServiceBlock();
  ServiceBlock(const ServiceBlock&) = delete;
  ServiceBlock& operator=(const ServiceBlock&) = delete;
};

// Services queued calls until done() answers true (checked at least every poll interval).
void ServiceUntil(const std::function<bool()>& done);
// Services queued calls until the thread has set `finished` (its last act), then joins it.
void JoinWhileServicing(std::thread& thread, const std::atomic<bool>& finished);

// From now on every waiting and every new call from a worker is given up.
void BeginShutdown();
bool IsShuttingDown();
// Back to normal operation (tests; a program never ends its shutdown).
void EndShutdown();

// How often a waiting worker looks at its cancel flag, and ServiceUntil at its condition (ms).
void SetPollInterval(int ms);

}  // namespace MainThreadCalls
