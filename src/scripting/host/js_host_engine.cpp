// The engine context, its watchdog and the interrupt callback.
//
// SpiderMonkey is started once per process (JS_Init) and gets one JSContext on the main thread.
// Ending the engine destroys that context; the process-wide state goes only at exit (JS_ShutDown:
// JS_Init may not run twice), so a later run in the same process can have a context again.
// The engine runs its interrupt callback only when asked, so a watchdog thread asks every
// watchdogIntervalMs while any script entry is open (ActiveScope); the callback itself runs on
// the main thread, in the middle of the script. Returning false from it with no exception pending
// is an uncatchable stop: finally blocks do not run and the outermost call answers false.
//
// The job queue drops every promise job. A queue that is never drained would grow for the life
// of the process and keep the globals of finished scripts alive.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/work/main_thread_calls.h"
#include "platform/os/process/process_memory.h"
#include "scripting/host/js_host_exporters.h"
#include "scripting/host/js_host_helper_threads.h"
#include "scripting/host/js_host_internal.h"
#include "scripting/host/js_host_selfhosted.h"

namespace {

class DroppingJobQueue : public JS::JobQueue {
 public:
  JSObject* getIncumbentGlobal(JSContext* cx) override { return JS::CurrentGlobalOrNull(cx); }
  bool enqueuePromiseJob(JSContext*, JS::HandleObject, JS::HandleObject, JS::HandleObject,
                         JS::HandleObject) override {
    return true;  // dropped: promise reactions never run
  }
  void runJobs(JSContext*) override {}
  bool empty() const override { return true; }

 private:
  class Saved : public SavedJobQueue {};
  js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext*) override { return js::MakeUnique<Saved>(); }
};

struct Entry {
  JsHostContext* context;
  JsHostEngine::EntryKind kind;
};

struct Engine {
  // Published last when the engine starts; workers read both to learn they are not its thread.
  std::atomic<JSContext*> cx{nullptr};
  std::atomic<std::thread::id> owner{std::thread::id()};
  bool failed = false;
  bool ended = false;
  bool initialized = false;  // JS_Init ran (once per process)
  DroppingJobQueue jobs;
  std::vector<Entry> active;  // innermost last
  std::vector<JsHostContext*> live;  // every context not yet freed
  uint64_t lastPumpTick = 0;
  // The GC heap and the process's resident memory when the outermost entry began (-1: not
  // measured). A run is bounded by how far each grew since its start, so the memory another
  // context kept from before does not count against it; the resident set also counts what lives
  // outside the GC heap (typed arrays, string characters).
  int64_t entryHeap = -1;
  int64_t entryResident = -1;

  std::mutex watchMutex;
  std::condition_variable watchWake;
  int armed = 0;  // open entries; the watchdog ticks while above 0
  bool quit = false;
  std::thread watchdog;
};

// Leaked on purpose: the watchdog may still wait on it while static destructors run.
Engine& E() {
  static Engine* engine = new Engine();
  return *engine;
}

JsHostParams g_params;
std::atomic<int> g_watchdogMs{10};
std::atomic<void (*)()> g_pump{nullptr};
std::atomic<bool (*)()> g_escPressed{nullptr};
std::atomic<void (*)()> g_clearEsc{nullptr};

// Takes an Esc press: true once per press.
bool TakeEsc() {
  bool (*pressed)() = g_escPressed.load();
  void (*clear)() = g_clearEsc.load();
  if (!pressed || !clear || !pressed()) return false;
  clear();
  return true;
}
std::atomic<uint64_t (*)()> g_tick{nullptr};

uint64_t SteadyTick() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t ClampToUint32(uint64_t value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value); }

size_t DefaultStackQuota() {
  rlimit limit{};
  uint64_t stack = 8ull << 20;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < stack)
    stack = limit.rlim_cur;
  // Leave room for the host procedures and the engine's own frames below the quota.
  uint64_t quota = stack > (2ull << 20) ? stack - (1ull << 20) : stack / 2;
  return static_cast<size_t>(quota);
}

