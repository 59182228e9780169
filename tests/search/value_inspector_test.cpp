// The value inspector's analysis: tokens, JSON, epoch times, URL, Base64 and hex, and which kind
// wins; and the JSON document it parses with.
#include "search/value_inspector.h"

#include <gtest/gtest.h>

namespace {

const char16_t kJwt[] =
    u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkFubiIsImF1ZCI6WyJhIiwiYiJdLCJleHAiOj"
    u"E3OTQ2ODEwMDB9.sig_abc";
const char16_t kJwtWithoutAlg[] =
    u"eyJ0eXAiOiJKV1QifQ.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkFubiIsImF1ZCI6WyJhIiwiYiJdLCJleHAiOjE3OTQ2ODEwMDB9."
    u"sig_abc";

InspectorResult Inspect(std::u16string_view value) {
  InspectorResult r;
  InspectValue(value, r);
  return r;
}

TEST(ValueInspector, TokensAreReadAndNearTokensAreNot) {
  const InspectorResult r = Inspect(kJwt);
  EXPECT_EQ(r.isJwt, 1);
  EXPECT_EQ(r.primaryKind, kInspectJwt);
  EXPECT_EQ(r.jwtAlg, u"HS256");
  EXPECT_EQ(r.jwtTyp, u"JWT");
  EXPECT_EQ(r.jwtSub, u"1234567890");
  EXPECT_EQ(r.jwtAud, u"[\"a\",\"b\"]");
  EXPECT_EQ(r.jwtExp, 1794681000);
  EXPECT_EQ(r.jwtExpText, u"2026-11-14 18:30:00 UTC");
  ASSERT_EQ(r.jwtOtherClaims.size(), 1u);
  EXPECT_EQ(r.jwtOtherClaims[0], u"name: Ann");
  EXPECT_EQ(r.isBase64, 0);
  EXPECT_EQ(Inspect(kJwtWithoutAlg).isJwt, 0);
  EXPECT_EQ(Inspect(u"abc.def.ghi").isJwt, 0);
  EXPECT_EQ(Inspect(u"a.b.c.d").isJwt, 0);
}

TEST(ValueInspector, JsonAlsoWhenStoredAsAnEscapedString) {
  InspectorResult r = Inspect(u"\"{\\\"user\\\": \\\"alice\\\", \\\"n\\\": [1, 2, 3]}\"");
  EXPECT_EQ(r.isJson, 1);
  EXPECT_EQ(r.primaryKind, kInspectJson);
  EXPECT_EQ(r.jsonText, u"{\n  \"user\": \"alice\",\n  \"n\": [\n    1,\n    2,\n    3\n  ]\n}");
  ASSERT_EQ(r.jsonDocument.members.size(), 2u);
  EXPECT_EQ(r.jsonDocument.members[1].second.items.size(), 3u);
  FreeInspectorResult(r);
  EXPECT_TRUE(r.jsonDocument.members.empty());
  for (const char16_t* bad : {u"{", u"[1,]", u"{\"a\" 1}", u"[1] x", u"plain"}) EXPECT_EQ(Inspect(bad).isJson, 0);
  std::u16string deep(200, u'[');
  deep.append(200, u']');
  EXPECT_EQ(Inspect(deep).isJson, 0);  // too deep
}

TEST(ValueInspector, EpochTimesWithinTheYears2000To2050) {
  InspectorResult s, ms;
  ASSERT_EQ(DescribeTimestamp(u"1724150000", s, 1724150000 + 7200), 1);
  ASSERT_EQ(DescribeTimestamp(u"1724150000000", ms, 1724150000), 1);
  EXPECT_EQ(s.isoText, u"2024-08-20T10:33:20Z");
  EXPECT_EQ(s.isoText, ms.isoText);
  EXPECT_EQ(s.plainText, u"2024-08-20 10:33:20");
  EXPECT_EQ(s.relativeText, u"2 hours ago");
  EXPECT_EQ(ms.relativeText, u"just now");
  EXPECT_EQ(ms.epochSeconds, 1724150000);
  EXPECT_EQ(ms.interpretation, u"Plausible Unix Epoch Milliseconds (Years 2000-2050)");
  struct {
    const char16_t* value;
    int accepted;
  } cases[] = {{u"946684799", 0}, {u"946684800", 1}, {u"2524608000", 1}, {u"9999999999", 0},
               {u"12345678", 0},  {u"1724150000.5", 0}, {u"1724150000123456", 1}, {u"17241x0000", 0}};
  for (const auto& c : cases) {
    InspectorResult r;
    EXPECT_EQ(DescribeTimestamp(c.value, r, 0), c.accepted) << c.accepted;
  }
  EXPECT_EQ(Inspect(u"1724150000").primaryKind, kInspectTimestamp);
}

TEST(ValueInspector, UrlBase64AndHex) {
  InspectorResult r = Inspect(u"Hello%20World%21");
  EXPECT_EQ(r.isUrlEncoded, 1);
  EXPECT_EQ(r.urlText, u"Hello World!");
  EXPECT_EQ(r.primaryKind, kInspectEncoded);
  EXPECT_EQ(Inspect(u"100%").isUrlEncoded, 0);
  EXPECT_EQ(Inspect(u"caf%C3%A9").urlText, u"caf\u00e9");

  r = Inspect(u"U21hcnQgQ2VsbCBJbnNwZWN0b3I=");
  EXPECT_EQ(r.isBase64, 1);
  EXPECT_EQ(r.base64Text, u"Smart Cell Inspector");
  EXPECT_EQ(Inspect(u"AAECAwQFBgc=").isBase64, 0);  // control bytes are not text

  r = Inspect(u"4869");
  EXPECT_EQ(r.isHex, 1);
  EXPECT_EQ(r.hexDump, u"48 69");
  EXPECT_EQ(r.hexAscii, u"Hi");
  EXPECT_EQ(Inspect(u"48656c6c6f").hexAscii, u"Hello");
  EXPECT_EQ(Inspect(u"414").isHex, 0);
  EXPECT_EQ(Inspect(u"0x41").isHex, 0);
  EXPECT_EQ(Inspect(u"just words").primaryKind, kInspectPlain);
}

TEST(ValueInspector, Base64Decoding) {
  EXPECT_EQ(Base64UrlToBase64(u"abcdef"), u"abcdef==");
  EXPECT_EQ(Base64UrlToBase64(u"ab-d_fg"), u"ab+d/fg=");
  EXPECT_EQ(Base64UrlToBase64(u"abcdefgh"), u"abcdefgh");
  int printable = -1;
  EXPECT_EQ(DecodeBase64ToText(u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9", &printable),
            u"{\"alg\":\"HS256\",\"typ\":\"JWT\"}");
  EXPECT_EQ(printable, 1);
  EXPECT_EQ(DecodeBase64ToText(u"SGk=", nullptr), DecodeBase64ToText(u"SGk", nullptr));
  EXPECT_EQ(DecodeBase64ToText(u"SG\r\nk=", nullptr), u"Hi");
  printable = -1;
  EXPECT_EQ(DecodeBase64ToText(u"   ", &printable), u"");
  EXPECT_EQ(printable, -1);
  DecodeBase64ToText(u"QUJDAQ==", &printable);  // 3 of 4 bytes printable
  EXPECT_EQ(printable, 1);
  DecodeBase64ToText(u"QUEB", &printable);  // 2 of 3
  EXPECT_EQ(printable, 0);
}

}  // namespace
