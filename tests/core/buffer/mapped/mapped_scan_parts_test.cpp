// A mapped-text scan split across cores gives the tables of one single pass.
#include "core/buffer/mapped/mapped_scan_parts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/buffer/line_start_index.h"
#include "core/buffer/scan_parts.h"
#include "core/text/text_utf.h"
#include "tests/support/mixed_text.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

MappedTextScan OnePass(const std::string& s) {
  MappedTextScan scan;
  BeginMappedScan(scan, Bytes(s), int64_t(s.size()));
  while (!StepMappedScan(scan, 0)) {
  }
  return scan;
}

// The tables byte by byte, the plain way: the oracle of the vector roads.
MappedTextScan Reference(const std::string& text) {
  MappedTextScan r;
  const unsigned char* p = Bytes(text);
  const int64_t n = int64_t(text.size());
  int64_t u = 0;
  for (int64_t i = 0; i < n;) {
    if (u % kCheckpointUnits == 0) r.checkpoints.push_back(i);
    const int len = Utf8SequenceLength(p, i, n);
    if (p[i] >= 0x80) r.isAscii = 0;
    if (len == 4 && (u + 1) % kCheckpointUnits == 0) r.checkpoints.push_back(i + 2);
    const bool lf = p[i] == '\n', loneCr = p[i] == '\r' && (i + 1 >= n || p[i + 1] != '\n');
    if ((lf || loneCr) && !r.sawLineBreak) {
      r.sawLineBreak = true;
      if (lf && i >= 1 && p[i - 1] == '\r') r.lineEndingKind = 2;
    }
    u += len == 4 ? 2 : 1;
    i += len;
    if (lf || loneCr) r.lineStarts.push_back(u);
  }
  if (r.checkpoints.empty()) r.checkpoints.push_back(0);
  r.units = u;
  return r;
}

// The text written to a file after three other bytes, open for reading: the scan's source.
struct TextFile {
  int fd = -1;
  explicit TextFile(const std::string& text) {
    const std::string path = QuorvexTest::TempDir() + "/mapped_scan_parts_text";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    const bool written = std::fwrite("BOM", 1, 3, f) == 3 && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) == 0 && written) fd = ::open(path.c_str(), O_RDONLY);
    ::unlink(path.c_str());
  }
  ~TextFile() {
    if (fd >= 0) ::close(fd);
  }
};

