// Log levels of lines and the log kind of documents.
#include "logs/log_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/timestamps/log_timestamps.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "logs/log_document_kind.h"

namespace {

TEST(LogLevels, ClassifierOrderAndContainment) {
  struct Case {
    const char16_t* line;
    int64_t flag;
  } cases[] = {
      {u"", 0},
      {u"plain text", 0},
      {u"This is Terrible", kLevelError},  // holds ERR
      {u"critical failure", kLevelFatal},
      {u"[Information] INFO and DEBUG", kLevelInfo},
      {u"warning: ERROR follows", kLevelError},
      {u"fatal but also error", kLevelFatal},
      {u"debug trace", kLevelDebug},
      {u"TrAcE only", kLevelTrace},
      {u"wArNiNg", kLevelWarn},
      {u"\u00e9rr\u00f6r", 0},  // not ASCII letters
      {u"FAT AL", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyLogLevel(c.line), c.flag) << Utf16ToUtf8(c.line);
    EXPECT_EQ(ClassifyLogLevelBytes(Utf16ToUtf8(c.line)), c.flag) << Utf16ToUtf8(c.line);
  }
}

// The one-pass byte classifier and the word-by-word one agree on any text.
TEST(LogLevels, ByteClassifierAgreesOnRandomText) {
  static const char* const kPieces[] = {"fatal", "FATA", "critica", "CRITICAL", "err", "Er", "warn", "WAR",
                                        "info", "INF", "debug", "DEBU", "trace", "TRAC", " ", "x", "\xc3\xa9",
                                        "\xff", "r", "l", "e", "t", "v", "&", "\x86", "F", "cR", "Tr", "dE", "Wa"};
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    const int n = int(rng() % 40);  // long enough for the block road
    for (int k = 0; k < n; ++k) line += kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
    EXPECT_EQ(ClassifyLogLevelBytes(line), ClassifyLogLevel(Utf8ToUtf16(line))) << line;
  }
}

// Every word, whole or cut short, at every place of lines of every length across the block
// edges (alone, and with a second word somewhere else): the byte classifier agrees with the
// word-by-word one.
TEST(LogLevels, ByteClassifierFindsWordsAtEveryPlace) {
  static const char* const kWords[] = {"fatal", "CRITICAL", "critica", "Err", "warn", "WARX", "info",
                                       "inf",   "debug",    "debuX",   "TRACE", "trac", "cri"};
  constexpr size_t kCount = sizeof kWords / sizeof *kWords;
  std::mt19937 rng(5);
  for (size_t n = 1; n <= 110; ++n) {
    for (size_t at = 0; at < n; ++at) {
      for (size_t w = 0; w < kCount; ++w) {
        std::string line(n, (n + at) % 3 ? 'x' : ' ');
        const std::string_view word = kWords[w];
        line.replace(at, std::min(word.size(), n - at), word.substr(0, n - at));
        EXPECT_EQ(ClassifyLogLevelBytes(line), ClassifyLogLevel(Utf8ToUtf16(line))) << line;
        const std::string_view other = kWords[rng() % kCount];
        const size_t place = rng() % n;
        line.replace(place, std::min(other.size(), n - place), other.substr(0, n - place));
        EXPECT_EQ(ClassifyLogLevelBytes(line), ClassifyLogLevel(Utf8ToUtf16(line))) << line;
      }
    }
  }
}

// The one-pass reading of a stretch of lines gives each line the flag its first `cap` bytes get
// alone: LF and CR LF ends, empty lines, lines longer than the cap (a word past it, or across
// it, does not count), words across the 32-byte blocks, the bytes after the last LF with and
// without `last`.
TEST(LogLevels, LinesOfAStretchReadInOnePass) {
  static const char* const kPieces[] = {"fatal", "critical", "ERROR", "Warn", "info",   "debug", "TRACE",
                                        "err",   "x",        " ",     "\n",   "\r\n", "\n\n",  "\r",
                                        "\xc3\xa9", "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"};
  std::mt19937 rng(11);
  const std::atomic<int> cancel{0};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = int(rng() % 60);
    for (int k = 0; k < n; ++k) text += kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
    const int64_t cap = round % 3 == 0 ? 24 : int64_t(1) << 20;
    const bool last = rng() % 2;
    // What the lines give one by one.
    std::vector<uint8_t> expected;
    auto lineFlag = [&](size_t start, size_t end) {
      const size_t length = std::min(end - start, size_t(cap));
      return uint8_t(ClassifyLogLevelBytes(std::string_view(text).substr(start, length)));
    };
    size_t start = 0;
    for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
      expected.push_back(lineFlag(start, lf > start && text[lf - 1] == '\r' ? lf - 1 : lf));
    if (start < text.size() || last) expected.push_back(lineFlag(start, text.size()));
    std::vector<uint8_t> flags;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    ASSERT_TRUE(ClassifyLogLevelLines(bytes, 0, int64_t(text.size()), int64_t(text.size()), cap, last, cancel, flags));
    ASSERT_EQ(flags, expected) << text;
  }
}

