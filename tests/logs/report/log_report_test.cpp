// The log analysis engine and its four renderings.
#include "logs/report/log_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <sys/stat.h>

#include "core/text/number_text.h"
#include "logs/log_levels.h"
#include "logs/report/log_report_line_memo.h"
#include "logs/report/log_report_template.h"
#include "logs/report/log_report_writers.h"
#include "tests/logs/report/log_report_oracle.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

CivilDate FixedToday() { return {2026, 8, 21}; }

class LogReport : public ::testing::Test {
 protected:
  void SetUp() override {
    G_TimestampToday = &FixedToday;
    G_LogReportTuning = {};
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = QuorvexTest::TempDir() + "/" + info->test_suite_name() + "." + info->name();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    G_TimestampToday = &LocalToday;
    G_LogReportTuning = {};
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  LogReportResult Run(const std::string& path, LogReportRequest q = {}) {
    q.inPath = path;
    LogReportResult r;
    EXPECT_EQ(RunLogReport(&q, nullptr, nullptr, &r, nullptr), 1) << Utf16ToUtf8(r.errorMessage);
    return r;
  }
  std::string dir_;
};

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

std::string Pad(int64_t v, size_t width) {
  std::string s = std::to_string(v);
  return std::string(s.size() < width ? width - s.size() : 0, '0') + s;
}
std::string Two(int64_t v) { return Pad(v, 2); }
std::string Three(int64_t v) { return Pad(v, 3); }

std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

const std::string kSampleService = Lines({
    "2026-08-17 10:00:00.000 [main] INFO Application starting up",
    "2026-08-17 10:00:00.100 [worker-1] DEBUG Initializing cache",
    "2026-08-17 10:00:00.200 [worker-2] WARN Low disk space on partition C",
    "2026-08-17 10:00:05.500 [worker-1] ERROR Database connection timed out",
    "2026-08-17 10:00:05.600 [worker-1] ERROR Database connection timed out",
    "2026-08-17 10:00:05.700 [worker-1] FATAL Unrecoverable kernel panic",
    "2026-08-17 10:00:05.800 [worker-1] TRACE Stack trace frame 0x4A",
    "2026-08-17 10:00:05.900 [worker-1] Plain message without level",
});

TEST_F(LogReport, EmptyFileMissingFileFolderAndFifo) {
  LogReportResult r = Run(Write("empty.log", ""));
  EXPECT_EQ(r.success, 1);
  EXPECT_EQ(r.totalLines, 0);
  EXPECT_EQ(r.format, u"Plain Text / Generic");
  EXPECT_TRUE(r.gaps.empty() && r.spikes.empty() && r.templates.empty());
  EXPECT_EQ(U8(r.json).rfind("{\"format\": \"Plain Text / Generic\", \"total_lines\": 0, \"levels\": {\"FATAL\": 0,", 0),
            0u)
      << U8(r.json);
  EXPECT_NE(U8(r.text).find("   FATAL   :        0 (0.0%)"), std::string::npos);
  EXPECT_NE(U8(r.html).find("width: 0.0%"), std::string::npos);
  EXPECT_NE(U8(r.markdown).find("| **UNKNOWN** | 0 | 0.00% |"), std::string::npos);

  const std::string fifo = dir_ + "/pipe.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {dir_ + "/nope.log", dir_, fifo, std::string("/dev/null")}) {
    LogReportRequest q;
    q.inPath = path;
    EXPECT_EQ(RunLogReport(&q, nullptr, nullptr, &r, nullptr), 0) << path;
    EXPECT_EQ(r.exitCode, 1);
    const bool special = path == fifo || path == "/dev/null";
    const std::string expected = special        ? "\"" + path + "\" is not a regular file."
                                 : path == dir_ ? "\"" + path + "\" is a folder, not a file."
                                                : "Input file not found: " + path;
    EXPECT_EQ(U8(r.errorMessage), expected);
  }
  EXPECT_EQ(RunLogReport(nullptr, nullptr, nullptr, &r, nullptr), 0);
}

