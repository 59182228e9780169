// The CSV fuzz target: 100,000 random lines through the splitter and field helpers without a
// crash, the same inputs for the same seed, and inputs that replay the same call.
#include "selfcheck/fuzz/csv_parser_fuzz.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "selfcheck/fuzz/fuzz_random.h"

namespace {

TEST(CsvParserFuzz, AHundredThousandLinesRunThrough) {
  FuzzSeedTargetStream(4242, "csv");
  int64_t delimiters = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::string input = GenerateCsvFuzzInput();
    ASSERT_FALSE(input.empty());
    const std::u16string text = Utf8ToUtf16(input);
    delimiters += std::u16string_view(u",;|\\t^:#").find(text[0]) != std::u16string_view::npos;
    ASSERT_EQ(RunCsvFuzzInput(input), "") << input;
  }
  EXPECT_EQ(delimiters, 100000);
  // Hostile bytes that no generator makes still return.
  for (const std::string& input : {std::string(), std::string("\xff\xfe"), std::string(1, '\0'), std::string(",\"")})
    EXPECT_EQ(RunCsvFuzzInput(input), "");
}

TEST(CsvParserFuzz, TheSeedFixesTheInputs) {
  const auto draws = [](uint64_t seed) {
    FuzzSeedTargetStream(seed, "csv");
    std::string text;
    for (int i = 0; i < 50; ++i) text += GenerateCsvFuzzInput() + "\n";
    return text;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
}

}  // namespace
