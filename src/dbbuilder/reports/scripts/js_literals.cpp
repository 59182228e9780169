// JavaScript literals of texts and JSON values (see js_literals.h).
#include "dbbuilder/reports/scripts/js_literals.h"

#include <cmath>
#include <vector>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"

namespace Dbb {

namespace {

void AppendEscaped(std::u16string& out, std::u16string_view text) {
  static const char16_t kHex[] = u"0123456789abcdef";
  out.reserve(out.size() + text.size() + 2);
  for (const char16_t c : text) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'"': out += u"\\\""; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      default:
        if (c < 0x20 || c == 0x2028 || c == 0x2029) {
          out += u"\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
        } else {
          out += c;
        }
    }
  }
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
