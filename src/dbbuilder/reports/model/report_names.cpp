// The texts of the report definition's codes; see report_names.h.
#include "dbbuilder/reports/model/report_names.h"

#include <array>
#include <string>

#include "core/text/ascii_text.h"
#include "dbbuilder/reports/model/report_definition.h"

namespace Dbb {

namespace {

// Indexed by code - 1.
constexpr std::array<std::u16string_view, 7> kWidgetTypeNames = {u"static_text", u"field", u"expr", u"aggregate",
                                                                   u"line",        u"rect",  u"image"};
// Position fixes the code: entry i is code i + 1 and must agree with ReportAggFunc, so "avg" at
// index 4 is kAggAvg, 5. Entries must be lower case, because Key lower-cases the text compared
// with them.
constexpr std::array<std::u16string_view, 5> kAggFuncNames = {u"sum", u"count", u"min", u"max", u"avg"};

std::u16string Key(std::u16string_view text) { return AsciiLowerCopy(TrimBlanks(text)); }

// The 1-based position of the key in the names, or 0.
template <size_t N>
int64_t CodeOf(const std::array<std::u16string_view, N>& names, std::u16string_view text) {
  const std::u16string key = Key(text);
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == key) return int64_t(i) + 1;
  }
  return 0;
}

}  // namespace

int64_t WidgetTypeFromName(std::u16string_view text) {
  const int64_t code = CodeOf(kWidgetTypeNames, text);
  return code ? code : kWidgetStaticText;
}

std::u16string_view WidgetTypeName(int64_t code) {
  // The bound repeats the table's size: a name added to the table without raising it would still
  // come out as "static_text".
  return code >= 1 && code <= 7 ? kWidgetTypeNames[size_t(code - 1)] : kWidgetTypeNames[0];
}

// A miss stays 0, which is kAggNone; "none" is not in the table, so the text AggregateFuncName
// writes for 0 reads back as 0.
int64_t AggregateFuncFromName(std::u16string_view text) { return CodeOf(kAggFuncNames, text); }

std::u16string_view AggregateFuncName(int64_t code) {
  return code >= 1 && code <= 5 ? kAggFuncNames[size_t(code - 1)] : std::u16string_view(u"none");
}

// Two spellings are read, but ScaleModeName writes only the one with the underscore.
int64_t ParseScaleMode(std::u16string_view text) {
  const std::u16string key = Key(text);
  return key == u"actual_size" || key == u"actualsize" ? kScaleActualSize : kScaleFit;
}

std::u16string_view ScaleModeName(int64_t code) { return code == kScaleActualSize ? u"actual_size" : u"fit"; }

}  // namespace Dbb
