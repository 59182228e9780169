// Layout widget JSON helpers; see widget_json.h.
#include "dbbuilder/forms/json/widget_json.h"

#include "dbbuilder/forms/layouts/layout_json_copy.h"

#include <cmath>
#include <cstdint>

#include "core/text/text_utf.h"

namespace Dbb {

int DBB_CopyJsonValue(const DbbJson& source, DbbJson* target) {
  // A null target makes the copy do nothing, and the answer is still 0.
  Dbb::JsonCopyValue(source, target);  // one copy rule for forms and the layout designer
  return 0;
}

std::u16string DBB_Widget_GetTriggerText(const DbbJson* widget, std::string_view key) {
  if (!widget || key.empty() || !widget->is_object()) return u"";
  const std::string name(key);
  const DbbJson* member = nullptr;
  // The first place that holds the key ends the search, whatever its type: a top-level "on_enter":
  // null hides an array under "triggers" and the answer is "".
  if (auto it = widget->find(name); it != widget->end()) member = &*it;
  if (!member)
    if (auto t = widget->find("triggers"); t != widget->end() && t->is_object())
      if (auto it = t->find(name); it != t->end()) member = &*it;
  // Just these three keys have the prefixed form, so "on_exit" is also looked up as
  // "trigger_on_exit".
  if (!member && (key == "on_enter" || key == "on_exit" || key == "on_modify"))
    if (auto it = widget->find("trigger_" + name); it != widget->end()) member = &*it;
  if (!member) return u"";
  // With the replace handler, a string holding invalid UTF-8 is printed with substitutes; the
  // default handler would throw.
  if (member->is_array()) return Utf8ToUtf16(member->dump(-1, ' ', false, DbbJson::error_handler_t::replace));
  if (member->is_string()) return Utf8ToUtf16(member->get<std::string>());
  return u"";
}

}  // namespace Dbb
