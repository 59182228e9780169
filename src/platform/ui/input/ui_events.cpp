// The event queue (see ui_events.h).
//
// Invariants:
//   1. The queue is one deque under one mutex; producers on any thread append, only the GUI
//      thread takes.
//   2. Timers are GUI-thread state. A timer whose event is still waiting is "pending" and queues
//      nothing more until that event is taken (or discarded), so a slow consumer sees at most one
//      event per (window, timer). A hurried timer (HurryWindowTimer, any thread) is only
//      noted in the queue; the GUI thread makes it due at its next look at the timers.
//   3. A wait never returns early without an event unless the time ran out, and never later than
//      the time-out (plus the toolkit's wake-up latency).
//
// With a GUI context the wait runs the toolkit's event loop (WaitForMoreEvents) with a precise
// single-shot timer armed for the earlier of the time-out and the next timer; PostEvent from
// another thread wakes it through a posted toolkit event (at most one in flight). Without a GUI
// context the wait is a condition variable.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"

namespace Ui {

namespace {

struct TimerRec {
  int64_t period = 0;
  int64_t due = 0;
  bool pending = false;
};

struct Queue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<UiEvent> events;
  std::vector<std::pair<int, int>> hurried;  // (window, timer) asked to fire now, each once
};

Queue& TheQueue() {
  static Queue* q = new Queue;   // never destroyed: worker threads may post during exit
  return *q;
}

std::map<std::pair<int, int>, TimerRec> g_timers;   // (window, timer) -> timer; GUI thread
UiEvent g_current;
std::atomic<bool> g_escape{false};
ClockFn g_clock = nullptr;

// The object posted-to from other threads; lives on the GUI thread.
class Waker : public QObject {
 public:
  static QEvent::Type WakeType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  std::atomic<bool> inFlight{false};
  bool event(QEvent* e) override {
    if (e->type() == WakeType()) {
      inFlight.store(false);
      return true;
    }
    return QObject::event(e);
  }
};
std::atomic<Waker*> g_waker{nullptr};
QTimer* g_waitTimer = nullptr;

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void MarkTimerTaken(const UiEvent& e) {
  if (e.kind != Ev_Timer) return;
  auto it = g_timers.find({e.window, e.menu});
  if (it != g_timers.end()) it->second.pending = false;
}

bool TakeEvent(UiEvent& out) {
  Queue& q = TheQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.events.empty()) return false;
    out = std::move(q.events.front());
    q.events.pop_front();
  }
  MarkTimerTaken(out);
  return true;
}

// The hurried timers become due now (one that is pending already has its event waiting).
void DueHurriedTimers(int64_t now) {
  std::vector<std::pair<int, int>> hurried;
  {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.hurried.empty()) return;
    hurried.swap(q.hurried);
  }
  for (const auto& key : hurried) {
    auto it = g_timers.find(key);
    if (it != g_timers.end() && !it->second.pending) it->second.due = std::min(it->second.due, now);
  }
}

// Queues the timers that are due, earliest first; answers the next due time (INT64_MAX: none).
int64_t QueueDueTimers(int64_t now) {
  std::vector<std::pair<int64_t, std::pair<int, int>>> due;
  int64_t next = INT64_MAX;
  for (auto& [key, t] : g_timers) {
    if (t.due <= now) {
      if (!t.pending) due.push_back({t.due, key});
      t.due += t.period;
      if (t.due <= now) t.due = now + t.period;   // missed periods are not caught up
    }
    next = std::min(next, t.due);
  }
  std::sort(due.begin(), due.end());
  for (const auto& d : due) {
    g_timers[d.second].pending = true;
    UiEvent e;
    e.kind = Ev_Timer;
    e.window = d.second.first;
    e.menu = d.second.second;
    Detail::QueueEvent(std::move(e));
  }
  return next;
}

void RunToolkitOnce(int64_t waitMs) {
  if (waitMs >= 0 && waitMs < INT32_MAX) {
    if (!g_waitTimer) {
      g_waitTimer = new QTimer;
      g_waitTimer->setSingleShot(true);
      g_waitTimer->setTimerType(Qt::PreciseTimer);
    }
    g_waitTimer->start(static_cast<int>(waitMs));
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (g_waitTimer) g_waitTimer->stop();
}

// Wakes a toolkit wait of the GUI thread (at most one wake in flight).
void WakeToolkitWait() {
  if (Waker* w = g_waker.load()) {
    if (!w->inFlight.exchange(true)) QCoreApplication::postEvent(w, new QEvent(Waker::WakeType()));
  }
}

}  // namespace

namespace Detail {

void QueueEvent(UiEvent&& event) {
  Queue& q = TheQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.events.empty()) {
      UiEvent& last = q.events.back();
      const bool sameMove = event.kind == Ev_Gadget && event.type == TypeMouseMove &&
                            last.kind == Ev_Gadget && last.type == TypeMouseMove &&
                            last.gadget == event.gadget;
      const bool sameSize = event.kind == Ev_SizeWindow && last.kind == Ev_SizeWindow &&
                            last.window == event.window;
      if (sameMove || sameSize) {
        last = std::move(event);
        return;
      }
    }
    q.events.push_back(std::move(event));
  }
  q.wake.notify_one();
}

