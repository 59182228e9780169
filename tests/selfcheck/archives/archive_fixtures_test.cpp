// The archive check's fixture writers and its hit collector.
#include "selfcheck/archives/archive_fixtures.h"
#include "selfcheck/common/search_hit_collector.h"

#include <gtest/gtest.h>

#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/archive/archive_search.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

// Writes tar, 7z, RAR, xz and bzip2 fixtures and puts them through Platform_Archive, so that what
// the writers produce is judged by the code that has to recognise or decode it. The last test runs
// Platform_Archive::Scan with AddSearchHitToList as its callback and follows how the collector's
// limit, or a null collector, ends the scan. Temp places files in one shared folder, so a reused
// name overwrites the earlier file.
std::string Temp(const std::string& name) { return QuorvexTest::TempDir() + "/" + name; }

// The 30-character payload is octal 36 in the size field at offset 124. Padded to one 512-byte
// block, it makes 2048 bytes with the header and two closing zero blocks; an empty member has no
// data block, hence 1536.
TEST(ArchiveFixtures, TarHeaderFieldsAndSizes) {
  const std::string bytes = TarTestBytes(u"inner.log", u"TAR_INTERNAL_PAYLOAD_TEST_DATA");
  ASSERT_EQ(bytes.size(), 2048u);
  EXPECT_EQ(bytes.substr(124, 12), "00000000036 ");
  EXPECT_EQ(bytes.substr(148, 8), "006427  ");
  EXPECT_EQ(bytes.substr(0, 9), "inner.log");
  EXPECT_EQ(TarTestBytes(u"e", u"").size(), 1536u);
  EXPECT_EQ(TarTestBytes(u"e", u"").substr(124, 12), "00000000000 ");
  ASSERT_EQ(WriteTarTestFile(Temp("blob.dat"), u"inner.log", u"x"), 1);
  // The .dat name says nothing of tar, so the kind has to come from the bytes.
  EXPECT_EQ(Platform_Archive::ArchiveKindByExtension(Temp("blob.dat")), Platform_Archive::kArchiveTar);
  EXPECT_EQ(WriteTarTestFile(Temp("no/such/dir.tar"), u"a", u"b"), 0);
}

TEST(ArchiveFixtures, SignatureFilesAreRefusedByTheirBytes) {
  Write7zTestFile(Temp("a.bin"));
  WriteRar4TestFile(Temp("b.bin"));
  WriteRar5TestFile(Temp("c.bin"));
  EXPECT_EQ(QuorvexTest::ReadBytes(Temp("a.bin")).size(), 40u);
  EXPECT_EQ(QuorvexTest::ReadBytes(Temp("b.bin")).size(), 39u);
  EXPECT_EQ(Platform_Archive::ArchiveKindByExtension(Temp("a.bin")), Platform_Archive::kArchive7Zip);
  EXPECT_EQ(Platform_Archive::ArchiveKindByExtension(Temp("b.bin")), Platform_Archive::kArchiveRar);
  EXPECT_EQ(Platform_Archive::ArchiveKindByExtension(Temp("c.bin")), Platform_Archive::kArchiveRar);
}

TEST(ArchiveFixtures, XzAndBz2DecodeBack) {
  for (const char* name : {"t.xz", "t.bz2"}) {
    const std::string path = Temp(name);
    ASSERT_EQ(std::string(name) == "t.xz" ? WriteXzTestFile(path, u"Gr\u00FC\u00DFe\n") : WriteBz2TestFile(path, u"Gr\u00FC\u00DFe\n"), 1);
    std::u16string text;
    ASSERT_EQ(Platform_Archive::ExtractInnerFileToMemory(path, "", &text, 0), 1) << name;
    EXPECT_EQ(text, u"Gr\u00FC\u00DFe\n");
  }
  ASSERT_EQ(WriteXzTestFile(Temp("empty.xz"), u""), 1);
  // Filled beforehand, so the comparison also shows that decoding an empty stream clears the
  // output.
  std::u16string text = u"x";
  EXPECT_EQ(Platform_Archive::ExtractInnerFileToMemory(Temp("empty.xz"), "", &text, 0), 1);
  EXPECT_EQ(text, u"");
}

TEST(SearchHitCollector, StopsAtItsMaximumAndWithoutACollector) {
  const std::string gz = Temp("hits.gz");
  QuorvexTest::WriteBytes(gz, QuorvexTest::GzipBytes("hit\nhit\nhit\n"));
  ArchiveHitCollector one;
  one.maxHits = 1;
  EXPECT_EQ(Platform_Archive::Scan(gz, u"hit", 0, u"", AddSearchHitToList, &one), Platform_Archive::kScanStopped);
  EXPECT_EQ(one.hits.size(), 1u);
  ArchiveHitCollector all;
  EXPECT_EQ(Platform_Archive::Scan(gz, u"hit", 0, u"", AddSearchHitToList, &all), Platform_Archive::kScanDone);
  EXPECT_EQ(all.count, 3);
  // Lines count from 0, so the hit on the third line has 2; the label is the file name without
  // .gz.
  EXPECT_EQ(all.hits[2].line, 2);
  EXPECT_EQ(all.hits[0].label, u"hits");
  EXPECT_EQ(Platform_Archive::Scan(gz, u"hit", 0, u"", AddSearchHitToList, nullptr), Platform_Archive::kScanStopped);
  EXPECT_EQ(AlwaysCancelCallback(42), 1);
  // Started at 9 so that the call has to write the zeros itself.
  int64_t a = 9, b = 9, c = 9, d = 9;
  SearchPanel_CountRowFlags(&a, &b, &c, &d);
  EXPECT_EQ(a + b + c + d, 0);
}

}  // namespace
