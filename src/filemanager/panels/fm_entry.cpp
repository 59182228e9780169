// FmEntry helpers; see fm_entry.h.
#include "filemanager/panels/fm_entry.h"

#include <ctime>

std::string FmEntryExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view ext = name.substr(dot + 1);
  if (ext.find(' ') != std::string_view::npos) return {};
  return std::string(ext);
}

FmEntry MakeParentEntry() {
  FmEntry e;
  e.Name = "..";
  e.IsDir = true;
  e.IsParent = true;
  return e;
}

int64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  return kFileTimeUnixEpoch + seconds * 10000000LL + nanoseconds / 100;
}

int64_t LocalCalendarFromUnix(int64_t seconds) {
  const time_t t = time_t(seconds);
  struct tm local {};
  if (!localtime_r(&t, &local)) return seconds;
  return seconds + int64_t(local.tm_gmtoff);
}

int64_t UnixFromLocalCalendar(int64_t calendar) {
  const time_t t = time_t(calendar);
  struct tm fields {};
  if (!gmtime_r(&t, &fields)) return calendar;
  fields.tm_isdst = -1;
  const time_t utc = mktime(&fields);
  return utc == time_t(-1) ? calendar : int64_t(utc);
}

namespace {

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

int64_t CalendarFromFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1) return -1;
  const int64_t inMonth = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > inMonth || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return -1;
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}
