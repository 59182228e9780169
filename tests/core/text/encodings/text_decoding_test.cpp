// Reading files in an encoding, detection, code-page conversion and the UTF-8 prefix rule.
#include "core/text/encodings/text_decoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>

#include "core/text/text_utf.h"
#include "platform/os/code_pages.h"
#include "tests/support/mixed_text.h"
#include "tests/support/test_env.h"

namespace {

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

struct ReadResult {
  int ok = 0;
  std::u16string text;
  TextEncodingId encoding = -1;
  int64_t kind = -1;
  int mark = -1;
  EncodingErrorState errors;
};

ReadResult Read(const std::string& bytes, TextEncodingId requested) {
  ReadResult r;
  const std::string path = WriteTemp("read.txt", bytes);
  r.ok = ReadFileTextWithEncoding(&r.errors, path, requested, &r.text, &r.encoding, &r.kind, &r.mark);
  return r;
}

TEST(ReadFileText, DecodesDetectsAndNormalisesLineBreaks) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncodingId requested;
    std::u16string text;
    TextEncodingId encoding;
    int64_t kind;
    int mark;
  } cases[] = {
      {"empty", "", 0, u"", 1, 1, 0},
      {"utf8_mark", "\xEF\xBB\xBFhi", 0, u"hi", 1, 1, 1},
      {"utf8_mark_read_as_ansi", "\xEF\xBB\xBFhi", 4, u"\u00EF\u00BB\u00BFhi", 4, 1, 0},
      {"crlf_and_cr", "A\rB\r\nC", 0, u"A\nB\nC", 1, 2, 0},
      {"cr_only", "A\rB", 0, u"A\nB", 1, 3, 0},  // kind 3: a save writes the CRs back
      {"utf16le_odd", std::string("\xFF\xFE" "A\0B", 5), 0, u"A", 2, 1, 1},
      {"utf16be", std::string("\xFE\xFF\0A\0\r\0\n\0B", 10), 0, u"A\nB", 3, 2, 1},
      {"utf16le_no_mark", std::string("A\0B\0", 4), 2, u"AB", 2, 1, 0},
      {"invalid_utf8_is_ansi", "caf\xE9", 0, u"caf\u00E9", 4, 1, 0},
      {"cut_at_end_is_ansi", "A\xC3", 0, u"A\u00C3", 4, 1, 0},
      {"nul_kept", std::string("a\0b", 3), 0, std::u16string(u"a\0b", 3), 1, 1, 0},
      {"cp1251", "\xCF\xF0\xE8", 11, u"\u041F\u0440\u0438", 11, 1, 0},
      {"shift_jis", "\x93\xFA\x96\x7B", 33, u"\u65E5\u672C", 33, 1, 0},
      {"utf8_requested_bad_bytes", "a\xFFz", 1, u"a\uFFFDz", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult r = Read(c.bytes, c.requested);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.encoding, c.encoding);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.mark, c.mark);
  }
}

TEST(ReadFileText, ListsErrorsOfTheContentAfterTheMark) {
  ReadResult r = Read("\xEF\xBB\xBFok\x80", 1);
  ASSERT_EQ(r.ok, 1);
  ASSERT_EQ(r.errors.count, 1);
  EXPECT_EQ(r.errors.list[0].offset, 2);
  EXPECT_EQ(r.errors.currentIndex, -1);
}

