// The background-operation token; see background_op.h.
#include "core/work/background_op.h"

#include <chrono>

namespace {

// Keeps the token, kind and cancel flag of the active tab's running operation, and times how long
// a cancel takes to end it. Beginning draws a new token, which makes earlier ones stale; a cancel
// request sets the flag and starts the timing; ending records the time and returns the tab to
// idle. One measurement runs at a time, held with its history in plain globals without a lock.
struct LatencyMeasurement {
  int kind = 0;
  int64_t token = 0;
  int64_t startMs = 0;  // 0 = none running
};

LatencyMeasurement g_measurement;
std::vector<int64_t> g_latencies;

}  // namespace

int64_t SystemElapsedMs() {
  using namespace std::chrono;
  // Set on the first call, so time counts from there and that call gives about 1. The steady clock
  // does not jump when the system time is changed.
  static const steady_clock::time_point start = steady_clock::now();
  // Never 0, so that 0 can mean "no time recorded".
  return duration_cast<milliseconds>(steady_clock::now() - start).count() + 1;
}

int64_t BeginBackgroundOp(int kind) {
  G_RunningBackgroundKind.store(kind);
  TabContext* tab = G_ActiveTab;
  // Without a tab there is no counter: each operation gets token 1, and only the mirrored kind
  // tells operations apart.
  if (!tab) return 1;
  int64_t next = tab->tokenCounter.load() + 1;
  if (next < 1) next = 1;
  tab->tokenCounter.store(next);
  // Drops a measurement left by the previous operation, so it is not recorded for this one.
  g_measurement = {};
  tab->runningKind.store(kind);
  tab->cancelRequested.store(0);
  tab->cancelTimeMs = 0;
  return next;
}

int IsBackgroundOpStale(int64_t token) {
  const TabContext* tab = G_ActiveTab;
  if (!tab || token < 1) return 0;
  if (token != tab->tokenCounter.load()) return 1;
  return tab->cancelRequested.load() ? 1 : 0;
}

int IsBackgroundOpKind(int64_t kind, int64_t token) {
  bool honourCancel = false;
  // The one-argument form: (7, -1) asks whether Find in Files with token 7 still runs uncancelled.
  if (token < 0) {
    token = kind;
    kind = kOpFindInFiles;
    honourCancel = true;
  }
  if (kind < 1 || token < 1) return 0;
  const TabContext* tab = G_ActiveTab;
  if (!tab) return G_RunningBackgroundKind.load() == kind ? 1 : 0;
  if (tab->runningKind.load() != kind || tab->tokenCounter.load() != token) return 0;
  if (honourCancel && tab->cancelRequested.load()) return 0;
  return 1;
}

int IsBackgroundOpStillCurrent(int kind, int64_t token) {
  return IsBackgroundOpKind(kind, token) && !IsBackgroundOpStale(token) ? 1 : 0;
}

int EndBackgroundOp(int64_t token) {
  TabContext* tab = G_ActiveTab;
  // A token of 0 or less skips this test and ends whatever is running.
  if (tab && token > 0 && token != tab->tokenCounter.load()) return 1;  // another operation owns the tab
  if (tab) {
    // Must come before the kind is cleared, since the measurement is matched by kind and token.
    RecordCancelLatency(tab->runningKind.load(), token > 0 ? token : tab->tokenCounter.load());
    tab->runningKind.store(kOpNone);
    tab->cancelRequested.store(0);
    tab->cancelTimeMs = 0;
  }
  G_RunningBackgroundKind.store(kOpNone);
  return 0;
}

int IsBackgroundOpRunning() {
  if (const TabContext* tab = G_ActiveTab) G_RunningBackgroundKind.store(tab->runningKind.load());
  return G_RunningBackgroundKind.load() != kOpNone ? 1 : 0;
}

int ClearBackgroundOpState() {
  // Only the latency figures go; the tab's token, kind and cancel flag stay.
  g_latencies.clear();
  g_measurement = {};
  return 0;
}

void StartCancelLatencyMeasurement(int kind, int64_t token) {
  // A repeated cancel of the same operation keeps the first start time.
  if (g_measurement.startMs != 0 && g_measurement.kind == kind && g_measurement.token == token) return;
  g_measurement = {kind, token, G_ElapsedMsClock()};
}

int RecordCancelLatency(int kind, int64_t token) {
  if (kind < 1 || token < 1) return 1;
  if (g_measurement.startMs == 0) return 0;
  if (g_measurement.kind != kind || g_measurement.token != token) return 1;
  int64_t elapsed = G_ElapsedMsClock() - g_measurement.startMs;
  // The clock is replaceable and may run backwards.
  if (elapsed < 0) elapsed = 0;
  // At 256 entries the oldest makes room for the new one.
  if (g_latencies.size() >= kMaxCancelLatencies) g_latencies.erase(g_latencies.begin());
  g_latencies.push_back(elapsed);
  g_measurement = {};
  return 0;
}

const std::vector<int64_t>& CancelLatencies() { return g_latencies; }

void RequestBackgroundCancel(int64_t token) {
  TabContext* tab = G_ActiveTab;
  if (!tab) return;
  tab->cancelRequested.store(1);
  // Further requests keep the time of the first, until the operation ends or a new one begins.
  if (tab->cancelTimeMs == 0) tab->cancelTimeMs = G_ElapsedMsClock();
  StartCancelLatencyMeasurement(tab->runningKind.load(), token);
}

int ResetAsyncProgressState() {
  G_AsyncProgressProbe = {};
  return 0;
}

int UpdateAsyncProgress(int64_t kind, int64_t done, int64_t total) {
  ++G_AsyncProgressProbe.calls;
  G_AsyncProgressProbe.kind = kind;
  G_AsyncProgressProbe.done = done;
  G_AsyncProgressProbe.total = total;
  return 0;
}
