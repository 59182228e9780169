// The failure text of a script that its time limit stopped: the engine reports any stop as
// "InternalError: interrupted", which does not tell the user that the script ran too long.
#pragma once

#include <string>

struct JsHostContext;

// `error` with JsHostTimeLimitSentence after it when the context's last evaluation was stopped
// at its time limit; `error` as it is otherwise (an Esc, an abort, an exception).
std::string ExplainScriptStop(JsHostContext* context, std::string error);
