// Script contexts: creation and destruction, evaluation, the clock, and reading globals.
//
// A context is a global object with the standard built-ins and the API objects of its kind, and
// nothing else: no console, no module loader. Its record sits in reserved slot 0 of the global
// (as a private value), which is how a native function finds its record.
#include <cstring>

#include "core/text/text_utf.h"
#include "jsfriendapi.h"
#include "scripting/host/js_host_internal.h"

// Builds a script context around a fresh global, runs source in it, and turns completion values
// and failures into UTF-8 text for the caller's buffer. An evaluation, a dump or a read of a
// global starts with the thread check, enters the context's realm, and holds an ActiveScope while
// script code may run. Destroying a context in use just marks it doomed, so these three calls end
// with ReleaseIfDoomed. A failed engine call with no pending exception counts as a stop;
// stopReason then picks the text, and stopPending carries the stop out to an enclosing script.
const JSClass kJsHostGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS_WITH_SLOTS(1), &JS::DefaultGlobalClassOps,
                                    nullptr, nullptr, nullptr};

namespace {

// The caller passes exactly one non-null table, and that choice decides which API the global gets.
// On failure the result is null, with the record deleted and no exception left pending.
JsHostContext* CreateContext(void* hostHandle, QVCallbackTable* editorTable, DBBCallbackTable* dbbTable) {
  JSContext* cx = JsHostEngine::Context();
  if (!cx) return nullptr;
  auto* context = new (std::nothrow) JsHostContext();
  if (!context) return nullptr;
  context->cx = cx;
  context->hostHandle = hostHandle;
  context->editorTable = editorTable;
  context->dbbTable = dbbTable;
  uint64_t now = JsHostEngine::Now();
  context->startTick = now;
  context->lastProgressTick = now;

  JS::RealmOptions options;
  JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kJsHostGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) {
    JS_ClearPendingException(cx);
    delete context;
    return nullptr;
  }
  bool ok;
  {
    JSAutoRealm realm(cx, global);
    JS_SetReservedSlot(global, 0, JS::PrivateValue(context));
    // The standard classes are made as a script first names them (the global class resolves
    // them), not all at once: a short script names few of them, and all took a tenth of its run.
    ok = JsHostGuardLargeAllocations(cx, global) &&
         (editorTable ? JsHostDefineEditorApi(cx, global) : JsHostDefineDbbApi(cx, global));
    if (!ok) {
      JS_ClearPendingException(cx);
      // The global may live until a later collection, so its slot must not keep a pointer to the
      // record deleted below.
      JS_SetReservedSlot(global, 0, JS::UndefinedValue());
    }
  }
  if (!ok) {
    delete context;
    return nullptr;
  }
  // Until here only the stack root kept the global alive; from now on the record's own root does.
  context->global.init(cx, global);
  JsHostEngine::Track(context);
  return context;
}

// The text of the completion value; false when converting it threw.
bool CompletionText(JSContext* cx, JS::HandleValue value, std::string* out) {
  if (value.isSymbol()) {
    // String(symbol) works where the plain conversion throws.
    JS::RootedSymbol symbol(cx, value.toSymbol());
    JS::RootedString description(cx, JS::GetSymbolDescription(symbol));
    std::string inner;
    // A symbol without a description gives a null string, so inner stays empty and the text is
    // "Symbol()".
    if (description && !JsHostJs::StringToUtf8(cx, description, &inner)) return false;
    *out = "Symbol(" + inner + ")";
    return true;
  }
  return JsHostJs::ToUtf8(cx, value, out);
}

// A time limit stop also reads as "interrupted"; callers tell it apart through
// JsHostTimeLimitStop.
std::string StopText(const JsHostContext* context) {
  return context->stopReason == kJsHostStopOutOfMemory ? "InternalError: out of memory"
                                                       : "InternalError: interrupted";
}

// After a failed engine call of this context: the exception's text, or the stop's. A caught
// exception is left pending when `rethrow` (nested evaluations pass it to the outer script).
std::string FailureText(JSContext* cx, JsHostContext* context, bool rethrow) {
  if (!JS_IsExceptionPending(cx)) {
    // With no exception to pass on, this flag is what lets db.runScript end the outer script too.
    if (rethrow) context->stopPending = true;
    return StopText(context);
  }
  JS::RootedValue exception(cx);
  if (!JS_GetPendingException(cx, &exception)) {
    JS_ClearPendingException(cx);
    return StopText(context);
  }
  // Converting the exception may run script code, which must not start with an exception pending;
  // the rooted local keeps the value.
  JS_ClearPendingException(cx);
  std::string text;
  if (!JsHostJs::ExceptionText(cx, exception, &text)) {
    // The conversion can itself be stopped, for instance in a long toString, and then the stop is
    // what gets reported.
    if (!JS_IsExceptionPending(cx) && context->stopReason != kJsHostStopNone) text = StopText(context);
    else text = "unknown error";
    JS_ClearPendingException(cx);
  }
  // The same value goes back, not its text, so an outer catch sees the original object.
  if (rethrow) JS_SetPendingException(cx, exception);
  return text;
}

