// JSON helpers of layout widgets: a deep copy that keeps whole numbers integers, and the trigger
// text of a widget. Pure.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Dbb {

using DbbJson = nlohmann::ordered_json;

// *target becomes a deep copy of source; a number that is a whole 64-bit integer becomes that
// integer (3.0 copies as 3), any other number stays a double; the rule of Dbb::JsonCopyValue
// (layouts/layout_json_copy.h), which this calls. Returns 0.
int DBB_CopyJsonValue(const DbbJson& source, DbbJson* target);

// The widget's trigger under the key, else under "triggers"[key], else (for "on_enter",
// "on_exit" and "on_modify") under "trigger_" + key. An action tree (an array) answers its
// compact JSON text, a string its text, anything else "".
std::u16string DBB_Widget_GetTriggerText(const DbbJson* widget, std::string_view key);

}  // namespace Dbb
