// What the value inspector window shows of an analysed value: title and info line, the Overview,
// Decoded and Timestamp texts, the JWT claim rows, the JSON outline and the text Copy Decoded
// Value copies.
#include "search/value_inspector_report.h"

#include <gtest/gtest.h>

namespace {

const char16_t kJwt[] =
    u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkFubiIsImF1ZCI6WyJhIiwiYiJdLCJleHAiOj"
    u"E3OTQ2ODEwMDB9.sig_abc";

InspectorResult Inspect(std::u16string_view value) {
  InspectorResult r;
  InspectValue(value, r);
  return r;
}

TEST(InspectorReport, TitleAndInfoLineNameTheOrigin) {
  InspectorResult r = Inspect(u"h\u00e9");
  EXPECT_EQ(InspectorWindowTitle(r), u"Smart Value Inspector (Text Selection)");
  EXPECT_EQ(InspectorInfoLine(r), u"Length: 2 chars (3 bytes UTF-8)");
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
  const auto rows = InspectorClaimRows(r);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, u"(Not a JWT)");
  EXPECT_EQ(rows[0].second, u"Value does not match 3-part base64url JSON signature");
  EXPECT_EQ(InspectorCopyDecodedText(r), u"plain words");
}

TEST(InspectorReport, TokenClaimsAndHeader) {
  const InspectorResult r = Inspect(kJwt);
  ASSERT_EQ(r.isJwt, 1);
  EXPECT_EQ(InspectorJwtHeaderLine(r), u"Header: Alg=HS256, Typ=JWT, Kid=");
  const auto rows = InspectorClaimRows(r);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], std::make_pair(std::u16string(u"sub (Subject)"), std::u16string(u"1234567890")));
  EXPECT_EQ(rows[1].first, u"aud (Audience)");
  EXPECT_EQ(rows[2], std::make_pair(std::u16string(u"exp (Expires)"),
                                    std::u16string(u"2026-11-14 18:30:00 UTC (1794681000)")));
  EXPECT_EQ(rows[3], std::make_pair(std::u16string(u"name"), std::u16string(u"Ann")));
  const std::u16string overview = InspectorOverviewText(r);
  EXPECT_NE(overview.find(u"  [x] JSON Web Token (JWT) - Algorithm: HS256\r\n      Subject (sub):  1234567890\r\n"
                          u"      Expires (exp):  2026-11-14 18:30:00 UTC\r\n"),
            std::u16string::npos);
  EXPECT_EQ(overview.find(u"Issuer"), std::u16string::npos);
  EXPECT_EQ(InspectorCopyDecodedText(r), r.jwtPayloadJson);
}

TEST(InspectorReport, DecodedAndTimestampTexts) {
  const InspectorResult hex = Inspect(u"48690a");
  EXPECT_EQ(InspectorDecodedText(hex), u"=== Decoded Representations ===\r\n\r\n[Hex Decoded (ASCII)]:\r\nHi.\r\n\r\n"
                                       u"[Hex Byte Dump]:\r\n48 69 0a\r\n\r\n");
  EXPECT_NE(InspectorOverviewText(hex).find(u"  [x] Hexadecimal Byte String -> ASCII: Hi.\r\n"), std::u16string::npos);
  const InspectorResult url = Inspect(u"a%20b%26c");
  EXPECT_EQ(InspectorCopyDecodedText(url), u"a b&c");
  const InspectorResult epoch = Inspect(u"1700000000");
  ASSERT_EQ(epoch.isTimestamp, 1);
  const std::u16string t = InspectorTimestampText(epoch);
  EXPECT_NE(t.find(u"Interpreted Format: Plausible Unix Epoch Seconds (Years 2000-2050)\r\n\r\n"
                   u"  UTC ISO-8601:     2023-11-14T22:13:20Z\r\n"),
            std::u16string::npos);
  EXPECT_NE(t.find(u"  Epoch Seconds:    1700000000\r\n  Epoch Millis:     1700000000000\r\n\r\n"
                   u"Raw Numeric Value:  1700000000\r\n"),
            std::u16string::npos);
  EXPECT_EQ(InspectorCopyDecodedText(epoch), u"2023-11-14T22:13:20Z");
  EXPECT_EQ(InspectorCopyDecodedText(Inspect(u"1700000000000")), u"2023-11-14T22:13:20Z");
}

TEST(InspectorReport, JsonOutline) {
  const InspectorResult r = Inspect(u"{\"a\":[1,\"x\",null],\"b\":{\"t\":true},\"q\":\"say \\\"hi\\\"\"}");
  ASSERT_EQ(r.isJson, 1);
  std::vector<JsonTreeItem> items;
  JsonInspectorTreeItems(r.jsonDocument, u"root", 0, items);
  const std::vector<std::pair<std::u16string, int>> want = {
      {u"root { }", 0}, {u"a [ 3 items ]", 1}, {u"[0]: 1", 2},   {u"[1]: \"x\"", 2},
      {u"[2]: null", 2}, {u"b { }", 1},        {u"t: true", 2}, {u"q: \"say \"hi\"\"", 1}};
  ASSERT_EQ(items.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(items[i].text, want[i].first) << i;
    EXPECT_EQ(items[i].depth, want[i].second) << i;
  }
  EXPECT_EQ(InspectorCopyDecodedText(r), r.jsonText);
}

}  // namespace