// The file's own mapping, read only, as the loader maps it (empty for an empty file).
struct FileMapping {
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  FileMapping(int fd, size_t n) : size(n) {
    void* p = n ? mmap(nullptr, n, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (p != MAP_FAILED) bytes = static_cast<const unsigned char*>(p);
  }
  ~FileMapping() {
    if (bytes) munmap(const_cast<unsigned char*>(bytes), size);
  }
};

// The same tables when the parts read the file instead of the mapping, through windows of a few
// bytes (lines longer than a window go on through the mapping) and of a few kilobytes; and when
// the text is the file's own mapping, whose pages the parts give back as they end, cut into as
// many pieces as the scan takes (every worker then scans several, one after another).
void ExpectSameTablesRead(const std::string& s, int partCount, const MappedTextScan& one, const std::string& what) {
  const TextFile file(s);
  ASSERT_GE(file.fd, 0);
  const FileMapping mapping(file.fd, s.size() + 3);
  ASSERT_TRUE(s.empty() || mapping.bytes);
  const int64_t window = G_MappedScanReadWindowBytes, pieceMin = G_ScanPieceMinBytes;
  for (const int64_t bytes : {int64_t(61), int64_t(4096)}) {
    for (const bool mapped : {false, true}) {
      const MappedTextSource source{file.fd, 3, mapped};
      const unsigned char* text = mapped && mapping.bytes ? mapping.bytes + 3 : Bytes(s);
      G_MappedScanReadWindowBytes = bytes;
      G_ScanPieceMinBytes = mapped ? 1 : pieceMin;
      MappedTextScan read;
      LineStartIndex lines;
      const int status =
          ScanMappedTextInParts(text, int64_t(s.size()), partCount, read, nullptr, nullptr, &lines, &source);
      G_MappedScanReadWindowBytes = window;
      G_ScanPieceMinBytes = pieceMin;
      ASSERT_EQ(status, kPartScanDone) << what;
      const std::string at = what + " parts=" + std::to_string(partCount) + " window=" + std::to_string(bytes) +
                             (mapped ? " mapped" : "");
      EXPECT_EQ(lines.Flat(), one.lineStarts) << at;
      EXPECT_EQ(read.checkpoints, one.checkpoints) << at;
      EXPECT_EQ(read.units, one.units) << at;
      EXPECT_EQ(read.lineEndingKind, one.lineEndingKind) << at;
      EXPECT_EQ(read.isAscii, one.isAscii) << at;
      EXPECT_EQ(read.bytePos, one.bytePos) << at;
      EXPECT_FALSE(read.readError) << at;
    }
  }
}

void ExpectSameTables(const std::string& s, int partCount, const std::string& what) {
  const MappedTextScan one = OnePass(s);
  MappedTextScan parts;
  ASSERT_EQ(ScanMappedTextInParts(Bytes(s), int64_t(s.size()), partCount, parts), kPartScanDone) << what;
  EXPECT_EQ(parts.units, one.units) << what << " parts=" << partCount;
  EXPECT_EQ(parts.lineStarts, one.lineStarts) << what << " parts=" << partCount;
  EXPECT_EQ(parts.checkpoints, one.checkpoints) << what << " parts=" << partCount;
  EXPECT_EQ(parts.lineEndingKind, one.lineEndingKind) << what << " parts=" << partCount;
  EXPECT_EQ(parts.isAscii, one.isAscii) << what << " parts=" << partCount;
  EXPECT_EQ(parts.bytePos, one.bytePos) << what;
  EXPECT_FALSE(parts.readError) << what;
  EXPECT_TRUE(parts.Done()) << what;

  // The same starts straight into a blocked index (blocks of 7 entries: many per piece, and a
  // short one at every piece's end), the flat table left empty; the text cut into as many pieces
  // as the scan takes.
  const size_t blockSize = G_LineBlockSize;
  const int64_t pieceMin = G_ScanPieceMinBytes;
  G_LineBlockSize = 7;
  G_ScanPieceMinBytes = 1;
  MappedTextScan intoIndex;
  LineStartIndex lines;
  lines.Assign({0, 5});  // what was there before goes
  ASSERT_EQ(ScanMappedTextInParts(Bytes(s), int64_t(s.size()), partCount, intoIndex, nullptr, nullptr, &lines),
            kPartScanDone)
      << what;
  G_LineBlockSize = blockSize;
  G_ScanPieceMinBytes = pieceMin;
  EXPECT_TRUE(intoIndex.lineStarts.empty()) << what;
  EXPECT_EQ(lines.Flat(), one.lineStarts) << what << " parts=" << partCount;
  EXPECT_EQ(lines.size(), one.lineStarts.size()) << what;
  if (!one.lineStarts.empty()) {
    EXPECT_EQ(lines.back(), one.lineStarts.back()) << what;
    EXPECT_EQ(lines.UpperBound(one.lineStarts.back()), one.lineStarts.size()) << what;
  }
  EXPECT_EQ(intoIndex.checkpoints, one.checkpoints) << what << " parts=" << partCount;
  EXPECT_EQ(intoIndex.units, one.units) << what;
  ExpectSameTablesRead(s, partCount, one, what);
}

// Joins pieces with append (g++ 12 warns falsely about operator+ on long strings).
std::string Cat(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out.append(p);
  return out;
}

// Text of `n` pieces drawn from `alphabet`, the same for a seed.
std::string Mix(const std::vector<std::string>& alphabet, size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
  return s;
}

// Sequences cut short by the lead of another at every offset of a block, so one such lead is
// the last byte of a block (and of the text): E2 82 then C5 A9, F0 9F 98 then E2 82 AC, E2 then F0.
std::string CutShortBeforeALead() {
  std::string s;
  for (const char* cut : {"\xE2\x82\xC5\xA9", "\xF0\x9F\x98\xE2\x82\xAC", "\xE2\xF0\x9F\x98\x80"})
    for (int k = 0; k < 130; ++k) s += Cat({"\n", std::string(size_t(k), 'a'), cut});
  return Cat({s, "\n", std::string(61, 'b'), "\xE2\x82\xC5"});
}

// Every processor road (the widest the processor has, AVX2 at most, SSE2), with and without
// the chunk road for well-formed runs, gives the oracle's tables in one pass and in parts.
void ExpectEveryRoadGivesTheTablesOfTheOracle(const char* name, const std::string& text) {
  const MappedTextScan reference = Reference(text);
  for (const int road : {3, 2, 1}) {
    for (const bool chunks : {true, false}) {
      if (road == 1 && chunks) continue;  // SSE2 has no chunk road
      G_MappedScanWide = road == 3;
      G_MappedScanAvx2 = road >= 2;
      G_MappedScanWholeChunks = chunks;
      const std::string what = std::string(name) + " road=" + std::to_string(road) + (chunks ? " chunks" : "");
      const MappedTextScan one = OnePass(text);
      EXPECT_EQ(one.lineStarts, reference.lineStarts) << what;
      EXPECT_EQ(one.checkpoints, reference.checkpoints) << what;
      EXPECT_EQ(one.units, reference.units) << what;
      EXPECT_EQ(one.isAscii, reference.isAscii) << what;
      EXPECT_EQ(one.lineEndingKind, reference.lineEndingKind) << what;
      for (int parts : {1, 2, 3, 5, 8, 13}) ExpectSameTables(text, parts, what);
    }
  }
  G_MappedScanWide = true;
  G_MappedScanAvx2 = true;
  G_MappedScanWholeChunks = true;
}

TEST(MappedScanParts, PartsGiveTheTablesOfOnePass) {
  const std::vector<std::string> ascii = {"abc", "defgh", " ", "\n", "0123456789"};
  const std::vector<std::string> crlf = {"log line ", "x", "\r\n", "\r\n", "\n"};
  const std::vector<std::string> loneCr = {"ab", "\r", "\rx", "\n", "\r\n", "cd"};
  // Pairs everywhere, so checkpoints and part marks fall between the halves of one.
  const std::vector<std::string> fourByte = {"\xF0\x9F\x98\x80", "\xF0\x90\x8D\x88", "a", "\n", "\xC3\xA9"};
  const std::vector<std::string> illFormed = {"\xFF", "\xC0\x80", "\xED\xA0\x80", "\xE2\x82", "\xF0\x9F\x98", "\x80",
                                              "\xF4\x90\x80\x80", "\xE2\x82\xAC", "\n", "z", "\xE0\x9F\x80",
                                              "\xE0\xA0\x80", "\xF0\x8F\x80\x80", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"};
  // Leads whose second byte is out of their narrower range, among otherwise whole blocks.
  const std::vector<std::string> narrow = {"text ", "more text ", "\xE8\xAF\xB7", "\n", "\xE0\xA0\x80", "\xF4\x8F\xBF\xBF",
                                           "text ", "more text ", "\xE8\xAF\xB7", "\n", "\xED\xA0\x80", "\xE0\x9F\x80",
                                           "\xF0\x8F\x80\x80", "\xF4\x90\x80\x80"};
  const std::vector<std::string> shortLines = {"ab", "\xD0\xBE", "\xE8\xAF\xB7", "\n"};
  const std::vector<std::string> mixed = {"\xD0\xBE\xD1\x88", "\xE8\xAF\xB7", "\xF0\x9F\x98\x80", "\r\n", "\n", "\r",
                                          "\xFF", "ERROR ", "INFO "};
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"ascii", Mix(ascii, 40000, 1)},
      {"crlf first", Cat({"first\r\n", Mix(crlf, 30000, 2)})},
      {"lf first byte", Cat({"\n", Mix(crlf, 30000, 3)})},
      {"lone cr", Mix(loneCr, 30000, 4)},
      {"four-byte", Mix(fourByte, 40000, 5)},
      {"ill-formed", Mix(illFormed, 40000, 6)},
      {"mixed", Mix(mixed, 60000, 7)},
      {"narrow leads", Mix(narrow, 60000, 12)},
      {"one long line", Cat({std::string(100000, 'q'), "\n", std::string(50, 'r')})},
      {"no line feed", Cat({std::string(30000, 'w'), "\xF0\x9F\x98\x80"})},
      {"ends in a truncated pair", Cat({Mix(mixed, 20000, 9), "\xF0\x9F"})},
      {"empty", ""},
      {"one line feed", "\n"},
      {"cut short before a lead at a block end", CutShortBeforeALead()},
      // Chunks of short lines (more line starts than a chunk holds back at once) without a CR or
      // a pair, then the first CR LF, lone CR and pair well after the start, each mid-chunk.
      {"a CR and a pair first met late",
       Cat({Mix(shortLines, 60000, 14), "x\r\n", Mix(shortLines, 30000, 15), "y\rz", Mix(shortLines, 30000, 16),
            "\xF0\x9F\x98\x80", Mix(shortLines, 30000, 17)})},
  };
  for (const Case& c : cases) ExpectEveryRoadGivesTheTablesOfTheOracle(c.name, c.text);
}

