// The column filter's pattern notation; see csv_filter_pattern.h.
#include "tabular/filter/csv_filter_pattern.h"

#include "core/text/regex/regex.h"

int CsvFilterParsePattern(std::u16string_view input, std::u16string* pattern, int64_t* flags) {
  size_t begin = 0, end = input.size();
  while (begin < end && input[begin] == u' ') ++begin;
  while (end > begin && input[end - 1] == u' ') --end;
  if (begin == end) return 0;
  const std::u16string_view text = input.substr(begin, end - begin);
  std::u16string_view body = text;
  int64_t options = 0;
  if (text[0] == u'/') {
    // The closing slash: the last one after the opening slash that no backslash precedes.
    size_t close = 0;
    for (size_t k = text.size() - 1; k >= 1; --k) {
      if (text[k] == u'/' && text[k - 1] != u'\\') {
        close = k;
        break;
      }
    }
    if (close >= 1) {
      body = text.substr(1, close - 1);
      for (char16_t letter : text.substr(close + 1))
        if (letter == u'i' || letter == u'I') options |= Regex_NoCase;
    }
  }
  if (pattern) pattern->assign(body);
  if (flags) *flags = options;
  return body.empty() ? 0 : 1;
}
