// Bounded parsing of action-tree JSON (see action_tree_parse.h).
#include "dbbuilder/reports/scripts/action_tree_parse.h"

#include <cmath>
#include <limits>

#include "core/text/text_utf.h"

namespace Dbb {

namespace {

using DomBuilder = nlohmann::detail::json_sax_dom_parser<ActionJson>;

// The library's own tree builder (the one its parse() uses) with a depth and a step count in front
// of it. Refusing a value stops the parse at once (the SAX call answers false), so a million nested
// brackets cost 257 levels of tree, not a million.
class DepthLimitedBuilder {
 public:
  // The false turns off the DOM builder's own exceptions for parse errors; this class keeps the
  // message itself in parse_error.
  explicit DepthLimitedBuilder(ActionJson* result) : dom_(*result, false) {}

  bool null() { return Count() && dom_.null(); }
  bool boolean(bool v) { return Count() && dom_.boolean(v); }
  bool number_integer(ActionJson::number_integer_t v) { return Count() && dom_.number_integer(v); }
  bool number_unsigned(ActionJson::number_unsigned_t v) { return Count() && dom_.number_unsigned(v); }
  bool number_float(ActionJson::number_float_t v, const ActionJson::string_t& s) {
    return Count() && dom_.number_float(v, s);
  }
  bool string(ActionJson::string_t& v) { return Count() && dom_.string(v); }
  bool binary(ActionJson::binary_t& v) { return Count() && dom_.binary(v); }
  // A key is not counted, because the value that follows it goes through Count itself.
  bool key(ActionJson::string_t& v) { return dom_.key(v); }
  // Count runs before Enter so that it still sees the parent's depth: in [{},{}] each object
  // arrives at depth 1 and counts as a step, and only then raises the depth to 2.
  bool start_object(std::size_t n) { return Count() && Enter() && dom_.start_object(n); }
  bool end_object() { --depth_; return dom_.end_object(); }
  bool start_array(std::size_t n) {
    // Set only when the outermost value is an array, so the members of an outermost object are not
    // taken for steps.
    if (depth_ == 0) outerArray_ = true;
    return Count() && Enter() && dom_.start_array(n);
  }
  bool end_array() { --depth_; return dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    message_ = ex.what();
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  bool tooMany() const { return tooMany_; }
  const std::string& message() const { return message_; }

 private:
  // A value begins; the elements of an outermost array are the steps.
  bool Count() {
    // The increment sits last in the condition, so nested values leave the count alone. Element
    // 100000 passes and element 100001 sets the flag.
    if (depth_ == 1 && outerArray_ && ++elements_ > kActionTreeMaxSteps) tooMany_ = true;
    return !tooMany_;
  }
  bool Enter() {
    // Level 256 passes; the 257th opening bracket is refused before dom_ is told of it.
    if (++depth_ > kActionTreeMaxDepth) tooDeep_ = true;
    return !tooDeep_;
  }

  DomBuilder dom_;
  int depth_ = 0;
  size_t elements_ = 0;
  bool outerArray_ = false;
  bool tooDeep_ = false;
  bool tooMany_ = false;
  std::string message_;
};

enum class ParseOutcome { kOk, kSyntax, kTooDeep, kTooMany };

// Runs one parse from an empty value, so a second attempt on changed bytes keeps nothing of the
// first. *message is written only for kSyntax.
ParseOutcome ParseOnce(const std::string& bytes, ActionJson* value, std::string* message) {
  *value = ActionJson();
  DepthLimitedBuilder builder(value);
  bool ok = false;
  try {
    ok = ActionJson::sax_parse(bytes, &builder);
  } catch (const std::exception& e) {  // size limits of the library's containers
    *message = e.what();
    return ParseOutcome::kSyntax;
  }
  if (ok) return ParseOutcome::kOk;
  // A callback that answers false ends the parse without a parse_error call, so the message is
  // empty then and the flags have to be asked first.
  if (builder.tooDeep()) return ParseOutcome::kTooDeep;
  if (builder.tooMany()) return ParseOutcome::kTooMany;
  *message = builder.message().empty() ? "syntax error" : builder.message();
  return ParseOutcome::kSyntax;
}

// 2^63 is exact as a double, while the int64 maximum, 2^63 - 1, is not and would round up to this
// value.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

bool ParseActionTreeText(std::u16string_view text, ActionJson* value, std::u16string* error) {
  // Checked before the conversion, so an oversized text costs neither a UTF-8 copy nor a parse.
  if (text.size() > kActionTreeMaxLength) {
    *error = kActionTreeTooLarge;
    return false;
  }
  std::string bytes = Utf16ToUtf8(text);
  std::string message;
  ParseOutcome outcome = ParseOnce(bytes, value, &message);
  // Only syntax failures are retried, so text that is already valid keeps the apostrophes in its
  // strings, and a text over a limit is not parsed twice. [{'id':'a'}] fails first and then reads
  // as [{"id":"a"}]. If the retry fails as well, its message replaces the first one.
  if (outcome == ParseOutcome::kSyntax && bytes.find('\'') != std::string::npos) {
    for (char& c : bytes)
      if (c == '\'') c = '"';
    outcome = ParseOnce(bytes, value, &message);
  }
  // Each failure sets *error and leaves the switch, after which the partly built tree is dropped,
  // so the caller gets a null value with it.
  switch (outcome) {
    case ParseOutcome::kOk: return true;
    case ParseOutcome::kTooDeep: *error = kActionTreeTooDeep; break;
    case ParseOutcome::kTooMany: *error = kActionTreeTooManySteps; break;
    case ParseOutcome::kSyntax: *error = u"Invalid JSON: " + Utf8ToUtf16(message); break;
  }
  *value = ActionJson();
  return false;
}

int64_t JsonTruncatedInt(const ActionJson& value, int64_t fallback) {
  // The library's is_number_integer is also true for unsigned numbers, which need the range check
  // below, so they are excluded here.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    return u > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max() : int64_t(u);
  }
  if (!value.is_number_float()) return fallback;
  const double d = value.get<double>();
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(d)) return 0;
  if (d >= kTwoTo63) return std::numeric_limits<int64_t>::max();
  if (d <= -kTwoTo63) return std::numeric_limits<int64_t>::min();
  // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
  return int64_t(std::trunc(d));
}

bool JsonWholeInt(const ActionJson& value, int64_t* whole) {
  // Unsigned is tested first because is_number_integer accepts it too and would skip the range
  // check. *whole is written only when the result is true.
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    *whole = int64_t(u);
    return true;
  }
  if (value.is_number_integer()) {
    *whole = value.get<int64_t>();
    return true;
  }
  if (!value.is_number_float()) return false;
  const double d = value.get<double>();
  // The range test is written as a negation so that NaN fails it. -2^63 fits and is allowed, 2^63
  // does not and is refused. 3.0 passes as 3, 3.5 is refused.
  if (!(d >= -kTwoTo63 && d < kTwoTo63) || d != std::trunc(d)) return false;
  *whole = int64_t(d);
  return true;
}

std::u16string JsonText(const ActionJson& value) {
  // get_ref throws on a type mismatch, so is_string has to be asked first.
  return value.is_string() ? Utf8ToUtf16(value.get_ref<const std::string&>()) : std::u16string();
}

std::u16string JsonMemberText(const ActionJson& node, const char* name) {
  if (!node.is_object()) return {};
  const auto it = node.find(name);
  return it == node.end() ? std::u16string() : JsonText(*it);
}

}  // namespace Dbb
