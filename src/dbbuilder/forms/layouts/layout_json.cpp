// Parsing and reading layout JSON under limits; see layout_json.h.
#include "dbbuilder/forms/layouts/layout_json.h"

#include <cmath>

#include "core/text/text_utf.h"

namespace Dbb {

namespace {

// The deepest bracket nesting of the text, strings skipped. One pass before the parse, so that
// copying and printing the tree never recurse past the limit.
int64_t NestingDepth(const std::string& bytes) {
  // For [[1],{"a":[2]}] the depth runs 1, 2, 1, 2, 3, so the answer is 3.
  int64_t depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (inString) {
      // A backslash skips the byte after it, so an escaped quote does not end the string and
      // brackets behind it are still not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

// The order of the checks matters: the size is tested before the text is converted, the depth
// before the tree is built. Both limits are themselves allowed, so depth 200 passes and 201 is
// refused. *out is assigned only after a successful parse.
int64_t ParseLayoutText(const std::u16string& text, LayoutJson* out, std::u16string* error) {
  auto fail = [&](const std::u16string& why) {
    if (error) *error = why;
    return int64_t(0);
  };
  if (int64_t(text.size()) > kLayoutTextMaxUnits)
    return fail(u"The stored layout is too large to open (more than 32 Mi characters).");
  const std::string bytes = Utf16ToUtf8(text);
  if (NestingDepth(bytes) > kLayoutJsonMaxDepth)
    return fail(u"The stored layout is nested too deeply (more than 200 levels).");
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // tests.
  LayoutJson parsed = LayoutJson::parse(bytes, nullptr, false);
  if (parsed.is_discarded()) return fail(u"The stored layout is not valid JSON.");
  *out = std::move(parsed);
  return 1;
}

std::u16string LayoutJsonCompact(const LayoutJson& value) {
  return Utf8ToUtf16(value.dump(-1, ' ', false, LayoutJson::error_handler_t::replace));
}

std::u16string LayoutJsonPretty(const LayoutJson& value) {
  return Utf8ToUtf16(value.dump(2, ' ', false, LayoutJson::error_handler_t::replace));
}

// The pointer leads into the object itself, so it holds only until that object is changed or
// destroyed.
const LayoutJson* LayoutMember(const LayoutJson& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

bool LayoutString(const LayoutJson& object, const char* name, std::u16string* out) {
  const LayoutJson* m = LayoutMember(object, name);
  if (!m || !m->is_string()) return false;
  *out = Utf8ToUtf16(m->get_ref<const std::string&>());
  return true;
}

// Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2. A value that is not a number leaves
// v at 0 and gives 0.
int64_t LayoutJsonInteger(const LayoutJson& number) {
  double v = 0;
  if (number.is_number_integer()) {
    const int64_t i = number.get<int64_t>();
    return i > kLayoutIntegerLimit ? kLayoutIntegerLimit : i < -kLayoutIntegerLimit ? -kLayoutIntegerLimit : i;
  }
  if (number.is_number_unsigned()) {
    const uint64_t u = number.get<uint64_t>();
    return u > uint64_t(kLayoutIntegerLimit) ? kLayoutIntegerLimit : int64_t(u);
  }
  if (number.is_number_float()) v = std::trunc(number.get<double>());
  // Only NaN differs from itself. It has to leave here, because converting it to an integer is
  // undefined.
  if (!(v == v)) return 0;
  // The range is cut before the cast for the same reason: 1e300 gives the limit, 2^40.
  if (v > double(kLayoutIntegerLimit)) return kLayoutIntegerLimit;
  if (v < -double(kLayoutIntegerLimit)) return -kLayoutIntegerLimit;
  return int64_t(v);
}

// *out is left alone on failure, so a caller can put its default there first, as the layout load
// does with a band height of 40.
bool LayoutNumber(const LayoutJson& object, const char* name, int64_t* out) {
  const LayoutJson* m = LayoutMember(object, name);
  if (!m || !m->is_number()) return false;
  *out = LayoutJsonInteger(*m);
  return true;
}

}  // namespace Dbb
