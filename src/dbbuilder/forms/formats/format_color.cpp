// Colour values of layout widgets; see format_color.h.
#include "dbbuilder/forms/formats/format_color.h"

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/forms/layouts/layout_json.h"

namespace Dbb {

int64_t DbbColorFromText(const std::u16string& text, int64_t fallback) {
  std::u16string_view t = TrimBlanks(text);
  if (t.empty()) return fallback;
  if (t.front() == u'#') t.remove_prefix(1);
  // Six characters are tried as hexadecimal first, so "123456" is 0x12, 0x34, 0x56 and gives
  // 5649426, not the decimal number.
  if (t.size() == 6) {
    int64_t component[3] = {0, 0, 0};
    bool hex = true;
    for (size_t i = 0; i < 6 && hex; ++i) {
      const int d = AsciiHexDigitValue(t[i]);
      hex = d >= 0;
      // Each pair of digits fills one component. A bad digit adds -1 here, but the loop then ends
      // and the components are not used.
      component[i / 2] = component[i / 2] * 16 + d;
    }
    // Red goes into the lowest byte: "#FF8000" gives 255 + 128 * 256 = 33023.
    if (hex) return component[0] | (component[1] << 8) | (component[2] << 16);
  }
  // Decimal: the leading digits, kept below 2^53 so that a long run of digits cannot overflow.
  int64_t value = 0;
  // Stops at the first character that is no digit: "12ab" gives 12, and "red" gives 0 rather than
  // the fallback.
  for (size_t i = 0; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
    if (value > (int64_t(1) << 53) / 10) break;
    value = value * 10 + (t[i] - u'0');
  }
  return value;
}

int64_t DbbColorFromJson(const DbbJson* value, int64_t fallback) {
  if (!value) return fallback;
  if (value->is_number()) return LayoutJsonInteger(*value);
  if (value->is_string()) return DbbColorFromText(Utf8ToUtf16(value->get_ref<const std::string&>()), fallback);
  return fallback;
}

int64_t DbbColorMember(const DbbJson& object, const char* key, const char* alias, int64_t fallback) {
  if (!object.is_object()) return fallback;
  for (const char* name : {key, alias}) {
    if (!name) continue;
    // The first key present decides, even when its value is null or of another type: the answer is
    // then the fallback and the alias is not tried.
    if (auto it = object.find(name); it != object.end()) return DbbColorFromJson(&*it, fallback);
  }
  return fallback;
}

}  // namespace Dbb