TEST(ReadFileText, RefusesUtf32AndMissingFilesWithAMessage) {
  for (const std::string& bytes : {std::string("\xFF\xFE\0\0A\0\0\0", 8), std::string("\0\0\xFE\xFF\0\0\0A", 8)}) {
    EncodingErrorState errors;
    errors.count = 7;
    std::u16string text = u"untouched";
    const std::string path = WriteTemp("utf32.txt", bytes);
    EXPECT_EQ(ReadFileTextWithEncoding(&errors, path, 0, &text, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(text, u"untouched");
    EXPECT_EQ(errors.count, 7);
    EXPECT_NE(ReadFileTextLastError().find(u"utf32.txt"), std::u16string::npos);
    EXPECT_NE(ReadFileTextLastError().find(u"UTF-32"), std::u16string::npos);
  }
  // Read as a code page on purpose, the same bytes are just content.
  EXPECT_EQ(Read(std::string("\xFF\xFE\0\0", 4), 12).ok, 1);

  EXPECT_EQ(ReadFileTextWithEncoding(nullptr, QuorvexTest::TempDir() + "/missing.txt", 0, nullptr, nullptr, nullptr,
                                     nullptr),
            0);
  EXPECT_NE(ReadFileTextLastError().find(u"missing.txt"), std::u16string::npos);
}

TEST(Utf8Prefix, HoldsBackOnlyACutSequence) {
  struct Case {
    std::string bytes;
    int64_t expected;
  } cases[] = {{"A\xC3", 1},         {"A\x80" "B", 3},     {"\xE2\x9C", 0},   {"\xE2\x9C\x93", 3},
               {"ab\xF0\x9F\x98", 2}, {"\xC3\xA9", 2},      {"\xED\xA0\x80x", 4}, {"", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Utf8CompletePrefixLength(reinterpret_cast<const unsigned char*>(c.bytes.data()), int64_t(c.bytes.size())),
              c.expected)
        << testing::PrintToString(c.bytes);
}

// A text decoded in pieces (the time-sliced open) reads as the whole: cut at every offset, the
// piece decodes only what is safe and carries the rest; a Windows-1258 tone mark stays a mark
// after its letter, wherever the cut falls.
TEST(DecodablePrefix, PiecesDecodeLikeTheWholeAtEveryCut) {
  const TextEncodingId vietnamese = 18, utf8 = 1, utf16le = 2;
  const std::string cp1258 = "Vi\xEA\xF2t Nguy\xEA\xDEn H\xE0 N\xF4\xF2i \xCC\xEC";  // marks after letters
  const std::string u8 = "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80.";
  const std::string u16 = std::string("a\0\xE9\0=\xD8\x3D\xDE\0", 8);
  for (const auto& [encoding, bytes] :
       {std::pair{vietnamese, cp1258}, std::pair{utf8, u8}, std::pair{utf16le, u16}}) {
    std::u16string whole;
    ASSERT_EQ(DecodeBytesWithEncoding(encoding, bytes, whole), 1);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
      const std::string first = bytes.substr(0, cut);
      const int64_t now =
          DecodablePrefixLength(encoding, reinterpret_cast<const unsigned char*>(first.data()), int64_t(first.size()));
      ASSERT_LE(now, int64_t(cut));
      std::u16string a, b;
      DecodeBytesWithEncoding(encoding, std::string_view(first).substr(0, size_t(now)), a);
      DecodeBytesWithEncoding(encoding, std::string_view(bytes).substr(size_t(now)), b);
      EXPECT_EQ(Utf16ToUtf8(a + b), Utf16ToUtf8(whole)) << "encoding " << encoding << " cut " << cut;
    }
  }
  std::u16string text;
  ASSERT_EQ(DecodeBytesWithEncoding(vietnamese, "Vi\xEA\xF2t", text), 1);
  EXPECT_EQ(text, u"Vi\u00EA\u0323t");  // the letter and its mark, as the bytes have them
}

TEST(CodePages, EncodeReportsLossAndRoundTrips1252Gaps) {
  std::string out;
  int lossy = -1;
  ASSERT_EQ(EncodeTextToCodePage(1252, u"\u0416x", &out, &lossy), 1);
  EXPECT_EQ(lossy, 1);
  EXPECT_EQ(out, "?x");
  ASSERT_EQ(EncodeTextToCodePage(1252, u"caf\u00E9", &out, &lossy), 1);
  EXPECT_EQ(lossy, 0);
  EXPECT_EQ(out, "caf\xE9");
  ASSERT_EQ(EncodeTextToCodePage(54936, u"\u0416\u65E5\U0001F600", &out, &lossy), 1);
  EXPECT_EQ(lossy, 0);
  ASSERT_EQ(EncodeTextToCodePage(1252, u"", &out, &lossy), 1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(EncodeTextToCodePage(12345, u"x", &out, &lossy), 0);

  // Every byte of 1252 decodes and encodes back, the five C1 gaps included.
  std::string all(256, '\0');
  for (int b = 0; b < 256; ++b) all[size_t(b)] = char(b);
  std::u16string text;
  ASSERT_EQ(DecodeCodePageBytes(1252, reinterpret_cast<const unsigned char*>(all.data()), 256, text), 1);
  EXPECT_EQ(text[0x81], u'\u0081');
  EXPECT_EQ(text[0x80], u'\u20AC');
  ASSERT_EQ(EncodeTextToCodePage(1252, text, &out, &lossy), 1);
  EXPECT_EQ(lossy, 0);
  EXPECT_EQ(out, all);
  EXPECT_EQ(EncodeTextToAnsi(u"\u00FC", &out), 1);
  EXPECT_EQ(out, "\xFC");
}

// One letter per single-byte code page, both ways: catches converters that hold characters back
// (1255 and 1258 wait for combining marks) and tables built from them.
TEST(CodePages, KnownLettersDecodeAndEncode) {
  struct Case {
    uint32_t codePage;
    unsigned char byte;
    char16_t letter;
  } cases[] = {{1255, 0xE0, u'\u05D0'}, {1258, 0xE0, u'\u00E0'}, {1258, 0xFE, u'\u20AB'}, {1251, 0xC0, u'\u0410'},
               {866, 0x80, u'\u0410'},  {20866, 0xE1, u'\u0410'}, {28605, 0xA4, u'\u20AC'}, {1253, 0xE1, u'\u03B1'},
               {1250, 0xE8, u'\u010D'}, {28599, 0xF0, u'\u011F'}};
  for (const Case& c : cases) {
    std::u16string text;
    ASSERT_EQ(DecodeCodePageBytes(c.codePage, &c.byte, 1, text), 1);
    EXPECT_EQ(text, std::u16string(1, c.letter)) << c.codePage;
    EXPECT_TRUE(Platform_CodePages::ByteIsAssigned(c.codePage, c.byte)) << c.codePage;
    std::string bytes;
    int lossy = -1;
    ASSERT_EQ(EncodeTextToCodePage(c.codePage, std::u16string(1, c.letter), &bytes, &lossy), 1);
    EXPECT_EQ(lossy, 0) << c.codePage;
    EXPECT_EQ(bytes, std::string(1, char(c.byte))) << c.codePage;
  }
}

TEST(CodePages, BadMultiByteInputBecomesOneReplacementPerByte) {
  std::u16string text;
  // 0x82 0x20 is no Shift-JIS character; 0x93 at the end is cut.
  const std::string bytes = "A\x82 B\x93";
  ASSERT_EQ(DecodeCodePageBytes(932, reinterpret_cast<const unsigned char*>(bytes.data()), int64_t(bytes.size()), text), 1);
  EXPECT_EQ(text, u"A\uFFFD B\uFFFD");
  const std::string withNul("\x93\xFA\0x", 4);
  ASSERT_EQ(DecodeCodePageBytes(932, reinterpret_cast<const unsigned char*>(withNul.data()), 4, text), 1);
  EXPECT_EQ(text, std::u16string(u"\u65E5\0x", 3));
}

// Text that an encoding can hold survives encode -> decode, with and without a mark and in both
// line-ending styles, for every encoding of the catalogue.
TEST(CodePages, RoundTripPropertyForEveryEncoding) {
  std::mt19937 rng(7);
  for (TextEncodingId id : kAllEncodingIds) {
    if (id == 0) continue;
    SCOPED_TRACE(testing::Message() << "encoding " << id);
    const uint32_t cp = id == 1 ? 65001 : id == 2 ? 1200 : id == 3 ? 1201 : EncodingCodePage(id);
    // The characters this encoding can hold: decode every byte (single-byte) or sample BMP
    // characters that encode without loss (multi-byte).
    std::u16string alphabet = u"abcXYZ019 ,.;";
    if (id <= 3) {
      alphabet += u"\u00E9\u0416\u65E5\U0001F600";
    } else if (Platform_CodePages::IsSingleByte(cp == 0 ? Platform_CodePages::AnsiCodePage() : cp)) {
      for (int b = 0x80; b < 256; ++b) {
        const unsigned char byte = (unsigned char)b;
        std::u16string one;
        if (!Platform_CodePages::ByteIsAssigned(cp == 0 ? Platform_CodePages::AnsiCodePage() : cp, byte) ||
            DecodeCodePageBytes(cp, &byte, 1, one) != 1)
          continue;
        // Windows-1258 joins a tone mark to the letter before it when reading, so text with
        // loose marks comes back composed (Vietnamese text is tested on its own).
        if (cp == 1258 && one[0] >= 0x300 && one[0] <= 0x36F) continue;
        alphabet += one;
      }
    } else {
      for (char16_t c = 0x3000; c < 0x9FFF; c += 37) {
        std::string enc;
        int lossy = 0;
        if (EncodeTextToCodePage(cp, std::u16string(1, c), &enc, &lossy) == 1 && !lossy) alphabet.push_back(c);
      }
    }
    for (int round = 0; round < 20; ++round) {
      std::u16string text;
      const int len = int(rng() % 60);
      for (int k = 0; k < len; ++k) {
        if (rng() % 9 == 0) {
          text.push_back(u'\n');
          continue;
        }
        size_t at = rng() % alphabet.size();
        if (IsLowSurrogate(alphabet[at])) --at;
        text.push_back(alphabet[at]);
        if (IsHighSurrogate(alphabet[at])) text.push_back(alphabet[at + 1]);
      }
      for (bool crlf : {false, true}) {
        std::u16string onDisk;
        for (char16_t c : text) {
          if (c == u'\n' && crlf) onDisk += u"\r\n";
          else onDisk.push_back(c);
        }
        std::string bytes;
        int lossy = 0;
        ASSERT_EQ(EncodeTextToCodePage(cp, onDisk, &bytes, &lossy), 1);
        ASSERT_EQ(lossy, 0);
        for (bool mark : {false, true}) {
          if (mark && id > 3) continue;  // only the Unicode encodings have a mark
          std::string file = bytes;
          if (mark) file.insert(0, id == 1 ? "\xEF\xBB\xBF" : id == 2 ? "\xFF\xFE" : "\xFE\xFF");
          ReadResult r = Read(file, id);
          ASSERT_EQ(r.ok, 1);
          EXPECT_EQ(r.text, text);
          EXPECT_EQ(r.kind, crlf && text.find(u'\n') != std::u16string::npos ? 2 : 1);
          EXPECT_EQ(r.errors.count, 0);
        }
      }
    }
  }
}

// A broken or valid sequence at every place around the eight-byte ASCII runs the check skips.
TEST(IsValidUtf8Buffer, FindsABrokenSequenceAtAnyOffset) {
  struct Piece {
    std::string bytes;
    int valid;
  } pieces[] = {{"\xC3\xA9", 1},         {"\xE2\x82\xAC", 1}, {"\xF0\x9F\x98\x80", 1},
                {"\xC3", 0},              {"\x80", 0},           {"\xE2\x82", 0},
                {"\xC0\xAF", 0},         {"\xFF", 0}};
  for (const Piece& p : pieces) {
    for (size_t before = 0; before < 19; ++before) {
      for (size_t after : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9)}) {
        const std::string text = std::string(before, 'a') + p.bytes + std::string(after, 'b');
        SCOPED_TRACE(std::to_string(before) + "+" + std::to_string(after));
        EXPECT_EQ(IsValidUtf8Buffer(reinterpret_cast<const unsigned char*>(text.data()), int64_t(text.size())),
                  p.valid);
      }
    }
  }
  const std::string ascii(1000, 'x');
  EXPECT_EQ(IsValidUtf8Buffer(reinterpret_cast<const unsigned char*>(ascii.data()), int64_t(ascii.size())), 1);
}

// Generated text, some of it with a fault, after ASCII runs that end at and around the check's
// steps (32 bytes, four of them, 64 KiB), against the byte-by-byte decoder.
TEST(IsValidUtf8Buffer, AgreesWithTheDecoderAfterLongAsciiRuns) {
  const auto byteByByte = [](const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const int64_t n = int64_t(s.size());
    for (int64_t i = 0; i < n;) {
      const int len = Utf8SequenceLength(p, i, n);
      if (len == 1 && p[i] >= 0x80) return 0;
      i += len;
    }
    return 1;
  };
  std::mt19937 rng(1230);
  int faulty = 0;
  for (int round = 0; round < 600; ++round) {
    const size_t edges[] = {0, 31, 32, 127, 128, 129, 65535, 65536, 65537, 131072 - 3};
    const size_t run = edges[round % 10] + (round % 20 < 10 ? 0 : rng() % 200);
    const std::string text = std::string(run, 'a') + QuorvexTest::RandomUtf8Text(rng, 1 + rng() % 60, 12) +
                             std::string(rng() % 300, 'z');
    const int expected = byteByByte(text);
    faulty += !expected;
    ASSERT_EQ(IsValidUtf8Buffer(reinterpret_cast<const unsigned char*>(text.data()), int64_t(text.size())), expected)
        << "round " << round << " size " << text.size();
  }
  EXPECT_GT(faulty, 100);
}

// The check in steps answers what the whole check answers, for steps of a few bytes (so cuts
// fall everywhere, next to and inside sequences) on generated text with and without faults, and
// answers -1 once it is told to stop.
TEST(IsValidUtf8Buffer, StepsAddUpToTheWholeAndStopWhenTold) {
  std::mt19937 rng(4471);
  const std::atomic<bool> go{false}, stop{true};
  int faulty = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string text = std::string(rng() % 40, 'a') + QuorvexTest::RandomUtf8Text(rng, 1 + rng() % 80, 12) +
                             std::string(rng() % 5, 'z');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const int64_t n = int64_t(text.size());
    const int whole = IsValidUtf8Buffer(p, n);
    faulty += !whole;
    for (int64_t step : {int64_t(1), int64_t(2), int64_t(3), int64_t(7), int64_t(64), n})
      ASSERT_EQ(IsValidUtf8BufferUnlessStopped(p, n, go, step), whole) << "round " << round << " step " << step;
    EXPECT_EQ(IsValidUtf8BufferUnlessStopped(p, n, stop, 3), -1);
  }
  EXPECT_GT(faulty, 50);
  EXPECT_EQ(IsValidUtf8BufferUnlessStopped(nullptr, 0, stop), 1) << "nothing to check";
}

}  // namespace
