// The editor script API: the objects document, selection, csv, log, app, fs, plugin and
// dbb_debug of an editor context. Every member checks its slot of the QVCallbackTable, converts
// its arguments left to right (the first conversion that throws ends it), calls the host with
// the context's host handle first and converts the answer back.
//
// Conversions: numbers to 64-bit integers (fractions cut, NaN 0), texts by the engine's string
// conversion as UTF-8 (undefined reads "undefined"), options by JSON.stringify. Host texts are
// copied at once; JSON answers are parsed, and a null or empty answer gives the member's
// fallback. "Unbound host" (InternalError) when the context has no table or the slot is empty,
// except for the quiet members, which answer their fallback instead.
#include <cstring>

#include "scripting/host/js_host_internal.h"

namespace {

using JsHostJs::ApiFunction;
using JsHostJs::DefineApiObject;
using JsHostJs::Throw;
using JsHostJs::ThrowUnbound;

// Texts of a block of lines or more (a script reading a document a block at a time) are dropped
// as fast as they come, but the engine frees their characters only when it collects, which the
// few cells they take rarely make it do: after this many bytes of them it is asked to.
constexpr size_t kLargeTextBytes = 64 * 1024;
constexpr size_t kCollectAfterLargeTextBytes = 8u << 20;
size_t g_largeTextBytes = 0;  // handed out since the last collection asked for (engine thread)

// The buffer of JsHostAsciiAnswerBuffer until a text member takes it over (engine thread).
JS::UniqueLatin1Chars g_asciiAnswer;
size_t g_asciiAnswerLength = 0;

bool IsAsciiAnswer(const char* text) { return text && text == reinterpret_cast<const char*>(g_asciiAnswer.get()); }

// The ASCII answer buffer as a string, the whole of it (a NUL byte in a file's text is a character).
JSString* AdoptAsciiAnswer(JSContext* cx) {
  const size_t length = g_asciiAnswerLength;
  g_asciiAnswerLength = 0;
  return JS_NewLatin1String(cx, std::move(g_asciiAnswer), length);
}

// The answer JsHostNoteAnswerLength named last, until a text member takes it (engine thread).
const char* g_notedAnswer = nullptr;
size_t g_notedAnswerLength = 0;

// The length of a text answer: the noted one's (NUL bytes in it kept), else up to its NUL.
size_t AnswerLength(const char* text) {
  const bool noted = text && text == g_notedAnswer;
  g_notedAnswer = nullptr;
  return noted ? g_notedAnswerLength : text ? std::strlen(text) : 0;
}

struct Member : JsHostJs::MemberCall<QVCallbackTable, &JsHostContext::editorTable> {
  // A note left by an answer no text member took (another member's) never outlives its call.
  Member(JSContext* cx, unsigned argc, JS::Value* vp) : MemberCall(cx, argc, vp) { g_notedAnswer = nullptr; }

