// The DB Builder script API: the objects db, app, globals, record, form and dbb_debug of a DB
// Builder context, over the DBBCallbackTable. Conversions are those of the editor API, plus the
// truthiness of flags and a 32-bit sort direction. Host answers are 32-bit statuses; the text
// answers "__STALE_CONTEXT__" and "__FIELD_NOT_FOUND__" and the statuses -2 and -1 mean that the
// script's form or record is gone, or that the field does not exist.
//
// db.runScript nests evaluations in the same context: the host evaluates the named script with
// JsHostEval, so the depth limit is checked here and an exception (or a stop) of the inner script
// is passed on to the outer one unchanged.
#include <charconv>
#include <cmath>

#include "scripting/host/js_host_internal.h"

namespace {

using JsHostJs::ApiFunction;
using JsHostJs::Throw;
using JsHostJs::ThrowUnbound;

// Turns script calls on the API objects into calls through the DBBCallbackTable, and the host's
// answers into JavaScript values or exceptions. A native unpacks its call with Member, checks that
// its callback is bound, converts arguments into local strings that outlive the host call, and
// then maps the answer. Most db methods hand the status to the script as a number, whereas
// globals, record and form throw on the failures they recognise. globals.set and record.set share
// one converter that sends a value as text plus a type name. db.runScript is the re-entrant path:
// the host comes back through JsHostEval, and the state left there decides how the outer script
// goes on.
constexpr int kMaxScriptDepth = 10;
const char kStaleRecord[] = "Stale record context: the form or record is no longer active";
const char kStaleForm[] = "Stale form context: form is no longer active";
// These two markers are compared with the raw answer before it is parsed. They cannot be mistaken
// for a field's value, since record answers are JSON, where a string would carry quotes.
const char kStaleText[] = "__STALE_CONTEXT__";
const char kFieldNotFoundText[] = "__FIELD_NOT_FOUND__";

// Binds the shared call helper to the DB Builder table of the record. In an editor context that
// table is null, which DBB_SLOT and the debug step both test before use.
struct Member : JsHostJs::MemberCall<DBBCallbackTable, &JsHostContext::dbbTable> {
  using MemberCall::MemberCall;

  // An explicit null or undefined is treated like an argument left out, so it cannot be converted
  // into a name.
  bool missingOrNullish(unsigned i) const { return !given(i) || args[i].isNullOrUndefined(); }
  // JavaScript truthiness applies: the string "0" gives 1, while an empty string, 0 or a missing
  // argument gives 0. The conversion runs no script code and cannot fail, so callers have no error
  // to check.
  int Flag(unsigned i) const { return given(i) && JS::ToBoolean(args[i]) ? 1 : 0; }
};

// A macro because it has to return from the calling native. It stands ahead of the argument
// conversions, so an unbound callback is reported before any script-defined toString can run.
#define DBB_SLOT(m, slot) \
  if (!(m).table || !(m).table->slot) return ThrowUnbound((m).cx)

// ---- db ----

bool DbGoToRecord(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, goToRecord);
  std::string target;
  int64_t number = 0;
  // Arguments are converted from left to right, and a failed conversion returns with its exception
  // pending before the host is called.
  if (!m.TextOr(0, "first", &target)) return false;
  // Without a second argument the host receives 0 as the number.
  if (m.given(1) && !JsHostJs::ToInt64(cx, m.args[1], &number)) return false;
  return m.ReturnNumber(m.table->goToRecord(m.host(), target.c_str(), number));
}

bool DbNewRecord(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, newRecord);
  return m.ReturnNumber(m.table->newRecord(m.host(), m.Flag(0)));
}

bool DbNewChildRecord(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, newChildRecord);
  return m.ReturnNumber(m.table->newChildRecord(m.host(), m.Flag(0)));
}

bool DbDuplicateRecord(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, duplicateRecord);
  return m.ReturnNumber(m.table->duplicateRecord(m.host()));
}

bool DbDeleteRecord(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, deleteRecord);
  return m.ReturnNumber(m.table->deleteRecord(m.host(), m.Flag(0)));
}

