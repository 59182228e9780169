// The one-line text a grid cell shows for a parsed JSON value, shared by the JSON array grid and
// the NDJSON grid: the value itself at the top (strings raw, null empty), compact JSON below it,
// "..." past eight levels and every object or array cut after 512 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct JsonValue;

inline constexpr int64_t kJsonCellMaxDepth = 8;         // deeper levels show "..."
inline constexpr size_t kJsonCellContainerLimit = 512;  // a longer object or array is cut
inline constexpr size_t kJsonCellContainerKeep = 509;   // ... to this many characters and "..."

// depth 0 is the cell's own value; a null pointer gives "".
std::u16string JsonValueToCellText(const JsonValue* value, int64_t depth);

// The NDJSON grid's names for the same rules (one implementation serves both grids).
inline std::u16string NdjsonGrid_ValueText(const JsonValue* value, int64_t depth) {
  return JsonValueToCellText(value, depth);
}
std::u16string NdjsonGrid_FormatNumber(double value);
// A field of a comma-separated grid row: quoted (quotes doubled) when it holds a comma, a quote,
// CR or LF; otherwise unchanged.
std::u16string NdjsonGrid_QuoteField(std::u16string_view text);
void AppendGridField(std::u16string& row, std::u16string_view text);
