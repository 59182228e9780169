// The buffered line reader and writer: line ends, pieces of long lines, pipes that deliver a few
// bytes at a time, UTF-8 encoding and the other output encodings, the straight-through write and
// the sticky error flag.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "tabular/buf_line_reader.h"
#include "tabular/buf_writer.h"
#include "tests/support/test_env.h"

namespace {

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  ::close(fd);
  return path;
}

std::vector<std::string> ReadAllLines(int fd, int64_t capacity) {
  BufLineReader reader;
  EXPECT_EQ(BufLineReader_Init(&reader, fd, capacity), 1);
  std::vector<std::string> lines;
  const char* line = nullptr;
  int64_t length = -1;
  while (BufLineReader_Next(&reader, &line, &length)) {
    lines.emplace_back(line, size_t(length));
    if (lines.size() > 100000) break;  // a reader that never ends
  }
  EXPECT_EQ(BufLineReader_Next(&reader, &line, &length), 0);  // the end stays the end
  BufLineReader_Free(&reader);
  EXPECT_EQ(reader.buffer, nullptr);
  return lines;
}

std::vector<std::string> ReadFileLines(const std::string& bytes, int64_t capacity) {
  const std::string path = WriteTempFile("lines.txt", bytes);
  const int fd = ::open(path.c_str(), O_RDONLY);
  auto lines = ReadAllLines(fd, capacity);
  ::close(fd);
  return lines;
}

std::string FileBytes(const std::string& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY);
  char block[4096];
  ssize_t n;
  while ((n = ::read(fd, block, sizeof block)) > 0) out.append(block, size_t(n));
  ::close(fd);
  return out;
}

TEST(BufLineReader, SplitsLinesAtLineFeeds) {
  struct Case {
    std::string bytes;
    int64_t capacity;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 16, {}},
      {"a\r\nb", 16, {"a", "b"}},
      {"a\n\nb", 16, {"a", "", "b"}},
      {"a\n", 16, {"a"}},                     // no empty line after the final line feed
      {"a", 16, {"a"}},
      {"a\rb\n", 16, {"a\rb"}},               // a lone CR is an ordinary byte
      {"a\r", 16, {"a"}},                     // a CR at the very end is a line end
      {"\n", 16, {""}},
      {"\r\n\r\n", 16, {"", ""}},
      {std::string("a\0b\nc", 5), 16, {std::string("a\0b", 3), "c"}},
      {"0123456789", 4, {"0123", "4567", "89"}},    // a long line in pieces, nothing lost
      {"0123456789\n", 4, {"0123", "4567", "89"}},
      {"0123456789\nab\n", 4, {"0123", "4567", "89", "ab"}},
      {"012\r34\n", 4, {"012\r", "34"}},             // a piece keeps a CR that ends it
      {"01234567\n", 4, {"0123", "4567", ""}},       // a full piece, then the LF ends an empty one
      {"ab\ncd\nef\ngh", 4, {"ab", "cd", "ef", "gh"}},  // lines across refills
      {"ab\r\ncd\r\n", 3, {"ab\r", "", "cd\r", ""}},  // CR LF split by a full buffer
      {"abc\n", 1, {"a", "b", "c", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " capacity " + std::to_string(c.capacity));
    EXPECT_EQ(ReadFileLines(c.bytes, c.capacity), c.lines);
  }
}

TEST(BufLineReader, PiecesOfLongLinesCarryEveryByte) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += char('a' + i % 26) + std::string(i % 7 == 0 ? "\r" : "");
  for (int64_t capacity : {1, 2, 3, 7, 64, 4096}) {
    std::string joined;
    for (const auto& piece : ReadFileLines(bytes, capacity)) joined += piece;
    EXPECT_EQ(joined.size(), bytes.size()) << capacity;
    EXPECT_TRUE(joined == bytes) << capacity;
  }
}

