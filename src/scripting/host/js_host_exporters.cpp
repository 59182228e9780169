// The exporter slot table: registration from plugin.registerExporter, calls from the export
// writers (on the main thread, or handed there from a worker), and release.
//
// Invariants:
//   1. The metadata of a slot (in use, texts, generation) changes only on the main thread and
//      only under g_slotMutex; any thread may read it under the mutex.
//   2. A slot's function and context are touched only on the main thread.
//   3. Every fill of a slot takes a new generation (never 0); a released slot has generation 0.
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "core/work/main_thread_calls.h"
#include "scripting/host/js_host_exporters.h"
#include "scripting/host/js_host_internal.h"

namespace {

struct Slot {
  int inUse = 0;
  char id[128] = {};
  char label[128] = {};
  char fileExtension[32] = {};
  uint64_t generation = 0;
  JsHostContext* context = nullptr;
  JS::PersistentRootedValue* function = nullptr;  // the serializeRow function, one reference of its own
};

std::mutex g_slotMutex;
Slot g_slots[kJsHostExporterSlotCount];
uint64_t g_lastGeneration = 0;

const char kCanceled[] = "Exporter call canceled";

void StoreText(char* field, size_t width, std::string_view text) {
  std::string cut = JsHostJs::CutUtf8(text, width - 1);
  std::memcpy(field, cut.data(), cut.size());
  field[cut.size()] = '\0';
}

// Main thread: drops the function and clears the slot (the caller holds no lock).
void ReleaseSlot(Slot& slot) {
  JS::PersistentRootedValue* function = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_slotMutex);
    function = slot.function;
    slot = Slot();
  }
  delete function;
}

std::string BadSlotText(int slot) {
  return JsHostJs::FormatMessage("Invalid or uninitialized exporter slot %d", slot);
}

// The exporter time limit, counted from `since`, for an outermost call into the context; the
// context's own limit and clock come back afterwards. Inside a script of the context (or a batch
// that already holds the clock) the running limit stays.
class ExporterClock {
 public:
  ExporterClock(JsHostContext* context, uint64_t since) : context_(context) {
    const uint64_t limit = JsHostGetParams().exporterTimeLimitMs;
    if (!context_ || limit == 0 || context_->evalDepth != 0 || context_->activeCount != 0) {
      context_ = nullptr;
      return;
    }
    savedLimit_ = context_->timeLimit;
    savedStart_ = context_->startTick;
    context_->timeLimit = limit;
    context_->startTick = since;
  }
  ~ExporterClock() {
    if (!context_) return;
    context_->timeLimit = savedLimit_;
    context_->startTick = savedStart_;
  }
  ExporterClock(const ExporterClock&) = delete;
  ExporterClock& operator=(const ExporterClock&) = delete;

 private:
  JsHostContext* context_;
  uint64_t savedLimit_ = 0, savedStart_ = 0;
};

// The outcome of one row.
struct RowResult {
  int code = 0;
  std::string text;   // the result (code 0) or the error text
  size_t length = 0;  // full byte length of the result
};

// Main thread: runs serializeRow(values, headers) of a slot whose generation still matches.
// A loop that never returns ends at the exporter time limit, counted from `since` (the batch's start).
// A new array of the texts as strings (or of the given strings); null on failure.
JSObject* NewTextArray(JSContext* cx, const std::vector<std::string>& texts, const JS::RootedValueVector* given) {
  if (given) return JS::NewArrayObject(cx, JS::HandleValueArray(*given));
  JS::RootedValueVector items(cx);
  if (!items.reserve(texts.size())) return nullptr;
  for (const std::string& text : texts) {
    JSString* string = JsHostJs::NewString(cx, text);
    if (!string) return nullptr;
    items.infallibleAppend(JS::StringValue(string));
  }
  return JS::NewArrayObject(cx, JS::HandleValueArray(items));
}