  bool Int(unsigned i, int64_t* out) { return JsHostJs::ToInt64(cx, args.get(i), out); }
  bool Text(unsigned i, std::string* out) { return JsHostJs::ToUtf8(cx, args.get(i), out); }
  bool ReturnText(const char* text) {
    const bool adopt = IsAsciiAnswer(text);
    const size_t bytes = adopt ? g_asciiAnswerLength : AnswerLength(text);
    if (bytes >= kLargeTextBytes && (g_largeTextBytes += bytes) > kCollectAfterLargeTextBytes) {
      g_largeTextBytes = 0;
      // Only the script's own zone holds them: the engine's shared zones are left alone.
      JS::PrepareZoneForGC(cx, js::GetContextZone(cx));
      JS::NonIncrementalGC(cx, JS::GCOptions::Normal, JS::GCReason::API);
    }
    JSString* string = adopt ? AdoptAsciiAnswer(cx) : JsHostJs::NewString(cx, std::string_view(text ? text : "", bytes));
    if (!string) return false;
    args.rval().setString(string);
    return true;
  }
};

enum Fallback { kEmptyArray, kEmptyObject };

bool SetFallback(JSContext* cx, JS::MutableHandleValue out, Fallback fallback) {
  JSObject* object = fallback == kEmptyArray ? JS::NewArrayObject(cx, 0) : JS_NewPlainObject(cx);
  if (!object) return false;
  out.setObject(*object);
  return true;
}

bool ReturnJson(Member& m, const char* answer, Fallback fallback) {
  if (!answer || !*answer) return SetFallback(m.cx, m.args.rval(), fallback);
  return JsHostJs::ParseJson(m.cx, answer, m.args.rval());
}

// Options that are always serialised: an absent argument reads "undefined"; a throwing
// serialisation ends the member.
bool OptionsAlways(Member& m, std::string* json) {
  bool produced = false;
  if (!JsHostJs::Stringify(m.cx, m.args.get(0), json, &produced)) return false;
  if (!produced) *json = "undefined";
  return true;
}

// Options serialised only when given and not null or undefined; "{}" otherwise and when the
// serialisation throws.
bool OptionsOrEmpty(Member& m, std::string* json) {
  *json = "{}";
  if (!m.given(0) || m.args[0].isNullOrUndefined()) return true;
  bool produced = false;
  std::string text;
  if (!JsHostJs::Stringify(m.cx, m.args[0], &text, &produced)) return JsHostJs::SwallowException(m.cx);
  *json = produced ? text : "undefined";
  return true;
}

bool Refused(JSContext* cx, const char* what) {
  return Throw(cx, JSEXN_TYPEERR, std::string("EditorMutationError: ") + what + " blocked (session read-only or filtered)");
}

// ---- document ----

bool DocumentGetLineCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->documentGetLineCount) return ThrowUnbound(cx);
  return m.ReturnNumber(m.table->documentGetLineCount(m.host()));
}

bool DocumentGetLine(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->documentGetLine) return ThrowUnbound(cx);
  int64_t line = 0;
  if (!m.Int(0, &line)) return false;
  const char* text = m.table->documentGetLine(m.host(), line);
  if (!text) return Throw(cx, JSEXN_RANGEERR, JsHostJs::FormatMessage("Line index %lld out of bounds", static_cast<long long>(line)));
  return m.ReturnText(text);
}

bool DocumentGetText(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->documentGetText) return ThrowUnbound(cx);
  return m.ReturnText(m.table->documentGetText(m.host()));
}

bool DocumentInsert(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->documentInsert) return ThrowUnbound(cx);
  int64_t line = 0, column = 0;
  std::string text;
  if (!m.Int(0, &line) || !m.Int(1, &column) || !m.Text(2, &text)) return false;
  if (m.table->documentInsert(m.host(), line, column, text.c_str()) != 0) return Refused(cx, "Insert");
  m.args.rval().setUndefined();
  return true;
}

bool DocumentDeleteRange(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->documentDeleteRange) return ThrowUnbound(cx);
  int64_t v[4] = {0, 0, 0, 0};
  for (unsigned i = 0; i < 4; ++i)
    if (!m.Int(i, &v[i])) return false;
  if (m.table->documentDeleteRange(m.host(), v[0], v[1], v[2], v[3]) != 0) return Refused(cx, "Delete");
  m.args.rval().setUndefined();
  return true;
}

bool DocumentReplaceRange(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->documentReplaceRange) return ThrowUnbound(cx);
  int64_t v[4] = {0, 0, 0, 0};
  for (unsigned i = 0; i < 4; ++i)
    if (!m.Int(i, &v[i])) return false;
  std::string text;
  if (!m.Text(4, &text)) return false;
  if (m.table->documentReplaceRange(m.host(), v[0], v[1], v[2], v[3], text.c_str()) != 0)
    return Refused(cx, "Replace");
  m.args.rval().setUndefined();
  return true;
}

bool DocumentGetEncoding(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->documentGetEncoding) return ThrowUnbound(cx);
  const char* name = m.table->documentGetEncoding(m.host());
  return m.ReturnText(name ? name : "UTF-8");
}