void ForgetWindowTimers(int window) {
  for (auto it = g_timers.begin(); it != g_timers.end();) {
    if (it->first.first == window)
      it = g_timers.erase(it);
    else
      ++it;
  }
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.events.erase(std::remove_if(q.events.begin(), q.events.end(),
                                [window](const UiEvent& e) { return e.kind == Ev_Timer && e.window == window; }),
                 q.events.end());
}

void SetEscapePressed() { g_escape.store(true); }

void InitEventWaker() {
  if (!g_waker.load()) g_waker.store(new Waker);
}

void DropEventWaker() {
  // Not deleted: a worker may have read the pointer just now and still post to it.
  g_waker.store(nullptr);
  delete g_waitTimer;
  g_waitTimer = nullptr;
}

}  // namespace Detail

int WaitWindowEvent(int timeoutMs) {
  const bool gui = HasGuiContext();
  const int64_t start = EventClockNow();
  const int64_t deadline = timeoutMs < 0 ? INT64_MAX : start + timeoutMs;
  // Input the toolkit already holds becomes events before anything is answered.
  if (gui) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  for (;;) {
    const int64_t now = EventClockNow();
    DueHurriedTimers(now);
    const int64_t nextTimer = QueueDueTimers(now);
    if (TakeEvent(g_current)) return g_current.kind;
    // A test clock never advances by itself: answer what is due now instead of sleeping.
    if (now >= deadline || g_clock) break;
    const int64_t wakeAt = std::min(deadline, nextTimer);
    const int64_t waitMs = wakeAt == INT64_MAX ? -1 : std::max<int64_t>(0, wakeAt - now);
    if (gui) {
      RunToolkitOnce(waitMs);
    } else {
      Queue& q = TheQueue();
      std::unique_lock<std::mutex> lock(q.mutex);
      auto ready = [&q] { return !q.events.empty() || !q.hurried.empty(); };
      if (waitMs < 0)
        q.wake.wait(lock, ready);
      else
        q.wake.wait_for(lock, std::chrono::milliseconds(waitMs), ready);
    }
  }
  g_current = UiEvent{};
  return Ev_None;
}

const UiEvent& CurrentEvent() { return g_current; }
int EventWindow() { return g_current.window; }
int EventGadget() { return g_current.gadget; }
int EventType() { return g_current.type; }
intptr_t EventData() { return g_current.data; }
int EventMenu() { return g_current.menu; }
int EventTimer() { return g_current.kind == Ev_Timer ? g_current.menu : 0; }

void PostEvent(int id, int window, int object, intptr_t data, int type) {
  UiEvent e;
  e.kind = id;
  e.window = window;
  e.gadget = object;
  e.data = data;
  e.type = type;
  Detail::QueueEvent(std::move(e));
  WakeToolkitWait();
}

bool AddWindowTimer(int window, int timer, int periodMs) {
  if (periodMs < 1 || !IsWindow(window)) return false;
  TimerRec& t = g_timers[{window, timer}];
  t.period = periodMs;
  t.due = EventClockNow() + periodMs;
  return true;
}

void RemoveWindowTimer(int window, int timer) {
  g_timers.erase({window, timer});
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.events.erase(std::remove_if(q.events.begin(), q.events.end(),
                                [&](const UiEvent& e) {
                                  return e.kind == Ev_Timer && e.window == window && e.menu == timer;
                                }),
                 q.events.end());
}

bool HasWindowTimer(int window, int timer) { return g_timers.count({window, timer}) != 0; }

void HurryWindowTimer(int window, int timer) {
  Queue& q = TheQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    const std::pair<int, int> key{window, timer};
    if (std::find(q.hurried.begin(), q.hurried.end(), key) != q.hurried.end()) return;  // on its way
    q.hurried.push_back(key);
  }
  q.wake.notify_one();
  WakeToolkitWait();
}

void ProcessPendingEvents() {
  if (!HasGuiContext()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

size_t PendingEventCount() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.events.size();
}

void DiscardWindowEvents(int window) {
  std::vector<UiEvent> dropped;
  {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    auto keep = std::stable_partition(q.events.begin(), q.events.end(),
                                      [window](const UiEvent& e) { return e.window != window; });
    dropped.assign(std::make_move_iterator(keep), std::make_move_iterator(q.events.end()));
    q.events.erase(keep, q.events.end());
  }
  for (const UiEvent& e : dropped) MarkTimerTaken(e);
}

bool EscapePressed() { return g_escape.load(); }
void ClearEscapePressed() { g_escape.store(false); }

void SetEventClockForTests(ClockFn clock) { g_clock = clock; }
int64_t EventClockNow() { return g_clock ? g_clock() : SteadyMs(); }

}  // namespace Ui
