// Inside the bridge: the context record, the engine's entry bookkeeping and the value helpers
// that the API files share. Only the bridge's own .cpp files include this (it pulls in jsapi.h).
//
// Debian's SpiderMonkey is a release build: DEBUG must never be defined where jsapi.h is read.
#pragma once

#ifdef DEBUG
#error "SpiderMonkey's release headers refuse DEBUG; do not define it in the script bridge"
#endif

#include <jsapi.h>
#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/JSON.h>
#include <js/Object.h>
#include <js/Promise.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <js/String.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "scripting/host/js_host.h"

// One script context. Fields above the rule are the record the rest of the program knows of
// (through accessors); those below are the bridge's own. Touched on the main thread only, except
// abortFlag.
struct JsHostContext {
  JSContext* cx = nullptr;      // the one engine context; also stands for the engine "runtime"
  void* hostHandle = nullptr;   // first argument of every host procedure
  QVCallbackTable* editorTable = nullptr;  // exactly one of the two tables is set
  std::atomic<int> abortFlag{0};           // 1 once an abort was requested; never cleared
  uint64_t startTick = 0;                  // ms; the time limit counts from here
  uint64_t timeLimit = 0;                  // ms; 0 = none
  uint64_t lastProgressTick = 0;           // ms
  DBBCallbackTable* dbbTable = nullptr;
  int evalDepth = 0;                       // evaluations of this context in progress
  // ---
  JS::PersistentRootedObject global;  // the context's global; its reserved slot 0 points here
  int activeCount = 0;                // engine entries of this context in progress (evals, calls)
  int stopReason = 0;                 // why the interrupt callback last stopped it (JsHostStop)
  uint64_t stoppedAtLimit = 0;        // ms: the limit of the last stop at the time limit
  bool stopPending = false;           // a nested evaluation was stopped: stop the outer one too
  bool doomed = false;                // destroyed while active: freed when the last entry ends
};

// The class of every context's global: reserved slot 0 holds the record.
extern const JSClass kJsHostGlobalClass;

// A stop at the time limit reads "InternalError: interrupted" as the others do; the callers tell
// it apart (JsHostTimeLimitStop) to say which limit it was.
enum JsHostStop { kJsHostStopNone = 0, kJsHostStopInterrupted = 1, kJsHostStopOutOfMemory = 2, kJsHostStopTimeLimit = 3 };

namespace JsHostEngine {

// The engine context, created on first use; null off the main thread or when it cannot start.
JSContext* Context();
// The engine context when it exists and this is its thread, else null.
JSContext* ContextIfOnThread();
uint64_t Now();
// Asks the engine for an interrupt poll as soon as possible (any thread).
void RequestInterrupt();

enum EntryKind { kEntryEval, kEntryExporter, kEntryOther };

// Brackets every entry into script code for a context: the interrupt callback looks at the
// innermost one, and the watchdog runs while any is open.
class ActiveScope {
 public:
  ActiveScope(JsHostContext* context, EntryKind kind);
  ~ActiveScope();
  ActiveScope(const ActiveScope&) = delete;
  ActiveScope& operator=(const ActiveScope&) = delete;
};

// Frees a context that was destroyed while active, once nothing runs in it any more.
void Track(JsHostContext* context);
void ReleaseIfDoomed(JsHostContext* context);
void FreeContextNow(JsHostContext* context);

}  // namespace JsHostEngine

