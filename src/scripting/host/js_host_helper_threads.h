// The engine's helper threads (off-thread compilation, parallel collection), started the first
// time the engine hands over work instead of all at once when its first context is made. A short
// script never needs one; on its own the engine started one per processor (up to eight) at every
// start and joined them all at the end, which was a good part of a short run's fixed cost.
#pragma once

namespace JsHostHelperThreads {

// Once per process, after JS_Init and before the first context.
void Install();

}  // namespace JsHostHelperThreads
