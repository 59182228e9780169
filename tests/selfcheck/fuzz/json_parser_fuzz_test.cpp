// The JSON fuzz target's inputs: the shapes its generator promises (no container past the
// fourth level, keys k1 to k3, the deep nested array) and a run over a few thousand of them
// that must return for every one.
#include "selfcheck/fuzz/json_parser_fuzz.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "selfcheck/fuzz/fuzz_target.h"

namespace {

TEST(JsonFuzzTarget, RandomTextsKeepTheirShape) {
  FuzzSeedTargetStream(20261227, "json");
  int scalars = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::u16string text = RandomJsonText(1);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find(u' '), std::u16string::npos);
    if (text[0] != u'{' && text[0] != u'[') ++scalars;
    // Every member name is "k1", "k2" or "k3" (a value is never followed by a colon).
    for (size_t at = text.find(u"\":"); at != std::u16string::npos; at = text.find(u"\":", at + 1)) {
      ASSERT_GE(at, 3u) << Utf16ToUtf8(text);
      const std::u16string key = text.substr(at - 3, 3);
      EXPECT_TRUE(key == u"\"k1" || key == u"\"k2" || key == u"\"k3") << Utf16ToUtf8(text);
    }
  }
  // Past four levels only scalars are made.
  for (int i = 0; i < 200; ++i) {
    const std::u16string deep = RandomJsonText(5);
    EXPECT_TRUE(deep[0] != u'{' && deep[0] != u'[') << Utf16ToUtf8(deep);
  }
  EXPECT_GT(scalars, 800);  // about half are a bare scalar
  EXPECT_LT(scalars, 1200);
  const std::u16string nested = MakeNestedJsonArray(26);
  EXPECT_EQ(nested.size(), 55u);
  EXPECT_EQ(nested.find_first_not_of(u'['), 26u);
  EXPECT_EQ(nested.substr(26, 3), u"123");
  EXPECT_EQ(nested.find_last_not_of(u']'), 28u);
}

TEST(JsonFuzzTarget, EveryInputReturnsThroughTheTarget) {
  const FuzzTargetEntry* row = FuzzFindTarget("json");
  ASSERT_NE(row, nullptr);
  const FuzzTargetHooks before = row->hooks;  // put back afterwards
  RegisterJsonFuzzTarget();
  ASSERT_TRUE(row->hooks.Built());
  FuzzSeedTargetStream(7, "json");
  for (int i = 0; i < 3000; ++i) {
    const std::string input = row->hooks.generate();
    ASSERT_FALSE(input.empty());
    EXPECT_EQ(row->hooks.run(input), "");
  }
  EXPECT_EQ(row->hooks.run(""), "");
  EXPECT_EQ(row->hooks.run(std::string(4096, '[')), "");
  FuzzRegisterTarget("json", before);
}

}  // namespace