TEST_F(LogReport, TemplatesOfLines) {
  struct Case {
    const char16_t* line;
    const char16_t* body;
  } cases[] = {
      {u"2024-03-01 10:15:02,007 ERROR - Timeout after 30 s on port 8080", u"Timeout after <N> s on port <N>"},
      {u"2024-03-01 10:15:02 [main] INFO Started", u"main] INFO Started"},
      {u"WARNING: disk full", u"ING: disk full"},
      {u"", u""},
      {u"  12:00:01  ", u""},
      {u"INFO", u""},
      {u"info: x1y22", u"x<N>y<N>"},
      {u"Debugger attached", u"ger attached"},
      {u"\tTRACE x", u"\tTRACE x"},  // a tab is not a blank
      {u"2024 \u00e9t\u00e9 42", u"\u00e9t\u00e9 <N>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogReport_MessageBody(c.line), c.body) << U8(c.line);
    std::string bytes;
    LogTemplateOfBytes(U8(c.line), bytes);
    EXPECT_EQ(bytes, U8(c.body)) << U8(c.line);
  }
  const std::u16string longLine = u"E " + std::u16string(99, u'x') + u"\U0001F600" + u"tail";
  const std::u16string body = LogReport_MessageBody(longLine);
  EXPECT_EQ(body, u"E " + std::u16string(98, u'x') + u"...");
  const std::u16string pair = u"E " + std::u16string(97, u'x') + u"\U0001F600" + u"tail";
  EXPECT_EQ(LogReport_MessageBody(pair), u"E " + std::u16string(97, u'x') + u"...");  // never half a pair
}

// The byte road of the templates (blocks of 16, cut at the template's length) against the text
// road, on generated lines of every length around the blocks and the cut: timestamp prefixes,
// level words in both cases, digit runs, "/" and tabs beside the prefix's characters, and now and
// then a byte that is not ASCII. Each line lies in a buffer of its own size, so that nothing past
// its end is read; and once more inside a longer buffer, as the report's reader hands its lines.
TEST_F(LogReport, ByteTemplatesEqualTheTextRoadOnGeneratedLines) {
  static const char* const kPieces[] = {"2026-08-21 10:15:02.007 ", "[w12] ", "INFO ", "error: ", "Warn - ", "DEBUG",
                                        "trace", "id=", "1234567", "9", " ", "  ", "/", "\t", "x", "request served ",
                                        "T", "Z", ",", ".", ":", "-", "[", "]", "\u00e9", "0", "<N>", "<", "N>"};
  std::mt19937 rng(20261229);
  // The table's keys (on both roads): each gives its template back, and a template has one key.
  std::map<std::string, std::string> keyOfTemplate;
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const size_t target = rng() % 260;
    while (line.size() < target) {
      std::string piece = kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
      if (piece == "\u00e9" && rng() % 8 != 0) piece = "e";  // rarely not ASCII
      line += piece;
    }
    if (rng() % 3 == 0) line.resize(target);
    if (!line.empty() && static_cast<unsigned char>(line.back()) == 0xC3) line.pop_back();  // half an e-acute
    const std::unique_ptr<char[]> exact(new char[line.size()]);
    std::memcpy(exact.get(), line.data(), line.size());
    std::string bytes;
    LogTemplateOfBytes(std::string_view(exact.get(), line.size()), bytes);
    const std::string text = U8(LogReport_MessageBody(Utf8ToUtf16(line)));
    ASSERT_EQ(bytes, text) << line;
    // The reader's road: the line followed by other bytes (its window goes on past it).
    const std::string window = line + "\n7 ERROR x9" + std::string(kLogTemplateLinePadding, 'q');
    LogTemplateBuffer buffer;
    ASSERT_EQ(LogTemplateOfLine(std::string_view(window.data(), line.size()), buffer, true), text) << line;
    const std::string key(LogTemplateKeyOfLine(std::string_view(window.data(), line.size()), buffer, true));
    ASSERT_EQ(LogTemplateKeyOfLine(std::string_view(exact.get(), line.size()), buffer, false), key) << line;
    ASSERT_EQ(LogTemplateKeyText(key), text) << line;
    ASSERT_EQ(keyOfTemplate.emplace(text, key).first->second, key) << line;
  }
}

