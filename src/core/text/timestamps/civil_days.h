// Day arithmetic of the proleptic Gregorian calendar in 64 bits: day 0 is 1970-01-01, and the
// forms hold far beyond the years any date value may take. No validation: callers check their
// fields first (month 1 to 12, day 1 to its month's length).
#pragma once

#include <cstdint>

bool IsLeapYear(int64_t year);
int64_t DaysInMonth(int64_t year, int64_t month);
// Days since 1970-01-01 of a date, and back.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);
void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day);
