// Searching inside compressed files: lines across block boundaries, match rules, zip masks,
// stopping, damage and the long-line cap.
#include "core/archive/archive_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <zlib.h>

#include "core/archive/zip_entry_pipeline.h"
#include "core/buffer/buffer_find.h"
#include "core/buffer/scan_parts.h"
#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/mixed_text.h"
#include "tests/support/test_env.h"

namespace {

using namespace Platform_Archive;

struct Hit {
  std::string entry;
  int64_t line, column, length;
  std::string text;
  bool operator==(const Hit& o) const {
    return entry == o.entry && line == o.line && column == o.column && length == o.length && text == o.text;
  }
};

void PrintTo(const Hit& h, std::ostream* os) {
  *os << h.entry << ":" << h.line << ":" << h.column << "+" << h.length << " '" << h.text.substr(0, 40) << "'";
}

struct Collector {
  std::vector<Hit> hits;
  int64_t stopAfter = -1;
};

int Collect(void* user, const std::u16string& entry, int64_t line, int64_t column, const std::u16string& text,
            int64_t length, int64_t) {
  auto* c = static_cast<Collector*>(user);
  c->hits.push_back({Utf16ToUtf8(entry), line, column, length, Utf16ToUtf8(text)});
  return c->stopAfter < 0 || int64_t(c->hits.size()) < c->stopAfter;
}

std::string Fixture(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  QuorvexTest::WriteBytes(path, bytes);
  return path;
}

TEST(ArchiveSearch, LinesAroundTheBlockBoundaryAreReportedOnceAndWhole) {
  for (int shift : {-2, -1, 0, 1, 2}) {
    // A first line that ends right around the 64 KiB block boundary, then a needle line.
    const std::string first(size_t(65536 + shift - 1), 'a');
    const std::string data = first + "\nxx NEEDLE yy\r\nlast NEEDLE";
    const std::pair<const char*, std::string (*)(const std::string&)> formats[] = {
        {"b.log.gz", QuorvexTest::GzipBytes}, {"b.log.zst", QuorvexTest::ZstdBytes}, {"b.log.xz", QuorvexTest::XzBytes}};
    for (const auto& [name, compress] : formats) {
      Collector c;
      ASSERT_EQ(Scan(Fixture(name, compress(data)), u"needle", 0, u"", Collect, &c), kScanDone);
      ASSERT_EQ(c.hits.size(), 2u) << shift;
      EXPECT_EQ(c.hits[0], (Hit{"b.log", 1, 3, 6, "xx NEEDLE yy"}));
      EXPECT_EQ(c.hits[1], (Hit{"b.log", 2, 5, 6, "last NEEDLE"}));
    }
  }
}

TEST(ArchiveSearch, CharactersSplitByBlocksAndNulsSurvive) {
  std::string data(65535, 'x');
  data += "\xC3\xA9 hit\n";  // é straddles the boundary of the first block
  data += std::string("nul\0hit\n", 8);
  Collector c;
  ASSERT_EQ(ScanGz(Fixture("c.gz", QuorvexTest::GzipBytes(data)), u"hit", 1, Collect, &c), kScanDone);
  ASSERT_EQ(c.hits.size(), 2u);
  EXPECT_EQ(c.hits[0].text.substr(65535), "\xC3\xA9 hit");
  EXPECT_EQ(c.hits[1].text, std::string("nul\0hit", 7));
  EXPECT_EQ(c.hits[1].column, 4);
}

int64_t RegexCompileForTest(const std::u16string& pattern, int64_t flags) {
  return RegexCompile(pattern, (flags & 1) ? 0 : 8, 1);
}
void RegexFreeForTest(int64_t handle) { RegexFree(handle); }

TEST(ArchiveSearch, MatchRules) {
  struct Case {
    const char* name;
    std::u16string line, pattern;
    int64_t flags;
    std::vector<int64_t> columns;
  } cases[] = {
      {"whole_word", u"id=5 bid idx id", u"id", 2, {0, 13}},
      {"plain_nocase", u"Error error ERROR", u"error", 0, {0, 6, 12}},
      {"plain_case", u"Error error ERROR", u"error", 1, {6}},
      {"no_overlap", u"aaaa", u"aa", 1, {0, 2}},
      {"regex", u"E_CRIT_0001 x E_WARN_0002", u"E_(CRIT|WARN)_\\d{4}", 4 | 1, {0, 14}},
      {"regex_nocase", u"e_crit_0001", u"E_CRIT_\\d+", 4, {0}},
      {"bad_regex_is_plain", u"a(b c(b", u"(b", 4 | 1, {1, 5}},
      {"empty_regex_match", u"abc", u"x*", 4 | 1, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    Collector col;
    int64_t handle = 0;
    if (c.flags & 4) handle = RegexCompileForTest(c.pattern, c.flags);
    EXPECT_EQ(MatchLine(c.line, 0, c.pattern, c.flags, handle, u"e", Collect, &col), 1);
    std::vector<int64_t> got;
    for (const Hit& h : col.hits) got.push_back(h.column);
    EXPECT_EQ(got, c.columns) << c.name;
    RegexFreeForTest(handle);
  }
}

TEST(ArchiveSearch, ZipEntriesFollowTheInnerMask) {
  const std::string zip = Fixture("bundle.zip", QuorvexTest::ZipBytes({{"logs/auth.log", "fail 1\n"},
                                                                       {"logs/database.log", "ok\nfail 2"},
                                                                       {"notes/readme.txt", "fail 3\n"},
                                                                       {"empty/", ""}}));
  Collector logs;
  ASSERT_EQ(Scan(zip, u"fail", 0, u"*.log", Collect, &logs), kScanDone);
  ASSERT_EQ(logs.hits.size(), 2u);
  EXPECT_EQ(logs.hits[0].entry, "logs/auth.log");
  EXPECT_EQ(logs.hits[1], (Hit{"logs/database.log", 1, 0, 4, "fail 2"}));
  Collector both;
  ASSERT_EQ(Scan(zip, u"fail", 0, u"*.log;*.txt", Collect, &both), kScanDone);
  EXPECT_EQ(both.hits.size(), 3u);
  EXPECT_EQ(MatchesInnerMask(u"a/B.LOG", u" *.log "), 1);
  EXPECT_EQ(MatchesInnerMask(u"a/b.log", u"b.log"), 1);
  EXPECT_EQ(MatchesInnerMask(u"a/b.log", u"b*.log"), 0);
  EXPECT_EQ(MatchesInnerMask(u"a/b.log", u"*.txt, *.log"), 1);
}

TEST(ArchiveSearch, StopsDamageAndOddInputs) {
  const std::string lines = "hit 1\nhit 2\nhit 3\n";
  Collector stop;
  stop.stopAfter = 1;
  EXPECT_EQ(Scan(Fixture("s.bz2", QuorvexTest::Bzip2Bytes(lines)), u"hit", 0, u"", Collect, &stop), kScanStopped);
  EXPECT_EQ(stop.hits.size(), 1u);

  std::string big;
  for (int k = 0; k < 20000; ++k) big += "line " + std::to_string(k) + " hit\n";
  const std::string xz = QuorvexTest::XzBytes(big);
  Collector cut;
  UnreadableEntries unreadable;
  EXPECT_EQ(Scan(Fixture("t.log.xz", xz.substr(0, xz.size() / 2)), u"hit", 0, u"", Collect, &cut, &unreadable),
            kScanCorrupt);
  EXPECT_GT(cut.hits.size(), 0u);
  EXPECT_LT(cut.hits.size(), 20000u);
  EXPECT_EQ(unreadable.count, 1);  // the one stream, named as the hits name it
  EXPECT_EQ(unreadable.first, u"t.log");
  EXPECT_EQ(unreadable.reason, u"damaged data");

  Collector none;
  EXPECT_EQ(Scan(Fixture("e.gz", QuorvexTest::GzipBytes(lines)), u"", 0, u"", Collect, &none), kScanDone);
  EXPECT_TRUE(none.hits.empty());
  EXPECT_EQ(Scan(Fixture("plain.txt", lines), u"hit", 0, u"", Collect, &none), kScanFailed);
  EXPECT_EQ(Scan(Fixture("p.gz", lines), u"hit", 0, u"", nullptr, nullptr), kScanFailed);
  Collector passthrough;  // no gzip signature: zlib reads it as it is
  EXPECT_EQ(Scan(Fixture("raw.gz", lines), u"hit 2", 0, u"", Collect, &passthrough), kScanDone);
  EXPECT_EQ(passthrough.hits.size(), 1u);
  Collector tar;
  EXPECT_EQ(Scan(Fixture("logs.tar.gz", QuorvexTest::GzipBytes(lines)), u"hit 3", 0, u"", Collect, &tar), kScanDone);
  ASSERT_EQ(tar.hits.size(), 1u);
  EXPECT_EQ(tar.hits[0].entry, "logs.tar");
}

// A match that runs into the match limit is an error the search reports, not "no match": the
// lines before it were searched, the scan stops there and the limit's text stays readable.
TEST(ArchiveSearch, AMatchErrorStopsTheScanAndIsReported) {
  const RegexLimits saved = RegexGetLimits();
  RegexLimits tight = saved;
  tight.matchLimit = 1000;
  RegexSetLimits(tight);
  const std::string lines = "ab\n" + std::string(3000, 'a') + "c b\nab\n";
  for (const char* name : {"r.gz", "r.zip"}) {
    const std::string bytes = std::string(name) == "r.gz" ? QuorvexTest::GzipBytes(lines)
                                                          : QuorvexTest::ZipBytes({{"in.log", lines}});
    Collector c;
    EXPECT_EQ(Scan(Fixture(name, bytes), u"(a+)+b", 4, u"", Collect, &c), kScanPatternError) << name;
    EXPECT_EQ(c.hits.size(), 1u) << name;
    EXPECT_NE(Utf16ToUtf8(RegexLastError()).find("limit"), std::string::npos) << Utf16ToUtf8(RegexLastError());
  }
  RegexSetLimits(saved);
}

// Lines each too cheap for the per-start limit still spend the scan's one budget: 16,000 units
// of "aaa…ab" lines end with the limit's error, in a single file and across a zip's entries,
// instead of minutes of "no match". The next scan has a budget of its own again.
TEST(ArchiveSearch, ARunawayOverManyShortLinesSpendsTheScansBudget) {
  std::string lines;
  while (lines.size() < 16000) lines.append(19, 'a').append("b\n");
  for (const char* name : {"runaway.gz", "runaway.zip"}) {
    const std::string bytes = std::string(name) == "runaway.gz"
                                  ? QuorvexTest::GzipBytes(lines)
                                  : QuorvexTest::ZipBytes({{"one.log", lines.substr(0, 8000)}, {"two.log", lines}});
    const std::string path = Fixture(name, bytes);
    Collector c;
    EXPECT_EQ(Scan(path, u"(a+)+$", 5, u"", Collect, &c), kScanPatternError) << name;
    EXPECT_TRUE(c.hits.empty()) << name;
    EXPECT_EQ(RegexLastError(), u"PCRE2 match error -47: match limit exceeded");
    Collector again;
    EXPECT_EQ(Scan(path, u"a{19}b", 5, u"", Collect, &again), kScanDone) << name;
    EXPECT_FALSE(again.hits.empty()) << name;
  }
}

// Central records that all point at one compressed stream: the first is searched, the others
// are refused as damage instead of inflating the same stream again and again.
TEST(ArchiveSearch, ZipEntriesSharingOneStreamAreCorrupt) {
  std::string zip = QuorvexTest::ZipBytes({{"a.log", "one hit here\n"}});
  auto le = [&](size_t at, int bytes) { return QuorvexTest::GetLe(zip, at, bytes); };
  auto put = [&](size_t at, uint32_t v, int bytes) { QuorvexTest::PutLe(zip, at, v, bytes); };
  const size_t eocd = zip.size() - 22;
  ASSERT_EQ(le(eocd, 4), 0x06054b50u);
  const size_t cdSize = le(eocd + 12, 4), cdOffset = le(eocd + 16, 4);
  const std::string record = zip.substr(cdOffset, cdSize);
  std::string central;
  for (int k = 0; k < 16; ++k) central += record;
  std::string tail = zip.substr(eocd);
  zip = zip.substr(0, cdOffset) + central + tail;
  const size_t end = zip.size() - 22;
  put(end + 8, 16, 2);
  put(end + 10, 16, 2);
  put(end + 12, uint32_t(central.size()), 4);
  Collector c;
  UnreadableEntries unreadable;
  EXPECT_EQ(Scan(Fixture("shared.zip", zip), u"hit", 0, u"", Collect, &c, &unreadable), kScanCorrupt);
  EXPECT_EQ(c.hits.size(), 1u);
  EXPECT_EQ(unreadable.count, 15);
  EXPECT_EQ(unreadable.first, u"a.log");
  EXPECT_EQ(unreadable.reason, u"its data overlaps another entry");
}

// A record that states another size than its data holds: one that says 10 bytes for megabytes
// of data stops at 10 (whether its checksum is the whole data's or that of the first 10 bytes,
// which only the size can tell), one that says more than there is ends short; both are damage,
// and the entry after them is still searched.
TEST(ArchiveSearch, AZipEntryIsHeldToItsDeclaredSize) {
  std::string big;
  while (big.size() < (size_t(8) << 20)) big += "hit line of a long entry\n";
  auto crc = [](const std::string& bytes, size_t n) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(n)));
  };
  struct Case {
    const char* name;
    uint32_t size, crc;
    size_t hitsInBig;
  };
  const Case cases[] = {
      {"ten_bytes_whole_crc", 10, crc(big, big.size()), 0},
      {"ten_bytes_own_crc", 10, crc(big, 10), 0},
      {"more_than_there_is", uint32_t(big.size() + 100), crc(big, big.size()), big.size() / 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string zip = QuorvexTest::ZipBytes({{"big.log", big}, {"after.log", "hit after\n"}});
    ASSERT_LT(zip.size(), size_t(1) << 20);
    QuorvexTest::DeclareZipEntry(zip, 0, c.size, c.crc);
    Collector hits;
    UnreadableEntries unreadable;
    EXPECT_EQ(Scan(Fixture(std::string(c.name) + ".zip", zip), u"hit", 0, u"", Collect, &hits, &unreadable),
              kScanCorrupt);
    size_t inBig = 0;
    for (const auto& h : hits.hits) inBig += h.entry == "big.log" ? 1 : 0;
    EXPECT_EQ(inBig, c.hitsInBig);
    ASSERT_FALSE(hits.hits.empty());
    EXPECT_EQ(hits.hits.back().entry, "after.log");
    EXPECT_EQ(unreadable.count, 1);
    EXPECT_EQ(unreadable.first, u"big.log");
    EXPECT_EQ(unreadable.reason, u"damaged data");
  }
}