// Lines made from a few shapes: each shape's digits changed to other digits (the same level and
// key), or one byte of it changed to a digit, from a digit to another byte (a letter, a blank, a
// prefix character, "<", or 0xFF, the byte a kept line's digits stand as) or to a byte that is not
// ASCII. A line the memo knows must get the level flag and the key the classifier and the key
// builder give; the report over a file of them, read through windows of several sizes, must equal
// the ordered pass.
TEST_F(LogReport, LinesShapedLikeAKeptLineTakeItsKey) {
  static const char* const kPieces[] = {"2026-08-21 10:15:02.007 ", "[w12] ", "INFO ", "error: ", "Warn - ", "DEBUG",
                                        "id=", "1234567", "9", " ", "/", "\t", "x", "request served ", "T", "Z", ",",
                                        ".", ":", "-", "[", "]", "<N>", "<", "N>", "07", "critical ", "fatal9"};
  static const char kOthers[] = {'x', ' ', '-', ':', 'T', '[', '<', 'N', '\xFF', '\x80'};
  std::mt19937 rng(20261230);
  std::vector<std::string> lines;
  for (int shape = 0; shape < 300; ++shape) {
    static const char* const kStamps[] = {"2026-08-21 10:15:02.007 ", "2026-08-21T10:15:02,5 ",
                                          "2026-02-28 23:59:59 ",     "2026-08-21 10:15:02.0071234Z ",
                                          "2024-02-29T00:00:00.",     "2026-08-21 10:15:0"};
    std::string base = rng() % 2 ? kStamps[rng() % (sizeof kStamps / sizeof *kStamps)] : "";
    const size_t target = 1 + rng() % 200;
    while (base.size() < target) base += kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
    for (int variant = 0; variant < 12; ++variant) {
      std::string line = base;
      for (char& c : line)
        if (c >= '0' && c <= '9' && rng() % 2 == 0) c = char('0' + rng() % 10);
      if (variant % 3 == 1) {
        char& c = line[rng() % line.size()];
        c = c >= '0' && c <= '9' ? kOthers[rng() % sizeof kOthers] : char('0' + rng() % 10);
      }
      lines.push_back(line);
    }
  }
  std::string log;
  for (size_t n = 0; n < lines.size(); ++n) log += lines[n] + (n % 5 == 0 ? "\r\n" : "\n");
  // The byte road everywhere, the block road where the processor has it.
  for (const bool blocks : {false, true}) {
    if (blocks && !__builtin_cpu_supports("avx2")) continue;
    LogReportLineMemo memo(blocks);
    LogTemplateBuffer buffer;
    size_t found = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      const std::string window = line + "\n" + std::string(kLogTemplateLinePadding, n % 2 ? '7' : 'q');
      const std::string_view padded(window.data(), line.size());
      const std::string key(LogTemplateKeyOfLine(padded, buffer, true));
      const int64_t flag = ClassifyLogLevelBytes(line);
      int64_t ms = 0, form = 0;
      LogReportLineMemo::Known fresh;
      ParseLineTimestampBytes(padded, FixedToday(), &ms, &form, false, &fresh.stamp);
      // Every seventh line is kept without its key (the report's road once its table is full).
      const bool keyed = n % 7 != 0;
      LogReportLineMemo::Known known;
      if (memo.Find(padded, &known)) {
        ++found;
        ASSERT_EQ(known.flag, flag) << line;
        int64_t shapedMs = -1, shapedForm = -1;
        ParseLineTimestampShaped(padded, FixedToday(), known.stamp, &shapedMs, &shapedForm);
        ASSERT_EQ(shapedMs, ms) << line;
        ASSERT_EQ(shapedForm, form) << line;
        if (known.keyed) {
          ASSERT_EQ(std::string(known.key), key) << line;
        }
        if (known.keyed || !keyed) continue;
      }
      fresh.flag = flag;
      fresh.keyed = keyed;
      fresh.key = key;
      memo.Keep(padded, fresh);
    }
    EXPECT_GE(found, lines.size() / 4) << blocks;  // the road was taken
  }

  const std::string path = Write("shapes.log", log);
  LogReportRequest q;
  q.topTemplates = 40;
  LogReportResult expected;
  LogReportOracle::Run(log, q, FixedToday(), expected);
  const std::string expectedJson = U8(LogReport_ToJson(&expected));
  for (LogReportTuning tuning :
       {LogReportTuning{int64_t(1) << 30, 1, 0}, LogReportTuning{40000, 3, 333}, LogReportTuning{1 << 20, 2, 64}}) {
    G_LogReportTuning = tuning;
    EXPECT_EQ(U8(Run(path, q).json), expectedJson)
        << tuning.chunkBytes << "/" << tuning.threads << "/" << tuning.windowBytes;
  }
}