TEST(LogLevels, SeverityMaskAndLevelNumbers) {
  EXPECT_EQ(DetectLineLogLevel(u""), 0);
  EXPECT_EQ(DetectLineLogLevel(u"a TERRIBLE day"), 2);  // holds ERR, as specified
  EXPECT_EQ(DetectLineLogLevel(u"[critical] x"), 3);
  EXPECT_EQ(DetectLineLogLevel(u"[WARNING] x"), 1);
  EXPECT_EQ(DetectLineLogLevel(u"INFO only"), 0);

  EXPECT_TRUE(LineMatchesLevelMask(u"ERR here", kLevelMaskErrors));
  EXPECT_TRUE(LineMatchesLevelMask(u"Critical", kLevelMaskErrors));
  EXPECT_FALSE(LineMatchesLevelMask(u"WARN", kLevelMaskErrors));
  EXPECT_TRUE(LineMatchesLevelMask(u"WARN", kLevelWarn | kLevelInfo));
  EXPECT_FALSE(LineMatchesLevelMask(u"WARN and ERROR", kLevelWarn));  // the line is ERROR

  for (int64_t i = 0; i < 6; ++i) {
    EXPECT_EQ(LevelBitFromIndex(i), int64_t{1} << i);
    EXPECT_EQ(LevelBitIndex(int64_t{1} << i), i);
  }
  for (int64_t bad : {-1, 6, 64})
    EXPECT_EQ(LevelBitFromIndex(bad), 0) << bad;
  for (int64_t bad : {0, 3, 48, 64})
    EXPECT_EQ(LevelBitIndex(bad), -1) << bad;
}

TEST(LogTimestampKinds, ACommaFractionIsTheStandardDbForm) {
  int64_t ms = 0, kind = 0;
  ASSERT_EQ(ParseLineTimestamp(u"2024-03-01 10:15:02,007 ERROR x", &ms, &kind), 1);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(TimestampFormatName(kind), u"Standard DB Log");
}

class LogDocumentKind : public ::testing::Test {
 protected:
  void Load(const std::string& path, const std::u16string& text) {
    ResetEditorSession(&session_);
    session_.path = path;
    Document_Core::InsertText(session_.text, 0, text);
  }
  EditorSession session_;
};

std::u16string Lines(const std::vector<std::u16string>& lines) {
  std::u16string out;
  for (const auto& l : lines) out += l + u"\n";
  return out;
}

TEST_F(LogDocumentKind, ScoreOfExtensionAndContent) {
  EXPECT_EQ(DetectLogDocumentKind(nullptr), 1);
  // Syslog month 45 + bracketed tag 20 = 65: below 66, not a log.
  Load("/x/notes.txt", Lines({u"Aug 21 10:00:00 host [sshd] accepted", u"Aug 21 10:00:01 host [sshd] closed"}));
  EXPECT_EQ(DetectLogDocumentKind(&session_), 0);
  // The same with a continuation line: 90.
  Load("/x/notes.txt", Lines({u"Aug 21 10:00:00 host [sshd] accepted", u"    at somewhere", u"Aug 21 10:00:01 x"}));
  EXPECT_EQ(DetectLogDocumentKind(&session_), 3);
  Load("/x/data.ndjson", u"not json at all\n");
  EXPECT_EQ(DetectLogDocumentKind(&session_), 2);
  Load("/x/events.txt", u"  {\"a\": 1, \"b\": {\"c\": 2}}\nmore\n");
  EXPECT_EQ(DetectLogDocumentKind(&session_), 2);
  Load("/x/events.txt", u"{not json}\n");
  EXPECT_EQ(DetectLogDocumentKind(&session_), 0);
}

TEST_F(LogDocumentKind, ThreadedAndBracketedLevelLinesNeedThirtyPercent) {
  auto build = [](int threaded, int bracketed) {
    std::vector<std::u16string> lines;
    for (int i = 0; i < 100; ++i) {
      if (i < threaded) lines.push_back(u"2024-03-01 10:15:02,007 [main] INFO started " + FormatIntU16(i));
      else if (i < threaded + bracketed) lines.push_back(u"[2024-03-01 10:15:02.007][WARN] slow");
      else lines.push_back(u"2024-03-01 10:15:02 plain line");
    }
    return Lines(lines);
  };
  Load("/x/app.log", build(30, 0));
  EXPECT_EQ(DetectLogDocumentKind(&session_), 5);
  Load("/x/app.log", build(29, 0));
  EXPECT_EQ(DetectLogDocumentKind(&session_), 3);
  Load("/x/app.log", build(29, 30));
  EXPECT_EQ(DetectLogDocumentKind(&session_), 6);
  Load("/x/app.log", u"10:15:02.007 [ERROR] boom\n10:15:02.008 [INFO] ok\n");
  EXPECT_EQ(DetectLogDocumentKind(&session_), 6);  // two of two reach the quorum of two
}

TEST(LogDocumentKindIndent, BlanksAndTabs) {
  EXPECT_EQ(LeadingIndentWidth(u""), 0);
  EXPECT_EQ(LeadingIndentWidth(u"  \tx \t"), 6);
  EXPECT_EQ(LeadingIndentWidth(u"x  "), 0);
}

}  // namespace
