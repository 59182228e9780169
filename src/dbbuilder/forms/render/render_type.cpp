// The render-type resolver; see render_type.h.
#include "dbbuilder/forms/render/render_type.h"

#include <array>

#include "dbbuilder/data/dbb_log.h"

namespace Dbb {

namespace {

std::u16string_view Trim(std::u16string_view t) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return t;
}

std::u16string Lower(std::u16string_view t) {
  std::u16string out(t);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return out;
}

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
  if (isCalculation) *isCalculation = 0;
  std::u16string_view t = Trim(layoutType);
  if (t.empty() || Lower(t) == u"field") t = Trim(fieldType);
  if (t.empty()) t = Trim(declaredType);
  const std::u16string lower = Lower(t);
  if (lower == u"calculation") {
    if (isCalculation) *isCalculation = 1;
    return u"text";
  }
  for (const Row& row : kRows)
    for (const char16_t* word : row.words)
      if (word && lower == word) return row.type;
  DbbLog(1, u"[ERROR] Unknown render type '" + std::u16string(t) + u"' for table '" + std::u16string(table) +
                u"', column '" + std::u16string(column) + u"'");
  return u"text";
}

std::u16string DbbEffectiveRenderType(std::u16string_view renderType, std::u16string_view baseRenderType) {
  return Lower(renderType.empty() ? baseRenderType : renderType);
}

}  // namespace Dbb