TEST_F(LogReport, SampleServiceLogTextReport) {
  const LogReportResult r = Run(Write("sample_service.log", kSampleService));
  const std::string text = U8(r.text);
  for (const char* want : {"Total Lines: 8", "5.30 s", "[2x]", "Database connection timed out", "FATAL", "ERROR",
                           "WARN", "INFO", "Detected Format: Standard DB Log"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  ASSERT_EQ(r.gaps.size(), 1u);
  EXPECT_EQ(r.gaps[0].StartLine, 3);
  EXPECT_EQ(r.gaps[0].EndLine, 4);
  EXPECT_EQ(r.levelCounts[kReportUnknown], 1);
  // Every line of the text report ends with CR LF.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

TEST_F(LogReport, GapsAreTrimmedInTheTextAndKeptInTheJson) {
  std::string log;
  int64_t t = 0;
  for (int i = 0; i < 16; ++i, t += 2000 + i * 10) log += "2026-08-21T10:" + Two(t / 60000) + ":" + Two(t / 1000 % 60) +
                                                          "." + Three(t % 1000) + " INFO tick\n";
  // A timestamp going back makes no gap and becomes the reference for the next one.
  log += "2026-08-21T09:00:00.000 INFO back\n2026-08-21T09:00:00.900 INFO near\n";
  LogReportRequest q;
  q.topGaps = 20;
  const LogReportResult r = Run(Write("gaps.log", log), q);
  EXPECT_EQ(r.gaps.size(), 15u);
  size_t objects = 0;
  for (size_t at = 0; (at = U8(r.json).find("\"delta_ms\"", at)) != std::string::npos; ++at) ++objects;
  EXPECT_EQ(objects, 15u);
  size_t lines = 0;
  std::istringstream text(U8(r.text));
  for (std::string l; std::getline(text, l);) lines += l.find(" s [line ") != std::string::npos;
  EXPECT_EQ(lines, 10u);
  EXPECT_EQ(r.gaps.front().DeltaMs, 2150);  // largest first
  // The end of the range is the last timestamp in file order, not the largest.
  EXPECT_EQ(U8(r.end), "2026-08-21 09:00:00.900");
}

TEST_F(LogReport, ThresholdAndTies) {
  const std::string log = Lines({"2026-08-21 10:00:00.000 a", "2026-08-21 10:00:01.000 b", "2026-08-21 10:00:01.999 c",
                                 "2026-08-21 10:00:03.000 d", "2026-08-21 10:00:04.000 e"});
  LogReportRequest q;
  q.minGapMs = -5;  // the default, 1000
  LogReportResult r = Run(Write("t.log", log), q);
  ASSERT_EQ(r.gaps.size(), 3u);
  EXPECT_EQ(r.gaps[0].EndLine, 4);  // 1001 ms
  EXPECT_EQ(r.gaps[1].EndLine, 2);  // 1000 ms, reported; ties in file order
  EXPECT_EQ(r.gaps[2].EndLine, 5);
  q.minGapMs = 1001;
  r = Run(Write("t.log", log), q);
  ASSERT_EQ(r.gaps.size(), 1u);
}

TEST_F(LogReport, TiesPastManyTrimsKeepTheEarliest) {
  // Thirty equal gaps (the running list is trimmed again and again) and one larger late one: the
  // larger comes first, then the earliest of the equal ones, in file order.
  std::vector<std::string> lines;
  for (int k = 0; k < 30; ++k) lines.push_back("2026-08-21 10:00:" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".000 x");
  lines.push_back("2026-08-21 10:05:00.000 late");
  for (int k = 0; k < 10; ++k) lines.push_back("2026-08-21 10:05:0" + std::to_string(k + 1) + ".000 y");
  LogReportRequest q;
  q.topGaps = 3;
  std::string log;
  for (const std::string& l : lines) log += l + "\n";
  const LogReportResult r = Run(Write("ties.log", log), q);
  ASSERT_EQ(r.gaps.size(), 3u);
  EXPECT_EQ(r.gaps[0].EndLine, 31);
  EXPECT_EQ(r.gaps[1].EndLine, 2);
  EXPECT_EQ(r.gaps[2].EndLine, 3);
}

TEST_F(LogReport, SpikesAndTheDominantLevel) {
  std::string log;
  for (int i = 0; i < 10; ++i) log += "2026-08-21 10:00:00." + Three(i * 10) + (i < 3 ? " INFO x" : " WARN y") + "\n";
  log += "2026-08-21 10:00:01.000 INFO alone\n";
  log += "2026-08-21 10:00:02.000 INFO a\n2026-08-21 10:00:02.100 WARN b\n2026-08-21 10:00:02.200 ERROR first bad\n"
         "2026-08-21 10:00:02.300 FATAL worse\n";
  log += "2026-08-21 10:00:03.000 FATAL head\n2026-08-21 10:00:03.500 no level\n";
  const LogReportResult r = Run(Write("s.log", log));
  ASSERT_EQ(r.spikes.size(), 3u);
  EXPECT_EQ(r.spikes[0].MsgCount, 10);
  EXPECT_EQ(r.spikes[0].RatePerSec, 10.0);
  EXPECT_EQ(r.spikes[0].DominantLevel, u"INFO");  // WARN lines never change it
  EXPECT_EQ(r.spikes[1].MsgCount, 4);
  EXPECT_EQ(r.spikes[1].DominantLevel, u"ERROR");
  EXPECT_EQ(r.spikes[1].ErrorCount, 2);
  EXPECT_EQ(r.spikes[1].SampleMessage, u"2026-08-21 10:00:02.200 ERROR first bad");
  EXPECT_EQ(r.spikes[2].DominantLevel, u"FATAL");
  EXPECT_EQ(r.spikes[2].StartLine, 16);
  EXPECT_EQ(r.spikes[2].EndLine, 17);
  EXPECT_EQ(r.spikes[0].WindowStartStr, u"2026-08-21 10:00:00.000");
  EXPECT_EQ(r.spikes[0].WindowEndStr, u"2026-08-21 10:00:00.999");
}

TEST_F(LogReport, TimeColumnFormatAndTemplatesSeenOnce) {
  const std::string csv = Lines({"id,\"text, with comma\",2026-08-21 10:00:00.000,INFO", "2,b,2026-08-21 10:00:05.000,INFO",
                                 "3,c", "4,d,1709634030123"});
  LogReportRequest q;
  q.timeCol = 3;
  LogReportResult r = Run(Write("t.csv", csv), q);
  EXPECT_EQ(r.format, u"Standard DB Log");
  EXPECT_EQ(U8(r.start), "2026-08-21 10:00:00.000");
  EXPECT_EQ(U8(r.end), "2024-03-05 10:20:30.123");
  ASSERT_EQ(r.gaps.size(), 1u);
  EXPECT_TRUE(r.templates.empty());  // every template once

  // The format comes from the first timestamped line, whatever follows.
  r = Run(Write("f.log", Lines({"no time", "Aug 21 10:00:00 host a", "2026-08-21T10:00:00Z b", "x 1 y", "x 2 y"})));
  EXPECT_EQ(r.format, u"Syslog format");
  ASSERT_EQ(r.templates.size(), 1u);
  EXPECT_EQ(r.templates[0].TemplateText, u"x <N> y");
  EXPECT_EQ(r.templates[0].Count, 2);
}

TEST_F(LogReport, CancelFlagStopsWithEmptyLists) {
  std::string log;
  for (int i = 0; i < 5000; ++i) log += "2026-08-21 10:00:00.000 ERROR x\n";
  LogReportRequest q;
  q.inPath = Write("c.log", log);
  std::atomic<int> cancel{1};
  LogReportResult r;
  EXPECT_EQ(RunLogReport(&q, nullptr, &cancel, &r, nullptr), 0);
  EXPECT_EQ(r.canceled, 1);
  EXPECT_EQ(r.exitCode, 130);
  EXPECT_EQ(U8(r.errorMessage), "Log report operation canceled by user");
  EXPECT_TRUE(r.spikes.empty() && r.templates.empty());
  EXPECT_EQ(r.totalLines, 0);
  // Fewer than 4096 lines never reach the test of the flag.
  q.inPath = Write("small.log", "one\ntwo\n");
  EXPECT_EQ(RunLogReport(&q, nullptr, &cancel, &r, nullptr), 1);
}

TEST_F(LogReport, LongLinesAreOneLineEach) {
  std::string log = "INFO " + std::string(300000, 'a') + " FATAL\n";                      // past a 256 KiB buffer
  log += "DEBUG " + std::string(size_t(4) << 20, 'b') + " FATAL\n";                         // past 4 MiB
  log += "2026-08-21 10:00:00.000 INFO end";                                                // no final LF
  const LogReportResult r = Run(Write("long.log", log));
  EXPECT_EQ(r.totalLines, 3);
  EXPECT_EQ(r.levelCounts[kReportFatal], 1);
  EXPECT_EQ(r.levelCounts[kReportDebug], 1);  // its FATAL lies beyond the first 4 MiB
  EXPECT_EQ(r.levelCounts[kReportInfo], 1);
  EXPECT_EQ(r.totalBytes, int64_t(log.size()) - 2 + 3 * 2);
}

TEST_F(LogReport, EscapersAndMarkdownFences) {
  EXPECT_EQ(LogReport_JsonEscape(u"a\\b\"c\nd\re\tf\x01g\u00e9"), u"a\\\\b\\\"c\\nd\\re\\tf\\u0001g\u00e9");
  EXPECT_EQ(LogReport_HtmlEscape(u"<a href=\"x\">&'</a>"), u"&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;");
  const std::string log = Lines({"2026-08-21 10:00:00.000 ERROR pipe | here ``` tick",
                                 "2026-08-21 10:00:00.100 ERROR pipe | here ``` tick", "`x` ``y`` z `", "`x` ``y`` z `"});
  const LogReportResult r = Run(Write("m.log", log));
  const std::string md = U8(r.markdown);
  EXPECT_NE(md.find("| ````2026-08-21 10:00:00.000 ERROR pipe \\| here ``` tick```` |"), std::string::npos) << md;
  EXPECT_NE(md.find("````text\npipe | here ``` tick\n````\n"), std::string::npos) << md;
  EXPECT_NE(md.find("```text\n`x` ``y`` z `\n```\n"), std::string::npos) << md;
  EXPECT_NE(md.find("| `2026-08-21 10:00:00.000` |"), std::string::npos) << md;
}

// Chunked, multi-threaded runs give exactly what one ordered pass gives; the lists, windows and
// gaps that cross chunk boundaries included. The second log has more message shapes than the
// template table takes (letters are not folded as numbers are), so the table fills: in a chunk of
// its own, across chunks, and in the single pass.
class LogReportParallel : public LogReport, public ::testing::WithParamInterface<bool> {};

TEST_P(LogReportParallel, RunsEqualTheOrderedPass) {
  const bool manyShapes = GetParam();
  auto letters = [](unsigned n) {
    std::string word;
    for (; ; n /= 26) {
      word += char('a' + n % 26);
      if (n < 26) break;
    }
    return word;
  };
  std::mt19937 rng(2026);
  std::string log;
  int64_t t = 1787300000000;  // 2026-08-21
  static const char* const kLevels[] = {"INFO", "info", "WARN", "warning", "ERROR", "err", "FATAL", "critical",
                                        "DEBUG", "debug", "TRACE", "trace", "", "Terrible"};
  for (int i = 0; i < 60000; ++i) {
    const int jump = int(rng() % 100);
    if (jump < 60) t += rng() % 40;            // bursts in one second
    else if (jump < 95) t += rng() % 1500;
    else if (jump < 98) t += 1000 + rng() % 90000;  // gaps, many of equal size
    else t -= rng() % 5000;                    // backwards
    const int64_t secs = t / 1000, ms = t % 1000;
    const CivilDate d = CivilFromDays(secs / 86400);
    const std::string hms = Two(secs / 3600 % 24) + ":" + Two(secs / 60 % 60) + ":" + Two(secs % 60);
    const std::string date = std::to_string(d.year) + "-" + Two(d.month) + "-" + Two(d.day);
    std::string stamp;
    switch (rng() % 9) {
      case 0: stamp = date + "T" + hms + "." + Three(ms) + "Z"; break;
      case 1: stamp = date + " " + hms + "," + Three(ms); break;
      case 2: stamp = "Aug 21 " + hms; break;
      case 3: stamp = "[" + date + " " + hms + "." + Three(ms) + "]"; break;
      case 4: stamp = "ts=" + std::to_string(t); break;
      case 5: stamp = hms + "." + Three(ms); break;
      case 6: stamp = "    at frame"; break;  // no timestamp
      default: stamp = date + " " + hms + "." + Three(ms); break;
    }
    std::string message = manyShapes ? "shape " + letters(unsigned(rng() % 9000)) : "message " + std::to_string(rng() % 7000);
    message += " code " + std::to_string(rng() % 100) + " user" + std::to_string(rng() % 3) +
               (rng() % 50 == 0 ? " \xc3\xa9t\xc3\xa9 \xff" : "");
    if (rng() % 200 == 0) message += std::string(70000 + rng() % 70000, 'z');
    log += stamp + " " + kLevels[rng() % 14] + " " + message + (rng() % 4 == 0 ? "\r\n" : "\n");
    if (rng() % 300 == 0) log += "\n";
  }
  log += "2026-08-21 23:59:59.999 FATAL the end without a line feed";
  const std::string path = Write("mixed.log", log);

  LogReportRequest q;
  q.topGaps = 7;
  q.topSpikes = 5;
  q.topTemplates = 12;
  LogReportResult expected;
  LogReportOracle::Run(log, q, FixedToday(), expected);
  ASSERT_GE(expected.templates.size(), 1u);
  const std::string expectedJson = U8(LogReport_ToJson(&expected));
  const std::string expectedText = U8(LogReport_ToText(&expected));

  std::string firstHtml;
  // Windows smaller than the long lines, and smaller than most lines (CR LF split at the edges);
  // one about a line long, whose ends fall at every place of the reader's 32-byte blocks.
  for (LogReportTuning tuning : {LogReportTuning{int64_t(1) << 30, 1, 0}, LogReportTuning{65536, 4, 4096},
                                 LogReportTuning{1000, 3, 0}, LogReportTuning{300000, 0, 777},
                                 LogReportTuning{1 << 20, 2, 64}, LogReportTuning{262144, 2, 101}}) {
    G_LogReportTuning = tuning;
    const LogReportResult r = Run(path, q);
    EXPECT_EQ(U8(r.json), expectedJson) << tuning.chunkBytes << "/" << tuning.threads << "/" << tuning.windowBytes;
    EXPECT_EQ(U8(r.text), expectedText) << tuning.chunkBytes << "/" << tuning.threads << "/" << tuning.windowBytes;
    if (firstHtml.empty()) firstHtml = U8(r.html) + U8(r.markdown);
    EXPECT_EQ(U8(r.html) + U8(r.markdown), firstHtml);
  }
}
INSTANTIATE_TEST_SUITE_P(Logs, LogReportParallel, ::testing::Values(false, true));

// The reader moves each window's unfinished line so that the next read lands at the file
// offset's place within a page. Generated logs, read through windows about a page long and
// smaller, in chunks that start anywhere: lines of every length (longer than the window too), CR
// LF, lone CRs, empty lines, bytes that are not ASCII, with and without a final line feed, each
// give what the ordered pass gives.
TEST_F(LogReport, WindowsAtEveryPlaceOfAPageEqualTheOrderedPass) {
  static const char* const kHeads[] = {"2026-08-21 10:00:0", "2026-08-21T10:00:0", "[2026-08-21 10:00:0", "Aug 21 10:00:0",
                                       "ts=178730000", "", "    at "};
  static const char* const kWords[] = {"INFO", "warn", "ERROR", "Fatal", "debug", "TRACE", "critical", "note",
                                       "\xc3\xa9t\xc3\xa9", "\xff", "\r", "id=1234567890123", "x"};
  std::mt19937 rng(20261231);
  for (int round = 0; round < 6; ++round) {
    std::string log;
    for (int i = 0; i < 700; ++i) {
      std::string line = kHeads[rng() % 7];
      line += std::to_string(rng() % 10) + "." + std::to_string(100 + rng() % 900) + " ";
      const size_t words = rng() % 40 == 0 ? 3000 + rng() % 6000 : rng() % 12;
      for (size_t w = 0; w < words; ++w) line += std::string(kWords[rng() % 13]) + (rng() % 3 ? " " : "");
      if (rng() % 25 == 0) line.clear();
      const unsigned end = unsigned(rng() % 10);
      log += line + (end < 3 ? "\r\n" : end == 3 ? "\r" : "\n");
    }
    if (round % 2) log += "2026-08-21 10:00:09.999 FATAL the end without a line feed";
    if (round == 4) log += "2026-08-21 10:00:09.999 WARN " + std::string(9000, 'w') + " and no line feed";
    const std::string path = Write("pages" + std::to_string(round) + ".log", log);
    LogReportRequest q;
    q.topTemplates = 20;
    LogReportResult expected;
    LogReportOracle::Run(log, q, FixedToday(), expected);
    const std::string expectedJson = U8(LogReport_ToJson(&expected));
    // Windows of one 64-byte round of the line feed scan and less or more than one.
    for (const int64_t window : {int64_t(2), int64_t(31), int64_t(33), int64_t(64), int64_t(65), int64_t(127),
                                 int64_t(4095), int64_t(4096), int64_t(4097)})
      for (const LogReportTuning chunks : {LogReportTuning{int64_t(1) << 30, 1, 0}, LogReportTuning{5003, 3, 0}}) {
        G_LogReportTuning = chunks;
        G_LogReportTuning.windowBytes = window;
        EXPECT_EQ(U8(Run(path, q).json), expectedJson) << round << ": " << window << "/" << chunks.chunkBytes;
      }
  }
}

// Four renderings of one log, byte for byte.
TEST_F(LogReport, GoldenRenderings) {
  const std::string log = kSampleService + Lines({"2026-08-17 10:00:09.000 [main] INFO <b>\"quoted\"</b> & done",
                                                  "2026-08-17 10:00:09.500 [main] INFO <b>\"quoted\"</b> & done"});
  const LogReportResult r = Run(Write("golden.log", log));
  const std::string folder = std::string(QUORVEX_SOURCE_DIR) + "/tests/fixtures/logs/";
  const struct {
    const char* file;
    std::u16string text;
  } renderings[] = {{"report.txt", r.text}, {"report.json", r.json}, {"report.md", r.markdown}, {"report.html", r.html}};
  for (const auto& g : renderings) {
    const std::string path = folder + g.file;
    if (std::getenv("QUORVEX_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << U8(g.text);
    EXPECT_EQ(U8(g.text), QuorvexTest::ReadBytes(path)) << g.file;
  }
}

}  // namespace