// A doomed context still passes here; JsHostContextUsable adds that check.
bool OnEngineThread(JsHostContext* context) {
  return context && context->cx && JsHostEngine::ContextIfOnThread() == context->cx && context->global.get();
}

}  // namespace

JsHostContext* JsHostCreateEditorContext(void* hostHandle, QVCallbackTable* table) {
  if (!table) return nullptr;
  return CreateContext(hostHandle, table, nullptr);
}

JsHostContext* JsHostCreateDbbContext(void* hostHandle, DBBCallbackTable* table) {
  if (!table) return nullptr;
  return CreateContext(hostHandle, nullptr, table);
}

void JsHostDestroyContext(JsHostContext* context) {
  if (!context) return;
  if (context->cx && !JsHostEngine::ContextIfOnThread()) return;  // only the engine's thread frees
  // Frames further up the stack still use the record, so freeing it now would leave them with a
  // dangling pointer.
  if (context->activeCount > 0 || context->evalDepth > 0) {
    context->doomed = true;
    JsHostReleaseExportersOf(context);
    return;
  }
  JsHostEngine::FreeContextNow(context);
}

void JsHostRequestAbort(JsHostContext* context) {
  if (!context) return;
  // The flag is stored before the interrupt is requested, so the poll that follows finds it set.
  context->abortFlag.store(1);
  JsHostEngine::RequestInterrupt();  // stop at the next poll, without waiting for the watchdog
}

int JsHostAbortRequested(JsHostContext* context) { return context ? context->abortFlag.load() : 0; }

// Read it before the next outermost evaluation, which resets the stop state.
uint64_t JsHostTimeLimitStop(JsHostContext* context) {
  return context && context->stopReason == kJsHostStopTimeLimit ? context->stoppedAtLimit : 0;
}

// 5000 gives "5-second" and 1500 gives "1500-millisecond".
std::string JsHostTimeLimitSentence(uint64_t limitMs) {
  const std::string limit = limitMs % 1000 == 0 ? std::to_string(limitMs / 1000) + "-second"
                                                : std::to_string(limitMs) + "-millisecond";
  return "The script was stopped: it ran longer than the " + limit + " limit.";
}

void* JsHostGetHostHandle(JsHostContext* context) { return context ? context->hostHandle : nullptr; }

void JsHostSetHostHandle(JsHostContext* context, void* hostHandle) {
  if (context) context->hostHandle = hostHandle;
}

int JsHostContextUsable(JsHostContext* context) { return OnEngineThread(context) && !context->doomed ? 1 : 0; }

void JsHostSetTimeLimit(JsHostContext* context, uint64_t milliseconds) {
  if (!context) return;
  context->timeLimit = milliseconds;
  // Setting a limit restarts the clock, so time already spent does not count against it.
  context->startTick = JsHostEngine::Now();
}

// The caller must keep both outputs and hand them to JsHostResumeClock, because the limit in the
// context is zeroed here.
void JsHostPauseClock(JsHostContext* context, uint64_t* elapsedMs, uint64_t* timeLimitMs) {
  if (!context) return;
  uint64_t now = JsHostEngine::Now();
  if (elapsedMs) *elapsedMs = now >= context->startTick ? now - context->startTick : 0;
  if (timeLimitMs) *timeLimitMs = context->timeLimit;
  context->timeLimit = 0;
}

void JsHostResumeClock(JsHostContext* context, uint64_t elapsedMs, uint64_t timeLimitMs) {
  if (!context) return;
  uint64_t now = JsHostEngine::Now();
  // Moves the start back by the time used before the pause: at now 10000 with 300 elapsed it
  // becomes 9700, so the pause itself is not counted. The test keeps the unsigned subtraction from
  // wrapping.
  context->startTick = now >= elapsedMs ? now - elapsedMs : 0;
  context->timeLimit = timeLimitMs;
}