// Regression: a line longer than the buffer reached the export writers as several rows.
TEST(BufLineReader, GathersThePiecesOfLongLinesUpToABound) {
  struct Case {
    std::string bytes;
    int64_t capacity;
    int64_t maxBytes;
    std::vector<std::string> lines;
    bool tooLong;  // the last call answers -1 instead of the end
  } cases[] = {
      {"0123456789\nab\n", 4, 100, {"0123456789", "ab"}, false},
      {"0123456789", 4, 100, {"0123456789"}, false},
      {"01234567\n", 4, 100, {"01234567"}, false},   // the LF right after a full piece
      {"ab\r\ncd\r\n", 3, 100, {"ab", "cd"}, false},  // CR LF split by a full buffer
      {"abc\r", 4, 100, {"abc"}, false},             // a piece's CR at the very end
      {"abc\rdef\n", 4, 100, {"abc\rdef"}, false},  // a piece's CR inside the line stays
      {"abc\r\r\n", 4, 100, {"abc\r"}, false},     // a piece's CR before the line end's CR LF
      {"abc\r\r", 4, 100, {"abc\r"}, false},        // a piece's CR before the final CR
      {"abc\n", 1, 100, {"abc"}, false},
      {"\n\nx", 1, 100, {"", "", "x"}, false},
      {"0123456789\nab\n", 4, 10, {"0123456789", "ab"}, false},  // exactly the bound
      {"0123456789A\nab\n", 4, 10, {}, true},
      {"ab\n0123456789A", 4, 10, {"ab"}, true},
      {"abcdef\n", 16, 5, {}, true},                 // a line that fits the buffer, not the bound
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " capacity " + std::to_string(c.capacity));
    const std::string path = WriteTempFile("whole.txt", c.bytes);
    const int fd = ::open(path.c_str(), O_RDONLY);
    BufLineReader reader;
    ASSERT_EQ(BufLineReader_Init(&reader, fd, c.capacity), 1);
    std::string spill;
    std::vector<std::string> lines;
    const char* line = nullptr;
    int64_t length = 0;
    int got;
    while ((got = BufLineReader_NextWhole(&reader, spill, c.maxBytes, &line, &length)) == 1)
      lines.emplace_back(line, size_t(length));
    EXPECT_EQ(got, c.tooLong ? -1 : 0);
    EXPECT_EQ(lines, c.lines);
    BufLineReader_Free(&reader);
    ::close(fd);
  }
}

// Readers that keep a line break as data (a quoted CSV field) learn how each line ended.
TEST(BufLineReader, TellsWhichWholeLinesEndedWithCrLf) {
  struct Case {
    std::string bytes;
    int64_t capacity;
    std::vector<int64_t> endedWithCr;
  } cases[] = {
      {"a\r\nb\nc\r\n", 16, {1, 0, 1}},
      {"ab\r\ncd\r\n", 3, {1, 1}},  // CR LF split by a full buffer
      {"abc\r\r\n", 4, {1}},        // a piece's CR, then the line end's CR LF
      {"abcdef\n", 4, {0}},
      {"a\rb\n", 16, {0}},           // a lone CR is data
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " capacity " + std::to_string(c.capacity));
    const std::string path = WriteTempFile("line_ends.txt", c.bytes);
    const int fd = ::open(path.c_str(), O_RDONLY);
    BufLineReader reader;
    ASSERT_EQ(BufLineReader_Init(&reader, fd, c.capacity), 1);
    std::string spill;
    std::vector<int64_t> ends;
    const char* line = nullptr;
    int64_t length = 0;
    while (BufLineReader_NextWhole(&reader, spill, 100, &line, &length) == 1) ends.push_back(reader.endedWithCr);
    EXPECT_EQ(ends, c.endedWithCr);
    BufLineReader_Free(&reader);
    ::close(fd);
  }
}

TEST(BufLineReader, WaitsForWholeLinesFromAPipe) {
  // A pipe hands out a few bytes per read; a line must still arrive whole while it fits.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text = "first line,with,fields\nsecond,line\nlast";
  std::thread writer([&] {
    for (char c : text) {
      ssize_t w;
      do w = ::write(fds[1], &c, 1);
      while (w < 0 && errno == EINTR);
    }
    ::close(fds[1]);
  });
  const auto lines = ReadAllLines(fds[0], 64);
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(lines, (std::vector<std::string>{"first line,with,fields", "second,line", "last"}));
}

