// The options reader of the file, export and data host procedures (see host_options.h).
#include "scripting/file_host/host_options.h"

#include <cmath>

namespace HostOptions {

Options Parse(const char* text) {
  Options options;
  if (!text) return options;
  // The last argument turns exceptions off: broken text gives a discarded value, which the next
  // line turns into the parsed flag.
  options.root = Json::parse(text, nullptr, false);
  options.parsed = !options.root.is_discarded();
  return options;
}

const Json* Options::First(std::initializer_list<const char*> names) const {
  if (!IsObject()) return nullptr;
  for (const char* name : names) {
    const auto it = root.find(name);
    // The pointer leads into root, so it is valid only while this Options object lives unchanged.
    // A null member also ends the search: {"file": null, "path": "a"} yields the null, not "a".
    if (it != root.end()) return &*it;
  }
  return nullptr;
}

std::string Text(const Json* value, const std::string& fallback) {
  return value && value->is_string() ? value->get<std::string>() : fallback;
}

namespace {
int64_t Truncated(const Json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  const double number = value.get<double>();
  if (!std::isfinite(number)) return 0;
  // Converting a double outside the int64_t range is undefined, so values from 9.2e18 up, just
  // below the maximum, are pinned to it.
  if (number >= 9.2e18) return INT64_MAX;
  if (number <= -9.2e18) return INT64_MIN;
  return int64_t(std::trunc(number));
}
}  // namespace

std::string TextOrNumber(const Json* value) {
  if (!value) return std::string();
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return std::to_string(Truncated(*value));
  return std::string();
}

int64_t Count(const Json* value, int64_t fallback) {
  // A number in quotes is not converted: "5" gives the fallback.
  return value && value->is_number() ? Truncated(*value) : fallback;
}

bool Switch(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

int BooleanOrNumber(const Json* value) {
  if (!value) return -1;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  // Compared before any cutting, so 0.5 counts as true.
  if (value->is_number()) return value->get<double>() != 0 ? 1 : 0;
  return -1;
}

std::string Compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace HostOptions
