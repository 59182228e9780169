/*
 * Turns the host's time-limit stop, reported as a non-zero limit, into a sentence appended to the
 * error text.
 */
#include "scripting/script_stop_text.h"

#include "scripting/host/js_host.h"

std::string ExplainScriptStop(JsHostContext* context, std::string error) {
  const uint64_t limit = JsHostTimeLimitStop(context);
  if (limit == 0) return error;
  if (!error.empty() && error.back() != '.') error += '.';
  return error + (error.empty() ? "" : " ") + JsHostTimeLimitSentence(limit);
}
