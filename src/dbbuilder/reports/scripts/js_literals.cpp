// JavaScript literals of texts and JSON values (see js_literals.h).
#include "dbbuilder/reports/scripts/js_literals.h"

#include <cmath>
#include <vector>

#include "core/text/json_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"

namespace Dbb {

namespace {

// The JSON escapes (which leave no control character raw) and the two line separators, which
// JSON lets stand raw but which end a line in older JavaScript parsers.
void AppendEscaped(std::u16string& out, std::u16string_view text) {
  const std::u16string json = JsonEscapeString(text);
  size_t from = 0;
  for (size_t at = json.find_first_of(u"\u2028\u2029"); at != std::u16string::npos;
       at = json.find_first_of(u"\u2028\u2029", from)) {
    out.append(json, from, at - from);
    out += json[at] == 0x2028 ? u"\\u2028" : u"\\u2029";
    from = at + 1;
  }
  out.append(json, from, std::u16string::npos);
}

void AppendStringLiteral(std::u16string& out, std::u16string_view text) {
  out += u'"';
  AppendEscaped(out, text);
  out += u'"';
}

void AppendNumber(std::u16string& out, const ActionJson& value) {
  int64_t whole = 0;
  if (JsonWholeInt(value, &whole)) {
    out += FormatIntU16(whole);
    return;
  }
  const double d = value.get<double>();
  if (!std::isfinite(d)) {  // an overflowing number text such as 1e400: what the engine reads it as
    out += std::isnan(d) ? u"NaN" : d > 0 ? u"Infinity" : u"-Infinity";
    return;
  }
  std::u16string text = FormatDoubleU16(d, 10);
  if (text.find(u'.') != std::u16string::npos) {
    while (!text.empty() && text.back() == u'0') text.pop_back();
    if (!text.empty() && text.back() == u'.') text.pop_back();
  }
  out += text == u"-0" ? u"0" : text;  // a negative value that rounds to zero
}

// Scalars are written at once; containers push a frame that writes one member per turn.
void AppendScalar(std::u16string& out, const ActionJson& value) {
  if (value.is_boolean()) out += value.get<bool>() ? u"true" : u"false";
  else if (value.is_number()) AppendNumber(out, value);
  else if (value.is_string()) AppendStringLiteral(out, Utf8ToUtf16(value.get_ref<const std::string&>()));
  else out += u"null";
}

struct Frame {
  const ActionJson* container;
  ActionJson::const_iterator next;
  bool first = true;
};

}  // namespace

std::u16string DBB_JsEscapeString(std::u16string_view text) {
  std::u16string out;
  AppendEscaped(out, text);
  return out;
}

std::u16string DBB_JsStringLiteral(std::u16string_view text) {
  std::u16string out;
  AppendStringLiteral(out, text);
  return out;
}

std::u16string DBB_JsBoolText(int flag) { return flag ? u"true" : u"false"; }

std::u16string DBB_JsonToJsLiteral(const ActionJson& root) {
  std::u16string out;
  std::vector<Frame> stack;
  auto open = [&](const ActionJson& v) {
    if (v.is_array() || v.is_object()) {
      out += v.is_array() ? u'[' : u'{';
      stack.push_back(Frame{&v, v.cbegin()});
    } else {
      AppendScalar(out, v);
    }
  };
  open(root);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.container->cend()) {
      out += top.container->is_array() ? u']' : u'}';
      stack.pop_back();
      continue;
    }
    if (!top.first) out += u", ";
    top.first = false;
    const auto member = top.next++;
    if (top.container->is_object()) {
      AppendStringLiteral(out, Utf8ToUtf16(member.key()));
      out += u": ";
    }
    open(*member);  // may grow the stack: `top` is not used after this
  }
  return out;
}

}  // namespace Dbb