// Lines without breaks, of random text as given, joined by LFs: each longer than a chunk.
std::string LongLines(const std::string& text, size_t lineBytes) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') continue;
    out += text[i];
    if (out.size() % lineBytes == 0) out += '\n';
  }
  return out;
}

TEST(MappedScanParts, GeneratedTextGivesTheTablesOfTheOracleOnEveryRoad) {
  // Sequences of two, three and four bytes across every block, chunk, window, step and part
  // edge; ill-formed runs never, now and then (most runs of lines well formed, a few not), and
  // often; lines longer than a chunk; LF, CR LF and lone CR.
  std::mt19937 rng(20261230);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"generated well formed", QuorvexTest::RandomUtf8Text(rng, 160000, 0)},
      {"generated, a fault now and then", QuorvexTest::RandomUtf8Text(rng, 160000, 30000)},
      {"generated, faults often", QuorvexTest::RandomUtf8Text(rng, 40000, 40)},
      {"generated long lines", LongLines(QuorvexTest::RandomUtf8Text(rng, 60000, 0), 20000)},
      {"generated long lines, one fault", Cat({LongLines(QuorvexTest::RandomUtf8Text(rng, 30000, 0), 17000), "\xE2\x82\n",
                                               LongLines(QuorvexTest::RandomUtf8Text(rng, 30000, 0), 17000)})},
      {"generated, ends in an open sequence", Cat({QuorvexTest::RandomUtf8Text(rng, 30000, 0), "\xF0\x9F\x98"})},
      {"generated, ends in a lone CR", Cat({QuorvexTest::RandomUtf8Text(rng, 30000, 0), "\xC3\xA9\r"})},
  };
  for (const Case& c : cases) ExpectEveryRoadGivesTheTablesOfTheOracle(c.name, c.text);
}