// An entry whose data does not match its checksum is damaged, even though it decodes: what it
// yielded before its end is kept, as for a stream that breaks partway, and the rest is searched.
TEST(ArchiveSearch, AZipEntryWithAWrongChecksumIsReportedAsDamaged) {
  std::string zip = QuorvexTest::ZipBytes({{"a.log", "hit a\n"}, {"b.log", "hit b\n"}});
  QuorvexTest::DamageZipEntry(zip, 0, QuorvexTest::ZipDamage::WrongChecksum);
  Collector c;
  UnreadableEntries unreadable;
  EXPECT_EQ(Scan(Fixture("crc.zip", zip), u"hit", 0, u"", Collect, &c, &unreadable), kScanCorrupt);
  ASSERT_EQ(c.hits.size(), 2u);
  EXPECT_EQ(c.hits[1].entry, "b.log");
  EXPECT_EQ(unreadable.count, 1);
  EXPECT_EQ(unreadable.first, u"a.log");
  EXPECT_EQ(unreadable.reason, u"damaged data");
}

// Entries that cannot be opened or read are counted with the first one's name and reason, and
// the entries after them are still searched; a clean archive counts none.
TEST(ArchiveSearch, UnreadableZipEntriesAreCountedAndTheRestSearched) {
  using QuorvexTest::ZipDamage;
  struct Case {
    ZipDamage damage;
    const char16_t* reason;
  };
  const Case cases[] = {
      {ZipDamage::UnknownMethod, u"unsupported compression method"},
      {ZipDamage::Encrypted, u"encrypted"},
      {ZipDamage::BrokenData, u"damaged data"},
      {ZipDamage::HeaderMismatch, u"damaged entry header"},
  };
  for (const Case& k : cases) {
    std::string zip = QuorvexTest::ZipBytes({{"a/b.log", "hit in b\n"}, {"good.log", "one\nthe hit\n"}, {"c.log", "hit c\n"}});
    QuorvexTest::DamageZipEntry(zip, 0, k.damage);
    QuorvexTest::DamageZipEntry(zip, 2, ZipDamage::BrokenData);
    Collector c;
    UnreadableEntries unreadable;
    EXPECT_EQ(Scan(Fixture("logs.zip", zip), u"hit", 0, u"", Collect, &c, &unreadable), kScanCorrupt);
    ASSERT_EQ(c.hits.size(), 1u) << Utf16ToUtf8(k.reason);
    EXPECT_EQ(c.hits[0], (Hit{"good.log", 1, 4, 3, "the hit"}));
    EXPECT_EQ(unreadable.count, 2);
    EXPECT_EQ(unreadable.first, u"a/b.log");
    EXPECT_EQ(unreadable.reason, k.reason);
  }
  // A list of entries that breaks at its second record: the first entry is searched, the two the
  // archive still claims are counted without names.
  std::string cut = QuorvexTest::ZipBytes({{"a.log", "hit a\n"}, {"b.log", "hit b\n"}, {"c.log", "hit c\n"}});
  QuorvexTest::DamageZipEntry(cut, 1, ZipDamage::BrokenListRecord);
  Collector some;
  UnreadableEntries lost;
  EXPECT_EQ(Scan(Fixture("cut.zip", cut), u"hit", 0, u"*.txt, *.log", Collect, &some, &lost), kScanCorrupt);
  ASSERT_EQ(some.hits.size(), 1u);
  EXPECT_EQ(some.hits[0].entry, "a.log");
  EXPECT_EQ(lost.count, 2);
  EXPECT_EQ(lost.first, u"");
  EXPECT_EQ(lost.reason, u"the archive's list of entries is damaged");

  Collector clean;
  UnreadableEntries none;
  EXPECT_EQ(Scan(Fixture("clean.zip", QuorvexTest::ZipBytes({{"a.log", "hit\n"}, {"b.log", "hit\n"}})), u"hit", 0,
                 u"", Collect, &clean, &none),
            kScanDone);
  EXPECT_EQ(clean.hits.size(), 2u);
  EXPECT_EQ(none.count, 0);
  EXPECT_TRUE(none.first.empty());
}

