// The CSV fuzz target: 100,000 random lines through the splitter and field helpers without a
// crash or a hang, the same inputs for the same seed, and the generator's documented draws.
#include "selfcheck/fuzz/csv_parser_fuzz.h"

#include <gtest/gtest.h>

#include "cli/cli_console.h"

namespace {

TEST(CsvParserFuzz, AHundredThousandLinesNeitherCrashNorHang) {
  CliOutputCapture out;
  SeedFuzzRandom(4242);
  FuzzTargetResult r;
  FuzzCsvParser(r, 100000, 0);
  EXPECT_EQ(r.name, "csv");
  EXPECT_EQ(r.iterations, 100000);
  EXPECT_EQ(r.crashes, 0);
  EXPECT_EQ(r.hangs, 0) << "slowest input: " << r.slowestMs << " ms";
  EXPECT_EQ(r.status, "PASS");
  EXPECT_GE(r.peakMemory, r.startMemory);
  EXPECT_NE(out.lines.find("  [Fuzz CSV] iter=100000 (RSS: "), std::string::npos);
  EXPECT_EQ(out.lines.find("iter=999 "), std::string::npos);
}

TEST(CsvParserFuzz, TheSeedFixesTheInputs) {
  const auto draws = [](uint64_t seed) {
    SeedFuzzRandom(seed);
    std::u16string text;
    for (int i = 0; i < 50; ++i) text += RandomMixedText(10) + RandomAlnumText(15);
    return text;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
  SeedFuzzRandom(1);
  for (int i = 0; i < 1000; ++i) {
    const int64_t v = FuzzR(9);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 9);
    const std::u16string alnum = RandomAlnumText(15);
    ASSERT_GE(alnum.size(), 1u);
    ASSERT_LE(alnum.size(), 15u);
  }
  EXPECT_EQ(FuzzR(0), 0);
}

}  // namespace
