// Timed search of a whole file: counts, percentile slots, compressed inputs and refusals.
#include "core/files/search/file_search_timing.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include "platform/os/folders.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

std::string Fixture(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  QuorvexTest::WriteBytes(path, bytes);
  return path;
}

TEST(FindInFileScratch, CountsEveryOccurrenceCaseInsensitively) {
  const std::string text = "alpha NEEDLE beta\nneedle gamma\nno match here\nlast Needle\n";
  // The slots start at -1, a value the checks below reject, so a slot that was not written shows
  // up.
  int64_t count = -1, median = -1, p95 = -1, first = -1, perMatch = -1, length = -1;
  EXPECT_GE(FindInFileScratch(Fixture("plain.txt", text), u"needle", 5, &count, &median, &p95, &first, &perMatch,
                              &length),
            0);
  // NEEDLE, needle and Needle are one hit each. The count stays 3 although the third argument is
  // 5.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(length, int64_t(text.size()));
  EXPECT_GE(median, 0);
  EXPECT_GE(p95, median);

  // Both slots are reset so that the zeros must come from this call. With no hits the value per
  // match is 0, with no division by the count. Slots that are not wanted may be null.
  count = -1;
  perMatch = -1;
  EXPECT_GE(FindInFileScratch(Fixture("plain.txt", text), u"absent", 0, &count, nullptr, nullptr, &first, &perMatch,
                              nullptr),
            0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(perMatch, 0);
}

TEST(FindInFileScratch, SearchesCompressedFilesThroughATempCopyAndRefusesArchives) {
  const std::string text = "x needle\ny needle\n";
  int64_t count = -1;
  EXPECT_GE(FindInFileScratch(Fixture("log.gz", QuorvexTest::GzipBytes(text)), u"needle", 2, &count, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), 0);

  count = -7;
  // The contents are the same plain text as before, so here the name alone brings the refusal.
  EXPECT_EQ(FindInFileScratch(Fixture("data.tar.gz", QuorvexTest::GzipBytes(text)), u"needle", 1, &count, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
            -1);
  EXPECT_EQ(count, -7);  // nothing written on failure
  std::string tar(1024, '\0');
  // A tar header has its "ustar" magic and version at offset 257. The literal is split so that
  // "\0" does not swallow the zeros after it. The name says only .gz, so this archive can be
  // recognised only by its unpacked contents, and the temp copy must still be gone afterwards.
  tar.replace(257, 8, std::string("ustar\0" "00", 8));
  EXPECT_EQ(FindInFileScratch(Fixture("hidden.gz", QuorvexTest::GzipBytes(tar)), u"x", 1, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            -1);
  EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), 0);
  EXPECT_EQ(FindInFileScratch(QuorvexTest::TempDir() + "/missing.txt", u"x", 1, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            -1);
}

}  // namespace