void WatchdogMain(Engine* engine) {
  std::unique_lock<std::mutex> lock(engine->watchMutex);
  while (!engine->quit) {
    if (engine->armed <= 0) {
      engine->watchWake.wait(lock);
      continue;
    }
    engine->watchWake.wait_for(lock, std::chrono::milliseconds(g_watchdogMs.load()));
    if (engine->armed > 0 && !engine->quit) JS_RequestInterruptCallback(engine->cx);
  }
}

// How far the GC heap or the resident set (the larger) grew since the outermost entry began.
int64_t MemoryGrowth(const Engine& engine, JSContext* cx) {
  const int64_t heap = int64_t(JS_GetGCParameter(cx, JSGC_BYTES)) - std::max<int64_t>(engine.entryHeap, 0);
  if (!Platform_Process::ResidentSetIsMeaningful() || engine.entryResident < 0) return heap;
  const int64_t now = Platform_Process::GetProcessMemoryUsage();
  return std::max(heap, now < 0 ? 0 : now - engine.entryResident);
}

bool StopWith(JsHostContext* context, int reason) {
  context->stopReason = reason;
  return false;
}

bool InterruptCallback(JSContext* cx) {
  Engine& engine = E();
  if (engine.active.empty()) return true;
  const Entry entry = engine.active.back();
  JsHostContext* context = entry.context;
  if (!context) return true;
  // Calls queued by workers wait until the script returns: running them here would re-enter
  // the engine from inside the script.
  MainThreadCalls::ServiceBlock noService;

  if (context->abortFlag.load() != 0) return StopWith(context, kJsHostStopInterrupted);
  {
    if (TakeEsc()) {
      // Esc latches the abort flag of a script run; a plugin's exporter call is stopped without
      // it, so that canceling one export does not disable the plugin's exporters until reload.
      if (entry.kind != JsHostEngine::kEntryExporter) context->abortFlag.store(1);
      return StopWith(context, kJsHostStopInterrupted);
    }
  }
  uint64_t now = JsHostEngine::Now();
  if (context->timeLimit > 0 && now > context->startTick && now - context->startTick > context->timeLimit) {
    context->stoppedAtLimit = context->timeLimit;
    return StopWith(context, kJsHostStopTimeLimit);
  }
  if (MemoryGrowth(engine, cx) > int64_t(g_params.softMemoryLimit)) {
    // Over the limit may be garbage: collect once, and stop only when the live memory is too big.
    JS_GC(cx);
    if (MemoryGrowth(engine, cx) > int64_t(g_params.softMemoryLimit)) return StopWith(context, kJsHostStopOutOfMemory);
  }

  if (void (*pump)() = g_pump.load()) {
    if (now - engine.lastPumpTick >= g_params.pumpIntervalMs || now < engine.lastPumpTick) {
      engine.lastPumpTick = now;
      pump();
    }
  }
  bool progressDue = now >= context->lastProgressTick &&
                     now - context->lastProgressTick >= g_params.progressIntervalMs;
  if (progressDue && context->editorTable && context->editorTable->scriptProgress) {
    uint64_t since = now - context->lastProgressTick;
    context->lastProgressTick = now;
    context->editorTable->scriptProgress(context->editorTable, context, since);
  } else if (progressDue && context->dbbTable && context->dbbTable->progress) {
    uint64_t since = now - context->lastProgressTick;
    context->lastProgressTick = now;
    context->dbbTable->progress(context->dbbTable, context, since);
  }
  // A host procedure may have asked for an abort meanwhile.
  if (context->abortFlag.load() != 0) return StopWith(context, kJsHostStopInterrupted);
  return true;
}

// The engine's static state does not survive being torn down by static destructors while the
// engine still runs, so the engine ends itself at exit (when the exiting thread is its own).
void ShutdownAtExit() {
  JsHostShutdownEngine();
  Engine& engine = E();
  if (engine.initialized && !engine.cx) {
    engine.initialized = false;
    JS_ShutDown();
  }
}

