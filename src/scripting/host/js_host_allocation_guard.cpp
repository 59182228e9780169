// A single allocation larger than a run's memory budget is refused where the script asks for it.
//
// The run's memory bound (js_host_engine.cpp) counts what a script fills, but the engine hands
// out a buffer of gigabytes at once because its untouched pages cost nothing yet; the script
// would then be stopped later, at some random fill. The constructors that allocate a buffer are
// therefore wrapped, in every new global, so that asking for more than the budget in one piece
// throws a RangeError at the call. Everything else about them (prototypes, instanceof,
// subclassing, static methods) stays as it was.
#include "scripting/host/js_host_internal.h"

#include "js/CompilationAndEvaluation.h"
#include "js/SourceText.h"

namespace {

constexpr char16_t kGuardSource[] = uR"((function (limit) {
  'use strict';
  const units = {
    ArrayBuffer: 1, SharedArrayBuffer: 1, Int8Array: 1, Uint8Array: 1, Uint8ClampedArray: 1, Int16Array: 2,
    Uint16Array: 2, Int32Array: 4, Uint32Array: 4, Float32Array: 4, Float64Array: 8, BigInt64Array: 8,
    BigUint64Array: 8,
  };
  for (const name of Object.keys(units)) {
    const original = globalThis[name];
    if (typeof original !== 'function') continue;
    const unit = units[name];
    const isBuffer = unit === 1 && !name.endsWith('Array');
    const guarded = new Proxy(original, {
      construct(target, args, newTarget) {
        const first = args[0];
        let count = 0;
        if (first === null || (typeof first !== 'object' && typeof first !== 'function')) {
          if (typeof first !== 'symbol') count = Number(first);
        } else if (!isBuffer && typeof first.length === 'number') {
          count = first.length;  // an array-like source: the new array gets as many elements
        }
        if (count * unit > limit())
          throw new RangeError(name + ': ' + count * unit + ' bytes are more than a script may allocate at once');
        return Reflect.construct(target, args, newTarget === guarded ? target : newTarget);
      },
    });
    Object.defineProperty(original.prototype, 'constructor',
                          {value: guarded, writable: true, configurable: true, enumerable: false});
    Object.defineProperty(globalThis, name, {value: guarded, writable: true, configurable: true, enumerable: false});
  }
}))";

bool AllocationLimit(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setNumber(double(JsHostGetParams().softMemoryLimit));
  return true;
}

}  // namespace

bool JsHostGuardLargeAllocations(JSContext* cx, JS::HandleObject global) {
  JS::SourceText<char16_t> source;
  JS::CompileOptions options(cx);
  options.setFileAndLine("<host>", 1);
  JS::RootedValue installer(cx);
  if (!source.init(cx, kGuardSource, std::char_traits<char16_t>::length(kGuardSource), JS::SourceOwnership::Borrowed) ||
      !JS::Evaluate(cx, options, source, &installer) || !installer.isObject())
    return false;
  JSFunction* limit = JS_NewFunction(cx, AllocationLimit, 0, 0, "limit");
  if (!limit) return false;
  JS::RootedValueArray<1> argv(cx);
  argv[0].setObject(*JS_GetFunctionObject(limit));
  JS::RootedValue ignored(cx);
  return JS_CallFunctionValue(cx, global, installer, argv, &ignored);
}
