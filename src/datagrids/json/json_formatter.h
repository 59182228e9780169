// JSON as text for the tools around the grids: the pretty printer over the text as written, the
// search for the first parsable JSON in a selection, a log line or a document, the member-name
// scan of an array of objects, and the "record goes on" test of the log-kind detection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct JsonValue;

// The text without the blanks JSON allows around a value (space, tab, CR, LF).
std::u16string_view TrimJsonWhitespace(std::u16string_view text);

// 1 when the text is one JSON value as RFC 8259 writes it (blanks around allowed); else 0 with
// *errorAt (when given) the 0-based offset of the first error (-1 on success).
bool IsJsonText(std::u16string_view text, int64_t* errorAt = nullptr);

// The text laid out one member or element per line (two blanks per level, LF), member order,
// number spelling and escapes kept; "" when the text is not one JSON value (IsJsonText), with
// *errorAt the offset of its first error.
std::u16string PrettyPrintJson(std::u16string_view text, int64_t* errorAt = nullptr);

// How much parsing FindJsonInText may do, in multiples of the trimmed text's length: a long text
// with an error near its end would otherwise be parsed whole once for every opener before it.
inline constexpr int64_t kFindJsonReadBudget = 8;

// The first JSON object or array in the text (the whole trimmed text when it is JSON). On
// success `out` holds the parsed value and `jsonText` (when given) the text that parsed.
// False when nothing parses or the read budget ran out. `unitsRead` (when given) receives how
// many characters the attempts read; `errorAt` (when given) where the whole text stops being
// JSON (0-based; -1 when it is JSON).
bool FindJsonInText(std::u16string_view text, JsonValue& out, std::u16string* jsonText,
                    int64_t* unitsRead = nullptr, int64_t* errorAt = nullptr);

// 1 when the line holds more "{" than "}", else 0.
int JsonLineOpensBlock(std::u16string_view line);

// Walks the text of an array of objects and appends each member name of its first `limit`
// objects not yet in `seen` to `keys` (first-seen order). 1 when the part it read was well
// formed (an empty array, `limit` objects, or the whole array), else 0, keeping what it found.
int ScanJsonArrayKeys(std::unordered_set<std::u16string>* seen, std::u16string_view text, int64_t limit,
                      std::vector<std::u16string>& keys);
