// The macro file (".tmacro"): UTF-8 without a byte-order mark, CR LF after every line.
//
//   QUORVEX_MACRO_V2
//   repeat=<1..1000>
//   hotkey=<canonical hotkey text>
//   M|<command id>[|<find text>]        a command (the text only when there is one)
//   K|<virtual key>|<shift>|<ctrl>|<alt>  a key, flags 1 or 0
//   T|<code point>                       a typed character
//
// The writer replaces the file through a temporary file beside it, so a failed save keeps the
// old file whole. The reader is given hostile files: it refuses files over 16 MiB, more than
// 1,000,000 steps and any invalid line, and applies nothing unless the whole file is valid.
// GUI thread only (it changes the macro state).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scripting/macros/macro_state.h"

inline constexpr char kMacroFileMagic[] = "QUORVEX_MACRO_V2";
inline constexpr int64_t kMacroFileByteLimit = 16 << 20;
inline constexpr size_t kMacroFileStepLimit = 1000000;

inline constexpr char16_t kMacroSaveFailed[] = u"Could not save macro file.";
inline constexpr char16_t kMacroSaveMultiline[] =
    u"Could not save macro file: a recorded find text spans several lines.";

// The file's bytes for the macro, repeat count and hotkey text; false (with *error, when given,
// set) when a command's text holds a CR or LF, which would split its line.
bool MacroFileBytes(const std::vector<MacroStep>& steps, int64_t repeat, const std::u16string& hotkeyText,
                    std::string* bytes, std::u16string* error = nullptr);

// What a valid file holds; repeat and hotkey start from the values given to the parser.
struct MacroFileContent {
  std::vector<MacroStep> steps;
  int64_t repeat = 1;
  std::u16string hotkeyText;
};
// Parses the file's text (byte-order mark already dropped, lines split on LF); false for an
// invalid file.
bool ParseMacroFileText(std::u16string_view text, MacroFileContent* content);

// 1 when written: the macro (MacroSteps, MacroRepeatCount, the macro hotkey) to the path. 0 for
// an empty path or macro, a multi-line find text or a failed write; *error says which.
int SaveMacroToFile(const std::string& path, std::u16string* error = nullptr);
// 1 when the file was valid and is now the macro, repeat count and hotkey; 0 leaves them as they
// were.
int LoadMacroFromFile(const std::string& path);
