// A single allocation larger than a run's memory budget is refused where the script asks for it.
//
// The run's memory bound (js_host_engine.cpp) counts what a script fills, but the engine hands
// out a buffer of gigabytes at once because its untouched pages cost nothing yet; the script
// would then be stopped later, at some random fill. The constructors that allocate a buffer are
// therefore wrapped, in every new global, so that asking for more than the budget in one piece
// throws a RangeError at the call. Everything else about them (prototypes, instanceof,
// subclassing, static methods) stays as it was: each is a Proxy whose only trap is `construct`.
//
// The wrapping is done here through the engine's API rather than by a script: the same Proxy
// and property definitions, but without compiling and running cold code in every new global
// (that was about a tenth of a short script run's start).
#include <js/BigInt.h>

#include <string>

#include "jsfriendapi.h"
#include "scripting/host/js_host_internal.h"

namespace {

struct Family {
  const char* name;
  int unit;       // bytes per element
  bool isBuffer;  // takes a byte length only, never an array-like source
};

constexpr Family kFamilies[] = {
    {"ArrayBuffer", 1, true},        {"SharedArrayBuffer", 1, true}, {"Int8Array", 1, false},
    {"Uint8Array", 1, false},        {"Uint8ClampedArray", 1, false}, {"Int16Array", 2, false},
    {"Uint16Array", 2, false},       {"Int32Array", 4, false},       {"Uint32Array", 4, false},
    {"Float32Array", 4, false},      {"Float64Array", 8, false},     {"BigInt64Array", 8, false},
    {"BigUint64Array", 8, false},
};

// The trap's reserved slots: its family (an index into kFamilies) and the Proxy it serves.
enum { kSlotFamily = 0, kSlotGuarded = 1 };

// How many elements (bytes for a buffer) the constructor's first argument asks for: a number (or
// what converts to one), or the length of an array-like source; NaN or 0 when it asks for none.
bool RequestedCount(JSContext* cx, const Family& family, JS::HandleValue first, double* count) {
  *count = 0;
  if (!first.isObject()) {
    if (first.isSymbol()) return true;  // the constructor itself throws its TypeError
    if (first.isBigInt()) {
      *count = JS::BigIntToNumber(first.toBigInt());
      return true;
    }
    return JS::ToNumber(cx, first, count);
  }
  if (family.isBuffer) return true;
  JS::RootedObject source(cx, &first.toObject());
  JS::RootedValue length(cx);
  if (!JS_GetProperty(cx, source, "length", &length)) return false;
  if (length.isNumber()) *count = length.toNumber();
  return true;
}

bool ThrowTooLarge(JSContext* cx, const Family& family, double bytes) {
  JS::RootedValue number(cx, JS::NumberValue(bytes));
  JS::RootedString text(cx, JS::ToString(cx, number));
  std::string amount;
  if (!text || !JsHostJs::StringToUtf8(cx, text, &amount)) return false;
  const std::string message =
      std::string(family.name) + ": " + amount + " bytes are more than a script may allocate at once";
  JS::RootedString messageText(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(message.data(), message.size())));
  JS::RootedObject rangeError(cx);
  if (!messageText || !JS_GetClassObject(cx, JSProto_RangeError, &rangeError)) return false;
  JS::RootedValueArray<1> argv(cx);
  argv[0].setString(messageText);
  JS::RootedValue constructor(cx, JS::ObjectValue(*rangeError));
  JS::RootedObject error(cx);
  if (!JS::Construct(cx, constructor, JS::HandleValueArray(argv), &error)) return false;
  JS::RootedValue thrown(cx, JS::ObjectValue(*error));
  JS_SetPendingException(cx, thrown);
  return false;
}

