// The render-type resolver; see render_type.h.
#include "dbbuilder/forms/render/render_type.h"

#include <array>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/dbb_log.h"

namespace Dbb {

namespace {

// Maps type words from three sources to one render type by walking a fixed table, where the first
// row holding the word decides. Rows with fewer than ten words leave null pointers at the end,
// which the search skips. The resolver takes the first usable source, lower-cases it and falls
// back to text.
struct Row {
  std::array<const char16_t*, 10> words;
  const char16_t* type;
};

// The vocabulary, searched in this order.
const Row kRows[] = {
    {{u"boolean", u"checkbox", u"bool"}, u"checkbox"},
    {{u"number_int", u"number_real", u"number", u"currency", u"integer", u"int", u"real", u"float", u"double",
      u"numeric"},
     u"number"},
    {{u"lookup_combo"}, u"lookup_combo"},
    {{u"attachment", u"image", u"blob"}, u"attachment"},
    {{u"multiline_text"}, u"multiline_text"},
    {{u"date_picker"}, u"date_picker"},
    {{u"datetime_picker"}, u"datetime_picker"},
    {{u"text", u"string", u"varchar", u"char", u"clob", u"date", u"date_iso", u"datetime", u"timestamp", u"time"},
     u"text"},
    {{u"choice", u"dropdown"}, u"choice"},
};

}  // namespace

std::u16string DBB_ResolveRenderType(std::u16string_view table, std::u16string_view column,
                                     std::u16string_view layoutType, std::u16string_view fieldType,
                                     std::u16string_view declaredType, int64_t* isCalculation) {
  // Cleared first, so every return leaves the flag defined.
  if (isCalculation) *isCalculation = 0;
  std::u16string_view t = TrimBlanks(layoutType);
  // The layout word "field" defers like an empty one: layout "Field", no field type and declared
  // "INTEGER" give "number".
  if (t.empty() || AsciiLowerCopy(t) == u"field") t = TrimBlanks(fieldType);
  if (t.empty()) t = TrimBlanks(declaredType);
  const std::u16string lower = AsciiLowerCopy(t);
  // Tested before the table, which has no such word and would report it as unknown.
  if (lower == u"calculation") {
    if (isCalculation) *isCalculation = 1;
    return u"text";
  }
  for (const Row& row : kRows)
    for (const char16_t* word : row.words)
      if (word && lower == word) return row.type;
  // Also reached when all three sources are blank; the logged type is then empty.
  DbbLog(1, u"[ERROR] Unknown render type '" + std::u16string(t) + u"' for table '" + std::u16string(table) +
                u"', column '" + std::u16string(column) + u"'");
  return u"text";
}

std::u16string DbbEffectiveRenderType(std::u16string_view renderType, std::u16string_view baseRenderType) {
  return AsciiLowerCopy(renderType.empty() ? baseRenderType : renderType);
}

}  // namespace Dbb
