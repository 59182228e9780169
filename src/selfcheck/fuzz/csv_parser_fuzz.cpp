// The CSV fuzz target; see csv_parser_fuzz.h.
#include "selfcheck/fuzz/csv_parser_fuzz.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "selfcheck/fuzz/fuzz_target.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_fields_bytes.h"

namespace {

// FuzzR's bound is itself a possible result here, so FuzzR(7) covers indexes 0 to 7; the
// terminating null at index 8 must stay out of reach.
constexpr char16_t kDelimiters[] = u",;|\\t^:#";  // eight characters: "\\" and "t" are two

// Kind 7: quotes inside an unquoted field.
constexpr std::u16string_view kQuotesInside = u"pre\"mid\"suf";

constexpr std::u16string_view kDataPrefix = u"DATA_";

// Widens byte by byte, which is right only for ASCII text such as the formatted numbers below.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string NumberField() {
  if (FuzzR(1) == 0) return Ascii(std::to_string(FuzzR(2000000) - 1000000));
  char buffer[32];
  // Gives values from -500.0000 to 500.0000; a draw of 62345 becomes 12345 and prints as 123.4500.
  std::snprintf(buffer, sizeof buffer, "%.4f", double(float(FuzzR(100000) - 50000) / 100.0f));
  return Ascii(buffer);
}

std::u16string QuotedField(char16_t delimiter) {
  // The delimiter sits inside the quotes, so the splitter has to keep it as part of the field.
  std::u16string inner = RandomAlnumText(10) + delimiter + RandomAlnumText(8);
  if (FuzzR(1) == 1) inner += u"\n" + RandomAlnumText(4);
  std::u16string field = u"\"";
  // Quotes within the field are doubled, so that only the outer pair delimits it.
  for (const char16_t c : inner) field += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
  return field + u"\"";
}

std::u16string Field(char16_t delimiter) {
  switch (FuzzR(7)) {
    case 0: return RandomAlnumText(15);
    case 1: return NumberField();
    case 2: return QuotedField(delimiter);
    // The opening quote is left unclosed, so later delimiters on the line follow an open quote.
    case 3: return u"\"" + RandomAlnumText(15);
    case 4: return RandomMixedText(10);
    case 5: return {};
    case 6: {
      std::u16string data(128, u'X');  // "DATA_" padded with "X" to 128
      // Overwrites the first five of the 128 characters, so the length stays 128 with 123 of the
      // padding left.
      data.replace(0, kDataPrefix.size(), kDataPrefix);
      return data;
    }
    default: return std::u16string(kQuotesInside);
  }
}

}  // namespace

std::string GenerateCsvFuzzInput() {
  const char16_t delimiter = kDelimiters[FuzzR(7)];
  std::u16string input(1, delimiter);
  // Gives 1 to 21 fields, so the line after the delimiter always holds at least one, though that
  // one may be empty.
  const int64_t count = FuzzR(20) + 1;
  for (int64_t i = 0; i < count; ++i) {
    if (i) input += delimiter;
    input += Field(delimiter);
  }
  return Utf16ToUtf8(input);
}

std::string RunCsvFuzzInput(std::string_view input) {
  const std::u16string text = Utf8ToUtf16(input);
  // Must come before text[0] is taken as the delimiter; an input of one character goes on with an
  // empty line.
  if (text.empty()) return {};
  const std::u16string delimiter(1, text[0]);
  const std::u16string line = text.substr(1);
  std::vector<std::u16string> fields;
  CsvSplitLine(line, delimiter, fields);
  if (!fields.empty()) {
    const std::u16string& f = fields.front();
    // The empty test guards f[0], since a first field may have no characters.
    const bool quoted = !f.empty() && f[0] == u'"';
    (void)CsvFieldText(line, 1, int64_t(f.size()), quoted ? 1 : 0, 0);
    const std::string bytes = Utf16ToUtf8(f);
    double scratch = 0;
    (void)CsvParseNumberBytes(bytes.data(), int64_t(bytes.size()), 0, &scratch);
  }
  // The results are ignored: the target exercises the calls and does not judge their values.
  return {};
}

void RegisterCsvFuzzTarget() {
  FuzzTargetHooks hooks;
  hooks.generate = GenerateCsvFuzzInput;
  hooks.run = RunCsvFuzzInput;
  // Holds each delimiter the generator can choose, plus quotes, line breaks, the long field's
  // prefix and a number with an exponent.
  hooks.dictionary = {",", ";", "|", "\\", "t", "^", ":", "#", "\"", "\"\"", "\n", "\r\n", "DATA_", "-1.5e3"};
  FuzzRegisterTarget("csv", std::move(hooks));
}
