// JSON read and written as text, character by character, where no value tree is built: string
// escapes, a cursor scanner (the pieces of the pretty printer and of the JSON grid's key
// collector), the favourites list's JSON array, a quick "array of objects?" test for files, and
// the number texts of grid cells and selection statistics.
//
// Texts are UTF-16; cursor positions are 1-based code units. Whitespace is exactly space, tab,
// LF and CR. Malformed JSON is reported only through the cursor's ok flag: the first error sets
// it to 0 and every routine stops as soon as it is 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct JsonCursor {
  std::u16string_view text;        // the whole JSON text; the caller keeps it alive
  int64_t length = 0;              // code units of text
  int64_t position = 1;            // 1-based next character; past the end when > length
  int64_t ok = 1;                  // 1 while well formed
  std::u16string* output = nullptr;  // where the pretty printer appends (may be null)
  std::u16string error;            // why ok became 0, when a routine says more than "malformed"
};

// The deepest nesting the pretty printer lays out: containers inside containers, the outermost
// one counting 1. Deeper text fails with kJsonNestedTooDeeply in the cursor's error. The cap
// also bounds the output: every output line stands for at least one input character and holds
// at most 2 × kJsonPrettyMaxDepth blanks of indent, so output and memory stay linear in the
// input (a deep stack of brackets used to grow the output with the square of its length).
inline constexpr int64_t kJsonPrettyMaxDepth = 128;
inline constexpr char16_t kJsonNestedTooDeeply[] = u"The JSON text is nested too deeply (more than 128 levels).";

JsonCursor MakeJsonCursor(std::u16string_view text, std::u16string* output = nullptr);

// The text as the inside of a JSON string literal: backslash, quote, CR, LF and tab get their
// short escapes, every other control character below 0x20 becomes \u00XX; the rest is unchanged.
std::u16string JsonEscapeString(std::u16string_view text);

// A string literal (with its quotes) back to text. The first and last characters are dropped
// whatever they are; \n \r \t \b \f (any case) and \uXXXX (every code, surrogate halves
// included, so pairs come back whole) are decoded; any other escaped character stands for
// itself; a final lone backslash is dropped. Shorter than 2 characters: empty.
std::u16string JsonUnquoteString(std::u16string_view literal);

void JsonSkipWhitespace(JsonCursor& c);
// Skips one value (string, bare token, or a bracketed block with strings inside honoured).
void JsonSkipValue(JsonCursor& c);

// The cursor stands on "{". Appends the object's keys that are not yet in `seen` to `keys`, in
// order of first appearance (exact comparison). 1 when the object was read whole, else 0.
int JsonCollectObjectKeys(JsonCursor& c, std::vector<std::u16string>& keys,
                          std::unordered_set<std::u16string>& seen);

// The pretty printer's pieces: values are copied as written (member order, number spelling and
// string escapes kept), one member or element per line, two spaces per level, LF line ends.
int JsonPretty_Value(JsonCursor& c, int64_t depth);   // returns ok
void JsonPretty_Object(JsonCursor& c, int64_t depth);  // the cursor stands on "{"
void JsonPretty_Array(JsonCursor& c, int64_t depth);   // the cursor stands on "["
void JsonPretty_Indent(JsonCursor& c, int64_t depth);  // LF and two spaces per level
std::u16string_view JsonPretty_Peek(const JsonCursor& c);  // the next character, empty at the end
std::u16string JsonPretty_ReadString(JsonCursor& c);   // the literal with quotes, as written
std::u16string JsonPretty_ReadScalar(JsonCursor& c);   // a bare token up to the next delimiter

// The items of a JSON array of strings, in order, empty and repeated items left out. Reading
// stops quietly at the first thing that is not a string item; what was read before is kept.
std::vector<std::u16string> JsonParseStringArrayItems(std::u16string_view text);

// Rebuilds the favourite files list from its JSON array text and redraws the favourites bar,
// through the slots the shell fills at start-up (nothing happens while they are empty).
inline void (*G_ReplaceFavoriteFiles)(std::vector<std::u16string> files) = nullptr;
inline void (*G_DrawFavoritesBar)() = nullptr;
void JsonParseStringArray(std::u16string_view text);

// The first `byteLimit` bytes of a file as text, decoded by byte-order mark (UTF-8, UTF-16 LE/BE)
// or, without one, as UTF-8 when valid and ANSI otherwise. Empty for an empty path, a limit
// below 1, or a file that cannot be read or is empty.
std::u16string ReadJsonSourceText(const std::string& path, int64_t byteLimit);

// 1 when the file's text (first 512 bytes) begins, after whitespace, with "[" followed by "{"
// or "]" (or nothing), else 0.
int JsonTextIsArrayOfObjects(const std::string& path);

// At most 15 significant digits, trailing zeros and point dropped, "-0" as "0".
std::u16string JsonFormatNumber(double value);
// The same text as ASCII in `out`, which holds kJsonNumberChars bytes; returns its length.
inline constexpr size_t kJsonNumberChars = 400;
size_t JsonFormatNumberAscii(double value, char* out);

// `decimals` decimals (below 0: none), trailing fraction zeros dropped, the integer part grouped
// by "," in threes; ".0" kept for a whole number when `keepPointZero` is not 0. A value that
// rounds to zero carries no sign.
std::u16string FormatDoubleText(double value, int decimals, int keepPointZero);

// A digit text grouped by "," in threes from the right; "0" for an empty text.
std::u16string FormatThousands(std::u16string_view digits);
// The value in decimal grouped the same way, "-" in front of a negative value.
std::u16string FormatIntegerThousands(int64_t value);