TEST(MappedScanParts, QuickWalksOfWellFormedTextEndWhereCarefulWalksDo) {
  // The join walks a well-formed piece counting only its continuation bytes and leads of four,
  // block by block: against the careful walk, from every sequence start near the text's end, for
  // every unit count up to past the end, with the text ending after each of its last sequences
  // (so walks stop in the last block inside sequences of two, three and four bytes), on both
  // roads that have the quick walk.
  std::mt19937 rng(20261231);
  const std::string s = QuorvexTest::RandomUtf8Text(rng, 3000, 0);
  const unsigned char* p = Bytes(s);
  std::vector<int64_t> starts;
  for (int64_t i = 0; i < int64_t(s.size()); i += Utf8SequenceLength(p, i, int64_t(s.size()))) starts.push_back(i);
  ASSERT_GT(starts.size(), size_t(100));
  for (const int road : {3, 2}) {
    G_MappedScanWide = road == 3;
    for (size_t end = starts.size() - 24; end <= starts.size(); ++end) {
      const int64_t n = end < starts.size() ? starts[end] : int64_t(s.size());
      for (size_t a = 0; a < end; ++a) {
        if (starts[a] < n - 640 && a % 97 != 0) continue;
        for (int64_t units = 0; units < 400; ++units)
          ASSERT_EQ(WellFormedCheckpointByte(p, n, starts[a], units), MappedCheckpointByte(p, n, starts[a], units))
              << "road=" << road << " end=" << n << " from=" << starts[a] << " units=" << units;
      }
    }
  }
  G_MappedScanWide = true;
}

