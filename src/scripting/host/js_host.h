// The script host bridge: the only code that touches the JavaScript engine (SpiderMonkey).
//
// The rest of the program sees a flat interface: opaque context records, UTF-8 texts ending in
// a NUL byte, 64-bit integers and caller-supplied buffers. No engine value crosses it. A script
// reaches the program only through the host tables of js_host_tables.h.
//
// Engine model: one engine context (JSContext) for the whole process, created on first use on
// the main thread; every script context is a global object (its own realm) in it, with its
// record in a reserved slot of the global. So several script contexts live at once (one per
// plugin, a script run, DB Builder contexts), and all of them run on the main thread, one at a
// time. Everything here except JsHostRequestAbort, the exporter calls and the probes must be
// called on that thread; elsewhere it answers its failure value.
//
// Interrupts: while a script runs, a watchdog thread asks the engine to call the interrupt
// callback every few milliseconds. The callback stops the script (an uncatchable stop reported
// as "InternalError: interrupted") on an abort request, on Esc, at the time limit, and over the
// soft memory limit ("InternalError: out of memory"); it calls the event pump and the progress
// slot of the context's table at most every 20 ms. Promise jobs never run: the job queue drops
// them, so `then` callbacks and code after an `await` never execute.
//
// Buffers: a text copied into a caller's buffer is cut to size - 1 bytes and ends in a NUL byte;
// nothing is written when the buffer is null or its size is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scripting/host/js_host_tables.h"

struct JsHostContext;

// New context with the editor API (document, selection, csv, log, app, fs, plugin, dbb_debug)
// or the DB Builder API (db, app, globals, record, form, dbb_debug); null when the engine or the
// context cannot be created.
JsHostContext* JsHostCreateEditorContext(void* hostHandle, QVCallbackTable* table);
JsHostContext* JsHostCreateDbbContext(void* hostHandle, DBBCallbackTable* table);
// Releases the context's exporter slots, then the context. Null allowed. A context destroyed
// while it runs (from inside one of its own host calls) goes when its outermost call returns.
void JsHostDestroyContext(JsHostContext* context);

// Sets the abort flag (any thread): the running script stops at the next interrupt poll, and so
// does every later evaluation of this context.
void JsHostRequestAbort(JsHostContext* context);
// Stores the limit (0 = none) and restarts the clock.
void JsHostSetTimeLimit(JsHostContext* context, uint64_t milliseconds);
void JsHostPauseClock(JsHostContext* context, uint64_t* elapsedMs, uint64_t* timeLimitMs);
void JsHostResumeClock(JsHostContext* context, uint64_t elapsedMs, uint64_t timeLimitMs);

// Evaluates global code named "<script>". 0 completed (the completion value as text in the
// buffer), 1 an exception or a stop (its text, "Name: message"), -1 a missing record or source
// (buffer untouched). Inside a host call of the same context (a nested evaluation) an exception
// is thrown on into the outer script as well.
int JsHostEval(JsHostContext* context, const char* source, char* out, size_t outSize);

// The global variables whose names begin with "$" but not "$$", as one JSON object.
// 0 done; -1 missing argument or size 0 (buffer untouched); -1 with an emptied buffer when
// serialising failed.
int JsHostDumpGlobalsJson(JsHostContext* context, char* out, size_t outSize);
// The text of one global variable. 0 done; -1 with an emptied buffer when it is undefined; -1
// when an argument is missing or the size is 0 (buffer untouched).
int JsHostGetGlobalText(JsHostContext* context, const char* name, char* out, size_t outSize);

// Late-bound procedures of the runtime. The pump keeps the windows alive while a script runs (it
// is also how the runtime gets to see an Esc press); the Esc flag is set by the runtime when Esc
// is pressed (any thread), and the bridge clears it when an outermost script starts and when it
// takes it. RegisterJsHostCallbacks hands over the runtime's own; tests hand over theirs.
void JsHostSetEventPump(void (*pump)());
void JsHostSetEscFlag(bool (*escPressed)(), void (*clearEsc)());
// The millisecond clock of time limits and progress calls (tests set their own).
void JsHostSetTickSource(uint64_t (*tick)());
uint64_t JsHostTickNow();

// Engine parameters; changes apply to the engine at once.
struct JsHostParams {
  int watchdogIntervalMs = 10;        // how often a running script is asked to check in
  uint64_t pumpIntervalMs = 20;       // least time between two event pumps
  uint64_t progressIntervalMs = 20;   // least time between two progress calls
  // GC heap bytes (the hard limit is twice this); also how far the resident set may grow during one
  // run, which counts what lives outside the heap (typed arrays, string characters).
  uint64_t softMemoryLimit = 512ull << 20;
  size_t nativeStackQuota = 0;        // bytes, read when the engine starts; 0 = from the stack limit
  uint64_t exporterBatchMs = 10;      // main-thread time of one batch of exporter rows
  // Time limit of one batch of exporter rows (0 = none): a serializeRow that never returns fails
  // its export with "InternalError: interrupted" instead of hanging it.
  uint64_t exporterTimeLimitMs = 10000;
  size_t exporterResultLimit = 65535; // bytes kept of one exporter result (batched calls)
};
JsHostParams JsHostGetParams();
void JsHostSetParams(const JsHostParams& params);

// A full, shrinking collection at once (the engine's thread; elsewhere nothing): what a destroyed
// context held goes back to the system, e.g. after a plugin that allocated without end.
void JsHostCollectGarbage();

// The engine's process-wide start, ahead of the first script, for a program that knows it will
// run one: called while the program has no other thread yet (it sets and clears a variable of
// the environment for the engine to read). Later calls, and calls after the engine started,
// do nothing.
void JsHostInitEngineProcessEarly();
// Ends the engine (program exit): stops the watchdog and frees the engine context. Contexts
// still alive must not be used afterwards, and the engine does not start again by itself.
void JsHostShutdownEngine();
// Lets the next use start a fresh engine context after JsHostShutdownEngine: a test that ran the
// whole program's shutdown leaves the engine usable for the tests after it.
void JsHostAllowEngineRestartForTests();
// The engine's own version text ("JavaScript-C102.x"), asked of the library without starting it.
const char* JsHostEngineVersion();

// The context's host handle and abort flag (for the host's own bookkeeping and tests).
void* JsHostGetHostHandle(JsHostContext* context);
// Hands a context made ahead of its use (with a null handle) to the run that takes it.
void JsHostSetHostHandle(JsHostContext* context, void* hostHandle);
// 1 while the context can evaluate on this thread (the engine was not shut down under it).
int JsHostContextUsable(JsHostContext* context);
int JsHostAbortRequested(JsHostContext* context);
// The time limit (ms) that stopped the context's last evaluation; 0 when it ended otherwise
// (a value, an exception, Esc, an abort request, the memory limit).
uint64_t JsHostTimeLimitStop(JsHostContext* context);
// What the callers add to "InternalError: interrupted" after a stop at a limit: "The script was
// stopped: it ran longer than the 10-second limit." ("300-millisecond" for a limit that is no
// whole number of seconds). An exporter call stopped at its batch limit says it itself.
std::string JsHostTimeLimitSentence(uint64_t limitMs);