TEST(ArchiveSearch, AnOverlongLineIsCappedAndCountsAsOneLine) {
  std::string data = "hit at start" + std::string(kMaxCarriedLine + 1000, 'z') + " hit beyond the cap\nhit next\n";
  Collector c;
  ASSERT_EQ(Scan(Fixture("long.zst", QuorvexTest::ZstdBytes(data)), u"hit", 1, u"", Collect, &c), kScanDone);
  ASSERT_EQ(c.hits.size(), 2u);
  EXPECT_EQ(c.hits[0].line, 0);
  EXPECT_EQ(c.hits[0].text.size(), kMaxCarriedLine);
  EXPECT_EQ(c.hits[1].line, 1);
  EXPECT_EQ(c.hits[1].text, "hit next");
}

// Lines the byte prefilter passes over are only counted: with it and without it, random plain
// and regular-expression searches over a mixed-script text (broken bytes, lone CRs, CR LF) give
// the same hits, line indexes and columns, in gzip and zstd streams.
TEST(ArchiveSearch, TheBytePrefilterChangesNoHit) {
  struct Restore {
    int road = Document_Core::G_FindByteRoad;
    ~Restore() { Document_Core::G_FindByteRoad = road; }
  } restore;
  std::mt19937 rng(5150);
  const std::string text = QuorvexTest::MixedScriptText(rng, 3000);
  const std::string gz = Fixture("mixed.log.gz", QuorvexTest::GzipBytes(text));
  const std::string zst = Fixture("mixed.log.zst", QuorvexTest::ZstdBytes(text));
  int found = 0;
  for (int i = 0; i < 120; ++i) {
    const bool regex = i % 2 == 1;
    const std::u16string pattern =
        regex ? QuorvexTest::RandomFindPattern(rng) : Utf8ToUtf16(QuorvexTest::MixedScriptWord(rng));
    const int64_t flags = (regex ? 4 : 0) | (rng() % 2 ? 1 : 0) | (rng() % 5 == 0 ? 2 : 0);
    for (const std::string& path : {gz, zst}) {
      Collector slow, fast;
      Document_Core::G_FindByteRoad = 0;
      ASSERT_EQ(Scan(path, pattern, flags, u"", Collect, &slow), kScanDone);
      Document_Core::G_FindByteRoad = 1;
      ASSERT_EQ(Scan(path, pattern, flags, u"", Collect, &fast), kScanDone);
      ASSERT_EQ(fast.hits, slow.hits) << Utf16ToUtf8(pattern) << " flags " << flags << " " << path;
      if (!slow.hits.empty()) ++found;
    }
  }
  EXPECT_GT(found, 100);
}

