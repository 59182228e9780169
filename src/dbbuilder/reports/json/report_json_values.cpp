// Reading one member value of a report definition; see report_json_values.h.
#include "dbbuilder/reports/json/report_json_values.h"

#include <limits>

#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/value_format.h"

namespace Dbb {

// Converts single JSON values to text, numbers, integers and flags without failing on a wrong
// type. The ReadReport functions look a member up through ReportJsonMember and store the converted
// value only when it exists, so a missing member keeps the caller's default while a wrong-typed
// one overwrites it.
std::u16string ReportJsonText(const ReportJson& value) {
  return value.is_string() ? Utf8ToUtf16(value.get_ref<const std::string&>()) : std::u16string();
}

double ReportJsonNumber(const ReportJson& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // Tested before the signed case because is_number_integer is also true for unsigned values; a
  // value above the signed maximum would otherwise turn negative.
  if (value.is_number_unsigned()) return double(value.get<uint64_t>());
  if (value.is_number_integer()) return double(value.get<int64_t>());
  if (value.is_number_float()) return value.get<double>();
  return 0;
}

int64_t ReportJsonInteger(const ReportJson& value) {
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    // Caps instead of wrapping: 9223372036854775808 reads as 9223372036854775807.
    return u > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max() : int64_t(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  // A real outside the 64-bit range (1e300) saturates; the JSON reader refuses infinities.
  return TruncToInt64(ReportJsonNumber(value));
}

int64_t ReportJsonFlag(const ReportJson& value) { return value.is_boolean() && value.get<bool>() ? 1 : 0; }

const ReportJson* ReportJsonMember(const ReportJson& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  // Points into the object itself, so it is valid only while that object lives and is not changed.
  return it == object.end() ? nullptr : &*it;
}

void ReadReportText(const ReportJson& object, const char* name, std::u16string* out) {
  if (const ReportJson* v = ReportJsonMember(object, name)) *out = ReportJsonText(*v);
}

void ReadReportNumber(const ReportJson& object, const char* name, double* out) {
  if (const ReportJson* v = ReportJsonMember(object, name)) *out = ReportJsonNumber(*v);
}

void ReadReportInteger(const ReportJson& object, const char* name, int64_t* out) {
  if (const ReportJson* v = ReportJsonMember(object, name)) *out = ReportJsonInteger(*v);
}

void ReadReportFlag(const ReportJson& object, const char* name, int64_t* out) {
  if (const ReportJson* v = ReportJsonMember(object, name)) *out = ReportJsonFlag(*v);
}

}  // namespace Dbb
