// The recorded macro as a JavaScript program for the editor's script API: typing and caret moves
// become `document` calls from the caret at the time the script runs; commands and other keys
// stay as comments. Every line ends with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scripting/macros/macro_state.h"

std::u16string MacroToScript(const std::vector<MacroStep>& steps);
inline std::u16string MacroToScript() { return MacroToScript(MacroSteps); }

// The text as a JavaScript string literal in double quotes: backslash, quote, CR, LF and tab by
// their short escapes, every other control character, U+2028, U+2029 and a lone surrogate as
// \uXXXX, so that the literal always parses.
std::u16string ScriptStringLiteral(std::u16string_view text);