bool DocumentGetLineEnding(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->documentGetLineEnding) return ThrowUnbound(cx);
  const char* name = m.table->documentGetLineEnding(m.host());
  return m.ReturnText(name ? name : "CRLF");
}

bool DocumentSetEncoding(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->setEncoding) return ThrowUnbound(cx);
  std::string name;
  if (!m.Text(0, &name)) return false;
  if (m.table->setEncoding(m.host(), name.c_str()) != 0) return Refused(cx, "setEncoding");
  m.args.rval().setUndefined();
  return true;
}

bool DocumentSetLineEnding(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->setLineEnding) return ThrowUnbound(cx);
  std::string name;
  if (!m.Text(0, &name)) return false;
  if (m.table->setLineEnding(m.host(), name.c_str()) != 0) return Refused(cx, "setLineEnding");
  m.args.rval().setUndefined();
  return true;
}

// ---- selection ----

bool SelectionGetRange(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->selectionGetRange) return ThrowUnbound(cx);
  int64_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
  int32_t isRect = 0;
  m.table->selectionGetRange(m.host(), &startLine, &startColumn, &endLine, &endColumn, &isRect);
  JS::RootedObject range(cx, JS_NewPlainObject(cx));
  if (!range) return false;
  const struct {
    const char* name;
    int64_t value;
  } numbers[] = {{"startLine", startLine}, {"startCol", startColumn}, {"endLine", endLine}, {"endCol", endColumn}};
  JS::RootedValue value(cx);
  for (const auto& number : numbers) {
    value.setNumber(static_cast<double>(number.value));
    if (!JS_DefineProperty(cx, range, number.name, value, JSPROP_ENUMERATE)) return false;
  }
  value.setBoolean(isRect != 0);
  if (!JS_DefineProperty(cx, range, "isRect", value, JSPROP_ENUMERATE)) return false;
  m.args.rval().setObject(*range);
  return true;
}

bool SelectionSetRange(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table) return ThrowUnbound(cx);
  m.args.rval().setUndefined();
  if (!m.table->selectionSetRange) return true;  // skipped silently
  // A missing argument and a failed conversion both count as 0.
  int64_t v[4] = {0, 0, 0, 0};
  for (unsigned i = 0; i < 4 && m.given(i); ++i) {
    if (!m.Int(i, &v[i])) {
      if (!JsHostJs::SwallowException(cx)) return false;
      v[i] = 0;
    }
  }
  m.table->selectionSetRange(m.host(), v[0], v[1], v[2], v[3]);
  return true;
}

bool SelectionGetText(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->selectionGetText) return ThrowUnbound(cx);
  return m.ReturnText(m.table->selectionGetText(m.host()));
}

// ---- csv ----

bool CsvGetRowCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->csvGetRowCount) return ThrowUnbound(cx);
  return m.ReturnNumber(m.table->csvGetRowCount(m.host()));
}

bool CsvGetColumnCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->csvGetColumnCount) return ThrowUnbound(cx);
  return m.ReturnNumber(m.table->csvGetColumnCount(m.host()));
}

bool CsvGetColumnNames(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->csvGetColumnCount || !m.table->csvGetColumnName) return ThrowUnbound(cx);
  int64_t count = m.table->csvGetColumnCount(m.host());
  JS::RootedObject names(cx, JS::NewArrayObject(cx, 0));
  if (!names) return false;
  JS::RootedValue value(cx);
  for (int64_t i = 0; i < count; ++i) {
    JSString* name = JsHostJs::NewStringOrEmpty(cx, m.table->csvGetColumnName(m.host(), i));
    if (!name) return false;
    value.setString(name);
    if (!JS_SetElement(cx, names, static_cast<uint32_t>(i), value)) return false;
  }
  m.args.rval().setObject(*names);
  return true;
}

