// Highlight records: line states and the background pass, invalidation, the style-run cache and
// its bounds, and lines whose mapped pages vanish.
#include "view/highlight/highlight_state.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/os/files/mapped_file.h"
#include "tests/support/test_env.h"
#include "tests/view/highlight_fixture.h"

namespace {

using HighlightTest::HighlightFixture;
using HighlightTest::g_providerCalls;
using Runs = std::vector<StyleRun>;

std::vector<std::string> NumberedLines(int64_t count, const std::string& text) {
  std::vector<std::string> lines;
  for (int64_t k = 0; k < count; ++k) lines.push_back(text + " " + std::to_string(k));
  return lines;
}

TEST(HighlightHash, StatesAndHashes) {
  EXPECT_EQ(MakeLineState(1, 0x12345678), 0x01345678u);
  EXPECT_EQ(InitialLineState(8), 0x08000000u);
  const unsigned char ab[] = {'a', 'b'};
  EXPECT_EQ(HashLineBytes(ab, 2, kUnknownLineState), ((97u * 33) ^ 98u));
  EXPECT_EQ(HashLineBytes(ab, 2, 0x05000001), 0x05000000u | (((33u ^ 97u) * 33u ^ 98u) & 0xFFFFFF));
  const std::string big(1000, '\xFF');  // wraps far past 24 bits
  uint32_t h = 0;
  for (unsigned char c : big) h = ((h * 33) ^ c) & 0xFFFFFF;
  EXPECT_EQ(HashLineBytes(reinterpret_cast<const unsigned char*>(big.data()), 1000, 0x01000000), 0x01000000u | h);
}

TEST_F(HighlightFixture, ALanguageChangeStartsThePassWhichEndsAtTheLastLine) {
  auto* doc = Document(NumberedLines(300, "x = 1"));
  EXPECT_EQ(HighlightState(doc, false), nullptr);
  AdvanceHighlightStates(doc);  // never creates a record
  EXPECT_EQ(HighlightState(doc, false), nullptr);
  SetDocumentLanguage(doc, 1);
  HighlightRecord* r = HighlightState(doc, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->capacity, 256);
  EXPECT_EQ(r->pending, 1);
  EXPECT_EQ(GetLineStartState(r, 0), kUnknownLineState);
  G_HighlightSliceMs = 1000000;  // this test is about where the pass stops, not when
  AdvanceHighlightStates(doc);
  EXPECT_EQ(r->capacity, 1024);
  EXPECT_EQ(r->knownStates, 300);
  EXPECT_EQ(r->firstDirtyLine, 300);
  EXPECT_EQ(r->pending, 0);
  // Each state chains the hashes of the lines above it.
  uint32_t chained = InitialLineState(1);
  for (int64_t k = 0; k < 300; ++k) {
    const std::string& line = doc->lines[size_t(k)];
    chained = MakeLineState(1, HashLineBytes(reinterpret_cast<const unsigned char*>(line.data()), int64_t(line.size()), chained));
    ASSERT_EQ(GetLineStartState(r, k), chained) << k;
  }
}

TEST_F(HighlightFixture, ThePassGrowsItsArrayAheadAndResumesWhereItStopped) {
  auto* doc = Document(NumberedLines(5000, "y"));
  SetDocumentLanguage(doc, 7);
  G_HighlightSliceMs = 1000000;
  HighlightRecord* r = HighlightState(doc, false);
  std::vector<int64_t> stops;
  while (r->pending) {
    AdvanceHighlightStates(doc);
    stops.push_back(r->firstDirtyLine);
  }
  // Each slice ends at the array's end; the next makes room 1,024 lines ahead by doubling.
  EXPECT_EQ(stops, (std::vector<int64_t>{1024, 2048, 4096, 5000}));
  EXPECT_EQ(r->capacity, 8192);
  // After an edit of line 4000 the pass redoes the lines below, from the invalidated line.
  doc->lines[4000] = "changed";
  InvalidateHighlightFrom(doc, 4000);
  EXPECT_EQ(r->pending, 1);
  EXPECT_EQ(GetLineStartState(r, 4000), kUnknownLineState);
  const uint32_t above = GetLineStartState(r, 3999);
  AdvanceHighlightStates(doc);
  EXPECT_EQ(r->pending, 0);
  EXPECT_EQ(GetLineStartState(r, 3999), above);
  const std::string& edited = doc->lines[4000];
  EXPECT_EQ(GetLineStartState(r, 4000),
            MakeLineState(7, HashLineBytes(reinterpret_cast<const unsigned char*>(edited.data()), int64_t(edited.size()),
                                           InitialLineState(7))));
}

TEST_F(HighlightFixture, ThePassConvergesOnAStateItReproduces) {
  auto* doc = Document(NumberedLines(100, "z"));
  SetDocumentLanguage(doc, 1);
  G_HighlightSliceMs = 1000000;  // a busy machine must not end the first pass before its last line
  AdvanceHighlightStates(doc);
  HighlightRecord* r = HighlightState(doc, false);
  ASSERT_EQ(r->pending, 0);
  // Pretend line 50 was edited and the pass restarted there with the state carried from above.
  r->pending = 1;
  r->firstDirtyLine = 50;
  r->carriedState = kUnknownLineState;
  AdvanceHighlightStates(doc);
  EXPECT_EQ(r->pending, 0);
  EXPECT_EQ(r->firstDirtyLine, 50);  // line 50's stored state was reproduced at once
}

TEST_F(HighlightFixture, ATimeSliceEndsThePassEarly) {
  auto* doc = Document(NumberedLines(800, "w"));
  SetDocumentLanguage(doc, 1);
  G_HighlightSliceMs = 0;  // every clock look ends the slice
  AdvanceHighlightStates(doc);
  HighlightRecord* r = HighlightState(doc, false);
  EXPECT_EQ(r->pending, 1);
  EXPECT_GT(r->firstDirtyLine, 0);
  EXPECT_LT(r->firstDirtyLine, 800);
  G_HighlightSliceMs = 1000000;
  AdvanceHighlightStates(doc);
  EXPECT_EQ(r->pending, 0);
  EXPECT_EQ(r->knownStates, 800);
}

TEST_F(HighlightFixture, LanguageZeroAndMissingLinesGiveNoRuns) {
  auto* doc = Document({"def f():", "", "x"});
  EXPECT_TRUE(Paint(doc, 0).empty());  // no language yet
  EXPECT_NE(HighlightState(doc, false), nullptr);
  SetDocumentLanguage(doc, 0);
  AdvanceHighlightStates(doc);
  EXPECT_EQ(HighlightState(doc, false)->pending, 0);
  SetDocumentLanguage(doc, 1);
  EXPECT_FALSE(Paint(doc, 0).empty());
  EXPECT_TRUE(Paint(doc, 1).empty());    // an empty line
  EXPECT_TRUE(Paint(doc, 3).empty());    // past the end
  EXPECT_TRUE(Paint(doc, -1).empty());
  EXPECT_TRUE(Paint(nullptr, 0).empty());
  SetHighlightLineProvider(nullptr);
  EXPECT_TRUE(Paint(doc, 0).empty());
}

TEST_F(HighlightFixture, TheWindowCutsRunsAtItsEdgesInLineColumns) {
  auto* doc = Document({"def main(): return 42"});
  SetDocumentLanguage(doc, 1);
  const Runs all = Paint(doc, 0);
  ASSERT_EQ(all, (Runs{{0, 3, 101}, {4, 4, 104}, {12, 6, 101}, {19, 2, 202}}));
  EXPECT_EQ(Paint(doc, 0, 2, 4), (Runs{{2, 1, 101}, {4, 2, 104}}));
  EXPECT_EQ(Paint(doc, 0, -5, 4), (Runs{{0, 3, 101}}));
  EXPECT_EQ(Paint(doc, 0, 13, 0), (Runs{{13, 5, 101}, {19, 2, 202}}));
  EXPECT_EQ(Paint(doc, 0, 21, 10), Runs{});
}

TEST_F(HighlightFixture, RunsAreCachedUntilTheLineChangesOrIsInvalidated) {
  auto* doc = Document(NumberedLines(20, "if"));
  SetDocumentLanguage(doc, 1);
  for (int64_t k = 0; k < 20; ++k) Paint(doc, k);
  HighlightRecord* r = HighlightState(doc, false);
  EXPECT_EQ(r->lineRuns.size(), 20u);
  // Painting again: one provider call a line, the cached runs.
  g_providerCalls = 0;
  EXPECT_EQ(Paint(doc, 3), (Runs{{0, 2, 101}, {3, 1, 202}}));
  EXPECT_EQ(g_providerCalls, 1);
  // A changed byte without an invalidation: the line key differs, the runs are recomputed.
  doc->lines[3] = "abc 3";
  EXPECT_EQ(Paint(doc, 3), (Runs{{4, 1, 202}}));
  // Invalidating line 10 keeps the runs of lines 0 to 9.
  InvalidateHighlightFrom(doc, 10);
  EXPECT_EQ(r->lineRuns.size(), 10u);
  EXPECT_EQ(r->lineRuns.rbegin()->first, 9);
  // The same language again changes nothing; another language drops everything.
  const uint64_t generation = r->generation;
  SetDocumentLanguage(doc, 1);
  EXPECT_EQ(r->generation, generation);
  EXPECT_EQ(r->lineRuns.size(), 10u);
  SetDocumentLanguage(doc, 7);
  EXPECT_GT(r->generation, generation);
  EXPECT_TRUE(r->lineRuns.empty());
  EXPECT_EQ(r->cachedRunCount, 0);
  Paint(doc, 5);
  InvalidateHighlightFrom(doc, 0);
  EXPECT_TRUE(r->lineRuns.empty());
  EXPECT_TRUE(r->paintOrder.empty());
}

// The cache holds at most 4,096 lines and 1,000,000 runs; the least recently painted line goes
// first, and results do not change.
TEST_F(HighlightFixture, TheRunCacheStaysWithinItsBounds) {
  auto* doc = Document(NumberedLines(100000, "if"));
  SetDocumentLanguage(doc, 1);
  HighlightRecord* r = HighlightState(doc, false);
  for (int64_t k = 0; k < 100000; ++k) {
    if (k % 1000 == 0) Paint(doc, 0);  // painted again and again: it stays
    ASSERT_EQ(Paint(doc, k).size(), 2u);
  }
  EXPECT_EQ(int64_t(r->lineRuns.size()), kRunCacheLineLimit);
  EXPECT_EQ(r->cachedRunCount, 2 * kRunCacheLineLimit);
  EXPECT_EQ(r->lineRuns.count(0), 1u);
  EXPECT_EQ(r->lineRuns.count(1), 0u);
  EXPECT_EQ(r->lineRuns.count(99999), 1u);
  EXPECT_EQ(Paint(doc, 1), (Runs{{0, 2, 101}, {3, 1, 202}}));
  // Lines of many runs: the run bound holds before the line bound.
  std::string many;
  for (int k = 0; k < 5000; ++k) many += "if ";
  auto* dense = Document(std::vector<std::string>(400, many));
  SetDocumentLanguage(dense, 1);
  HighlightRecord* d = HighlightState(dense, false);
  for (int64_t k = 0; k < 400; ++k) ASSERT_EQ(Paint(dense, k).size(), 5000u);
  EXPECT_LE(d->cachedRunCount, kRunCacheRunLimit);
  EXPECT_EQ(int64_t(d->lineRuns.size()), kRunCacheRunLimit / 5000);
}

TEST_F(HighlightFixture, FreeingTheStateRemovesTheRecord) {
  auto* doc = Document({"x"});
  const int64_t before = HighlightRecordCount();
  SetDocumentLanguage(doc, 1);
  EXPECT_EQ(HighlightRecordCount(), before + 1);
  FreeHighlightState(doc);
  EXPECT_EQ(HighlightRecordCount(), before);
  FreeHighlightState(doc);
  FreeHighlightState(nullptr);
}

// A provider that hands out bytes of a mapping: the file shrinks under it.
Platform_Files::MappedFileView g_view;
int ProvideMappedLine(const void*, int64_t line, const unsigned char** bytes, int64_t* count) {
  if (line < 0 || line >= 4) return 0;
  *bytes = g_view.viewAddress + line * 8192;
  *count = 100;
  return 1;
}

TEST_F(HighlightFixture, LinesWhosePagesVanishGiveNoRunsInsteadOfACrash) {
  const std::string path = QuorvexTest::TempDir() + "/shrinking.log";
  {
    std::string text;
    for (int k = 0; k < 4; ++k) text += std::string(8191, 'E').replace(0, 6, "ERROR ") + "\n";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
  }
  ASSERT_EQ(Platform_Files::MapFileView(path, g_view), 1);
  SetHighlightLineProvider(ProvideMappedLine);
  const int key = 0;
  SetDocumentLanguage(&key, 5);
  std::vector<StyleRun> runs;
  EXPECT_GT(GetLineStyleRuns(&key, 2, 0, 0, runs), 0);
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  InvalidateHighlightFrom(&key, 0);
  EXPECT_EQ(GetLineStyleRuns(&key, 2, 0, 0, runs), 0);
  AdvanceHighlightStates(&key);
  EXPECT_EQ(HighlightState(&key, false)->pending, 0);
  FreeHighlightState(&key);
  Platform_Files::UnmapFileView(g_view);
}

}  // namespace