// `headerStrings`: the headers made into strings once for a batch (null: made here).
RowResult CallRow(int slotNumber, uint64_t generation, const std::vector<std::string>& headers,
                  const std::vector<std::string>& values, uint64_t since,
                  const JS::RootedValueVector* headerStrings = nullptr) {
  RowResult result;
  JSContext* cx = JsHostEngine::ContextIfOnThread();
  Slot* slot = slotNumber >= 0 && slotNumber < kJsHostExporterSlotCount ? &g_slots[slotNumber] : nullptr;
  if (!slot || !slot->inUse || (generation != 0 && slot->generation != generation)) {
    result.code = -3;
    result.text = BadSlotText(slotNumber);
    return result;
  }
  if (!cx || !slot->context || !slot->context->global.get() || !slot->function || slot->function->get().isNullOrUndefined()) {
    result.code = -3;
    result.text = JsHostJs::FormatMessage("Exporter slot %d has no valid JS context/function", slotNumber);
    return result;
  }
  JsHostContext* context = slot->context;
  if (context->abortFlag.load() != 0) {
    result.code = -1;
    result.text = "serializeRow threw exception: InternalError: interrupted";
    return result;
  }
  ExporterClock clock(context, since);
  {
    JSAutoRealm realm(cx, context->global);
    JsHostEngine::ActiveScope scope(context, JsHostEngine::kEntryExporter);
    JS::RootedValue function(cx, slot->function->get());
    // A fresh header array per row (the function may change it), of the batch's strings.
    JS::RootedObject headerArray(cx, NewTextArray(cx, headers, headerStrings));
    JS::RootedObject valueArray(cx, headerArray ? NewTextArray(cx, values, nullptr) : nullptr);
    bool ok = headerArray && valueArray;
    JS::RootedValueArray<2> arguments(cx);
    JS::RootedValue answer(cx);
    if (ok) {
      arguments[0].setObject(*valueArray);
      arguments[1].setObject(*headerArray);
      ok = JS::Call(cx, JS::UndefinedHandleValue, function, JS::HandleValueArray(arguments), &answer);
    }
    if (!ok) {
      std::string text = "unknown error";
      JS::RootedValue exception(cx);
      if (JS_IsExceptionPending(cx) && JS_GetPendingException(cx, &exception)) {
        JS_ClearPendingException(cx);
        std::string thrown;
        if (JsHostJs::ExceptionText(cx, exception, &thrown)) text = thrown;
      } else if (context->stopReason == kJsHostStopOutOfMemory) {
        text = "InternalError: out of memory";
      } else if (context->stopReason == kJsHostStopTimeLimit) {
        text = "InternalError: interrupted. " + JsHostTimeLimitSentence(context->stoppedAtLimit);
      } else {
        text = "InternalError: interrupted";
      }
      JS_ClearPendingException(cx);
      result.code = -1;
      result.text = "serializeRow threw exception: " + text;
    } else if (!answer.isString()) {
      result.code = -2;
      result.text = "serializeRow must return a string (returned non-string value)";
    } else if (!JsHostJs::StringToUtf8(cx, answer.toString(), &result.text)) {
      JS_ClearPendingException(cx);
      result.code = -1;
      result.text = "serializeRow threw exception: unknown error";
    } else {
      result.length = result.text.size();
    }
    context->stopReason = kJsHostStopNone;
  }
  JsHostEngine::ReleaseIfDoomed(context);
  return result;
}

std::vector<std::string> TextsOf(const char* const* texts, size_t count) {
  std::vector<std::string> out(count);
  for (size_t i = 0; texts && i < count; ++i)
    if (texts[i]) out[i] = texts[i];
  return out;
}

// Rows [first, end) of a batch, run on the main thread until the time budget is spent.
struct Batch {
  JsHostExporterRef exporter;
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
  size_t next = 0;  // first row not yet run
  std::vector<std::string> results;
  int code = 0;
  std::string error;
};

bool SlotLooksValid(const JsHostExporterRef& exporter) {
  std::lock_guard<std::mutex> lock(g_slotMutex);
  if (exporter.slot < 0 || exporter.slot >= kJsHostExporterSlotCount) return false;
  const Slot& slot = g_slots[exporter.slot];
  return slot.inUse && (exporter.generation == 0 || slot.generation == exporter.generation);
}

// The rows of a batch run inside one engine entry of their context, so the per-entry work (the
// resident-set reading, the realm switch) is paid once a batch rather than once a row; the batch
// holds the exporter time limit.
void RunBatch(Batch& batch, bool withBudget) {
  JsHostParams params = JsHostGetParams();
  uint64_t start = JsHostEngine::Now();
  JsHostContext* context = nullptr;
  if (JsHostEngine::ContextIfOnThread() && SlotLooksValid(batch.exporter)) context = g_slots[batch.exporter.slot].context;
  JSContext* cx = JsHostEngine::ContextIfOnThread();
  // Last to go: a context destroyed by one of its rows is freed once the batch has left it.
  struct FreeIfDoomed {
    JsHostContext* context;
    ~FreeIfDoomed() { JsHostEngine::ReleaseIfDoomed(context); }
  } freeIfDoomed{context};
  std::optional<ExporterClock> clock;
  std::optional<JSAutoRealm> realm;
  std::optional<JsHostEngine::ActiveScope> scope;
  std::optional<JS::RootedValueVector> headerStrings;
  if (context && context->global.get()) {
    clock.emplace(context, start);
    realm.emplace(cx, context->global);
    scope.emplace(context, JsHostEngine::kEntryExporter);
    headerStrings.emplace(cx);
    for (const std::string& header : batch.headers) {
      JSString* string = JsHostJs::NewString(cx, header);
      if (!string || !headerStrings->append(JS::StringValue(string))) {
        JS_ClearPendingException(cx);
        headerStrings.reset();
        break;
      }
    }
  }
  while (batch.next < batch.rows.size()) {
    RowResult row = CallRow(batch.exporter.slot, batch.exporter.generation, batch.headers, batch.rows[batch.next], start,
                            headerStrings ? &*headerStrings : nullptr);
    if (row.code != 0) {
      batch.code = row.code;
      batch.error = std::move(row.text);
      return;
    }
    if (row.text.size() > params.exporterResultLimit) row.text.resize(params.exporterResultLimit);
    batch.results.push_back(std::move(row.text));
    ++batch.next;
    if (withBudget && JsHostEngine::Now() - start >= params.exporterBatchMs) return;
  }
}

}  // namespace

