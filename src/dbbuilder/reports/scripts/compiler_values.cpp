// Member readings of the action-tree compiler (see compiler_values.h).
#include "dbbuilder/reports/scripts/compiler_values.h"

#include <initializer_list>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/reports/scripts/js_literals.h"

namespace Dbb::CompilerValues {

namespace {

// The first of the names that the node has as a member, whatever its type; null for none.
const ActionJson* FirstPresent(const ActionJson& node, std::initializer_list<const char*> names) {
  // The order of the names is their priority. A member that is present but null or of another type
  // still hides the later names: {"condition": null, "expr": "$a"} hands Condition the null, so
  // its result is "true" and "expr" is not looked at. The pointer leads into the node and is good
  // only as long as the node is.
  for (const char* name : names) {
    const auto it = node.find(name);
    if (it != node.end()) return &*it;
  }
  return nullptr;
}

std::u16string TextOf(const ActionJson* v) { return v ? JsonText(*v) : std::u16string(); }

std::u16string Trimmed(const std::u16string& text) { return std::u16string(TrimSpaces(text)); }

}  // namespace

// Text is trimmed and passed on as JavaScript, while booleans and numbers are turned into text,
// numbers without their fraction (2.9 gives 2). Blank text, null, arrays and objects count as no
// condition, which means "true".
std::u16string Condition(const ActionJson& node) {
  const ActionJson* v = FirstPresent(node, {"condition", "expr", "predicate"});
  if (!v) return u"true";
  if (v->is_string()) {
    std::u16string text = Trimmed(JsonText(*v));
    return text.empty() ? u"true" : text;
  }
  if (v->is_boolean()) return DBB_JsBoolText(v->get<bool>());
  if (v->is_number()) return FormatIntU16(JsonTruncatedInt(*v));
  return u"true";
}

// The name "total" becomes "$total", and "$total" stays as it is. Nothing else is checked here:
// "my var" becomes "$my var", which IsPlainVariableName refuses because of the space.
std::u16string VariableName(const ActionJson& node) {
  std::u16string name = Trimmed(TextOf(FirstPresent(node, {"name", "variable"})));
  if (name.empty()) return u"$var";
  // Reading the first character relies on the empty case having returned above.
  if (name[0] != u'$') name.insert(name.begin(), u'$');
  return name;
}

// Only non-blank text counts as an expression. Otherwise the plain "value" member is written as a
// literal: {"expr": 5, "value": 7} uses the 7, and {"expr": 5} alone gives null. A blank "expr"
// also goes straight to "value", without trying "formula".
std::u16string VariableValue(const ActionJson& node) {
  const ActionJson* v = FirstPresent(node, {"expr", "expression", "formula"});
  if (v && v->is_string()) {
    std::u16string text = Trimmed(JsonText(*v));
    // An empty expression would leave "var $x = ;", a syntax error that stops the whole script:
    // it reads like an absent one instead.
    if (!text.empty()) return text;
  }
  const auto value = node.find("value");
  return value == node.end() ? u"null" : DBB_JsonToJsLiteral(*value);
}

std::u16string ScriptName(const ActionJson& node) { return TextOf(FirstPresent(node, {"script", "script_name", "name"})); }

// A textual "param_expr" is JavaScript and is passed on untouched, even when empty. The other two
// names hold data, so their content is turned into a literal.
std::u16string ScriptParameter(const ActionJson& node) {
  const auto expr = node.find("param_expr");
  if (expr != node.end() && expr->is_string()) return JsonText(*expr);
  const ActionJson* v = FirstPresent(node, {"parameter", "param"});
  return v ? DBB_JsonToJsLiteral(*v) : std::u16string();
}

// Text is taken as code, any other type as data: "$x + 1" stays an expression, while an array is
// written out as a literal.
std::u16string Result(const ActionJson& node) {
  const ActionJson* v = FirstPresent(node, {"result", "value", "expr"});
  if (!v) return {};
  return v->is_string() ? JsonText(*v) : DBB_JsonToJsLiteral(*v);
}

// Unlike VariableName, this makes up no name: blank stays empty, so the caller can tell that no
// target was given.
std::u16string TargetVariable(const ActionJson& node) {
  std::u16string name = Trimmed(TextOf(FirstPresent(node, {"target", "variable", "name"})));
  if (!name.empty() && name[0] != u'$') name.insert(name.begin(), u'$');
  return name;
}

std::u16string Code(const ActionJson& node) { return TextOf(FirstPresent(node, {"code", "script", "source"})); }

// Words other than "previous" pass through lower-cased and unchecked. "first" stands in for an
// absent or non-text member, not for an empty text.
std::u16string RecordTarget(const ActionJson& node) {
  const ActionJson* v = FirstPresent(node, {"target", "to", "mode"});
  if (!v || !v->is_string()) return u"first";
  std::u16string target = AsciiLowerCopy(TrimSpaces(JsonText(*v)));
  return target == u"previous" ? u"prev" : target;
}

// Text is not parsed: the string "12" gives 0, the same as an absent id.
int64_t RecordId(const ActionJson& node) {
  const ActionJson* v = FirstPresent(node, {"record_id", "rec_id"});
  return v && v->is_number() ? JsonTruncatedInt(*v) : 0;
}

bool Prompt(const ActionJson& node, bool fallback) {
  const auto v = node.find("prompt");
  if (v == node.end()) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  // The number is compared as a double, so 0.5 counts as true.
  if (v->is_number()) return v->get<double>() != 0;
  return fallback;
}

std::u16string Field(const ActionJson& node) { return TextOf(FirstPresent(node, {"field", "field_name"})); }

// The result is bare text, not a literal: strings get no quotes and booleans become 1 or 0. Null,
// arrays and objects give the same empty text as an absent member.
std::u16string FieldValue(const ActionJson& node) {
  const auto v = node.find("value");
  if (v == node.end()) return {};
  if (v->is_string()) return JsonText(*v);
  if (v->is_number()) return FormatIntU16(JsonTruncatedInt(*v));
  if (v->is_boolean()) return v->get<bool>() ? u"1" : u"0";
  return {};
}

std::u16string Predicate(const ActionJson& node) { return TextOf(FirstPresent(node, {"predicate"})); }

std::u16string FindParams(const ActionJson& node) {
  const auto v = node.find("params");
  return v != node.end() && v->is_array() ? DBB_JsonToJsLiteral(*v) : std::u16string();
}

std::u16string SortField(const ActionJson& node) { return TextOf(FirstPresent(node, {"field", "column", "col_name"})); }

// Numbers are passed on without a range check. For text, only the whole word "desc" in any case
// gives 2.
int64_t SortDirection(const ActionJson& node) {
  const ActionJson* v = FirstPresent(node, {"direction", "dir"});
  if (!v) return 1;
  if (v->is_number()) return JsonTruncatedInt(*v);
  if (v->is_string()) return AsciiLowerCopy(JsonText(*v)) == u"desc" ? 2 : 1;
  return 1;
}

std::u16string Layout(const ActionJson& node) { return TextOf(FirstPresent(node, {"layout", "layout_name"})); }

std::u16string Message(const ActionJson& node) { return TextOf(FirstPresent(node, {"message", "text"})); }

// An empty "title" text is kept. The fallback must not be null when the member is absent or not
// text, because a string is built from it.
std::u16string Title(const ActionJson& node, const char16_t* fallback) {
  const auto v = node.find("title");
  return v != node.end() && v->is_string() ? JsonText(*v) : std::u16string(fallback);
}

std::u16string ExportFormat(const ActionJson& node) {
  const auto v = node.find("format");
  return v != node.end() && v->is_string() && AsciiLowerCopy(JsonText(*v)) == u"json" ? u"json" : u"csv";
}

std::u16string ExportPath(const ActionJson& node) { return TextOf(FirstPresent(node, {"path", "target"})); }

// Digits are accepted from the second character on: "$a1" passes, "1a" and "a-b" do not. A leading
// "$" is accepted but not demanded here.
bool IsPlainVariableName(std::u16string_view name) {
  auto start = [](char16_t c) { return c == u'$' || c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  if (name.empty() || !start(name[0])) return false;
  for (const char16_t c : name.substr(1))
    if (!start(c) && !(c >= u'0' && c <= u'9')) return false;
  return true;
}

}  // namespace Dbb::CompilerValues
