// The JSON fuzz target; see json_parser_fuzz.h.
#include "selfcheck/fuzz/json_parser_fuzz.h"

#include "core/text/text_utf.h"
#include "datagrids/json/json_formatter.h"
#include "search/inspect/json_document.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "selfcheck/fuzz/fuzz_target.h"

namespace {

std::u16string Number(int64_t n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

std::u16string Scalar() {
  switch (FuzzR(4)) {
    case 0: return Number(FuzzR(2000000) - 1000000);
    case 1: return u"\"" + RandomAlnumText(8) + u"\"";
    case 2: return u"true";
    case 3: return u"false";
    default: return u"null";
  }
}

}  // namespace

std::u16string RandomJsonText(int64_t depth) {
  if (depth > 4 || FuzzR(1) == 0) return Scalar();
  const bool object = FuzzR(1) == 0;
  std::u16string text(1, object ? u'{' : u'[');
  const int64_t count = object ? FuzzR(2) + 1 : FuzzR(3) + 1;
  for (int64_t i = 1; i <= count; ++i) {
    if (i > 1) text += u',';
    if (object) text += u"\"k" + Number(i) + u"\":";
    text += RandomJsonText(depth + 1);
  }
  if (FuzzR(20) == 0) text += u',';
  if (FuzzR(30) != 0) text += object ? u'}' : u']';
  return text;
}

std::u16string MakeNestedJsonArray(int64_t depth) {
  const size_t n = size_t(std::max<int64_t>(0, depth));
  return std::u16string(n, u'[') + u"123" + std::u16string(n, u']');
}

std::string GenerateJsonFuzzInput() {
  std::u16string text = FuzzR(10) == 0 ? MakeNestedJsonArray(FuzzR(25) + 1) : RandomJsonText(1);
  if (FuzzR(5) == 0 && !text.empty()) {
    const size_t at = size_t(FuzzR(int64_t(text.size()) - 1) + 1);
    text.insert(at, RandomMixedText(3));
  }
  return Utf16ToUtf8(text);
}

std::string RunJsonFuzzInput(std::string_view input) {
  const std::u16string text = Utf8ToUtf16(input);
  (void)PrettyPrintJson(text);
  JsonValue value;
  (void)ParseJsonDocument(text, value);
  return {};
}

void RegisterJsonFuzzTarget() {
  FuzzTargetHooks hooks;
  hooks.generate = GenerateJsonFuzzInput;
  hooks.run = RunJsonFuzzInput;
  hooks.dictionary = {"{", "}", "[", "]", ",", ":", "\"", "\\\"", "true", "null", "-0", "1e308", "\\u0001"};
  FuzzRegisterTarget("json", std::move(hooks));
}