// A text read from its start: a UTF-8 mark is stepped over, and lines that end in a lone CR end
// there, whatever the buffer's size (the mark or a line end at a refill's edge included).
TEST(BufLineReader, ATextStepsOverItsMarkAndEndsLonelyCrLinesThere) {
  const struct {
    std::string bytes;
    bool loneCrEndsLines;
    std::vector<std::string> lines;
  } cases[] = {
      {"\xEF\xBB\xBF" "a,b\n1,2\n", true, {"a,b", "1,2"}},
      {"\xEF\xBB\xBF" "\"a,\",b\r\n1,2", true, {"\"a,\",b", "1,2"}},
      {"\xEF\xBB\xBF", true, {}},
      {"a\xEF\xBB\xBF\n", true, {"a\xEF\xBB\xBF"}},  // a mark after the start is the text's
      {"a,b\r1,2\r3,4\r", true, {"a,b", "1,2", "3,4"}},
      {"\xEF\xBB\xBF" "a,b\rlonger than a buffer\r3,4", true, {"a,b", "longer than a buffer", "3,4"}},
      {"a\r\nb\rc\n", true, {"a", "b\rc"}},  // an LF in the text: CR LF and LF end lines
      {"a,b\r1,2\r", false, {"a,b\r1,2"}},
      {"\xEF\xBB\xBF" "a\rb", false, {"a\rb"}},
  };
  for (const auto& c : cases) {
    for (const int64_t capacity : {3, 4, 5, 7, 64}) {
      // Lines that end in a lone CR are told by a first buffer that holds one before its end.
      if (c.loneCrEndsLines && c.bytes.find('\n') == std::string::npos && c.bytes.find('\r') != std::string::npos &&
          capacity < int64_t(c.bytes.find('\r')) + 2)
        continue;
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " in " + std::to_string(capacity));
      const std::string path = WriteTempFile("text.txt", c.bytes);
      const int fd = ::open(path.c_str(), O_RDONLY);
      BufLineReader reader;
      ASSERT_EQ(BufLineReader_Init(&reader, fd, capacity), 1);
      BufLineReader_BeginText(&reader, c.loneCrEndsLines);
      std::vector<std::string> lines;
      std::string spill;
      const char* line = nullptr;
      int64_t length = 0;
      while (BufLineReader_NextWhole(&reader, spill, 1 << 20, &line, &length) == 1 && lines.size() < 100)
        lines.emplace_back(line, size_t(length));
      EXPECT_EQ(lines, c.lines);
      BufLineReader_Free(&reader);
      ::close(fd);
    }
  }
}

// The UTF-16 form of UTF-8 text (LE or BE), for the tests below.
std::string Utf16Bytes(const std::string& utf8, bool big) {
  std::string out;
  const auto put = [&](uint32_t unit) {
    const char hi = char(unit >> 8), lo = char(unit & 0xFF);
    out += big ? hi : lo;
    out += big ? lo : hi;
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
    i += size_t(n);
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

// The whole lines of a text file read from its start (BufLineReader_BeginText).
std::vector<std::string> TextLines(int fd, int64_t capacity, bool loneCrEndsLines) {
  BufLineReader reader;
  EXPECT_EQ(BufLineReader_Init(&reader, fd, capacity), 1);
  BufLineReader_BeginText(&reader, loneCrEndsLines);
  std::vector<std::string> lines;
  std::string spill;
  const char* line = nullptr;
  int64_t length = 0;
  while (BufLineReader_NextWhole(&reader, spill, 1 << 20, &line, &length) == 1 && lines.size() < 10000)
    lines.emplace_back(line, size_t(length));
  BufLineReader_Free(&reader);
  return lines;
}

// A text behind a UTF-16 mark arrives as the lines its UTF-8 form gives, whatever the buffer's
// size and however a pipe hands the bytes out: generated texts under a fixed seed.
TEST(BufLineReader, ATextBehindAUtf16MarkArrivesAsItsUtf8Lines) {
  const char* pieces[] = {"a", "b,c", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\n", "\r\n", "\r", " ", "\"q\""};
  std::mt19937 random(20261230);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int n = int(random() % 40); n > 0; --n) text += pieces[random() % std::size(pieces)];
    const bool big = random() % 2 == 1;
    const bool loneCrEndsLines = random() % 2 == 1;
    const int64_t capacity = std::vector<int64_t>{3, 4, 5, 7, 16, 64, 4096}[random() % 7];
    const std::string utf16 = (big ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) + Utf16Bytes(text, big);
    SCOPED_TRACE(testing::PrintToString(text) + (big ? " BE" : " LE") + " in " + std::to_string(capacity));
    const int plain = ::open(WriteTempFile("utf8.txt", text).c_str(), O_RDONLY);
    const std::vector<std::string> want = TextLines(plain, capacity, loneCrEndsLines);
    ::close(plain);
    const int file = ::open(WriteTempFile("utf16.txt", utf16).c_str(), O_RDONLY);
    EXPECT_EQ(TextLines(file, capacity, loneCrEndsLines), want);
    ::close(file);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const unsigned step = 1 + unsigned(random() % 5);
    std::thread writer([&] {
      for (size_t at = 0; at < utf16.size(); at += step) {
        const size_t n = std::min<size_t>(step, utf16.size() - at);
        if (::write(fds[1], utf16.data() + at, n) != ssize_t(n)) break;
      }
      ::close(fds[1]);
    });
    const std::vector<std::string> piped = TextLines(fds[0], capacity, false);
    writer.join();
    ::close(fds[0]);
    const int again = ::open(WriteTempFile("utf8.txt", text).c_str(), O_RDONLY);
    EXPECT_EQ(piped, TextLines(again, capacity, false));
    ::close(again);
  }
}