bool CsvGetCell(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->csvGetCell) return ThrowUnbound(cx);
  int64_t row = 0, column = 0;
  if (!m.Int(0, &row) || !m.Int(1, &column)) return false;
  const char* text = m.table->csvGetCell(m.host(), row, column);
  if (!text)
    return Throw(cx, JSEXN_RANGEERR, JsHostJs::FormatMessage("CSV coordinates (%lld, %lld) out of range",
                                                            static_cast<long long>(row), static_cast<long long>(column)));
  return m.ReturnText(text);
}

bool CsvSetCell(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->csvSetCell) return ThrowUnbound(cx);
  // A filtered grid refuses before any argument is converted.
  if (m.table->csvIsFilterActive && m.table->csvIsFilterActive(m.host()) != 0)
    return Throw(cx, JSEXN_TYPEERR, "EditorMutationError: CSV cell editing is blocked when a filter is active.");
  int64_t row = 0, column = 0;
  std::string value;
  if (!m.Int(0, &row) || !m.Int(1, &column) || !m.Text(2, &value)) return false;
  if (m.table->csvSetCell(m.host(), row, column, value.c_str()) != 0)
    return Throw(cx, JSEXN_TYPEERR, "EditorMutationError: CSV cell editing failed or blocked.");
  m.args.rval().setUndefined();
  return true;
}

bool CsvQuery(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->csvQuery) return ThrowUnbound(cx);
  std::string sql;
  if (!m.Text(0, &sql)) return false;
  const char* answer = m.table->csvQuery(m.host(), sql.c_str());
  if (!answer || !*answer) return SetFallback(cx, m.args.rval(), kEmptyArray);
  return JsHostJs::ParseRecordsJson(cx, answer, m.args.rval());
}

bool CsvIsFilterActive(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  bool active = m.table && m.table->csvIsFilterActive && m.table->csvIsFilterActive(m.host()) != 0;
  m.args.rval().setBoolean(active);
  return true;
}

bool CsvProfile(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->csvProfile) return SetFallback(cx, m.args.rval(), kEmptyObject);
  std::string options;
  if (!OptionsOrEmpty(m, &options)) return false;
  return ReturnJson(m, m.table->csvProfile(m.host(), options.c_str()), kEmptyObject);
}

bool CsvProfileColumn(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->csvProfile) return SetFallback(cx, m.args.rval(), kEmptyObject);
  if (!m.given(0)) return Throw(cx, JSEXN_TYPEERR, "csv.profileColumn requires column name or index");
  std::string column;
  if (!m.Text(0, &column)) return false;
  std::string options = "{\"column\":" + JsHostJs::JsonQuote(column) + "}";
  return ReturnJson(m, m.table->csvProfile(m.host(), options.c_str()), kEmptyObject);
}

bool CsvDiff(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->csvDiff) return SetFallback(cx, m.args.rval(), kEmptyObject);
  std::string options;
  if (!OptionsOrEmpty(m, &options)) return false;
  return ReturnJson(m, m.table->csvDiff(m.host(), options.c_str()), kEmptyObject);
}

// ---- log ----

// True for an object of the plain kind ({...}): not an array, a boxed string or a function.
bool IsPlainObject(JSContext* cx, JS::HandleValue value) {
  if (!value.isObject()) return false;
  JS::RootedObject object(cx, &value.toObject());
  js::ESClass kind;
  if (JS::IsCallable(object)) return false;
  if (!JS::GetBuiltinClass(cx, object, &kind)) {
    JS_ClearPendingException(cx);  // e.g. a revoked proxy: converted as a text then
    return false;
  }
  return kind == js::ESClass::Object;
}

// A level name, or an options object (such as {wholeWords: ['ERROR', 'FATAL']}) that reaches
// the host as its JSON text: the host tells the two apart by the text's first character.
bool LogGetSeverityCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->logGetSeverityCount) return ThrowUnbound(cx);
  std::string level;
  if (IsPlainObject(cx, m.args.get(0))) {
    if (!OptionsAlways(m, &level)) return false;
  } else if (!m.Text(0, &level)) {
    return false;
  }
  return m.ReturnNumber(m.table->logGetSeverityCount(m.host(), level.c_str()));
}