// Returns 0 with the completion text, 1 with the error text, or -1 when refused, in which case the
// buffer is untouched.
int JsHostEval(JsHostContext* context, const char* source, char* out, size_t outSize) {
  if (!source || !OnEngineThread(context)) return -1;
  JSContext* cx = context->cx;
  // Nested evaluations share the clock and stop state of the outermost one, so nesting cannot gain
  // a script more time.
  if (context->evalDepth == 0) {
    context->startTick = JsHostEngine::Now();
    context->stopReason = kJsHostStopNone;
    context->stoppedAtLimit = 0;
    context->stopPending = false;
  }
  if (context->abortFlag.load() != 0) {
    // An aborted context stays aborted: later evaluations stop before they start.
    JsHostJs::CopyToBuffer(out, outSize, "InternalError: interrupted");
    if (context->evalDepth > 0) context->stopPending = true;
    return 1;
  }
  ++context->evalDepth;
  std::string text;
  int result = 0;
  {
    JSAutoRealm realm(cx, context->global);
    JsHostEngine::ActiveScope scope(context, JsHostEngine::kEntryEval);
    std::u16string code = Utf8ToUtf16(std::string_view(source, std::strlen(source)));
    JS::SourceText<char16_t> sourceText;
    JS::RootedValue value(cx);
    JS::CompileOptions options(cx);
    options.setFileAndLine("<script>", 1);
    // The source is borrowed, not copied, so `code` has to outlive the evaluation.
    bool ok = sourceText.init(cx, code.data(), code.size(), JS::SourceOwnership::Borrowed) &&
              JS::Evaluate(cx, options, sourceText, &value);
    // Lowered before the conversions so that the depth left counts just the enclosing evaluations.
    // A nested run goes from 2 back to 1 and rethrows; the outermost goes to 0 and leaves nothing
    // pending.
    --context->evalDepth;
    if (ok) ok = CompletionText(cx, value, &text);
    if (!ok) {
      text = FailureText(cx, context, context->evalDepth >= 1);
      result = 1;
    }
  }
  JsHostJs::CopyToBuffer(out, outSize, text);
  // The context may be gone after this call, so nothing below may touch it.
  JsHostEngine::ReleaseIfDoomed(context);
  return result;
}

int JsHostDumpGlobalsJson(JsHostContext* context, char* out, size_t outSize) {
  if (!out || outSize == 0 || !OnEngineThread(context)) return -1;
  JSContext* cx = context->cx;
  std::string json;
  bool ok = false;
  {
    JSAutoRealm realm(cx, context->global);
    JsHostEngine::ActiveScope scope(context, JsHostEngine::kEntryOther);
    JS::RootedObject dump(cx, JS_NewPlainObject(cx));
    JS::RootedIdVector ids(cx);
    // Own keys are listed, non-enumerable ones included. Top-level let and const are not
    // properties of the global, so they do not appear.
    ok = dump && js::GetPropertyKeys(cx, context->global, JSITER_OWNONLY | JSITER_HIDDEN, &ids);
    JS::RootedId id(cx);
    JS::RootedValue value(cx);
    for (size_t i = 0; ok && i < ids.length(); ++i) {
      id = ids[i];
      if (!id.isString()) continue;
      JSLinearString* name = id.toLinearString();
      size_t length = JS::GetLinearStringLength(name);
      // Keeps names with a single leading dollar sign: "$a" and "$" pass, "a" and "$$a" are
      // skipped.
      if (length == 0 || JS::GetLinearStringCharAt(name, 0) != u'$') continue;
      if (length > 1 && JS::GetLinearStringCharAt(name, 1) == u'$') continue;
      ok = JS_GetPropertyById(cx, context->global, id, &value) &&
           JS_DefinePropertyById(cx, dump, id, value, JSPROP_ENUMERATE);
    }
    bool produced = false;
    // dump is null when its allocation failed, which a plain object value could not hold.
    JS::RootedValue dumpValue(cx, JS::ObjectOrNullValue(dump));
    if (ok) ok = JsHostJs::Stringify(cx, dumpValue, &json, &produced) && produced;
    if (!ok) JS_ClearPendingException(cx);
  }
  JsHostEngine::ReleaseIfDoomed(context);
  if (!ok) {
    out[0] = '\0';
    return -1;
  }
  JsHostJs::CopyToBuffer(out, outSize, json);
  return 0;
}

int JsHostGetGlobalText(JsHostContext* context, const char* name, char* out, size_t outSize) {
  if (!name || !out || outSize == 0 || !OnEngineThread(context)) return -1;
  JSContext* cx = context->cx;
  std::string text;
  bool ok = false;
  {
    JSAutoRealm realm(cx, context->global);
    JsHostEngine::ActiveScope scope(context, JsHostEngine::kEntryOther);
    std::u16string wide = Utf8ToUtf16(std::string_view(name, std::strlen(name)));
    JS::RootedValue value(cx);
    // A missing global and one holding undefined both answer -1. Unlike the dump, this lookup also
    // follows the prototype chain.
    ok = JS_GetUCProperty(cx, context->global, wide.data(), wide.size(), &value) && !value.isUndefined() &&
         CompletionText(cx, value, &text);
    if (!ok) JS_ClearPendingException(cx);
  }
  JsHostEngine::ReleaseIfDoomed(context);
  if (!ok) {
    out[0] = '\0';
    return -1;
  }
  JsHostJs::CopyToBuffer(out, outSize, text);
  return 0;
}

void JsHostCollectGarbage() {
  JSContext* cx = JsHostEngine::ContextIfOnThread();
  if (!cx) return;
  // Schedules all zones; the collection below covers only zones scheduled beforehand.
  JS::PrepareForFullGC(cx);
  JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
}
