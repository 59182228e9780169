// The directory row record: extensions, the ".." row and the calendar values every listing uses.
#include "filemanager/panels/fm_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The text after the last dot counts, with its case kept. There is no extension when that dot is
// the first character, when nothing follows it, or when a space does.
TEST(FmEntry, ExtensionRules) {
  const struct {
    const char* name;
    const char* ext;
  } cases[] = {
      {"notes.txt", "txt"},  {"archive.tar.gz", "gz"}, {"README", ""},     {".bashrc", ""},
      {".config.json", "json"}, {"my file. txt", ""},  {"trailing.", ""}, {"a.B", "B"},
  };
  for (const auto& c : cases) EXPECT_EQ(FmEntryExtension(c.name), c.ext) << c.name;
}

TEST(FmEntry, ParentRowHoldsItsInvariant) {
  const FmEntry e = MakeParentEntry();
  EXPECT_EQ(e.Name, "..");
  EXPECT_TRUE(e.IsDir && e.IsParent);
  EXPECT_FALSE(e.IsLink);
  EXPECT_EQ(e.Size, 0);
  EXPECT_EQ(e.WriteTimeUtc, 0);
  EXPECT_EQ(e.Modified, 0);
}

TEST(FmEntry, CalendarValuesOfDates) {
  EXPECT_EQ(CalendarFromFields(1970, 1, 1, 0, 0, 0), 0);
  // Midnight on 2 January 2024 is 1704153600, and 3:04:05 adds 11045 seconds.
  EXPECT_EQ(CalendarFromFields(2024, 1, 2, 3, 4, 5), 1704164645);
  EXPECT_EQ(CalendarFromFields(2024, 2, 29, 0, 0, 0), 1709164800);
  EXPECT_EQ(CalendarFromFields(2023, 2, 29, 0, 0, 0), -1);
  EXPECT_EQ(CalendarFromFields(2021, 4, 31, 0, 0, 0), -1);
  // Years 1601 to 9999 are accepted, and dates before 1970 give negative values.
  EXPECT_EQ(CalendarFromFields(1600, 12, 31, 0, 0, 0), -1);
  EXPECT_EQ(CalendarFromFields(10000, 1, 1, 0, 0, 0), -1);
  EXPECT_LT(CalendarFromFields(1601, 1, 1, 0, 0, 0), 0);
}

TEST(FmEntry, LocalCalendarFollowsTheZone) {
  const char* saved = std::getenv("TZ");
  // The text is copied because setenv may invalidate the pointer from getenv.
  const std::string old = saved ? saved : "";
  // POSIX zone strings count westward, so CET-1 is one hour ahead of UTC.
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(LocalCalendarFromUnix(0), 3600);
  EXPECT_EQ(UnixFromLocalCalendar(3600), 0);
  if (saved) setenv("TZ", old.c_str(), 1); else unsetenv("TZ");
  tzset();
  EXPECT_EQ(FileTimeFromUnix(0, 0), kFileTimeUnixEpoch);
  // The unit is 100 ns: one second gives 10000000 and 500 ns give 5.
  EXPECT_EQ(FileTimeFromUnix(1, 500), kFileTimeUnixEpoch + 10000005);
}

}  // namespace
