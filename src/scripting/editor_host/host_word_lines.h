// The lines that log.getSeverityCount({wholeWords: ["ERROR", "FATAL"]}) counts: those that hold
// one of the words as a whole word, as a script's /\b(?:ERROR|FATAL)\b/ finds them (case as
// written; ASCII letters, digits and "_" make a word), each line once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace EditorHost {

struct WholeWords {
  std::vector<std::string> bytes;     // UTF-8, for a mapped original's bytes
  std::vector<std::u16string> units;  // the same words, for decoded lines
};

// The options' "wholeWords": an array of at most 64 texts, where empty ones and ones holding a
// line break name no word (they are never inside a line). False when the text is no such
// object or names no word.
bool ParseWholeWords(const char* optionsJson, WholeWords* out);

// The number of lines of `text` (separated by LF; a CR before it is a character of the line's
// like any other that is no word character) that hold one of the words whole.
int64_t CountWholeWordLines(std::string_view text, const WholeWords& words);
int64_t CountWholeWordLines(std::u16string_view text, const WholeWords& words);

}  // namespace EditorHost