JSContext* NewContext(Engine& engine) {
  JSContext* cx = JS_NewContext(ClampToUint32(g_params.softMemoryLimit * 2));
  if (!cx) return nullptr;
  JS::SetJobQueue(cx, &engine.jobs);
  size_t quota = g_params.nativeStackQuota ? g_params.nativeStackQuota : DefaultStackQuota();
  JS_SetNativeStackQuota(cx, quota);
  return cx;
}

// The engine's process-wide state (JS_Init), once.
bool InitProcess(Engine& engine) {
  if (engine.initialized) return true;
  if (!JS_Init()) return false;
  engine.initialized = true;
  std::atexit(ShutdownAtExit);
  JsHostHelperThreads::Install();
  JsHostSelfHosted::PrepareProcess();
  return true;
}

bool StartEngine(Engine& engine) {
  if (!InitProcess(engine)) return false;
  JSContext* cx = NewContext(engine);
  if (!cx) return false;
  JsHostSelfHosted::Outcome built = JsHostSelfHosted::Init(cx);
  if (built == JsHostSelfHosted::kRefused) {
    JS_DestroyContext(cx);
    cx = NewContext(engine);
    built = cx ? JsHostSelfHosted::CompileAndKeep(cx) : JsHostSelfHosted::kFailed;
  }
  if (built != JsHostSelfHosted::kInitialized) {
    if (cx) JS_DestroyContext(cx);
    return false;
  }
  JS_SetGCParameter(cx, JSGC_MAX_BYTES, ClampToUint32(g_params.softMemoryLimit * 2));
  JS_AddInterruptCallback(cx, InterruptCallback);
  engine.owner = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> lock(engine.watchMutex);
    engine.cx = cx;
    engine.quit = false;
  }
  engine.watchdog = std::thread(WatchdogMain, &engine);
  return true;
}

}  // namespace

namespace JsHostEngine {

JSContext* Context() {
  Engine& engine = E();
  if (JSContext* cx = engine.cx.load()) return engine.owner.load() == std::this_thread::get_id() ? cx : nullptr;
  if (engine.failed || engine.ended) return nullptr;
  // The engine lives on the main thread; the thread that starts it becomes the main thread when
  // start-up has not named one.
  if (MainThreadCalls::HasMainThread() && !MainThreadCalls::IsMainThread()) return nullptr;
  if (!StartEngine(engine)) {
    engine.failed = true;  // JS_Init may not run twice
    return nullptr;
  }
  if (!MainThreadCalls::HasMainThread()) MainThreadCalls::SetMainThread();
  return engine.cx.load();
}

JSContext* ContextIfOnThread() {
  Engine& engine = E();
  if (!engine.cx || engine.owner != std::this_thread::get_id()) return nullptr;
  return engine.cx.load();
}

void RequestInterrupt() {
  Engine& engine = E();
  std::lock_guard<std::mutex> lock(engine.watchMutex);
  if (engine.cx && !engine.quit) JS_RequestInterruptCallback(engine.cx);
}

uint64_t Now() {
  uint64_t (*tick)() = g_tick.load();
  return tick ? tick() : SteadyTick();
}

ActiveScope::ActiveScope(JsHostContext* context, EntryKind kind) {
  Engine& engine = E();
  if (engine.active.empty()) {
    // An Esc pressed before this script started is not meant for it.
    if (void (*clear)() = g_clearEsc.load()) clear();
    engine.entryHeap = engine.cx ? int64_t(JS_GetGCParameter(engine.cx, JSGC_BYTES)) : -1;
    // The hard limit keeps its distance above what the run starts with, so a run that begins
    // with other contexts' memory still reaches its soft limit (a clean stop) before the hard one.
    if (engine.cx)
      JS_SetGCParameter(engine.cx, JSGC_MAX_BYTES,
                        ClampToUint32(uint64_t(engine.entryHeap) + g_params.softMemoryLimit * 2));
    engine.entryResident = Platform_Process::GetProcessMemoryUsage();
  }
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(engine.watchMutex);
    first = engine.armed++ == 0;
  }
  // Only the first open entry wakes the watchdog: while one is open it ticks on its own, and a
  // wake for every nested entry (an exporter row) would poll the script once per row.
  if (first) engine.watchWake.notify_all();
  engine.active.push_back({context, kind});
  if (context) ++context->activeCount;
}