JsHostExporterRef JsHostLookupExporter(int slot) {
  JsHostExporterRef ref;
  ref.slot = slot;
  std::lock_guard<std::mutex> lock(g_slotMutex);
  if (slot >= 0 && slot < kJsHostExporterSlotCount && g_slots[slot].inUse) ref.generation = g_slots[slot].generation;
  return ref;
}

JsHostExporterInfo JsHostGetExporterInfo(int slot) {
  JsHostExporterInfo info;
  std::lock_guard<std::mutex> lock(g_slotMutex);
  if (slot < 0 || slot >= kJsHostExporterSlotCount || !g_slots[slot].inUse) return info;
  const Slot& s = g_slots[slot];
  info.inUse = 1;
  info.id = s.id;
  info.label = s.label;
  info.fileExtension = s.fileExtension;
  info.generation = s.generation;
  return info;
}

int JsHostCallExporter(int slot, const char* const* headers, size_t headerCount, const char* const* values,
                       size_t valueCount, char* out, size_t outSize, size_t* outLength, char* err, size_t errSize) {
  if (outLength) *outLength = 0;
  JsHostJs::CopyToBuffer(out, outSize, "");
  JsHostJs::CopyToBuffer(err, errSize, "");
  JsHostExporterRef exporter = JsHostLookupExporter(slot);
  RowResult row;
  if (exporter.generation == 0) {
    row.code = -3;
    row.text = BadSlotText(slot);
  } else if (JsHostEngine::ContextIfOnThread()) {
    row = CallRow(slot, exporter.generation, TextsOf(headers, headerCount), TextsOf(values, valueCount),
                  JsHostEngine::Now());
  } else {
    // A worker: the call runs on the main thread; the request owns its copies and its result.
    auto request = std::make_shared<std::pair<Batch, RowResult>>();
    request->first.exporter = exporter;
    request->first.headers = TextsOf(headers, headerCount);
    request->first.rows.push_back(TextsOf(values, valueCount));
    int ran = MainThreadCalls::Call(
        [request] {
          Batch& batch = request->first;
          request->second =
              CallRow(batch.exporter.slot, batch.exporter.generation, batch.headers, batch.rows[0], JsHostEngine::Now());
        },
        nullptr);
    if (ran) {
      row = std::move(request->second);
    } else {
      row.code = kJsHostExporterCanceled;
      row.text = kCanceled;
    }
  }
  if (row.code != 0) {
    JsHostJs::CopyToBuffer(err, errSize, row.text);
    return row.code;
  }
  if (outLength) *outLength = row.length;
  JsHostJs::CopyToBuffer(out, outSize, row.text);
  return 0;
}

int JsHostCallExporterRows(const JsHostExporterRef& exporter, const std::vector<std::string>& headers,
                           const std::vector<std::vector<std::string>>& rows, const std::atomic<int>* cancel,
                           std::vector<std::string>* results, std::string* error) {
  if (results) results->clear();
  if (error) error->clear();
  auto fail = [&](int code, const std::string& text) {
    if (error) *error = text;
    return code;
  };
  if (exporter.generation == 0 || !SlotLooksValid(exporter)) return fail(-3, BadSlotText(exporter.slot));
  auto batch = std::make_shared<Batch>();
  batch->exporter = exporter;
  batch->headers = headers;
  batch->rows = rows;
  bool onMainThread = JsHostEngine::ContextIfOnThread() != nullptr;
  while (batch->next < batch->rows.size() && batch->code == 0) {
    if (cancel && cancel->load() != 0) return fail(kJsHostExporterCanceled, kCanceled);
    if (onMainThread) {
      RunBatch(*batch, true);
    } else {
      int ran = MainThreadCalls::Call([batch] { RunBatch(*batch, true); }, cancel);
      if (!ran) return fail(kJsHostExporterCanceled, kCanceled);
    }
    if (results) {
      while (results->size() < batch->results.size()) results->push_back(std::move(batch->results[results->size()]));
    }
  }
  if (batch->code != 0) return fail(batch->code, batch->error);
  return 0;
}