// What UTF-16 cannot say in UTF-8 becomes U+FFFD; the UTF-32 LE mark is not a UTF-16 one.
TEST(BufLineReader, AnUnpairedHalfOfUtf16BecomesAReplacementCharacter) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string("\xFF\xFE" "a\0\x00\xD8" "b\0", 8), {"a\xEF\xBF\xBD" "b"}},  // a high surrogate alone
      {std::string("\xFF\xFE" "\x00\xDC\n\0", 6), {"\xEF\xBF\xBD"}},            // a low surrogate alone
      {std::string("\xFF\xFE" "a\0\x3D\xD8", 6), {"a\xEF\xBF\xBD"}},            // a pair cut by the end
      {std::string("\xFE\xFF" "\0a\0", 5), {"a\xEF\xBF\xBD"}},                  // an odd last byte
      {std::string("\xFF\xFE\0\0a\0\0\0", 8), {std::string("\xFF\xFE\0\0a\0\0\0", 8)}},
  };
  for (const auto& c : cases) {
    for (const int64_t capacity : {4, 5, 64}) {  // a first buffer that holds the UTF-32 mark whole
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " in " + std::to_string(capacity));
      const int fd = ::open(WriteTempFile("halves.txt", c.bytes).c_str(), O_RDONLY);
      EXPECT_EQ(TextLines(fd, capacity, true), c.lines);
      ::close(fd);
    }
  }
}

// The UTF-8 copy that readers of a file's bytes at any offset read: the text as it was encoded,
// byte for byte, whatever its line ends and however long its lines; no copy of other files.
TEST(BufLineReader, TheUtf8CopyOfAUtf16TextHoldsItsTextByteForByte) {
  const char* pieces[] = {"a", "\xC3\xA9", "\xF0\x9F\x98\x80", "\n", "\r\n", "\r", ","};
  std::mt19937 random(1230);
  for (int round = 0; round < 60; ++round) {
    std::string text;
    for (int n = int(random() % 30); n > 0; --n) text += pieces[random() % std::size(pieces)];
    if (round % 10 == 0) {  // past the reader's buffer
      text.append(300000, 'x');
      text += "\xF0\x9F\x98\x80\r";
    }
    const bool big = random() % 2 == 1;
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 80)) + (big ? " BE" : " LE"));
    const std::string path =
        WriteTempFile("copied.txt", (big ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) + Utf16Bytes(text, big));
    const int fd = ::open(path.c_str(), O_RDONLY);
    const int copy = OpenUtf8CopyOfUtf16Text(fd);
    ::close(fd);
    ASSERT_GE(copy, 0);
    std::string bytes;
    char block[65536];
    for (ssize_t n; (n = ::pread(copy, block, sizeof block, off_t(bytes.size()))) > 0;) bytes.append(block, size_t(n));
    ::close(copy);
    EXPECT_TRUE(bytes == text) << bytes.size() << " bytes, want " << text.size();
  }
  for (const std::string& other : {std::string("a,b\n"), std::string("\xEF\xBB\xBF" "a"), std::string(),
                                   std::string("\xFF\xFE\0\0", 4)}) {
    const int fd = ::open(WriteTempFile("other.txt", other).c_str(), O_RDONLY);
    EXPECT_EQ(OpenUtf8CopyOfUtf16Text(fd), -1) << testing::PrintToString(other);
    ::close(fd);
  }
}

TEST(BufLineReader, RefusesABufferItCannotHave) {
  BufLineReader reader;
  EXPECT_EQ(BufLineReader_Init(&reader, 0, 0), 0);
  EXPECT_EQ(reader.buffer, nullptr);
  const char* line;
  int64_t length;
  EXPECT_EQ(BufLineReader_Next(&reader, &line, &length), 0);
}

class BufWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = QuorvexTest::TempDir() + "/out.bin";
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { ::close(fd_); }
  std::string path_;
  int fd_ = -1;
};