bool DbSetField(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, setField);
  // Arguments are positional, so testing the second one covers the first as well.
  if (!m.given(1)) return Throw(cx, JSEXN_TYPEERR, "setField requires 2 arguments: fieldName, value");
  std::string field, value;
  if (!JsHostJs::ToUtf8(cx, m.args[0], &field) || !JsHostJs::ToUtf8(cx, m.args[1], &value)) return false;
  return m.ReturnNumber(m.table->setField(m.host(), field.c_str(), value.c_str()));
}

bool DbClearField(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, clearField);
  if (!m.given(0)) return Throw(cx, JSEXN_TYPEERR, "clearField requires fieldName");
  std::string field;
  if (!JsHostJs::ToUtf8(cx, m.args[0], &field)) return false;
  return m.ReturnNumber(m.table->clearField(m.host(), field.c_str()));
}

bool DbFind(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, find);
  // The host gets an empty JSON array as options unless the script supplies something that can be
  // serialised.
  std::string criteria, options = "[]";
  if (!m.TextOr(0, "", &criteria)) return false;
  if (m.given(1)) {
    // A string is taken as ready-made JSON and passed on unchanged; stringifying it would wrap it
    // in another pair of quotes.
    if (m.args[1].isString()) {
      if (!JsHostJs::StringToUtf8(cx, m.args[1].toString(), &options)) return false;
    } else {
      bool produced = false;
      std::string json;
      if (!JsHostJs::Stringify(cx, m.args[1], &json, &produced)) {
        // An options value that cannot be serialised, such as a cyclic object, does not fail the
        // search, which goes ahead with "[]". If the exception cannot be swallowed, the call
        // fails.
        if (!JsHostJs::SwallowException(cx)) return false;
      } else if (produced) {
        options = json;
      }
    }
  }
  return m.ReturnNumber(m.table->find(m.host(), criteria.c_str(), options.c_str()));
}

bool DbShowAll(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, showAll);
  return m.ReturnNumber(m.table->showAll(m.host()));
}

bool DbSort(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, sort);
  std::string field;
  int32_t direction = 0;
  if (!m.TextOr(0, "", &field)) return false;
  // ToInt32 truncates and wraps: 1.9 becomes 1, and text that is not a number becomes 0, the same
  // as no direction.
  if (m.given(1) && !JS::ToInt32(cx, m.args[1], &direction)) return false;
  return m.ReturnNumber(m.table->sort(m.host(), field.c_str(), direction));
}

bool DbGoToLayout(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, goToLayout);
  std::string layout;
  if (!m.TextOr(0, "", &layout)) return false;
  return m.ReturnNumber(m.table->goToLayout(m.host(), layout.c_str()));
}

bool DbRunScript(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, runScript);
  std::string name;
  if (!m.TextOr(0, "", &name)) return false;
  // The outermost script runs at depth 1, so a script at depth 9 may still start one at depth 10,
  // and a call made at depth 10 is refused. The check comes before the host is asked to look up
  // the script.
  if (m.context->evalDepth >= kMaxScriptDepth)
    return Throw(cx, JSEXN_RANGEERR, JsHostJs::FormatMessage("Maximum script recursion depth exceeded (%d) in '%s'",
                                                            kMaxScriptDepth, name.c_str()));
  // The host re-enters JsHostEval on this same context, which may leave an exception pending or
  // stopPending set; both are examined before the status is interpreted.
  int answer = m.table->runScript(m.host(), name.c_str());
  if (answer > 0) return m.ReturnNumber(answer);
  // Must come before the switch, whose Throw would replace the nested script's exception with a
  // generic message.
  if (JS_IsExceptionPending(cx)) return false;  // the nested script's own exception
  // Returning false with no exception pending ends the script in a way its catch blocks cannot
  // intercept, so a stop passes through each level of nesting.
  if (m.context->stopPending) return false;      // the nested script was stopped: so is this one
  const char* name_ = name.c_str();
  switch (answer) {
    case -3: return Throw(cx, JSEXN_SYNTAXERR, JsHostJs::FormatMessage("Script compilation error in '%s'", name_));
    case -2:
      return Throw(cx, JSEXN_TYPEERR,
                   JsHostJs::FormatMessage("Unsupported script kind for '%s' (only 'action_tree' supported)", name_));
    case -1: return Throw(cx, JSEXN_REFERENCEERR, JsHostJs::FormatMessage("Script not found: '%s'", name_));
    // Takes 0 and the statuses below -3.
    default: return Throw(cx, JSEXN_INTERNALERR, JsHostJs::FormatMessage("Script execution error in '%s'", name_));
  }
}

