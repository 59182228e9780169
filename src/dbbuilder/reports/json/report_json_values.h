// How the report definition's JSON reader reads one member value, whatever its stored type.
//
// A member of the wrong JSON type never fails a read: a string member that is not a string reads
// empty; a number member reads a number, or a boolean as 0 or 1, and anything else as 0; an
// integer member reads as a number cut toward zero, saturating at the 64-bit bounds; a flag reads
// 1 only for JSON true.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Dbb {

using ReportJson = nlohmann::ordered_json;

std::u16string ReportJsonText(const ReportJson& value);
double ReportJsonNumber(const ReportJson& value);
int64_t ReportJsonInteger(const ReportJson& value);
int64_t ReportJsonFlag(const ReportJson& value);

// The member of the object, or null when it is missing (or the value is not an object).
const ReportJson* ReportJsonMember(const ReportJson& object, const char* name);

// Each reads the member into *out when it is present and leaves *out alone when it is missing.
void ReadReportText(const ReportJson& object, const char* name, std::u16string* out);
void ReadReportNumber(const ReportJson& object, const char* name, double* out);
void ReadReportInteger(const ReportJson& object, const char* name, int64_t* out);
void ReadReportFlag(const ReportJson& object, const char* name, int64_t* out);

}  // namespace Dbb