// The Proxy's construct(target, argumentsList, newTarget): refuses an allocation over the
// budget, and otherwise constructs the target with the same arguments.
bool ConstructTrap(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Read before anything can collect: a getter of the source's length may run a collection.
  const Family& family = kFamilies[js::GetFunctionNativeReserved(&args.callee(), kSlotFamily).toInt32()];
  JS::RootedValue guarded(cx, js::GetFunctionNativeReserved(&args.callee(), kSlotGuarded));
  if (!args.get(0).isObject() || !args.get(1).isObject() || !args.get(2).isObject()) {
    JS_ReportErrorASCII(cx, "%s: unexpected construct call", family.name);
    return false;
  }
  JS::RootedValue target(cx, args[0]);
  JS::RootedObject list(cx, &args[1].toObject());
  JS::RootedObject newTarget(cx, &args[2].toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, list, &length)) return false;
  JS::RootedValueVector values(cx);
  if (!values.resize(length)) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
  for (uint32_t i = 0; i < length; ++i)
    if (!JS_GetElement(cx, list, i, values[i])) return false;
  JS::RootedValue first(cx, length > 0 ? values[0] : JS::UndefinedValue());
  double count = 0;
  if (!RequestedCount(cx, family, first, &count)) return false;
  const double bytes = count * family.unit;
  if (bytes > double(JsHostGetParams().softMemoryLimit)) return ThrowTooLarge(cx, family, bytes);
  // `new Uint8Array(n)` names the Proxy as the new target; the object is made by the original.
  if (guarded.isObject() && &guarded.toObject() == newTarget) newTarget = &target.toObject();
  JS::RootedObject made(cx);
  if (!JS::Construct(cx, target, newTarget, JS::HandleValueArray(values), &made)) return false;
  args.rval().setObject(*made);
  return true;
}

// Puts a guarded Proxy in the place of the global's constructor `family.name`, on the global and
// as its prototype's `constructor` (writable, configurable, not enumerable, as they were).
bool Guard(JSContext* cx, JS::HandleObject global, JS::HandleObject proxyConstructor, int index) {
  const Family& family = kFamilies[index];
  JS::RootedValue original(cx);
  if (!JS_GetProperty(cx, global, family.name, &original)) return false;
  if (!original.isObject() || !JS::IsCallable(&original.toObject())) return true;  // not in this engine
  JS::RootedObject originalObject(cx, &original.toObject());

  JSFunction* trap = js::NewFunctionWithReserved(cx, ConstructTrap, 3, 0, "construct");
  if (!trap) return false;
  JS::RootedObject trapObject(cx, JS_GetFunctionObject(trap));
  js::SetFunctionNativeReserved(trapObject, kSlotFamily, JS::Int32Value(index));
  JS::RootedObject handler(cx, JS_NewPlainObject(cx));
  if (!handler || !JS_DefineProperty(cx, handler, "construct", trapObject, JSPROP_ENUMERATE)) return false;

  JS::RootedValueArray<2> argv(cx);
  argv[0].setObject(*originalObject);
  argv[1].setObject(*handler);
  JS::RootedValue proxy(cx, JS::ObjectValue(*proxyConstructor));
  JS::RootedObject guarded(cx);
  if (!JS::Construct(cx, proxy, JS::HandleValueArray(argv), &guarded)) return false;
  js::SetFunctionNativeReserved(trapObject, kSlotGuarded, JS::ObjectValue(*guarded));

  JS::RootedValue prototype(cx);
  if (!JS_GetProperty(cx, originalObject, "prototype", &prototype) || !prototype.isObject()) return false;
  JS::RootedObject prototypeObject(cx, &prototype.toObject());
  return JS_DefineProperty(cx, prototypeObject, "constructor", guarded, 0) &&
         JS_DefineProperty(cx, global, family.name, guarded, 0);
}

}  // namespace

bool JsHostGuardLargeAllocations(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject proxyConstructor(cx);
  if (!JS_GetClassObject(cx, JSProto_Proxy, &proxyConstructor)) return false;
  for (int i = 0; i < int(std::size(kFamilies)); ++i)
    if (!Guard(cx, global, proxyConstructor, i)) return false;
  return true;
}