bool DbExport(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, exportFoundSet);
  std::string format, path;
  if (!m.TextOr(0, "csv", &format) || !m.TextOr(1, "", &path)) return false;
  int answer = m.table->exportFoundSet(m.host(), format.c_str(), path.c_str());
  // Unlike most db methods, a failure here throws, so the script sees a status only when it is
  // positive.
  if (answer <= 0) return Throw(cx, JSEXN_INTERNALERR, "Export failed");
  return m.ReturnNumber(answer);
}

bool DbGetLastError(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, lastError);
  JSString* text = JsHostJs::NewStringOrEmpty(cx, m.table->lastError(m.host()));
  if (!text) return false;
  m.args.rval().setString(text);
  return true;
}

// ---- typed values for globals.set and record.set ----

struct TypedValueMessages {
  // Both message tables below are initialised by position, so a field added or moved here must be
  // added or moved in each of them.
  const char* required;
  const char* nameNullish;
  const char* undefinedValue;
  const char* functionOrSymbol;
  const char* notFinite;
  const char* objectValue;  // plain objects and arrays
  const char* unsupported;
};

const TypedValueMessages kGlobalsMessages = {
    "globals.set(name, value): name and value are required",
    "globals.set: variable name cannot be null or undefined",
    "globals.set: undefined cannot be stored in globals",
    "globals.set: functions and symbols cannot be stored in globals",
    "globals.set: NaN and Infinity cannot be stored in globals",
    "globals.set: plain objects and arrays cannot be stored in globals",
    "globals.set: unsupported value type",
};

const TypedValueMessages kRecordMessages = {
    "record.set(fieldName, value): field name and value are required",
    "record.set: field name cannot be null or undefined",
    "record.set: undefined cannot be stored in fields",
    "record.set: functions and symbols cannot be stored in fields",
    "record.set: NaN and Infinity cannot be stored in fields",
    "record.set: unsupported value type",
    "record.set: unsupported value type",
};

// The number as stored: whole numbers in decimal as "integer", others with 14 significant
// digits as "real" (locale-free).
void NumberText(double number, std::string* text, const char** type) {
  char buffer[64];
  // The range is tested before the cast, because casting a double outside int64 is undefined
  // behaviour. The upper bound is strict since 2^63 itself does not fit, while -2^63 does. So 3.0
  // becomes "3" and integer, 2.5 goes to the branch below, and 1e20 also does, although it is
  // whole. Negative zero is stored as "0".
  if (number >= -9223372036854775808.0 && number < 9223372036854775808.0 &&
      static_cast<double>(static_cast<int64_t>(number)) == number) {
    // to_chars writes no terminator, so the text is taken up to the returned end.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(number)).ptr;
    text->assign(buffer, end);
    *type = "integer";
  } else {
    // Fourteen digits hide binary rounding: 0.1 + 0.2 is stored as "0.3". Digits beyond the
    // fourteenth are lost, so such a number does not read back exactly.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 14).ptr;
    text->assign(buffer, end);
    *type = "real";
  }
}

