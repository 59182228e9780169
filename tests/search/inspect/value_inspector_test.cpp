// The value inspector's analysis: tokens, JSON, epoch times, URL, Base64 and hex, and which kind
// wins; the JSON document it parses with; and what the inspector window shows of the result
// (title and info line, the tab texts, the claim rows, the JSON outline, Copy Decoded Value).
#include "search/inspect/value_inspector.h"
#include "search/inspect/value_inspector_report.h"

#include <gtest/gtest.h>

namespace {

// Feeds sample values to the inspector and checks both the record it fills and the texts the
// window builds from that record. Inspect runs the whole analysis, where several formats may be
// tried and primaryKind names the one that wins; DescribeTimestamp and the Base64 helpers are also
// called directly, to control the current time or the output flag. The report tests pass the
// finished record to the Inspector text functions, so they depend on the analysis being right
// first.
const char16_t kJwt[] =
    u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkFubiIsImF1ZCI6WyJhIiwiYiJdLCJleHAiOj"
    u"E3OTQ2ODEwMDB9.sig_abc";
// The second and third parts equal those of kJwt, so only the header can be the reason it is
// refused.
const char16_t kJwtWithoutAlg[] =
    u"eyJ0eXAiOiJKV1QifQ.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkFubiIsImF1ZCI6WyJhIiwiYiJdLCJleHAiOjE3OTQ2ODEwMDB9."
    u"sig_abc";

InspectorResult Inspect(std::u16string_view value) {
  // Each call starts from a fresh record, so no flag carries over from an earlier value.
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
  // An audience given as an array is kept as compact JSON text.
  EXPECT_EQ(r.jwtAud, u"[\"a\",\"b\"]");
  EXPECT_EQ(r.jwtExp, 1794681000);
  EXPECT_EQ(r.jwtExpText, u"2026-11-14 18:30:00 UTC");
  // sub, aud and exp have fields of their own, so only the remaining claim is listed here.
  ASSERT_EQ(r.jwtOtherClaims.size(), 1u);
  EXPECT_EQ(r.jwtOtherClaims[0], u"name: Ann");
  EXPECT_EQ(r.isBase64, 0);
  EXPECT_EQ(Inspect(kJwtWithoutAlg).isJwt, 0);
  // Three parts divided by dots are not enough, and the next value has one part too many.
  EXPECT_EQ(Inspect(u"abc.def.ghi").isJwt, 0);
  EXPECT_EQ(Inspect(u"a.b.c.d").isJwt, 0);
}

TEST(ValueInspector, JsonAlsoWhenStoredAsAnEscapedString) {
  // The value is a JSON string whose content is itself an object; the inner object is what gets
  // parsed and shown.
  InspectorResult r = Inspect(u"\"{\\\"user\\\": \\\"alice\\\", \\\"n\\\": [1, 2, 3]}\"");
  EXPECT_EQ(r.isJson, 1);
  EXPECT_EQ(r.primaryKind, kInspectJson);
  EXPECT_EQ(r.jsonText, u"{\n  \"user\": \"alice\",\n  \"n\": [\n    1,\n    2,\n    3\n  ]\n}");
  ASSERT_EQ(r.jsonDocument.members.size(), 2u);
  // Members keep their written order as name and value pairs, so index 1 is "n".
  EXPECT_EQ(r.jsonDocument.members[1].second.items.size(), 3u);
  FreeInspectorResult(r);
  EXPECT_TRUE(r.jsonDocument.members.empty());
  // In turn: an unclosed object, a trailing comma, a missing colon, text after the end, and a bare
  // word.
  for (const char16_t* bad : {u"{", u"[1,]", u"{\"a\" 1}", u"[1] x", u"plain"}) EXPECT_EQ(Inspect(bad).isJson, 0);
  std::u16string deep(200, u'[');
  // The brackets balance, so the depth alone makes this value fail.
  deep.append(200, u']');
  EXPECT_EQ(Inspect(deep).isJson, 0);  // too deep
}

TEST(ValueInspector, EpochTimesWithinTheYears2000To2050) {
  InspectorResult s, ms;
  // The third argument is the current time in seconds; 7200 seconds after the value gives "2 hours
  // ago".
  ASSERT_EQ(DescribeTimestamp(u"1724150000", s, 1724150000 + 7200), 1);
  ASSERT_EQ(DescribeTimestamp(u"1724150000000", ms, 1724150000), 1);
  EXPECT_EQ(s.isoText, u"2024-08-20T10:33:20Z");
  EXPECT_EQ(s.isoText, ms.isoText);
  EXPECT_EQ(s.plainText, u"2024-08-20 10:33:20");
  EXPECT_EQ(s.relativeText, u"2 hours ago");
  EXPECT_EQ(ms.relativeText, u"just now");
  EXPECT_EQ(ms.epochSeconds, 1724150000);
  EXPECT_EQ(ms.interpretation, u"Plausible Unix Epoch Milliseconds (Years 2000-2050)");
  // 946684800 is the first second of 2000 and 2524608000 the first of 2050, and both are accepted.
  // One second before 2000 is refused, and so is 9999999999, which lies far past 2050 as seconds.
  // Sixteen digits are accepted as microseconds; a fraction or a letter is refused.
  struct {
    const char16_t* value;
    int accepted;
  } cases[] = {{u"946684799", 0}, {u"946684800", 1}, {u"2524608000", 1}, {u"9999999999", 0},
               {u"12345678", 0},  {u"1724150000.5", 0}, {u"1724150000123456", 1}, {u"17241x0000", 0}};
  for (const auto& c : cases) {
    InspectorResult r;
    EXPECT_EQ(DescribeTimestamp(c.value, r, 0), c.accepted) << c.accepted;
  }
  // Ten digits would also fit as five hex pairs, but the time is the kind reported.
  EXPECT_EQ(Inspect(u"1724150000").primaryKind, kInspectTimestamp);
}

TEST(ValueInspector, UrlBase64AndHex) {
  InspectorResult r = Inspect(u"Hello%20World%21");
  EXPECT_EQ(r.isUrlEncoded, 1);
  EXPECT_EQ(r.urlText, u"Hello World!");
  EXPECT_EQ(r.primaryKind, kInspectEncoded);
  // A percent sign without two hex digits after it is not an escape.
  EXPECT_EQ(Inspect(u"100%").isUrlEncoded, 0);
  // The two escaped bytes C3 A9 form one UTF-8 character, so decoding has to join bytes before
  // making text.
  EXPECT_EQ(Inspect(u"caf%C3%A9").urlText, u"caf\u00e9");

  r = Inspect(u"U21hcnQgQ2VsbCBJbnNwZWN0b3I=");
  EXPECT_EQ(r.isBase64, 1);
  EXPECT_EQ(r.base64Text, u"Smart Cell Inspector");
  EXPECT_EQ(Inspect(u"AAECAwQFBgc=").isBase64, 0);  // control bytes are not text

  r = Inspect(u"4869");
  EXPECT_EQ(r.isHex, 1);
  // The digits are read in pairs: 48 is "H" and 69 is "i". An odd count such as 414 below cannot
  // be paired.
  EXPECT_EQ(r.hexDump, u"48 69");
  EXPECT_EQ(r.hexAscii, u"Hi");
  EXPECT_EQ(Inspect(u"48656c6c6f").hexAscii, u"Hello");
  EXPECT_EQ(Inspect(u"414").isHex, 0);
  EXPECT_EQ(Inspect(u"0x41").isHex, 0);
  EXPECT_EQ(Inspect(u"just words").primaryKind, kInspectPlain);
}

TEST(ValueInspector, Base64Decoding) {
  // Padding fills the length up to a multiple of 4: six characters get two signs, seven get one,
  // eight get none. The URL forms "-" and "_" become "+" and "/".
  EXPECT_EQ(Base64UrlToBase64(u"abcdef"), u"abcdef==");
  EXPECT_EQ(Base64UrlToBase64(u"ab-d_fg"), u"ab+d/fg=");
  EXPECT_EQ(Base64UrlToBase64(u"abcdefgh"), u"abcdefgh");
  int printable = -1;
  EXPECT_EQ(DecodeBase64ToText(u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9", &printable),
            u"{\"alg\":\"HS256\",\"typ\":\"JWT\"}");
  EXPECT_EQ(printable, 1);
  // Missing padding is accepted, and the flag pointer may be null.
  EXPECT_EQ(DecodeBase64ToText(u"SGk=", nullptr), DecodeBase64ToText(u"SGk", nullptr));
  EXPECT_EQ(DecodeBase64ToText(u"SG\r\nk=", nullptr), u"Hi");
  // Set to -1 to show that blank input returns before writing the flag, so a caller has to
  // initialise it.
  printable = -1;
  EXPECT_EQ(DecodeBase64ToText(u"   ", &printable), u"");
  EXPECT_EQ(printable, -1);
  // Together with the next case this brackets the share needed: 3 of 4 (75%) counts as printable,
  // 2 of 3 (about 67%) does not.
  DecodeBase64ToText(u"QUJDAQ==", &printable);  // 3 of 4 bytes printable
  EXPECT_EQ(printable, 1);
  DecodeBase64ToText(u"QUEB", &printable);  // 2 of 3
  EXPECT_EQ(printable, 0);
}

// What the inspector window shows of the record.

TEST(InspectorReport, TitleAndInfoLineNameTheOrigin) {
  // Two characters but three bytes, because the accented letter takes two in UTF-8.
  InspectorResult r = Inspect(u"h\u00e9");
  EXPECT_EQ(InspectorWindowTitle(r), u"Smart Value Inspector (Text Selection)");
  EXPECT_EQ(InspectorInfoLine(r), u"Length: 2 chars (3 bytes UTF-8)");
  // This flag switches both texts from the selection form to the cell form. Row and column are
  // stored from 0, so 4 and 2 are shown as Row 5 and Slot 3.
  r.csvCell = 1;
  r.row = 4;
  r.column = 2;
  r.columnName = u"Country";
  EXPECT_EQ(InspectorWindowTitle(r), u"Smart Value Inspector (Row 5, Col: Country)");
  EXPECT_EQ(InspectorInfoLine(r), u"CSV Cell: Row 5 | Country (Slot 3) | Length: 2 chars (3 bytes UTF-8)");
}

TEST(InspectorReport, NothingDetected) {
  const InspectorResult r = Inspect(u"plain words");
  EXPECT_EQ(r.primaryKind, 0);  // the Overview tab
  EXPECT_EQ(InspectorOverviewText(r),
            u"=== Smart Value Analysis ===\r\n\r\nRaw Value: plain words\r\n\r\nDetected Formats:\r\n"
            u"  [ ] JSON Web Token (JWT)\r\n  [ ] JSON Document\r\n  [ ] Epoch Timestamp\r\n  [ ] URL-Encoded\r\n"
            u"  [ ] Base64 Encoded\r\n  [ ] Hexadecimal Byte String\r\n");
  EXPECT_EQ(InspectorDecodedText(r),
            u"=== Decoded Representations ===\r\n\r\nNo special encoding (Base64 / URL / Hex) detected.\r\n");
  EXPECT_EQ(InspectorTimestampText(r), u"=== Timestamp & Date Analysis ===\r\n\r\nRaw Value: plain words\r\n\r\n"
                                       u"Value is not in plausible Unix Epoch range (2000-2050).\r\n");
  // A value that is no token still yields one row, which says so, instead of an empty list.
  const auto rows = InspectorClaimRows(r);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, u"(Not a JWT)");
  EXPECT_EQ(rows[0].second, u"Value does not match 3-part base64url JSON signature");
  // With nothing decoded, copying falls back to the raw value.
  EXPECT_EQ(InspectorCopyDecodedText(r), u"plain words");
}

TEST(InspectorReport, TokenClaimsAndHeader) {
  const InspectorResult r = Inspect(kJwt);
  ASSERT_EQ(r.isJwt, 1);
  EXPECT_EQ(InspectorJwtHeaderLine(r), u"Header: Alg=HS256, Typ=JWT, Kid=");
  const auto rows = InspectorClaimRows(r);
  // The claims with their own fields come first and the others follow; a claim the token lacks,
  // such as the issuer, gets no row.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], std::make_pair(std::u16string(u"sub (Subject)"), std::u16string(u"1234567890")));
  EXPECT_EQ(rows[1].first, u"aud (Audience)");
  EXPECT_EQ(rows[2], std::make_pair(std::u16string(u"exp (Expires)"),
                                    std::u16string(u"2026-11-14 18:30:00 UTC (1794681000)")));
  // The stored text "name: Ann" is split into the two columns here.
  EXPECT_EQ(rows[3], std::make_pair(std::u16string(u"name"), std::u16string(u"Ann")));
  const std::u16string overview = InspectorOverviewText(r);
  EXPECT_NE(overview.find(u"  [x] JSON Web Token (JWT) - Algorithm: HS256\r\n      Subject (sub):  1234567890\r\n"
                          u"      Expires (exp):  2026-11-14 18:30:00 UTC\r\n"),
            std::u16string::npos);
  EXPECT_EQ(overview.find(u"Issuer"), std::u16string::npos);
  // For a token the copied text is the payload JSON, without header or signature.
  EXPECT_EQ(InspectorCopyDecodedText(r), r.jwtPayloadJson);
}

TEST(InspectorReport, DecodedAndTimestampTexts) {
  // The last byte, 0a, is a line feed: the ASCII view shows it as a dot, while the dump keeps its
  // value.
  const InspectorResult hex = Inspect(u"48690a");
  EXPECT_EQ(InspectorDecodedText(hex), u"=== Decoded Representations ===\r\n\r\n[Hex Decoded (ASCII)]:\r\nHi.\r\n\r\n"
                                       u"[Hex Byte Dump]:\r\n48 69 0a\r\n\r\n");
  EXPECT_NE(InspectorOverviewText(hex).find(u"  [x] Hexadecimal Byte String -> ASCII: Hi.\r\n"), std::u16string::npos);
  const InspectorResult url = Inspect(u"a%20b%26c");
  EXPECT_EQ(InspectorCopyDecodedText(url), u"a b&c");
  const InspectorResult epoch = Inspect(u"1700000000");
  ASSERT_EQ(epoch.isTimestamp, 1);
  // Inspect is given no current time, so the pieces compared below are those that the value alone
  // fixes.
  const std::u16string t = InspectorTimestampText(epoch);
  EXPECT_NE(t.find(u"Interpreted Format: Plausible Unix Epoch Seconds (Years 2000-2050)\r\n\r\n"
                   u"  UTC ISO-8601:     2023-11-14T22:13:20Z\r\n"),
            std::u16string::npos);
  EXPECT_NE(t.find(u"  Epoch Seconds:    1700000000\r\n  Epoch Millis:     1700000000000\r\n\r\n"
                   u"Raw Numeric Value:  1700000000\r\n"),
            std::u16string::npos);
  EXPECT_EQ(InspectorCopyDecodedText(epoch), u"2023-11-14T22:13:20Z");
  // Milliseconds for the same instant copy as the same ISO text.
  EXPECT_EQ(InspectorCopyDecodedText(Inspect(u"1700000000000")), u"2023-11-14T22:13:20Z");
}

TEST(InspectorReport, JsonOutline) {
  const InspectorResult r = Inspect(u"{\"a\":[1,\"x\",null],\"b\":{\"t\":true},\"q\":\"say \\\"hi\\\"\"}");
  ASSERT_EQ(r.isJson, 1);
  std::vector<JsonTreeItem> items;
  JsonInspectorTreeItems(r.jsonDocument, u"root", 0, items);
  // Parents come before their children, each child one level deeper. Array items are named by
  // index, and quotes inside a string appear without escapes.
  const std::vector<std::pair<std::u16string, int>> want = {
      {u"root { }", 0}, {u"a [ 3 items ]", 1}, {u"[0]: 1", 2},   {u"[1]: \"x\"", 2},
      {u"[2]: null", 2}, {u"b { }", 1},        {u"t: true", 2}, {u"q: \"say \"hi\"\"", 1}};
  // Stops on a wrong count, so the loop cannot index past the end of items.
  ASSERT_EQ(items.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(items[i].text, want[i].first) << i;
    EXPECT_EQ(items[i].depth, want[i].second) << i;
  }
  EXPECT_EQ(InspectorCopyDecodedText(r), r.jsonText);
}

}  // namespace