// A zip of many entries is decoded on several threads ahead of its search: the hits, their order,
// the line indexes and the damaged entries are those of one thread, and the hits of the readable
// entries are those of cutting each entry into lines and finding the word in each. The entries are
// generated under a fixed seed: empty ones, CR LF, no final LF, one big enough to be read as a
// stream in its turn, a damaged and an encrypted one between them. A stop ends the scan at once.
TEST(ArchiveSearch, AZipSearchedOnSeveralThreadsAnswersAsOneThreadDoes) {
  struct Restore {
    int64_t minBytes = LargeFile_Buffer::G_ScanPartMinBytes;
    ~Restore() { LargeFile_Buffer::G_ScanPartMinBytes = minBytes; }
  } restore;
  std::mt19937 rng(7321);
  const char* words[] = {"hit", "HIT", "Hit", "miss", "hi", "t", "ahitb", " ", "x", "hhit"};
  std::vector<std::pair<std::string, std::string>> entries;
  for (int k = 0; k < 400; ++k) {
    std::string text;
    const int lines = k % 37 == 0 ? 0 : int(rng() % 12);
    for (int l = 0; l < lines; ++l) {
      for (int w = int(rng() % 6); w > 0; --w) text += words[rng() % 10];
      text += rng() % 4 == 0 ? "\r\n" : "\n";
    }
    if (k % 5 == 0) text += "tail hit";  // no final LF
    entries.push_back({"dir" + std::to_string(k % 7) + "/e" + std::to_string(k) + ".log", text});
  }
  std::string big;
  while (big.size() < kZipWholeBelow + 1000) big += "filler line without the word\nthe hit line\n";
  entries.insert(entries.begin() + 200, {"big.log", big});
  std::string zip = QuorvexTest::ZipBytes(entries);
  QuorvexTest::DamageZipEntry(zip, 40, QuorvexTest::ZipDamage::BrokenData);
  QuorvexTest::DamageZipEntry(zip, 90, QuorvexTest::ZipDamage::Encrypted);
  const std::string path = Fixture("many.zip", zip);

  std::vector<Hit> oracle;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (k == 40 || k == 90) continue;
    const std::string& text = entries[k].second;
    int64_t line = 0;
    for (size_t from = 0; from < text.size(); ++line) {
      size_t lf = text.find('\n', from);
      if (lf == std::string::npos) lf = text.size();
      std::string one = text.substr(from, lf - from);
      if (!one.empty() && one.back() == '\r' && lf < text.size()) one.pop_back();
      std::string lower = one;
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      for (size_t at = lower.find("hit"); at != std::string::npos; at = lower.find("hit", at + 3))
        oracle.push_back({entries[k].first, line, int64_t(at), 3, one});
      from = lf + 1;
    }
  }

  auto run = [&](int64_t minBytes, Collector& c, UnreadableEntries& unreadable) {
    LargeFile_Buffer::G_ScanPartMinBytes = minBytes;
    return Scan(path, u"hit", 0, u"*.log", Collect, &c, &unreadable);
  };
  Collector one, several;
  UnreadableEntries oneBad, severalBad;
  ASSERT_EQ(run(int64_t(1) << 40, one, oneBad), kScanCorrupt);  // one part: all on this thread
  ASSERT_EQ(run(1, several, severalBad), kScanCorrupt);
  EXPECT_EQ(several.hits, one.hits);
  EXPECT_EQ(severalBad.count, 2);
  EXPECT_EQ(severalBad.first, Utf8ToUtf16(entries[40].first));
  EXPECT_EQ(severalBad.reason, u"damaged data");
  EXPECT_EQ(oneBad.count, severalBad.count);
  std::vector<Hit> readable;
  for (const Hit& h : several.hits)
    if (h.entry != entries[40].first) readable.push_back(h);
  EXPECT_EQ(readable, oracle);

  Collector stopped;
  stopped.stopAfter = 500;
  UnreadableEntries ignored;
  EXPECT_EQ(run(1, stopped, ignored), kScanStopped);
  ASSERT_EQ(stopped.hits.size(), 500u);
  EXPECT_TRUE(std::equal(stopped.hits.begin(), stopped.hits.end(), several.hits.begin()));
}

}  // namespace