// Checks and converts (name, value) in the documented order.
bool TypedValue(Member& m, const TypedValueMessages& messages, std::string* name, std::string* text, const char** type) {
  JSContext* cx = m.cx;
  // This counts arguments; an undefined passed explicitly gets past it and meets its own message
  // below.
  if (!m.given(1)) return Throw(cx, JSEXN_TYPEERR, messages.required);
  if (m.args[0].isNullOrUndefined()) return Throw(cx, JSEXN_TYPEERR, messages.nameNullish);
  // The name is converted before the value is looked at, so an exception from the name's toString
  // wins over a complaint about the value.
  if (!JsHostJs::ToUtf8(cx, m.args[0], name)) return false;
  JS::HandleValue value = m.args[1];
  if (value.isUndefined()) return Throw(cx, JSEXN_TYPEERR, messages.undefinedValue);
  // Functions are objects too, so this test has to precede the general object case to give them
  // their own message.
  if (value.isSymbol() || (value.isObject() && JS::IsCallable(&value.toObject())))
    return Throw(cx, JSEXN_TYPEERR, messages.functionOrSymbol);
  if (value.isString()) {
    *type = "text";
    // Strings keep their type even when they look numeric: "12" is stored as text, not as an
    // integer.
    return JsHostJs::StringToUtf8(cx, value.toString(), text);
  }
  if (value.isNumber()) {
    double number = value.toNumber();
    // Must precede NumberText, which would otherwise write "nan" or "inf" as a real.
    if (!std::isfinite(number)) return Throw(cx, JSEXN_TYPEERR, messages.notFinite);
    NumberText(number, text, type);
    return true;
  }
  // The type name is what separates true from the integer 1, as both are sent as "1".
  if (value.isBoolean()) {
    *text = value.toBoolean() ? "1" : "0";
    *type = "bool";
    return true;
  }
  if (value.isNull()) {
    // Null and the empty string share the same empty text, and the type tells them apart.
    text->clear();
    *type = "null";
    return true;
  }
  // Wrapper objects and dates end here as well: new Number(5) is refused although 5 is accepted.
  if (value.isObject()) return Throw(cx, JSEXN_TYPEERR, messages.objectValue);
  // Reached by the remaining primitive kind, BigInt.
  return Throw(cx, JSEXN_TYPEERR, messages.unsupported);
}

// ---- globals ----

bool GlobalsGet(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, globalsGet);
  if (m.missingOrNullish(0)) return Throw(cx, JSEXN_TYPEERR, "globals.get(name): name is required");
  std::string name;
  if (!JsHostJs::ToUtf8(cx, m.args[0], &name)) return false;
  const char* answer = m.table->globalsGet(m.host(), name.c_str());
  // No answer means null to the script. An empty text has to be caught here because it is not
  // valid JSON and parsing it would throw.
  if (!answer || !*answer) {
    m.args.rval().setNull();
    return true;
  }
  // The answer is parsed as JSON, so the value keeps the type that the host wrote.
  return JsHostJs::ParseJson(cx, answer, m.args.rval());
}

bool GlobalsSet(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, globalsSet);
  std::string name, text;
  const char* type = "";
  if (!TypedValue(m, kGlobalsMessages, &name, &text, &type)) return false;
  // Zero counts as a failure here, as do negative statuses.
  if (m.table->globalsSet(m.host(), name.c_str(), text.c_str(), type) <= 0)
    return Throw(cx, JSEXN_INTERNALERR, "globals.set failed to store variable");
  m.args.rval().setUndefined();
  return true;
}

bool GlobalsHas(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, globalsHas);
  if (m.missingOrNullish(0)) return Throw(cx, JSEXN_TYPEERR, "globals.has(name): name is required");
  std::string name;
  if (!JsHostJs::ToUtf8(cx, m.args[0], &name)) return false;
  m.args.rval().setBoolean(m.table->globalsHas(m.host(), name.c_str()) != 0);
  return true;
}

// ---- record ----

bool RecordGet(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, recordGet);
  if (m.missingOrNullish(0)) return Throw(cx, JSEXN_TYPEERR, "record.get(fieldName): field name is required");
  std::string field;
  if (!JsHostJs::ToUtf8(cx, m.args[0], &field)) return false;
  const char* answer = m.table->recordGet(m.host(), field.c_str());
  if (!answer || !*answer) {
    m.args.rval().setNull();
    return true;
  }
  std::string_view text(answer);
  // The markers are tested before parsing; as bare words they are not JSON and would surface as a
  // syntax error.
  if (text == kStaleText) return Throw(cx, JSEXN_INTERNALERR, kStaleRecord);
  if (text == kFieldNotFoundText) return Throw(cx, JSEXN_REFERENCEERR, "Field not found on record");
  return JsHostJs::ParseJson(cx, text, m.args.rval());
}