namespace JsHostJs {

// The record of the realm a native function belongs to (null when there is none).
JsHostContext* RecordOf(const JS::CallArgs& args);
JsHostContext* RecordOfGlobal(JSObject* global);

// Throws an error of the class (JSEXN_TYPEERR, JSEXN_RANGEERR, ...) with the message; answers
// false so that a native can `return Throw(...)`.
bool Throw(JSContext* cx, JSExnType type, const std::string& message);
bool ThrowUnbound(JSContext* cx);

// Conversions; each answers false with the engine's exception pending (or an uncatchable stop).
bool ToInt64(JSContext* cx, JS::HandleValue value, int64_t* out);  // cut fractions, NaN -> 0, saturate
bool ToUtf8(JSContext* cx, JS::HandleValue value, std::string* out);
bool StringToUtf8(JSContext* cx, JSString* string, std::string* out);
JSString* NewString(JSContext* cx, std::string_view utf8);  // ill-formed bytes become U+FFFD
JSString* NewStringOrEmpty(JSContext* cx, const char* utf8);
// JSON.stringify of the value; *produced is false when it yields undefined (then *out is empty).
bool Stringify(JSContext* cx, JS::HandleValue value, std::string* out, bool* produced);
bool ParseJson(JSContext* cx, std::string_view utf8, JS::MutableHandleValue out);
// ParseJson for an answer that is usually an array of records (one key order, string values):
// such text is built into objects directly, any other text goes to ParseJson.
bool ParseRecordsJson(JSContext* cx, std::string_view utf8, JS::MutableHandleValue out);

// The text of a thrown value ("Name: message" for errors); false when it has none.
bool ExceptionText(JSContext* cx, JS::HandleValue exception, std::string* out);
// After a failed call: true when an exception is pending (a catchable failure), false for an
// uncatchable stop.
inline bool HasPendingException(JSContext* cx) { return JS_IsExceptionPending(cx); }
// Clears a catchable exception so a member can fall back; answers false for an uncatchable stop,
// which the member must pass on by returning false.
bool SwallowException(JSContext* cx);

void CopyToBuffer(char* out, size_t outSize, std::string_view text);
std::string JsonQuote(std::string_view utf8);
// At most maxBytes bytes, never ending inside a UTF-8 sequence.
std::string CutUtf8(std::string_view text, size_t maxBytes);
std::string FormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

JSFunction* DefineFunction(JSContext* cx, JS::HandleObject object, const char* name, JSNative native,
                           unsigned argCount);

// One native member of an API object.
struct ApiFunction {
  const char* name;
  JSNative native;
  unsigned argCount;
};
// A new plain object with the functions, set on the global under `name` (*out receives it).
bool DefineApiObject(JSContext* cx, JS::HandleObject global, const char* name, const ApiFunction* functions,
                     size_t count, JS::MutableHandleObject out);

// What every native member of a host API starts from: its arguments, its context record and the
// context's host table (`table` is null when the context has none, so a member can answer
// "Unbound host").
template <class Table, Table* JsHostContext::*TableOfContext>
struct MemberCall {
  JSContext* cx;
  JS::CallArgs args;
  JsHostContext* context;
  Table* table;

  MemberCall(JSContext* cx, unsigned argc, JS::Value* vp)
      : cx(cx), args(JS::CallArgsFromVp(argc, vp)), context(RecordOf(args)),
        table(context ? context->*TableOfContext : nullptr) {}
  void* host() const { return context->hostHandle; }
  bool given(unsigned i) const { return args.length() > i; }
  bool ReturnNumber(int64_t value) {
    args.rval().setNumber(static_cast<double>(value));
    return true;
  }
  // The argument as text, or `fallback` when it was not passed.
  bool TextOr(unsigned i, const char* fallback, std::string* out) {
    if (!given(i)) {
      *out = fallback;
      return true;
    }
    return ToUtf8(cx, args[i], out);
  }
};

// A text a box shows crosses the bridge NUL-terminated: a NUL inside would cut it there without a
// word, so it shows as the visible symbol for NUL (U+2400) instead.
inline void ShowNulsOf(std::string* text) {
  for (size_t at = text->find('\0'); at != std::string::npos; at = text->find('\0', at + 3))
    text->replace(at, 1, "\xE2\x90\x80");
}

// app.showMessage(message, title) and app.confirm(message, title), the same in both kinds of
// context: the script gives (message, title), the host table gets (title, message).
template <class Member>
bool AppShowMessageNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->showMessage) return ThrowUnbound(cx);
  std::string title, message;
  if (!m.TextOr(0, "", &message) || !m.TextOr(1, "Message", &title)) return false;
  ShowNulsOf(&message);
  ShowNulsOf(&title);
  m.table->showMessage(m.host(), title.c_str(), message.c_str());
  m.args.rval().setUndefined();
  return true;
}
template <class Member>
bool AppConfirmNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->confirm) return ThrowUnbound(cx);
  std::string title, message;
  if (!m.TextOr(0, "", &message) || !m.TextOr(1, "Confirm", &title)) return false;
  ShowNulsOf(&message);
  ShowNulsOf(&title);
  m.args.rval().setBoolean(m.table->confirm(m.host(), title.c_str(), message.c_str()) != 0);
  return true;
}

}  // namespace JsHostJs

// Wraps the buffer-allocating constructors of a new global so that one allocation larger than the
// run's memory budget throws a RangeError at the call (js_host_allocation_guard.cpp).
bool JsHostGuardLargeAllocations(JSContext* cx, JS::HandleObject global);
// The API objects of the two kinds of context, attached to a new global.
bool JsHostDefineEditorApi(JSContext* cx, JS::HandleObject global);
bool JsHostDefineDbbApi(JSContext* cx, JS::HandleObject global);
// plugin.registerExporter, and the release of one context's exporter slots.
bool JsHostRegisterExporterNative(JSContext* cx, unsigned argc, JS::Value* vp);
void JsHostReleaseExportersOf(JsHostContext* context);
// dbb_debug.step, shared by both kinds of context.
bool JsHostDebugStepNative(JSContext* cx, unsigned argc, JS::Value* vp);