TEST(MappedScanParts, GeneratedTextIsReallyMixed) {
  // The generator's text holds every kind of piece the case above counts on.
  std::mt19937 rng(20261230);
  const std::string s = QuorvexTest::RandomUtf8Text(rng, 160000, 0);
  for (const char* piece : {"\xC2", "\xE1", "\xF0", "\r\n", "\n"}) EXPECT_NE(s.find(piece), std::string::npos) << piece;
  EXPECT_GT(s.size(), size_t(kPartScanStepBytes));
}

TEST(MappedScanParts, ABomFileScansFromItsText) {
  // The opener hands the text after the mark: the tables count no byte of it.
  const std::string file = Cat({"\xEF\xBB\xBF", Mix({"a\xC3\xA9", "\r\n", "b"}, 20000, 10)});
  const std::string text = file.substr(3);
  MappedTextScan parts;
  ASSERT_EQ(ScanMappedTextInParts(Bytes(file) + 3, int64_t(text.size()), 4, parts), kPartScanDone);
  const MappedTextScan one = OnePass(text);
  EXPECT_EQ(parts.lineStarts, one.lineStarts);
  EXPECT_EQ(parts.checkpoints, one.checkpoints);
  EXPECT_EQ(parts.checkpoints.front(), 0);
}

TEST(MappedScanParts, AFileCutShortWhileReadIsAReadError) {
  const std::string s = Mix({"line of text\n", "\xC3\xA9\n"}, 40000, 13);
  const TextFile file(s.substr(0, s.size() / 2));
  ASSERT_GE(file.fd, 0);
  const MappedTextSource source{file.fd, 3};
  const int64_t pieceMin = G_ScanPieceMinBytes;
  for (const int64_t pieces : {pieceMin, int64_t(1)}) {  // one piece a worker, and many
    G_ScanPieceMinBytes = pieces;
    MappedTextScan read;
    LineStartIndex lines;
    const int status = ScanMappedTextInParts(Bytes(s), int64_t(s.size()), 3, read, nullptr, nullptr, &lines, &source);
    G_ScanPieceMinBytes = pieceMin;
    ASSERT_EQ(status, kPartScanDone) << pieces;
    EXPECT_TRUE(read.readError) << pieces;
  }
}

TEST(MappedScanParts, CancelStopsEveryPartAndCountsProgress) {
  const std::string s = Mix({"line of text\n", "\xC3\xA9\n"}, 400000, 11);
  std::atomic<int> cancel{1};
  MappedScanProgress done;
  MappedTextScan parts;
  EXPECT_EQ(ScanMappedTextInParts(Bytes(s), int64_t(s.size()), 4, parts, &cancel, &done), kPartScanCanceled);
  EXPECT_EQ(parts.lineStarts, std::vector<int64_t>{0});
  EXPECT_EQ(done.bytes.load(), 0);  // no part began a step

  cancel = 0;
  ASSERT_EQ(ScanMappedTextInParts(Bytes(s), int64_t(s.size()), 4, parts, &cancel, &done), kPartScanDone);
  EXPECT_EQ(done.bytes.load(), int64_t(s.size()));
  EXPECT_EQ(done.lineBreaks.load(), int64_t(parts.lineStarts.size()) - 1);
}

}  // namespace