ActiveScope::~ActiveScope() {
  Engine& engine = E();
  Entry entry = engine.active.back();
  engine.active.pop_back();
  if (entry.context) --entry.context->activeCount;
  std::lock_guard<std::mutex> lock(engine.watchMutex);
  --engine.armed;
}

void Track(JsHostContext* context) { E().live.push_back(context); }

void FreeContextNow(JsHostContext* context) {
  std::vector<JsHostContext*>& live = E().live;
  for (auto it = live.begin(); it != live.end(); ++it) {
    if (*it == context) {
      live.erase(it);
      break;
    }
  }
  JsHostReleaseExportersOf(context);
  if (context->global) {
    JS_SetReservedSlot(context->global, 0, JS::UndefinedValue());
    context->global.reset();
  }
  JSContext* cx = context->cx;
  delete context;
  if (cx && E().cx) JS_MaybeGC(cx);
}

void ReleaseIfDoomed(JsHostContext* context) {
  if (context && context->doomed && context->activeCount == 0 && context->evalDepth == 0)
    FreeContextNow(context);
}

}  // namespace JsHostEngine

void JsHostSetEventPump(void (*pump)()) { g_pump.store(pump); }
void JsHostSetEscFlag(bool (*escPressed)(), void (*clearEsc)()) {
  g_escPressed.store(escPressed);
  g_clearEsc.store(clearEsc);
}
void JsHostSetTickSource(uint64_t (*tick)()) { g_tick.store(tick); }
uint64_t JsHostTickNow() { return JsHostEngine::Now(); }

JsHostParams JsHostGetParams() { return g_params; }

void JsHostSetParams(const JsHostParams& params) {
  g_params = params;
  if (g_params.watchdogIntervalMs < 1) g_params.watchdogIntervalMs = 1;
  if (g_params.softMemoryLimit < (1ull << 20)) g_params.softMemoryLimit = 1ull << 20;
  if (g_params.exporterResultLimit < 1) g_params.exporterResultLimit = 1;
  g_watchdogMs.store(g_params.watchdogIntervalMs);
  if (JSContext* cx = JsHostEngine::ContextIfOnThread())
    JS_SetGCParameter(cx, JSGC_MAX_BYTES, ClampToUint32(g_params.softMemoryLimit * 2));
}

void JsHostShutdownEngine() {
  Engine& engine = E();
  if (!engine.cx || engine.owner != std::this_thread::get_id() || !engine.active.empty()) return;
  {
    std::lock_guard<std::mutex> lock(engine.watchMutex);
    engine.quit = true;
  }
  engine.watchWake.notify_all();
  if (engine.watchdog.joinable()) engine.watchdog.join();
  JsHostFreeExporters();
  // Records outlive the engine until their owners destroy them; their roots may not.
  for (JsHostContext* context : engine.live) {
    context->global.reset();
    context->cx = nullptr;
  }
  JSContext* cx = engine.cx;
  {
    std::lock_guard<std::mutex> lock(engine.watchMutex);
    engine.cx = nullptr;
  }
  JS_DestroyContext(cx);
  engine.ended = true;
}

void JsHostInitEngineProcessEarly() {
  Engine& engine = E();
  if (engine.initialized || engine.failed) return;
  // The engine's start measures the process's age (for its telemetry, which nothing here reads)
  // by starting a thread and reading its start time from /proc, unless told the process was
  // restarted. Changing the environment is safe only while no other thread runs.
  const bool restartSet = std::getenv("MOZ_APP_RESTART") != nullptr;
  if (!restartSet) ::setenv("MOZ_APP_RESTART", "1", 0);
  if (!InitProcess(engine)) engine.failed = true;  // JS_Init may not run twice
  if (!restartSet) ::unsetenv("MOZ_APP_RESTART");
}

void JsHostAllowEngineRestartForTests() {
  Engine& engine = E();
  if (!engine.cx) engine.ended = false;
}

const char* JsHostEngineVersion() { return JS_GetImplementationVersion(); }