bool LogGenerateReport(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->logGenerateReport) return SetFallback(cx, m.args.rval(), kEmptyObject);
  std::string options;
  if (!OptionsAlways(m, &options)) return false;
  return ReturnJson(m, m.table->logGenerateReport(m.host(), options.c_str()), kEmptyObject);
}

// ---- app ----

bool AppSetStatus(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  m.args.rval().setUndefined();
  if (!m.table || !m.table->setStatus) return true;
  std::string text;
  if (!m.Text(0, &text)) return false;
  m.table->setStatus(m.host(), text.c_str());
  return true;
}

bool AppGetActiveTab(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->getActiveTab) return SetFallback(cx, m.args.rval(), kEmptyObject);
  return ReturnJson(m, m.table->getActiveTab(m.host()), kEmptyObject);
}

using OptionsProc = const char* (*)(void*, const char*);

bool OptionsMember(JSContext* cx, unsigned argc, JS::Value* vp, OptionsProc QVCallbackTable::*slot, Fallback fallback) {
  Member m(cx, argc, vp);
  if (!m.table || !(m.table->*slot)) return SetFallback(cx, m.args.rval(), fallback);
  std::string options;
  if (!OptionsAlways(m, &options)) return false;
  return ReturnJson(m, (m.table->*slot)(m.host(), options.c_str()), fallback);
}

bool AppBatchConvert(JSContext* cx, unsigned argc, JS::Value* vp) {
  return OptionsMember(cx, argc, vp, &QVCallbackTable::batchConvert, kEmptyArray);
}
bool AppExportProjection(JSContext* cx, unsigned argc, JS::Value* vp) {
  return OptionsMember(cx, argc, vp, &QVCallbackTable::exportProjection, kEmptyObject);
}
bool AppSplitFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  return OptionsMember(cx, argc, vp, &QVCallbackTable::splitFile, kEmptyObject);
}
bool AppMergeFiles(JSContext* cx, unsigned argc, JS::Value* vp) {
  return OptionsMember(cx, argc, vp, &QVCallbackTable::mergeFiles, kEmptyObject);
}

// ---- fs ----

bool FsReadFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->fsReadFile) return ThrowUnbound(cx);
  std::string path;
  if (!m.Text(0, &path)) return false;
  const char* text = m.table->fsReadFile(path.c_str());
  if (!text) return Throw(cx, JSEXN_INTERNALERR, "EditorPermissionError: File access denied or unreadable");
  return m.ReturnText(text);
}

// ---- plugin ----

bool PluginRegisterHighlightRule(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  if (!m.table || !m.table->registerHighlightRule) return ThrowUnbound(cx);
  if (!m.given(0) || m.args[0].isNullOrUndefined())
    return Throw(cx, JSEXN_TYPEERR, "plugin.registerHighlightRule requires an options object");
  std::string options;
  if (!OptionsAlways(m, &options)) return false;
  if (m.table->registerHighlightRule(m.host(), options.c_str()) != 0)
    return Throw(cx, JSEXN_TYPEERR, "PluginRegistrationError: Failed to register highlight rule");
  m.args.rval().setBoolean(true);
  return true;
}

// Puts object[from]'s function on target under another name (the same function object).
bool Alias(JSContext* cx, JS::HandleObject target, const char* name, JS::HandleObject source, const char* from) {
  JS::RootedValue function(cx);
  return JS_GetProperty(cx, source, from, &function) && JS_DefineProperty(cx, target, name, function, JSPROP_ENUMERATE);
}

}  // namespace

