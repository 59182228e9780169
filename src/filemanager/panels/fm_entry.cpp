// FmEntry helpers; see fm_entry.h.
#include "filemanager/panels/fm_entry.h"

#include <ctime>

#include "core/text/timestamps/civil_days.h"

// The last dot decides: "a.tar.gz" gives "gz" and ".conf.bak" gives "bak", while "name." gives an
// empty text.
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
  // Ticks are 100 ns, so 1 second and 250 ns add 10000000 + 2; the remainder below a tick is
  // dropped.
  return kFileTimeUnixEpoch + seconds * 10000000LL + nanoseconds / 100;
}

int64_t LocalCalendarFromUnix(int64_t seconds) {
  const time_t t = time_t(seconds);
  struct tm local {};
  // Without a usable local time the UTC seconds come back unshifted.
  if (!localtime_r(&t, &local)) return seconds;
  return seconds + int64_t(local.tm_gmtoff);
}

int64_t UnixFromLocalCalendar(int64_t calendar) {
  const time_t t = time_t(calendar);
  struct tm fields {};
  // gmtime_r only splits the value into fields, with no zone shift; mktime then reads those fields
  // as local time.
  if (!gmtime_r(&t, &fields)) return calendar;
  fields.tm_isdst = -1;
  const time_t utc = mktime(&fields);
  return utc == time_t(-1) ? calendar : int64_t(utc);
}

int64_t CalendarFromFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  // The month is checked first because the day's limit is looked up from it.
  if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1) return -1;
  const int64_t inMonth = DaysInMonth(year, month);
  if (day > inMonth || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return -1;
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}
