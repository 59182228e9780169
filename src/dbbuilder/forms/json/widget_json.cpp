// Layout widget JSON helpers; see widget_json.h.
#include "dbbuilder/forms/json/widget_json.h"

#include <cmath>
#include <cstdint>

#include "core/text/text_utf.h"

namespace Dbb {

int DBB_CopyJsonValue(const DbbJson& source, DbbJson* target) {
  if (!target) return 0;
  switch (source.type()) {
    case DbbJson::value_t::number_integer:
    case DbbJson::value_t::number_unsigned:
      *target = source;
      break;
    case DbbJson::value_t::number_float: {
      const double d = source.get<double>();
      // Whole values inside the 64-bit range become integers (the cast is defined only there).
      if (!std::isnan(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0 &&
          double(int64_t(d)) == d)
        *target = int64_t(d);
      else
        *target = d;
      break;
    }
    case DbbJson::value_t::array:
      *target = DbbJson::array();
      for (const DbbJson& element : source) {
        target->push_back(nullptr);
        DBB_CopyJsonValue(element, &target->back());
      }
      break;
    case DbbJson::value_t::object:
      *target = DbbJson::object();
      for (auto it = source.begin(); it != source.end(); ++it) DBB_CopyJsonValue(it.value(), &(*target)[it.key()]);
      break;
    default:  // null, string, boolean, binary
      *target = source;
      break;
  }
  return 0;
}

std::u16string DBB_Widget_GetTriggerText(const DbbJson* widget, std::string_view key) {
  if (!widget || key.empty() || !widget->is_object()) return u"";
  const std::string name(key);
  const DbbJson* member = nullptr;
  if (auto it = widget->find(name); it != widget->end()) member = &*it;
  if (!member)
    if (auto t = widget->find("triggers"); t != widget->end() && t->is_object())
      if (auto it = t->find(name); it != t->end()) member = &*it;
  if (!member && (key == "on_enter" || key == "on_exit" || key == "on_modify"))
    if (auto it = widget->find("trigger_" + name); it != widget->end()) member = &*it;
  if (!member) return u"";
  if (member->is_array()) return Utf8ToUtf16(member->dump(-1, ' ', false, DbbJson::error_handler_t::replace));
  if (member->is_string()) return Utf8ToUtf16(member->get<std::string>());
  return u"";
}

}  // namespace Dbb
