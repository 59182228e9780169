// Deep copy of a layout JSON value; see layout_json_copy.h.
#include "dbbuilder/forms/layouts/layout_json_copy.h"

#include <cmath>

#include "dbbuilder/forms/layouts/layout_json.h"

namespace Dbb {

namespace {

// Writes over *target in place and calls itself for each element or member, one level deeper.
void CopyAt(const LayoutJson& source, LayoutJson* target, int64_t depth) {
  switch (source.type()) {
    case LayoutJson::value_t::string: *target = source.get_ref<const std::string&>(); return;
    case LayoutJson::value_t::boolean: *target = source.get<bool>(); return;
    case LayoutJson::value_t::number_integer: *target = source.get<int64_t>(); return;
    case LayoutJson::value_t::number_unsigned: *target = source.get<uint64_t>(); return;
    case LayoutJson::value_t::number_float: {
      const double v = source.get<double>();
      // 3.0 becomes 3, while 2.5 and 1e19 stay doubles. The bound lies below 2^63 (about 9.22e18),
      // so the cast cannot overflow.
      if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e18)
        *target = int64_t(v);
      else
        *target = v;
      return;
    }
    case LayoutJson::value_t::array:
    case LayoutJson::value_t::object: break;
    default: *target = nullptr; return;
  }
  // Only containers reach this test. The outermost has depth 0, so 200 nested levels are copied
  // and a container at level 201 becomes null, in step with the parse limit.
  if (depth >= kLayoutJsonMaxDepth) {
    *target = nullptr;
    return;
  }
  if (source.is_array()) {
    *target = LayoutJson::array();
    for (const LayoutJson& element : source) {
      // The null is a place to copy into; the pointer to it is used before the next push_back can
      // move the elements.
      target->push_back(nullptr);
      CopyAt(element, &target->back(), depth + 1);
    }
    return;
  }
  *target = LayoutJson::object();
  for (auto it = source.begin(); it != source.end(); ++it) CopyAt(it.value(), &(*target)[it.key()], depth + 1);
}

}  // namespace

void JsonCopyValue(const nlohmann::ordered_json& source, nlohmann::ordered_json* target) {
  if (target) CopyAt(source, target, 0);
}

}  // namespace Dbb
