// Code pages on real text of their language, checked against iconv, the tool a user would
// convert with: Vietnamese in Windows-1258 (letters the page lacks are written as base letter +
// tone mark, and read back as written: letter, then mark), Hebrew in Windows-1255 (kept apart), Korean syllables that
// only Unified Hangul Code has (code page 949), the euro sign of code page 936, and the error
// scan of multi-byte pages, whose byte rules must agree with the converter byte for byte.
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "core/text/encodings/encoding_errors.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "platform/os/code_pages.h"
#include "tests/support/test_env.h"

namespace {

// From a Vietnamese novel's opening and a news paragraph, precomposed (NFC) as typed.
constexpr char kVietnamese[] =
    "Tiếng Việt là ngôn ngữ chính thức của nước Cộng hòa xã hội chủ nghĩa Việt Nam.\n"
    "Những người dân ở đây thường dậy sớm, uống một chén trà nóng rồi ra đồng làm việc.\n"
    "Mùa thu năm ấy, trời trong xanh, gió heo may thổi nhẹ qua những hàng cây bên hồ.\n"
    "Cô giáo hỏi: \"Các em đã học thuộc bài thơ chưa?\" — cả lớp đồng thanh trả lời: \"Dạ, rồi ạ!\"\n"
    "Giá một ổ bánh mì là 15.000 ₫; ở chợ Bến Thành người ta mặc cả từng đồng.\n"
    "Ừ, thì ngày mai chúng ta sẽ đi Huế, Đà Nẵng và Hội An bằng xe lửa.\n"
    "Ngữ pháp tiếng Việt không biến đổi hình thái; thanh điệu phân biệt nghĩa của từ: ma, mà, má, mả, mã, mạ.\n";

std::string TempFile(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

// The bytes `iconv -f from -t to` makes of the file, or "<failed>".
std::string Iconv(const std::string& from, const std::string& to, const std::string& path) {
  std::string out;
  FILE* p = ::popen(("iconv -f " + from + " -t " + to + " '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return "<failed>";
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return ::pclose(p) == 0 ? out : "<failed>";
}

std::u16string ReadAs(TextEncodingId encoding, const std::string& path, EncodingErrorState* errors = nullptr) {
  std::u16string text;
  TextEncodingId got = -1;
  EXPECT_EQ(ReadFileTextWithEncoding(errors, path, encoding, &text, &got, nullptr, nullptr), 1);
  EXPECT_EQ(got, encoding);
  return text;
}

// Regression: most letters of ordinary Vietnamese text were saved as "?".
TEST(RealTextEncodings, VietnameseSurvivesWindows1258AsIconvWritesIt) {
  const std::u16string text = Utf8ToUtf16(kVietnamese);
  std::string bytes;
  int lossy = -1;
  ASSERT_EQ(EncodeTextToCodePage(1258, text, &bytes, &lossy), 1);
  EXPECT_EQ(lossy, 0);
  EXPECT_EQ(bytes.find('?'), bytes.find("?\" ")) << "only the question in the text itself";
  // The bytes iconv writes, and iconv reads ours as the same text.
  const std::string utf8Path = TempFile("vi.utf8", kVietnamese);
  EXPECT_TRUE(Iconv("UTF-8", "CP1258", utf8Path) == bytes);
  const std::string ours = TempFile("vi.cp1258", bytes);
  EXPECT_TRUE(Iconv("CP1258", "UTF-8", ours) == kVietnamese);
  // "ừ" is u-horn and the grave tone mark.
  std::string u;
  ASSERT_EQ(EncodeTextToCodePage(1258, u"\u1EEB", &u, &lossy), 1);
  EXPECT_EQ(u, "\xFD\xCC");

  // Read back through the open road as the bytes have it, so that it saves as the same bytes;
  // no encoding error.
  EncodingErrorState errors;
  EXPECT_EQ(ParseEncodingName(u"windows-1258"), 18);
  const std::u16string read = ReadAs(18, ours, &errors);
  EXPECT_EQ(errors.count, 0);
  std::string again;
  ASSERT_EQ(EncodeTextToCodePage(1258, read, &again, &lossy), 1);
  EXPECT_EQ(lossy, 0);
  EXPECT_TRUE(again == bytes);
  EXPECT_EQ(read.size(), bytes.size()) << "one character per byte";
}

// A letter and the tone mark after it stay two characters, as the bytes have them: composing
// them would save other bytes than the file's.
TEST(RealTextEncodings, Windows1258ReadsEveryByteAsItsOwnCharacter) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"\xFD\xCC", u"\u01B0\u0300"},        // u-horn + grave
      {"a\xEC", u"a\u0301"},                // a + acute
      {"\xE2\xD2", u"\u00E2\u0309"},        // a-circumflex + hook above
      {"b\xCC", u"b\u0300"},               // no precomposed b-grave either
      {"\xCC" "a", u"\u0300a"},            // a mark before any letter
      {"x\xD2\xDE", u"x\u0309\u0303"},     // two marks, no partner
      {"ta", u"ta"},                       // a last letter is not held back
  };
  for (const Case& c : cases) {
    std::u16string text;
    ASSERT_EQ(DecodeCodePageBytes(1258, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                  int64_t(c.bytes.size()), text),
              1);
    EXPECT_EQ(text, c.text) << testing::PrintToString(c.bytes);
  }
}

TEST(RealTextEncodings, Windows1255KeepsPointsApartFromTheirLetters) {
  // "Shalom" with a dagesh in the vav: glibc would compose U+05D5 U+05BC into U+FB35.
  const std::u16string hebrew = u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05BC\u05DD \u05E2\u05D5\u05B9\u05DC\u05B8\u05DD";
  std::string bytes;
  int lossy = -1;
  ASSERT_EQ(EncodeTextToCodePage(1255, hebrew, &bytes, &lossy), 1);
  EXPECT_EQ(lossy, 0);
  std::u16string back;
  ASSERT_EQ(DecodeCodePageBytes(1255, reinterpret_cast<const unsigned char*>(bytes.data()), int64_t(bytes.size()),
                                back),
            1);
  EXPECT_EQ(back, hebrew);
}

// Regression: "cp949" was read as EUC-KR, which has none of these syllables.
TEST(RealTextEncodings, UnifiedHangulSyllablesNeedCodePage949) {
  // A sentence with syllables that only code page 949 has (똠, 햏, 뷁, 꽹), and common ones.
  const char korean[] = "똠방각하는 햏자를 불러 \"뷁!\" 하고 꽹과리를 쳤다. 오늘은 날씨가 좋습니다.\n";
  const std::string utf8 = TempFile("ko.utf8", korean);
  const std::string cp949 = Iconv("UTF-8", "CP949", utf8);
  ASSERT_NE(cp949, "<failed>");
  EXPECT_EQ(cp949.substr(0, 2), "\x8C\x63");  // 똠: outside EUC-KR's range
  const std::string path = TempFile("ko.cp949", cp949);

  ASSERT_EQ(ParseEncodingName(u"cp949"), 38);
  EncodingErrorState errors;
  EXPECT_EQ(ReadAs(38, path, &errors), Utf8ToUtf16(korean));
  EXPECT_EQ(errors.count, 0);
  // Written back as code page 949, byte for byte; EUC-KR cannot hold 똠.
  std::string bytes;
  int lossy = -1;
  ASSERT_EQ(EncodeTextToCodePage(EncodingCodePage(38), Utf8ToUtf16(korean), &bytes, &lossy), 1);
  EXPECT_EQ(lossy, 0);
  EXPECT_TRUE(bytes == cp949);
  ASSERT_EQ(EncodeTextToCodePage(EncodingCodePage(ParseEncodingName(u"euc-kr")), u"\uB620", &bytes, &lossy), 1);
  EXPECT_EQ(lossy, 1);
  // One broken byte in the middle is listed where it stands.
  std::string broken = cp949;
  broken.insert(10, "\xFF");
  EncodingErrorState brokenErrors;
  ReadAs(38, TempFile("ko-broken.cp949", broken), &brokenErrors);
  ASSERT_EQ(brokenErrors.count, 1);
  EXPECT_EQ(brokenErrors.list[0].offset, 10);
  EXPECT_EQ(brokenErrors.list[0].kind, kEncodingErrorUnassignedByte);
  // Read as EUC-KR the same file shows the damage, and the scan lists it.
  EncodingErrorState eucErrors;
  EXPECT_NE(ReadAs(37, path, &eucErrors), Utf8ToUtf16(korean));
  EXPECT_GT(eucErrors.count, 0);
}

// Regression: code page 936 was read through GB18030, which has no character at 0x80.
TEST(RealTextEncodings, CodePage936HasTheEuroSign) {
  const char chinese[] = "价格：€100，含税。我们明天在北京见面。\n";
  const std::string utf8 = TempFile("zh.utf8", chinese);
  const std::string cp936 = Iconv("UTF-8", "CP936", utf8);
  ASSERT_NE(cp936, "<failed>");
  ASSERT_NE(cp936.find('\x80'), std::string::npos);
  const std::string path = TempFile("zh.cp936", cp936);
  for (const char16_t* name : {u"cp936", u"gbk", u"936"}) EXPECT_EQ(ParseEncodingName(name), 39) << Utf16ToUtf8(name);
  EncodingErrorState errors;
  EXPECT_EQ(ReadAs(39, path, &errors), Utf8ToUtf16(chinese));
  EXPECT_EQ(errors.count, 0);
  std::string bytes;
  int lossy = -1;
  ASSERT_EQ(EncodeTextToCodePage(EncodingCodePage(39), Utf8ToUtf16(chinese), &bytes, &lossy), 1);
  EXPECT_EQ(lossy, 0);
  EXPECT_TRUE(bytes == cp936);
  // GB18030 keeps its own id and its own reading.
  EXPECT_EQ(ParseEncodingName(u"gb18030"), 35);
  EXPECT_EQ(EncodingCodePage(35), 54936u);
}

// Code page 932 keeps 0x5C and 0x7E as backslash and tilde, as Windows reads them (glibc's
// SHIFT_JIS would say yen sign and overline).
TEST(RealTextEncodings, CodePage932KeepsBackslashAndTilde) {
  const std::string bytes = "C:\\Users\\\x93\xFA\x96\x7B~\n";  // C:\Users\日本~
  std::u16string text;
  ASSERT_EQ(DecodeCodePageBytes(932, reinterpret_cast<const unsigned char*>(bytes.data()), int64_t(bytes.size()), text),
            1);
  EXPECT_EQ(text, u"C:\\Users\\\u65E5\u672C~\n");
}

// What the converter itself says about the bytes at p: the length of the one character they
// start, or 0 (the scan's byte rules are built from it once and must agree everywhere).
int ConverterCharacterLength(iconv_t cd, const unsigned char* p, size_t left) {
  int result = 0;
  for (size_t len = 1; len <= 4 && len <= left; ++len) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(p));
    size_t il = len;
    char out[16];
    char* op = out;
    size_t ol = sizeof out;
    if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0) {
      result = sizeof out - ol >= 2 ? int(len) : 0;
      break;
    }
    if (errno != EINVAL) break;
  }
  return result;
}

