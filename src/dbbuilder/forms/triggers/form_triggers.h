// Turning a layout's trigger entries into runnable JavaScript, once, when a form is built.
//
// A trigger is an action tree (a JSON array or object, or a string holding one) that the DB
// Builder script compiler turns into JavaScript; a form trigger may also be a string naming a
// stored script of _dbb_scripts, or plain JavaScript. The compiler lives above this layer, so
// callers hand it in; without one nothing compiles and nothing is logged. Headless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dbbuilder/forms/json/widget_json.h"

struct sqlite3;

namespace Dbb {

// (action tree JSON, out JavaScript, out error) -> non-zero when it compiled.
using DbbActionTreeCompiler = std::function<int64_t(const std::u16string& json, std::u16string* js, std::u16string* error)>;

// The JavaScript of a trigger text; "" for a blank text, and "" with the log line
// "Action tree compilation error: " + the compiler's error when it does not compile.
std::u16string DBB_Form_CompileTrigger(const std::u16string& text, const DbbActionTreeCompiler& compiler);

// The JavaScript of the form trigger `key` (else `altKey`) of the layout root, "" when there is
// none: an inline action tree, a string naming a stored script, a string of JavaScript, or else
// the first stored script (by rowid) bound to altKey, key or prefix + ":" + altKey.
std::u16string DBB_ResolveFormTrigger(const DbbJson* root, sqlite3* db, const std::u16string& prefix,
                                      std::string_view key, std::string_view altKey,
                                      const DbbActionTreeCompiler& compiler);

}  // namespace Dbb
