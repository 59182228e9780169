// Quoting of texts inside SQL statements; see sql_literal.h.
#include "core/text/sql_literal.h"

namespace {

template <typename Char>
std::basic_string<Char> DoubleEvery(std::basic_string_view<Char> text, Char quote) {
  std::basic_string<Char> out;
  // Room for two quotes before the string has to grow.
  out.reserve(text.size() + 2);
  for (Char c : text) {
    out += c;
    if (c == quote) out += c;
  }
  return out;
}

}  // namespace

std::u16string SqlSingleQuotedBody(std::u16string_view text) { return DoubleEvery(text, u'\''); }

// Doubling byte by byte cannot split a character: in UTF-8 every byte of a multi-byte sequence is
// 0x80 or above, never the quote's 0x27.
std::string SqlSingleQuotedBody(std::string_view utf8) { return DoubleEvery(utf8, '\''); }

std::u16string SqlQuotedIdentifier(std::u16string_view name) {
  return u"\"" + DoubleEvery(name, u'"') + u"\"";
}