TEST(RealTextEncodings, ScanRulesOfMultiBytePagesAgreeWithTheConverter) {
  struct Page {
    uint32_t codePage;
    const char* iconvName;
  } pages[] = {{20932, "EUC-JP"}, {950, "CP950"}, {51949, "EUC-KR"}, {949, "CP949"}, {936, "CP936"}, {932, "CP932"}};
  std::mt19937 rng(52);
  for (const Page& page : pages) {
    SCOPED_TRACE(page.iconvName);
    const Platform_CodePages::CharacterRules* rules = Platform_CodePages::RulesFor(page.codePage);
    ASSERT_NE(rules, nullptr);
    iconv_t cd = iconv_open("UTF-16LE", page.iconvName);
    ASSERT_NE(cd, iconv_t(-1));
    // Every lead and trail byte pair, and random three-byte runs (EUC-JP's 0x8F needs them).
    int checked = 0, differ = 0;
    for (int a = 0x80; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        unsigned char seq[3] = {(unsigned char)a, (unsigned char)b, (unsigned char)(rng() % 256)};
        if (a == 0x8F && rng() % 2) seq[2] = (unsigned char)(0xA1 + rng() % 94);
        for (size_t left : {size_t(1), size_t(2), size_t(3)}) {
          ++checked;
          if (Platform_CodePages::CharacterLength(rules, seq, left) !=
              ConverterCharacterLength(cd, seq, left)) {
            if (++differ < 5)
              ADD_FAILURE() << std::hex << a << " " << b << " " << int(seq[2]) << " left " << left;
          }
        }
      }
    }
    iconv_close(cd);
    EXPECT_EQ(differ, 0) << "of " << checked;
  }
}

}  // namespace