TEST_F(BufWriterTest, EncodesTextAsUtf8) {
  BufWriter w;
  ASSERT_EQ(BufWriter_Init(&w, fd_, 8), 1);
  EXPECT_EQ(BufWriter_WriteChar(&w, 0xE9), 1);
  EXPECT_EQ(BufWriter_WriteChar(&w, 0x20AC), 1);
  EXPECT_EQ(BufWriter_WriteChar(&w, 0x1F600), 1);
  EXPECT_EQ(BufWriter_WriteChar(&w, 0x110000), 1);  // not a code point
  EXPECT_EQ(BufWriter_WriteText(&w, u"A\u00E9\u20AC\U0001F600"), 1);
  EXPECT_EQ(BufWriter_WriteText(&w, std::u16string(u"x\xD800y\xDC00", 4)), 1);  // unpaired surrogates
  EXPECT_EQ(BufWriter_WriteText(&w, std::u16string(u"n\0n", 3)), 1);             // NUL is kept
  EXPECT_EQ(BufWriter_WriteCrLf(&w), 1);
  EXPECT_EQ(BufWriter_WriteByte(&w, 'z'), 1);
  EXPECT_EQ(BufWriter_Flush(&w), 1);
  BufWriter_Free(&w);
  EXPECT_EQ(FileBytes(path_), std::string("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD"
                                          "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                                          "x\xEF\xBF\xBDy\xEF\xBF\xBD"
                                          "n\0n\r\nz",
                                          36));
}

TEST_F(BufWriterTest, LongTextsComeOutTheSameWhateverTheBufferSize) {
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += (i % 5 == 0) ? u"\U0001F600" : (i % 3 == 0 ? u"\u00E9" : u"a");
  std::string expected;
  for (int64_t capacity : {1, 2, 3, 4, 5, 64, 100000}) {
    ASSERT_EQ(::ftruncate(fd_, 0), 0);
    ASSERT_EQ(::lseek(fd_, 0, SEEK_SET), 0);
    BufWriter w;
    ASSERT_EQ(BufWriter_Init(&w, fd_, capacity), 1);
    EXPECT_EQ(BufWriter_WriteText(&w, text), 1);
    EXPECT_EQ(BufWriter_WriteCrLf(&w), 1);
    EXPECT_EQ(BufWriter_Flush(&w), 1);
    BufWriter_Free(&w);
    const std::string got = FileBytes(path_);
    if (expected.empty()) expected = got;
    EXPECT_EQ(got, expected) << capacity;
  }
  EXPECT_EQ(expected.size(), size_t(600 * 4 + 800 * 2 + 1600 + 2));
}

TEST_F(BufWriterTest, BlocksOfTheBufferSizeGoStraightThrough) {
  BufWriter w;
  ASSERT_EQ(BufWriter_Init(&w, fd_, 16), 1);
  const std::string block(16, 'x');
  EXPECT_EQ(BufWriter_Write(&w, block.data(), 15), 1);  // one less than the capacity: buffered
  EXPECT_EQ(FileBytes(path_).size(), 0u);
  EXPECT_EQ(BufWriter_Flush(&w), 1);
  EXPECT_EQ(FileBytes(path_).size(), 15u);
  EXPECT_EQ(BufWriter_Write(&w, block.data(), 16), 1);  // exactly the capacity: straight to the file
  EXPECT_EQ(FileBytes(path_).size(), 31u);
  EXPECT_EQ(w.writePosition, w.buffer);
  EXPECT_EQ(BufWriter_Write(&w, "ab", 2), 1);
  EXPECT_EQ(BufWriter_Write(&w, block.data(), 15), 1);  // does not fit: flush, then buffered
  EXPECT_EQ(FileBytes(path_).size(), 33u);
  EXPECT_EQ(BufWriter_Write(&w, block.data(), 0), 1);
  EXPECT_EQ(BufWriter_Write(&w, block.data(), -4), 1);
  EXPECT_EQ(BufWriter_Flush(&w), 1);
  EXPECT_EQ(FileBytes(path_).size(), 48u);
  BufWriter_Free(&w);
}