bool RecordSet(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, recordSet);
  std::string field, text;
  const char* type = "";
  if (!TypedValue(m, kRecordMessages, &field, &text, &type)) return false;
  // Zero has its own meaning here, a value that failed validation, so it must not be folded into
  // the other errors.
  switch (m.table->recordSet(m.host(), field.c_str(), text.c_str(), type)) {
    case 0: return Throw(cx, JSEXN_TYPEERR, "Validation failed for field value");
    case -1: return Throw(cx, JSEXN_REFERENCEERR, "Field not found on record");
    case -2: return Throw(cx, JSEXN_INTERNALERR, kStaleRecord);
    default: m.args.rval().setUndefined(); return true;
  }
}

bool RecordIsDirty(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, recordIsDirty);
  int answer = m.table->recordIsDirty(m.host());
  // The stale status is checked first, since the comparison below would turn it into a plain
  // false.
  if (answer == -2) return Throw(cx, JSEXN_INTERNALERR, kStaleRecord);
  m.args.rval().setBoolean(answer > 0);
  return true;
}

bool RecordCommit(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, recordCommit);
  int answer = m.table->recordCommit(m.host());
  // The script gets true or an exception, so a commit that did not happen cannot go unnoticed as a
  // false result.
  if (answer > 0) {
    m.args.rval().setBoolean(true);
    return true;
  }
  // Reported when a commit is requested while another is still running, and kept apart from the
  // general failure so the script can tell the two.
  if (answer == -3) return Throw(cx, JSEXN_INTERNALERR, "Cannot commit record: a record commit is already in progress");
  if (answer == -2) return Throw(cx, JSEXN_INTERNALERR, kStaleRecord);
  return Throw(cx, JSEXN_INTERNALERR, "Record commit failed");
}

bool RecordRevert(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, recordRevert);
  int answer = m.table->recordRevert(m.host());
  // As with commit, anything but a positive status throws.
  if (answer > 0) {
    m.args.rval().setBoolean(true);
    return true;
  }
  if (answer == -2) return Throw(cx, JSEXN_INTERNALERR, kStaleRecord);
  return Throw(cx, JSEXN_INTERNALERR, "Record revert failed");
}

bool RecordGetId(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, recordGetId);
  int64_t id = m.table->recordGetId(m.host());
  // Just -2 is taken as an error; other ids, -1 included, reach the script as numbers.
  if (id == -2) return Throw(cx, JSEXN_INTERNALERR, kStaleRecord);
  return m.ReturnNumber(id);
}

// ---- form ----

bool FormGetName(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, formGetName);
  const char* name = m.table->formGetName(m.host());
  // The null test must come first, because building a string_view from a null pointer is
  // undefined. A null name is reported as a stale form.
  if (!name || std::string_view(name) == kStaleText) return Throw(cx, JSEXN_INTERNALERR, kStaleForm);
  JSString* string = JsHostJs::NewStringOrEmpty(cx, name);
  if (!string) return false;
  m.args.rval().setString(string);
  return true;
}

bool FormRefresh(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, formRefresh);
  if (m.table->formRefresh(m.host()) == -2) return Throw(cx, JSEXN_INTERNALERR, kStaleForm);
  // The script gets undefined, so a status other than the stale one is not visible to it.
  m.args.rval().setUndefined();
  return true;
}

bool FormSetFocus(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, formSetFocus);
  if (m.missingOrNullish(0)) return Throw(cx, JSEXN_TYPEERR, "form.setFocus(fieldName): field name is required");
  std::string field;
  if (!JsHostJs::ToUtf8(cx, m.args[0], &field)) return false;
  int answer = m.table->formSetFocus(m.host(), field.c_str());
  // The two error statuses are separated out first; what remains is reduced to a boolean, with 0
  // giving false instead of an exception.
  if (answer == -1) return Throw(cx, JSEXN_REFERENCEERR, "Field not found on form");
  if (answer == -2) return Throw(cx, JSEXN_INTERNALERR, kStaleForm);
  m.args.rval().setBoolean(answer > 0);
  return true;
}

bool FormClose(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  DBB_SLOT(m, formClose);
  if (m.table->formClose(m.host()) == -2) return Throw(cx, JSEXN_INTERNALERR, kStaleForm);
  m.args.rval().setBoolean(true);
  return true;
}

