// FTP listing parsers: a table of lines in the three layouts, the year rule under a fixed date,
// decoding, and what a hostile server may not get through.
#include "filemanager/ftp/ftp_listing.h"

#include <gtest/gtest.h>

namespace {

FmEntry One(const std::string& line, const std::string& folder = "ftp://h/pub/") {
  FmEntry e;
  e.Name = "untouched";
  if (!ParseFtpListLine(line, e, folder)) e.Name = "<none>";
  return e;
}

class FtpListing : public ::testing::Test {
 protected:
  // Today is 15 June 2024 for the parser, so lines that give a time but no year have one right
  // answer.
  void SetUp() override {
    G_FtpListingTodayForTest = CalendarFromFields(2024, 6, 15, 12, 0, 0);
    // The value is copied at once, because setenv may invalidate the pointer that getenv returned.
    saved_ = getenv("TZ") ? getenv("TZ") : "";
    setenv("TZ", "UTC", 1);
    // The C library picks up a changed TZ reliably only after tzset, here and after each later
    // change.
    tzset();
  }
  void TearDown() override {
    G_FtpListingTodayForTest = 0;
    // An empty saved_ stands for no TZ, so the variable is removed rather than set to nothing.
    if (saved_.empty()) unsetenv("TZ"); else setenv("TZ", saved_.c_str(), 1);
    tzset();
  }
  std::string saved_;
};

TEST_F(FtpListing, LinesOfEveryLayout) {
  struct Case {
    std::string line;
    std::string name;  // "<none>" when the line yields nothing
    bool dir, link, parent;
    // Folders are expected to have size 0 even where the server lists 4096.
    int64_t size;
    int64_t modified;  // CalendarFromFields of the expected date, or -1, or 0 (none)
  };
  // Without a year only the month is compared with today's: 20 June stays in 2024 although it is
  // still to come. An unknown month counts as January. In the "two words" line the fields shift by
  // one: "Jun" is read as the size and gives 0, "20" as the month gives January, "2020" as the day
  // is held at 31, and "two" as the year ends at 1601. In the DOS layout 24 means 2024 and 99
  // means 1999, and 12:15AM is a quarter past midnight.
  const Case cases[] = {
      {"drwxr-xr-x 2 ftp ftp 4096 Mar 10 2021 My Files", "My Files", true, false, false, 0,
       CalendarFromFields(2021, 3, 10, 0, 0, 0)},
      {"lrwxrwxrwx 1 root root 7 Jan 5 10:30 bin -> usr/bin", "bin", false, true, false, 7,
       CalendarFromFields(2024, 1, 5, 10, 30, 0)},
      {"-rw-r--r-- 1 a b 42 Jul 4 09:15 later.txt", "later.txt", false, false, false, 42,
       CalendarFromFields(2023, 7, 4, 9, 15, 0)},  // a later month than today's: last year
      {"-rw-r--r-- 1 a b 42 Jun 20 09:15 this-month", "this-month", false, false, false, 42,
       CalendarFromFields(2024, 6, 20, 9, 15, 0)},
      {"-rw-r--r-- 1 a b 5 Foo 2 2020 odd-month", "odd-month", false, false, false, 5,
       CalendarFromFields(2020, 1, 2, 0, 0, 0)},
      {"-rw-r--r-- 1 a 42 Jun 20 2020 single", "<none>", false, false, false, 0, 0},  // seven fields
      // Without the group column the first word of the name is read as the year.
      {"-rw-r--r-- 1 a 42 Jun 20 2020 two words", "words", false, false, false, 0,
       CalendarFromFields(1601, 1, 31, 0, 0, 0)},
      {"total 8", "<none>", false, false, false, 0, 0},
      {"-rw-r--r-- 1 a b 9 Apr 31 2021 bad-date", "bad-date", false, false, false, 9, -1},
      {"01-05-24  03:07PM       <DIR>          Reports", "Reports", true, false, false, 0,
       CalendarFromFields(2024, 1, 5, 15, 7, 0)},
      {"12-31-99  12:15AM                 1024 a.txt", "a.txt", false, false, false, 1024,
       CalendarFromFields(1999, 12, 31, 0, 15, 0)},
      {"type=file;size=42;modify=20240102030405.123; data.bin", "data.bin", false, false, false, 42,
       CalendarFromFields(2024, 1, 2, 3, 4, 5)},
      {"type=dir;modify=20240102030405; sub dir", "sub dir", true, false, false, 0,
       CalendarFromFields(2024, 1, 2, 3, 4, 5)},
      {"type=OS.unix=slink:/x;size=3; ln", "ln", false, true, false, 3, 0},
      {"type=cdir; .", "<none>", false, false, false, 0, 0},
      {"type=cdir; /pub", "<none>", false, false, false, 0, 0},
      {"type=pdir; whatever", "..", true, false, true, 0, 0},
      {"Type=file;size=1; x", "<none>", false, false, false, 0, 0},  // no MLSx line, and no Unix one
      {"\xEF\xBB\xBF-rw-r--r-- 1 a b 1 Jan 1 2020 bom", "bom", false, false, false, 1,
       CalendarFromFields(2020, 1, 1, 0, 0, 0)},
      {"drwxr-xr-x 2 a b 0 Jan 1 2020 .", "<none>", false, false, false, 0, 0},
      {"drwxr-xr-x 2 a b 0 Jan 1 2020 ..", "..", true, false, true, 0, 0},
      {"01-05-24  03:07PM       <DIR>          ..", "..", true, false, true, 0, 0},
      {"   ", "<none>", false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const FmEntry e = One(c.line);
    EXPECT_EQ(e.Name, c.name);
    // A refused line leaves no row, so there are no other fields to compare.
    if (c.name == "<none>") continue;
    EXPECT_EQ(e.IsDir, c.dir);
    EXPECT_EQ(e.IsLink, c.link);
    EXPECT_EQ(e.IsParent, c.parent);
    EXPECT_EQ(e.Size, c.size);
    EXPECT_EQ(e.Modified, c.modified);
    // A date that does not exist, such as 31 April, keeps its row: Modified is -1 and WriteTimeUtc
    // stays 0.
    if (c.modified == -1) {
      EXPECT_EQ(e.WriteTimeUtc, 0);
    }
    EXPECT_EQ(e.FullPath, "ftp://h/pub/" + c.name);
    if (!c.dir && c.name.find('.') != std::string::npos && !c.parent) {
      EXPECT_EQ(e.Ext, c.name.substr(c.name.rfind('.') + 1));
    }
  }
}

TEST_F(FtpListing, MachineTimesAreUtcListedTimesStayAsListed) {
  // POSIX counts zones westwards, so CET-1 is one hour ahead of UTC.
  setenv("TZ", "CET-1", 1);
  tzset();
  const FmEntry m = One("type=file;size=1;modify=20240102030405; m");
  EXPECT_EQ(m.Modified, CalendarFromFields(2024, 1, 2, 4, 4, 5));  // shown in local time
  // The UTC field keeps 03:04:05 while the shown time moves to 04:04:05.
  EXPECT_EQ(m.WriteTimeUtc, FileTimeFromUnix(CalendarFromFields(2024, 1, 2, 3, 4, 5), 0));
  const FmEntry u = One("-rw-r--r-- 1 a b 1 Jan 2 2024 u");
  EXPECT_EQ(u.Modified, CalendarFromFields(2024, 1, 2, 0, 0, 0));
}

TEST_F(FtpListing, LineEndsFoldersAndEncodings) {
  // The same two entries with CRLF, with LF and no final line end, and with blank lines between;
  // the "total" line must not count as a row.
  const std::string lines[] = {
      "total 8\r\n-rw-r--r-- 1 a b 1 Jan 1 2020 one\r\ndrwxr-xr-x 2 a b 0 Jan 1 2020 two\r\n",
      "total 8\n-rw-r--r-- 1 a b 1 Jan 1 2020 one\ndrwxr-xr-x 2 a b 0 Jan 1 2020 two",
      "-rw-r--r-- 1 a b 1 Jan 1 2020 one\n\ndrwxr-xr-x 2 a b 0 Jan 1 2020 two\n\n",
  };
  for (const std::string& text : lines) {
    // Starts with one row in place, so a parser that appended would return three.
    std::vector<FmEntry> rows = {FmEntry{}};
    EXPECT_EQ(ParseFtpList(text.data(), int64_t(text.size()), rows, "/pub", "UTF-8"), 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, "one");
    EXPECT_EQ(rows[0].FullPath, "/pub/one");
    EXPECT_EQ(rows[1].Name, "two");
    EXPECT_EQ(ParseFtpListText(text, rows, ""), 2);
    // With no folder given, the full path is the bare name, without a leading slash.
    EXPECT_EQ(rows[0].FullPath, "one");
  }
  std::vector<FmEntry> rows = {FmEntry{}};
  // A null pointer yields no rows whatever length comes with it, and like empty input it still
  // clears the old ones.
  EXPECT_EQ(ParseFtpList(nullptr, 5, rows, "/", ""), 0);
  EXPECT_TRUE(rows.empty());
  rows.push_back(FmEntry{});
  EXPECT_EQ(ParseFtpList("x", 0, rows, "/", ""), 0);
  EXPECT_TRUE(rows.empty());
  // Exactly one slash joins the parts, and an empty folder adds none.
  EXPECT_EQ(JoinFtpPath("/", "a"), "/a");
  EXPECT_EQ(JoinFtpPath("", "a"), "a");
  EXPECT_EQ(JoinFtpPath("/pub", "a"), "/pub/a");

  // "\xCF\xF0\xE8\xE2\xE5\xF2" is "Привет" in windows-1251.
  const std::string cyrillic("-rw-r--r-- 1 a b 3 Jan 1 2020 \xCF\xF0\xE8\xE2\xE5\xF2.txt\r\n");
  // The encoding's name is accepted in different cases and in its short form.
  for (const char* enc : {"windows-1251", "CP1251", "Windows-1251"}) {
    ParseFtpList(cyrillic.data(), int64_t(cyrillic.size()), rows, "/", enc);
    ASSERT_EQ(rows.size(), 1u) << enc;
    EXPECT_EQ(rows[0].Name, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt") << enc;
  }
  // UTF-8, an empty name and an encoding the decoder does not convert all leave the name as it was
  // sent, so it can go back to the server unchanged.
  for (const char* enc : {"UTF-8", "", "KOI8-R"}) {
    ParseFtpList(cyrillic.data(), int64_t(cyrillic.size()), rows, "/", enc);
    ASSERT_EQ(rows.size(), 1u) << enc;
    EXPECT_EQ(rows[0].Name, "\xCF\xF0\xE8\xE2\xE5\xF2.txt") << enc;  // the server's bytes, untouched
  }
  EXPECT_EQ(DecodeFtpListing("\xE9", 1, "cp1252"), "\xC3\xA9");
  // Three letters in any case make a month; a full month name gives 0.
  EXPECT_EQ(MonthFromName("DEC"), 12);
  EXPECT_EQ(MonthFromName("december"), 0);
}

TEST_F(FtpListing, AHostileServerCannotNameAnythingOutsideTheFolder) {
  const std::string prefix = "-rw-r--r-- 1 a b 1 Jan 1 2020 ";
  std::string text;
  // Each name but the last must cost its line the row: two contain a slash, three a control byte
  // (NUL, tab, DEL) and one is 70000 bytes long. The last is odd but legal, and its %41 must not
  // be decoded to "A".
  for (const std::string& name : {std::string("../x"), std::string("/etc/passwd"), std::string("a\0b", 3),
                                  std::string("tab\there"), std::string("del\x7f"), std::string(70000, 'L'),
                                  std::string("fine \\ back#slash%41?")}) {
    text.append(prefix);
    text.append(name);
    text.push_back('\n');
  }
  // The machine layout is held to the same rule, so of eight lines only one gives a row.
  text.append("type=file;size=1; sub/../../y\n");
  std::vector<FmEntry> rows;
  EXPECT_EQ(ParseFtpList(text.data(), int64_t(text.size()), rows, "/pub/", "UTF-8"), 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "fine \\ back#slash%41?");

  // Fed as it arrives: a 100 MB line costs no more than one allowed line, and a reply past
  // 256 MiB stops the stream.
  std::vector<FmEntry> streamed;
  FtpListingStream stream(streamed, "/pub/", "UTF-8");
  const std::string chunk(1 << 20, 'x');
  // The chunks contain no line end, so these 100 MiB are a single line that never finishes, and
  // the stream still accepts them.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(stream.Feed(chunk.data(), chunk.size()));
  // This line end closes the oversized line, which gives no row; the next line must parse as
  // usual.
  std::string after = "\n";
  after.append(prefix);
  after.append("after\n");
  EXPECT_TRUE(stream.Feed(after.data(), after.size()));
  // 100 + 156 chunks make 256 MiB, and the short text fed between them takes the total over the
  // limit, so the loop ends at or before its last turn.
  for (int i = 0; i < 156 && stream.Feed(chunk.data(), chunk.size()); ++i) {
  }
  // Once past the limit the stream goes on refusing data.
  EXPECT_FALSE(stream.Feed(chunk.data(), chunk.size()));
  EXPECT_TRUE(stream.TooLarge());
  stream.Finish();
  // The row read before the limit is kept, and the unfinished run of x adds none.
  ASSERT_EQ(streamed.size(), 1u);
  EXPECT_EQ(streamed[0].Name, "after");
}

}  // namespace