TEST_F(BufWriterTest, ReencodesIntoTheOutputEncodingWhateverTheBufferSize) {
  // "aé€" written as text, then "😀 при" and a line feed as raw UTF-8 a byte at a time, so that
  // blocks cut characters at every place.
  const std::string rest = "\xF0\x9F\x98\x80 \xD0\xBF\xD1\x80\xD0\xB8\n";
  const struct {
    int64_t encoding;
    std::string expected;
  } cases[] = {
      {0, "a\xC3\xA9\xE2\x82\xAC" + rest},
      {2, std::string("\xFF\xFE" "a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE \0\x3F\x04\x40\x04\x38\x04\n\0", 22)},
      {3, std::string("\xFE\xFF" "\0a\0\xE9\x20\xAC\xD8\x3D\xDE\x00\0 \x04\x3F\x04\x40\x04\x38\0\n", 22)},
      {11, "a?\x88? \xEF\xF0\xE8\n"},  // Windows-1251: no é nor 😀
  };
  for (const auto& c : cases) {
    for (int64_t capacity : {1, 2, 3, 5, 4096}) {
      ASSERT_EQ(::ftruncate(fd_, 0), 0);
      ASSERT_EQ(::lseek(fd_, 0, SEEK_SET), 0);
      BufWriter w;
      ASSERT_EQ(BufWriter_Init(&w, fd_, capacity), 1);
      ASSERT_EQ(BufWriter_SetEncoding(&w, c.encoding), 1);
      EXPECT_EQ(BufWriter_WriteText(&w, u"a\u00E9\u20AC"), 1);
      for (char b : rest) EXPECT_EQ(BufWriter_Write(&w, &b, 1), 1);
      EXPECT_EQ(BufWriter_Flush(&w), 1);
      BufWriter_Free(&w);
      EXPECT_EQ(FileBytes(path_), c.expected) << "encoding " << c.encoding << " capacity " << capacity;
    }
  }
}

TEST(BufWriter, WithoutAFileAcceptsAndDropsEverything) {
  BufWriter w;
  ASSERT_EQ(BufWriter_Init(&w, kBufWriterNoFile, 4), 1);
  EXPECT_EQ(BufWriter_WriteText(&w, u"hello world"), 1);
  EXPECT_EQ(BufWriter_Write(&w, "0123456789", 10), 1);
  EXPECT_EQ(BufWriter_Flush(&w), 1);
  EXPECT_EQ(w.writePosition, w.buffer);
  EXPECT_EQ(w.error, 0);
  BufWriter_Free(&w);
}

TEST(BufWriter, AFullDeviceMakesTheErrorStick) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  BufWriter w;
  ASSERT_EQ(BufWriter_Init(&w, full, 8), 1);
  EXPECT_EQ(BufWriter_Write(&w, "abc", 3), 1);  // buffered: nothing tried yet
  EXPECT_EQ(BufWriter_Flush(&w), 0);
  EXPECT_EQ(w.error, 1);

  // The disk "has room again": the same descriptor now names a healthy file, yet nothing more
  // is written, by any operation.
  const std::string path = QuorvexTest::TempDir() + "/after-full.bin";
  const int good = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(good, 0);
  ASSERT_EQ(::dup2(good, full), full);
  EXPECT_EQ(BufWriter_Flush(&w), 0);
  EXPECT_EQ(BufWriter_Write(&w, "d", 1), 0);
  EXPECT_EQ(BufWriter_Write(&w, "0123456789", 10), 0);
  EXPECT_EQ(BufWriter_WriteByte(&w, 'e'), 0);
  EXPECT_EQ(BufWriter_WriteChar(&w, 0xE9), 0);
  EXPECT_EQ(BufWriter_WriteText(&w, u"text"), 0);
  EXPECT_EQ(BufWriter_WriteCrLf(&w), 0);
  EXPECT_EQ(BufWriter_Flush(&w), 0);
  BufWriter_Free(&w);
  ::close(good);
  ::close(full);
  EXPECT_EQ(FileBytes(path), "");

  // A straight-through write fails the same way.
  const int full2 = ::open("/dev/full", O_WRONLY);
  ASSERT_EQ(BufWriter_Init(&w, full2, 4), 1);
  EXPECT_EQ(BufWriter_Write(&w, "0123456789", 10), 0);
  EXPECT_EQ(w.error, 1);
  BufWriter_Free(&w);
  ::close(full2);
}

TEST(BufWriter, AFailedAllocationIsAnError) {
  BufWriter w;
  EXPECT_EQ(BufWriter_Init(&w, kBufWriterNoFile, 0), 0);
  EXPECT_EQ(w.error, 1);
  EXPECT_EQ(BufWriter_Write(&w, "a", 1), 0);
  EXPECT_EQ(BufWriter_Flush(&w), 0);
  BufWriter_Free(&w);
}

}  // namespace
