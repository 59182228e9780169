// JavaScript literals written by the action-tree compiler: string literals that no text can break
// out of, booleans, and JSON values as literals.
//
// A string literal must survive two trips: into the engine's source (where a raw U+2028 or an
// unescaped quote would end or break the statement) and across the bridge, which takes the source
// as NUL-terminated UTF-8 (a raw NUL would end the whole script there). So besides the five short
// escapes every other character below U+0020, and U+2028 and U+2029, is written as \uXXXX.
#pragma once

#include <string>
#include <string_view>

#include "dbbuilder/reports/scripts/action_tree_parse.h"

namespace Dbb {

// The text escaped for a double-quoted JavaScript string literal (without the quotes).
std::u16string DBB_JsEscapeString(std::u16string_view text);
// A double quote, the escaped text, a double quote.
std::u16string DBB_JsStringLiteral(std::u16string_view text);
// "true" for a non-zero flag, "false" for zero.
std::u16string DBB_JsBoolText(int flag);
// The value as a JavaScript literal. Written with an explicit stack, so any depth is safe.
std::u16string DBB_JsonToJsLiteral(const ActionJson& value);

}  // namespace Dbb