// An API object on the global; the context keeps it through the global.
bool DefineObject(JSContext* cx, JS::HandleObject global, const char* name, const ApiFunction* functions,
                  size_t count) {
  JS::RootedObject object(cx);
  return JsHostJs::DefineApiObject(cx, global, name, functions, count, &object);
}

}  // namespace

// Shared by both kinds of context: an editor context has no DB Builder table and answers 0.
bool JsHostDebugStepNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  Member m(cx, argc, vp);
  // An unbound callback answers 0 here where the other natives throw, so a script containing step
  // calls still runs when nothing handles them.
  if (!m.table || !m.table->debugStep) return m.ReturnNumber(0);
  std::string location;
  if (!m.TextOr(0, "", &location)) return false;
  int answer = m.table->debugStep(m.host(), location.c_str());
  // The flag is read after the callback as well, because an abort can be requested while the host
  // is still inside debugStep. Even a non-negative answer then ends the script.
  if (answer < 0 || m.context->abortFlag.load() != 0) {
    // The flag makes the next interrupt poll end the script even when this error is caught.
    m.context->abortFlag.store(1);
    // Requested after the flag is stored, so the poll it causes already sees the abort.
    JsHostEngine::RequestInterrupt();
    return Throw(cx, JSEXN_INTERNALERR, "Script execution aborted by debugger");
  }
  return m.ReturnNumber(answer);
}

bool JsHostDefineDbbApi(JSContext* cx, JS::HandleObject global) {
  static const ApiFunction kDb[] = {
      {"goToRecord", DbGoToRecord, 2},   {"newRecord", DbNewRecord, 1},     {"newChildRecord", DbNewChildRecord, 1},
      {"duplicateRecord", DbDuplicateRecord, 0}, {"deleteRecord", DbDeleteRecord, 1}, {"setField", DbSetField, 2},
      {"clearField", DbClearField, 1},   {"find", DbFind, 2},               {"showAll", DbShowAll, 0},
      {"sort", DbSort, 2},               {"goToLayout", DbGoToLayout, 1},   {"runScript", DbRunScript, 1},
      {"export", DbExport, 2},           {"getLastError", DbGetLastError, 0},
  };
  // These natives are shared templates; instantiating them with Member makes them use the DB
  // Builder table.
  static const ApiFunction kApp[] = {{"showMessage", JsHostJs::AppShowMessageNative<Member>, 2},
                                  {"confirm", JsHostJs::AppConfirmNative<Member>, 2}};
  static const ApiFunction kGlobals[] = {{"get", GlobalsGet, 1}, {"set", GlobalsSet, 2}, {"has", GlobalsHas, 1}};
  static const ApiFunction kRecord[] = {
      {"get", RecordGet, 1},         {"set", RecordSet, 2},         {"isDirty", RecordIsDirty, 0},
      {"commit", RecordCommit, 0},   {"revert", RecordRevert, 0},   {"getId", RecordGetId, 0},
  };
  static const ApiFunction kForm[] = {
      {"getName", FormGetName, 0}, {"refresh", FormRefresh, 0}, {"setFocus", FormSetFocus, 1}, {"close", FormClose, 0}};
  static const ApiFunction kDebug[] = {{"step", JsHostDebugStepNative, 1}};
// Valid on true arrays only: with a pointer, sizeof would measure the pointer and give a wrong
// count.
#define DBB_COUNT(a) (sizeof(a) / sizeof((a)[0]))
  // The chain stops at the first object that cannot be defined and returns false. CreateContext
  // then clears the exception and discards the whole context, so a partly filled global is not
  // handed out.
  return DefineObject(cx, global, "db", kDb, DBB_COUNT(kDb)) && DefineObject(cx, global, "app", kApp, DBB_COUNT(kApp)) &&
         DefineObject(cx, global, "globals", kGlobals, DBB_COUNT(kGlobals)) &&
         DefineObject(cx, global, "record", kRecord, DBB_COUNT(kRecord)) &&
         DefineObject(cx, global, "form", kForm, DBB_COUNT(kForm)) &&
         DefineObject(cx, global, "dbb_debug", kDebug, DBB_COUNT(kDebug));
#undef DBB_COUNT
}
