// The engine's built-in code (the parts of the standard library written in JavaScript), which
// every engine context compiles before its first script: about two thirds of a short script
// run's start. It is compiled once and kept, in the cache folder as
// "js-builtins-<build id of the engine library>.bin" (mode 0600, a length and a hash ahead of
// the engine's bytes), and later runs hand the engine those bytes instead. A file that is not
// the user's own, is writable by others, or is not whole is passed over and written anew; so is
// one the engine refuses. Without a build id on the engine library nothing is kept.
#pragma once

#include <jsapi.h>

namespace JsHostSelfHosted {

enum Outcome { kInitialized, kRefused, kFailed };

// Once per process, before the first context: the id the engine checks kept code against.
void PrepareProcess();
// The context's built-in code from what was kept, else compiled (and kept). kRefused: the kept
// code was refused and the context is not usable; CompileAndKeep on a fresh context follows.
Outcome Init(JSContext* cx);
Outcome CompileAndKeep(JSContext* cx);

}  // namespace JsHostSelfHosted