bool JsHostDefineEditorApi(JSContext* cx, JS::HandleObject global) {
  static const ApiFunction kDocument[] = {
      {"getLineCount", DocumentGetLineCount, 0}, {"getLine", DocumentGetLine, 1},
      {"getText", DocumentGetText, 0},           {"insert", DocumentInsert, 3},
      {"deleteRange", DocumentDeleteRange, 4},   {"replaceRange", DocumentReplaceRange, 5},
      {"getEncoding", DocumentGetEncoding, 0},   {"getLineEnding", DocumentGetLineEnding, 0},
      {"setEncoding", DocumentSetEncoding, 1},   {"setLineEnding", DocumentSetLineEnding, 1},
  };
  static const ApiFunction kSelection[] = {
      {"getRange", SelectionGetRange, 0}, {"setRange", SelectionSetRange, 4}, {"getSelectedText", SelectionGetText, 0}};
  static const ApiFunction kCsv[] = {
      {"getRowCount", CsvGetRowCount, 0}, {"getColumnCount", CsvGetColumnCount, 0},
      {"getColumnNames", CsvGetColumnNames, 0}, {"getCell", CsvGetCell, 2},
      {"setCell", CsvSetCell, 3}, {"query", CsvQuery, 1},
      {"isFilterActive", CsvIsFilterActive, 0}, {"profile", CsvProfile, 1},
      {"profileColumn", CsvProfileColumn, 1}, {"diff", CsvDiff, 1},
  };
  static const ApiFunction kLog[] = {{"getSeverityCount", LogGetSeverityCount, 1}, {"generateReport", LogGenerateReport, 1}};
  static const ApiFunction kApp[] = {
      {"setStatus", AppSetStatus, 1},
      {"showMessage", JsHostJs::AppShowMessageNative<Member>, 2},
      {"confirm", JsHostJs::AppConfirmNative<Member>, 2},
      {"getActiveTab", AppGetActiveTab, 0},
      {"batchConvert", AppBatchConvert, 1},   {"exportProjection", AppExportProjection, 1},
      {"splitFile", AppSplitFile, 1},         {"mergeFiles", AppMergeFiles, 1},
  };
  static const ApiFunction kFs[] = {{"readFile", FsReadFile, 1}};
  static const ApiFunction kPlugin[] = {
      {"registerHighlightRule", PluginRegisterHighlightRule, 1}, {"registerExporter", JsHostRegisterExporterNative, 1}};
  static const ApiFunction kDebug[] = {{"step", JsHostDebugStepNative, 1}};
#define QV_COUNT(a) (sizeof(a) / sizeof((a)[0]))
  JS::RootedObject document(cx), selection(cx), csv(cx), log(cx), app(cx), fs(cx), plugin(cx), debug(cx);
  bool ok = DefineApiObject(cx, global, "document", kDocument, QV_COUNT(kDocument), &document) &&
            DefineApiObject(cx, global, "selection", kSelection, QV_COUNT(kSelection), &selection) &&
            DefineApiObject(cx, global, "csv", kCsv, QV_COUNT(kCsv), &csv) &&
            DefineApiObject(cx, global, "log", kLog, QV_COUNT(kLog), &log) &&
            DefineApiObject(cx, global, "app", kApp, QV_COUNT(kApp), &app) &&
            Alias(cx, app, "logReport", log, "generateReport") && Alias(cx, app, "profileData", csv, "profile") &&
            Alias(cx, app, "diffTables", csv, "diff") &&
            DefineApiObject(cx, global, "fs", kFs, QV_COUNT(kFs), &fs) &&
            DefineApiObject(cx, global, "plugin", kPlugin, QV_COUNT(kPlugin), &plugin) &&
            DefineApiObject(cx, global, "dbb_debug", kDebug, QV_COUNT(kDebug), &debug);
#undef QV_COUNT
  return ok;
}

void JsHostNoteAnswerLength(const char* text, size_t length) {
  g_notedAnswer = text;
  g_notedAnswerLength = length;
}

char* JsHostAsciiAnswerBuffer(size_t length) {
  g_asciiAnswer.reset();
  g_asciiAnswerLength = 0;
  if (length == SIZE_MAX) return nullptr;
  g_asciiAnswer.reset(js_pod_arena_malloc<JS::Latin1Char>(js::StringBufferArena, length + 1));
  if (!g_asciiAnswer) return nullptr;
  g_asciiAnswer[length] = 0;
  g_asciiAnswerLength = length;
  return reinterpret_cast<char*>(g_asciiAnswer.get());
}