void JsHostFreeExporters() {
  if (!JsHostEngine::ContextIfOnThread()) return;  // functions are dropped on the engine's thread only
  for (Slot& slot : g_slots)
    if (slot.inUse || slot.function) ReleaseSlot(slot);
}

void JsHostReleaseExportersOf(JsHostContext* context) {
  if (!context) return;
  for (Slot& slot : g_slots)
    if (slot.context == context) ReleaseSlot(slot);
}

// plugin.registerExporter(options)
bool JsHostRegisterExporterNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsHostContext* context = JsHostJs::RecordOf(args);
  QVCallbackTable* table = context ? context->editorTable : nullptr;
  if (!table || !table->registerExporter) return JsHostJs::ThrowUnbound(cx);
  if (args.length() < 1 || !args[0].isObject())
    return JsHostJs::Throw(cx, JSEXN_TYPEERR, "plugin.registerExporter requires an options object");
  JS::RootedObject options(cx, &args[0].toObject());

  // Members that are absent, null or undefined count as not given.
  auto readText = [&](const char* name, std::string* out, bool* given) {
    JS::RootedValue value(cx);
    if (!JS_GetProperty(cx, options, name, &value)) return false;
    *given = !value.isNullOrUndefined();
    return !*given || JsHostJs::ToUtf8(cx, value, out);
  };
  std::string id, label, extension;
  bool hasId = false, hasLabel = false, hasExtension = false;
  if (!readText("id", &id, &hasId) || !readText("label", &label, &hasLabel) ||
      !readText("fileExtension", &extension, &hasExtension))
    return false;
  if (!hasExtension && !readText("extension", &extension, &hasExtension)) return false;
  JS::RootedValue function(cx);
  if (!JS_GetProperty(cx, options, "serializeRow", &function)) return false;
  if (!function.isObject() || !JS::IsCallable(&function.toObject()))
    return JsHostJs::Throw(cx, JSEXN_TYPEERR, "plugin.registerExporter: 'serializeRow' must be a function");

  // The slot: the one this context registered under this id, else the first free one (another
  // plugin's exporter of the same id keeps its own).
  std::string storedId = JsHostJs::CutUtf8(id, 127);
  int chosen = -1;
  {
    std::lock_guard<std::mutex> lock(g_slotMutex);
    if (!id.empty()) {
      for (int i = 0; i < kJsHostExporterSlotCount && chosen < 0; ++i)
        if (g_slots[i].inUse && g_slots[i].context == context && id == g_slots[i].id) chosen = i;
    }
    for (int i = 0; i < kJsHostExporterSlotCount && chosen < 0; ++i)
      if (!g_slots[i].inUse) chosen = i;
  }
  if (chosen < 0) return JsHostJs::Throw(cx, JSEXN_INTERNALERR, "Maximum registered exporters exceeded");

  Slot& slot = g_slots[chosen];
  JS::PersistentRootedValue* old = nullptr;
  auto* stored = new JS::PersistentRootedValue(cx, function);
  {
    std::lock_guard<std::mutex> lock(g_slotMutex);
    old = slot.function;
    slot.inUse = 1;
    slot.context = context;
    slot.function = stored;
    slot.generation = ++g_lastGeneration;
    StoreText(slot.id, sizeof slot.id, storedId);
    StoreText(slot.label, sizeof slot.label, hasLabel ? label : (hasId ? id : std::string("Custom Exporter")));
    StoreText(slot.fileExtension, sizeof slot.fileExtension, hasExtension ? extension : std::string("txt"));
  }
  delete old;  // re-registration of the same id: the old function goes

  std::string registration = "{\"id\":" + JsHostJs::JsonQuote(slot.id) + ",\"label\":" + JsHostJs::JsonQuote(slot.label) +
                             ",\"fileExtension\":" + JsHostJs::JsonQuote(slot.fileExtension) + "}";
  if (table->registerExporter(context->hostHandle, registration.c_str(), chosen) != 0) {
    if (g_slots[chosen].function == stored) ReleaseSlot(g_slots[chosen]);
    return JsHostJs::Throw(cx, JSEXN_TYPEERR, "PluginRegistrationError: Failed to register exporter in host registry");
  }
  args.rval().setBoolean(true);
  return true;
}
