// The export sanitizer: rule names and aliases, the rules text, the mapping to columns,
// suggestions from header names, and each rule's output, deterministic per salt.
#include <gtest/gtest.h>

#include <set>

#include "core/text/text_utf.h"
#include "tabular/writers/export_sanitizer.h"

namespace {

// Matching ignores letter case and outer spaces, so "  Fake_Email  " gives 5. Names that stand for
// no rule, such as "mask" and the empty string, give 0, the same code as "none".
TEST(Sanitizer, RuleNamesAndAliases) {
  struct Case {
    const char16_t* name;
    int64_t code;
  } cases[] = {{u"hash", 1},          {u"SHA-256", 1},       {u"hash_sha256", 1},    {u"mask_email", 2},
               {u"Email", 2},         {u"email_mask", 2},    {u"card", 3},           {u"Credit_Card", 3},
               {u"synthetic_name", 4}, {u"fake_name", 4},    {u"  Fake_Email  ", 5}, {u"synth_email", 5},
               {u"Phone", 6},         {u"synthetic_phone", 6}, {u"fake_card", 7},   {u"syntheticcard", 7},
               {u"off", 0},           {u"none", 0},          {u"0", 0},              {u"false", 0},
               {u"mask", 0},          {u"", 0}};
  for (const auto& c : cases) EXPECT_EQ(SanitizeRuleFromName(c.name), c.code) << Utf16ToUtf8(c.name);
  const char16_t* names[] = {u"none", u"hash", u"mask_email", u"mask_card", u"synthetic_name", u"synthetic_email",
                             u"synthetic_phone", u"synthetic_card"};
  // Each code's own name must parse back to that code. Codes outside 0 to 7 are named "none".
  for (int64_t code = 0; code < 8; ++code) {
    EXPECT_EQ(SanitizeRuleName(code), names[code]);
    EXPECT_EQ(SanitizeRuleFromName(SanitizeRuleName(code)), code);
  }
  EXPECT_EQ(SanitizeRuleName(8), u"none");
  EXPECT_EQ(SanitizeRuleName(-1), u"none");
}

TEST(Sanitizer, RulesTextMapsToColumns) {
  SanitizerContext ctx;
  InitSanitizerWithSalt(&ctx, u"s");
  // Of the seven comma-separated pieces four become rules: "bad" has no colon and the last two are
  // empty. The result is 1 for success, not the number of rules.
  ASSERT_EQ(ParseSanitizeRules(u" 0:hash, Email : mask_email, bad, :card, email:hash ,,", &ctx), 1);
  ASSERT_EQ(ctx.rules.size(), 4u);
  EXPECT_EQ(ctx.rules[0].columnIndex, 0);
  EXPECT_EQ(ctx.rules[0].ruleCode, 1);
  // A column given by name keeps index -1 until mapping; the name is trimmed but its letter case
  // stays.
  EXPECT_EQ(ctx.rules[1].columnIndex, -1);
  EXPECT_EQ(ctx.rules[1].columnName, u"Email");
  EXPECT_EQ(ctx.rules[1].ruleCode, 2);
  EXPECT_EQ(ctx.rules[2].columnName, u"");  // ":card" stays, matching nothing
  EXPECT_EQ(ctx.rules[2].ruleCode, 3);
  // "id" gets its hash from the rule for index 0, and "other" matches no rule, so its code is 0.
  ASSERT_EQ(MapSanitizeRulesToColumns(&ctx, 4, {u"id", u" EMAIL ", u"email", u"other"}), 1);
  // The later email:hash overrides Email:mask_email, in every letter case and with spaces.
  EXPECT_EQ(ctx.ruleCodes, (std::vector<int32_t>{1, 1, 1, 0}));
  EXPECT_EQ(ctx.ruleCodeCount, 4);
  // Without columns or without a context there is nothing to map, and the call returns 0.
  EXPECT_EQ(MapSanitizeRulesToColumns(&ctx, 0, {}), 0);
  EXPECT_EQ(MapSanitizeRulesToColumns(nullptr, 2, {}), 0);
  EXPECT_EQ(ParseSanitizeRules(u"x:hash", nullptr), 0);
  SanitizerContext outOfRange;
  // Parsing knows no column count, so index 7 is accepted here; mapping to two columns then passes
  // over it and both codes stay 0.
  ParseSanitizeRules(u"7:hash", &outOfRange);
  MapSanitizeRulesToColumns(&outOfRange, 2, {u"a", u"b"});
  EXPECT_EQ(outOfRange.ruleCodes, (std::vector<int32_t>{0, 0}));
  // What changes nothing is said: an item that is no rule, an unknown rule, a column not there.
  EXPECT_EQ(CheckSanitizeRules(ctx, 4, {u"id", u" EMAIL ", u"email", u"other"}),
            u"The sanitization rule 'bad' is not of the form column:rule.");
  EXPECT_EQ(CheckSanitizeRules(outOfRange, 2, {u"a", u"b"}),
            u"The sanitization rule for column 7 names no column of the data (it has 2 columns, counted from 0).");
  SanitizerContext checked;
  ParseSanitizeRules(u"b:hash, 0:mask_card", &checked);
  // An empty message means there is nothing to report: rule "b" finds the header "B " despite its
  // case and space.
  EXPECT_EQ(CheckSanitizeRules(checked, 2, {u"a", u"B "}), u"");
  ParseSanitizeRules(u"a:bogus", &checked);
  EXPECT_NE(CheckSanitizeRules(checked, 2, {u"a", u"b"}).find(u"Unknown sanitization rule 'bogus' for column 'a'"),
            std::u16string::npos);
  FreeSanitizer(&ctx);
  EXPECT_TRUE(ctx.ruleCodes.empty());
  EXPECT_EQ(ctx.ruleCodeCount, 0);
  EXPECT_TRUE(ctx.rules.empty());
}

// The whole header decides, not one word in it: "user_id" suggests a hash but "customer_id"
// nothing, and "UserName" a synthetic name but "file_name" nothing.
TEST(Sanitizer, SuggestsRulesFromHeaderNames) {
  struct Case {
    const char16_t* header;
    int64_t code;
  } cases[] = {{u"customer_email", 2}, {u"company", 3},   {u"hotel_code", 6},  {u"user_id", 1},
               {u"customer_id", 0},    {u"file_name", 0}, {u"UserName", 4},    {u"  Mobile ", 6},
               {u"api_token", 1},      {u"amount", 0},    {u"", 0},            {u"author", 4}};
  for (const auto& c : cases) EXPECT_EQ(SuggestSanitizeRule(c.header), c.code) << Utf16ToUtf8(c.header);
}

// The email mask keeps the domain. Without an @ it keeps the first and last character of the
// trimmed text, or only stars for three characters, so "abcd" gives "a***d" and "abc" gives "***".
// The card mask keeps the last four digits if there are enough: "12-3" has three and becomes
// "****".
TEST(Sanitizer, MasksValues) {
  struct Case {
    const char16_t* value;
    const char16_t* email;
    const char16_t* card;
  } cases[] = {
      {u"ann.lee@example.org", u"user_***@example.org", u"****"},
      {u"@example.org", u"***@example.org", u"****"},
      {u"abc", u"***", u"****"},
      {u"abcd", u"a***d", u"****"},
      {u" 4111 1111 1111 1234 ", u"4***4", u"****-****-****-1234"},
      {u"12-3", u"1***3", u"****"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SanitizeMaskEmail(c.value), c.email) << Utf16ToUtf8(c.value);
    EXPECT_EQ(SanitizeMaskCard(c.value), c.card) << Utf16ToUtf8(c.value);
    EXPECT_EQ(SanitizeValue(c.value, 2, u"s"), c.email);
    // Code 0 and the unknown code 99 both hand the value back untouched, outer spaces included.
    EXPECT_EQ(SanitizeValue(c.value, 0, u"s"), c.value);
    EXPECT_EQ(SanitizeValue(c.value, 99, u"s"), c.value);
  }
}

TEST(Sanitizer, HashAndSyntheticValuesDependOnValueAndSaltOnly) {
  // H for "alice" + "salt1", worked out independently of the code under test.
  const std::string h = Sha256Hex("alicesalt1");
  // This known SHA-256 test vector checks Sha256Hex itself, because the expected values below are
  // built with it.
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(SanitizeHash(u"alice", u"salt1"), Utf8ToUtf16(h));
  // Six hex digits pick the first name and the next six the last name, each modulo 24: 00001a is
  // 26 and picks entry 2.
  const uint64_t a = std::stoull(h.substr(0, 6), nullptr, 16), b = std::stoull(h.substr(6, 6), nullptr, 16);
  EXPECT_EQ(SanitizeSyntheticName(u"alice", u"salt1"),
            std::u16string(kSyntheticFirstNames[a % 24]) + u" " + kSyntheticLastNames[b % 24]);
  // Phone and card share these four digits: 1234 in hex is 4660, which ends the phone in 0160 and
  // the card in 4660.
  const uint64_t first4 = std::stoull(h.substr(0, 4), nullptr, 16);
  char phone[32], card[32];
  std::snprintf(phone, sizeof phone, "+1-555-01%02u", unsigned(first4 % 100));
  std::snprintf(card, sizeof card, "4000-1234-5678-%04u", unsigned(first4 % 10000));
  EXPECT_EQ(SanitizeSyntheticPhone(u"alice", u"salt1"), Utf8ToUtf16(phone));
  EXPECT_EQ(SanitizeSyntheticCard(u"alice", u"salt1"), Utf8ToUtf16(card));
  EXPECT_EQ(SanitizeSyntheticEmail(u"alice", u"salt1"), Utf8ToUtf16("user_" + h.substr(0, 8) + "@example.com"));
  // The hash covers the whole address followed by the salt, while the domain is carried over
  // unchanged.
  EXPECT_EQ(SanitizeSyntheticEmail(u"bob@corp.test", u"salt1"),
            Utf8ToUtf16("user_" + Sha256Hex("bob@corp.testsalt1").substr(0, 8) + "@corp.test"));
  // The prefix "user_" and eight hex digits take 13 characters, so the rest is the domain; an
  // empty one falls back to example.com.
  EXPECT_EQ(SanitizeSyntheticEmail(u"bob@", u"salt1").substr(13), u"@example.com");

  for (int64_t code = 1; code <= 7; ++code) {
    EXPECT_EQ(SanitizeValue(u"alice", code, u"salt1"), SanitizeValue(u"alice", code, u"salt1")) << code;
    // An empty value stays empty under each of the seven rules, instead of becoming a digest of
    // the salt alone.
    EXPECT_EQ(SanitizeValue(u"", code, u"salt1"), u"") << code;
  }
  EXPECT_NE(SanitizeHash(u"alice", u"salt1"), SanitizeHash(u"alice", u"salt2"));
  // Over many values the synthetic picks spread over their ranges.
  std::set<std::u16string> phones;
  // Only 100 phone numbers are possible, so 400 inputs should hit nearly all of them. The salt is
  // fixed, so the count is the same on each run.
  for (int i = 0; i < 400; ++i) phones.insert(SanitizeSyntheticPhone(Utf8ToUtf16(std::to_string(i)), u"s"));
  EXPECT_GT(phones.size(), 80u);
}

TEST(Sanitizer, SaltsAreFreshHexDigests) {
  const std::u16string a = GenerateExportSalt(), b = GenerateExportSalt();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  for (char16_t c : a) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
  SanitizerContext ctx;
  // An empty salt makes InitSanitizer fill in one of 64 characters; a given salt is used as it
  // stands.
  InitSanitizer(&ctx, u"");
  EXPECT_EQ(ctx.salt.size(), 64u);
  InitSanitizer(&ctx, u"given");
  EXPECT_EQ(ctx.salt, u"given");
}

}  // namespace
