// The line diff walk: change blocks in diff's normal format, minimal scripts as `diff --minimal`
// finds them, the bounded paths (large scripts, small windows), hostile bytes and stopping.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "search/diff/diff_hunk_builder.h"
#include "search/diff/line_diff.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Collects what the walk reports, in the order reported. OnBlock always asks for more, so only
// Poll can end a walk early.
struct Collect : LineDiff::Sink {
  std::vector<LineDiff::Block> blocks;
  int64_t polls = 0, stopAfterPolls = -1;
  bool OnBlock(const LineDiff::Block& b) override {
    blocks.push_back(b);
    return true;
  }
  // With stopAfterPolls below zero the test short-circuits and polls stays 0. Otherwise the call
  // is counted first: a limit of 3 lets polls 1, 2 and 3 pass and refuses the fourth.
  bool Poll(int64_t, int64_t, int64_t) override { return stopAfterPolls < 0 || ++polls <= stopAfterPolls; }
};

struct DiffRun {
  LineDiff::Outcome outcome;
  std::vector<LineDiff::Block> blocks;
  std::string changes;  // normal-format lines joined by spaces
};

// The two texts are handed over as pointer and size into the caller's strings, so NUL bytes count
// as content and both strings must outlive the walk.
DiffRun Diff(const std::string& a, const std::string& b, const LineDiff::Limits& limits = {}) {
  Collect sink;
  DiffRun r;
  r.outcome = LineDiff::Walk(LineDiff::Text{reinterpret_cast<const unsigned char*>(a.data()), int64_t(a.size())},
                             LineDiff::Text{reinterpret_cast<const unsigned char*>(b.data()), int64_t(b.size())}, sink,
                             limits);
  r.blocks = sink.blocks;
  for (const LineDiff::Block& blk : sink.blocks) r.changes += (r.changes.empty() ? "" : " ") + FormatChangeBlock(blk);
  return r;
}

// The lines of a text as the text store breaks them (LF, CR LF, lone CR; always one at least).
std::vector<std::string> Lines(const std::string& t) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\n' || t[i] == '\r') {
      // Stepping over the LF makes CR LF one break; without this, "a\r\nb" would give an extra
      // empty line between a and b.
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      out.push_back(cur);
      cur.clear();
    } else {
      cur += t[i];
    }
  }
  // Pushed even when empty, so "a\n" is two lines, "a" and "", and an empty text is one empty
  // line. Line numbers and counts in the tests depend on this.
  out.push_back(cur);
  return out;
}

// The blocks must turn A into B, come in order without touching, and carry the right bytes.
void ExpectValidScript(const std::string& a, const std::string& b, const DiffRun& r) {
  const std::vector<std::string> la = Lines(a), lb = Lines(b);
  ASSERT_EQ(r.outcome.status, 1);
  EXPECT_EQ(r.outcome.linesA, int64_t(la.size()));
  EXPECT_EQ(r.outcome.linesB, int64_t(lb.size()));
  std::vector<std::string> rebuilt;
  int64_t i = 0, j = 0, removed = 0, added = 0;
  for (const LineDiff::Block& blk : r.blocks) {
    ASSERT_GE(blk.a0 - i, blk.a0 == 0 && blk.b0 == 0 ? 0 : 1) << "blocks touch or go back";
    // Both sides must advance by the same number of equal lines, which also lets the loop below
    // step i and j together.
    ASSERT_EQ(blk.a0 - i, blk.b0 - j) << "equal runs differ in length";
    for (; i < blk.a0; ++i, ++j) {
      ASSERT_EQ(la[size_t(i)], lb[size_t(j)]) << "line " << i << " taken as equal";
      rebuilt.push_back(la[size_t(i)]);
    }
    for (int64_t k = blk.b0; k < blk.b1; ++k) rebuilt.push_back(lb[size_t(k)]);
    removed += blk.a1 - blk.a0;
    added += blk.b1 - blk.b0;
    i = blk.a1;
    j = blk.b1;
  }
  // What follows the last block is taken from A, so the comparison with B also catches a missing
  // block or a wrong end in the last one.
  for (; i < int64_t(la.size()); ++i) rebuilt.push_back(la[size_t(i)]);
  EXPECT_EQ(rebuilt, lb);
  EXPECT_EQ(r.outcome.removed, removed);
  EXPECT_EQ(r.outcome.added, added);
}

// Gives exactly n lines for n of 1 or more: the last has no break, so no empty line follows it.
// Callers that join two such texts add the break themselves.
std::string Numbered(int n, const char* prefix = "L") {
  std::string t;
  for (int i = 0; i < n; ++i) t += prefix + std::to_string(i) + (i + 1 < n ? "\n" : "");
  return t;
}

struct ChangeCase {
  const char* name;
  std::string a, b, changes;
};

TEST(LineDiff, ReportsBlocksInNormalFormat) {
  std::string twelveB = Numbered(12);
  // The break is part of the search so that only the whole line matches, but just the two
  // characters before it are replaced, leaving the line count at 12.
  twelveB.replace(twelveB.find("L2\n"), 2, "DIFF_2");
  twelveB.replace(twelveB.find("L9\n"), 2, "DIFF_9");
  // Expected numbers count the empty line after a final break. "a\nb\n" has three lines, so one
  // more break gives 3a4. An empty text still has one line, hence 1,2c1 and not a pure deletion,
  // while "" against "x\n" matches that empty line and gives 0a1.
  const ChangeCase cases[] = {
      {"identical", "a\nb\nc\n", "a\nb\nc\n", ""},
      {"one line inserted near the top", "a\nb\nc\nd\ne\n", "a\nnew\nb\nc\nd\ne\n", "1a2"},
      {"two lines inserted", "a0\na1\na2\na3\na4", "a0\na1\nins_x\nins_y\na2\na3\na4", "2a3,4"},
      {"lines deleted", "a\nb\nc\nd\n", "a\nd\n", "2,3d1"},
      {"changed line", "a\nb\nc\n", "a\nB\nc\n", "2c2"},
      {"twelve lines, two changed", Numbered(12), twelveB, "3c3 10c10"},
      {"swap removes first", "x\ny", "y\nx", "1d0 2a2"},
      {"inserted context", "AAAAAAAAAA\nBBBBBBBBBB\nCCCCCCCCCC",
       "AAAAAAAAAA\naaaaaaa\nBBBBBBBBBB\nzzzzzzzzzzzzzzzzzz\nq\nCCCCCCCCCC", "1a2 2a4,5"},
      {"B gains one trailing empty line", "a\nb\n", "a\nb\n\n", "3a4"},
      {"breaks do not matter", "a\r\nb\rc\n", "a\nb\nc\r\n", ""},
      {"no break at all", "abc", "abd", "1c1"},
      {"empty against text", "", "x\n", "0a1"},
      {"text against empty", "x\ny", "", "1,2c1"},
      {"binary bytes", std::string("\0\1\2\n\xff\xfe", 6), std::string("\0\1\3\n\xff\xfe", 6), "1c1"},
      {"a utf-8 mark is text to the walk", "\xEF\xBB\xBFx\n", "x\n", "1c1"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DiffRun r = Diff(c.a, c.b);
    EXPECT_EQ(r.changes, c.changes);
    ExpectValidScript(c.a, c.b, r);
    EXPECT_EQ(r.outcome.exact, 1);
  }
}

TEST(LineDiff, SkipsTheByteOrderMarkOnRequest) {
  const std::string bom = "\xEF\xBB\xBFx";
  const LineDiff::Text t = LineDiff::SkipByteOrderMark(reinterpret_cast<const unsigned char*>(bom.data()), 4);
  EXPECT_EQ(t.size, 1);
  EXPECT_EQ(t.bytes[0], 'x');
}

// A copy of a source file of this repository with lines deleted, inserted (some copied from
// elsewhere in the file, so that lines repeat) and a block moved.
std::string Mutate(const std::vector<std::string>& lines, unsigned seed) {
  std::mt19937 rnd(seed);
  std::vector<std::string> out = lines;
  const int edits = 3 + int(rnd() % 25);
  // The empty check protects the modulo by out.size() below, since deletions can use up a short
  // input.
  for (int e = 0; e < edits && !out.empty(); ++e) {
    const size_t at = rnd() % out.size();
    switch (rnd() % 4) {
      // Removes one to four lines, cut off at the end: at 8 of 10 lines, a draw of four removes
      // two.
      case 0: out.erase(out.begin() + ptrdiff_t(at), out.begin() + ptrdiff_t(std::min(out.size(), at + 1 + rnd() % 4))); break;
      case 1: out.insert(out.begin() + ptrdiff_t(at), "inserted " + std::to_string(rnd() % 1000)); break;
      case 2: out.insert(out.begin() + ptrdiff_t(at), lines[rnd() % lines.size()]); break;
      default: {
        const size_t n = std::min<size_t>(1 + rnd() % 6, out.size() - at);
        std::vector<std::string> moved(out.begin() + ptrdiff_t(at), out.begin() + ptrdiff_t(at + n));
        out.erase(out.begin() + ptrdiff_t(at), out.begin() + ptrdiff_t(at + n));
        // The move may have taken every line out, so the size is checked again before the modulo.
        const size_t to = out.empty() ? 0 : rnd() % out.size();
        out.insert(out.begin() + ptrdiff_t(to), moved.begin(), moved.end());
      }
    }
  }
  std::string t;
  for (const std::string& l : out) t += l + "\n";
  return t;
}

// Lines that `diff --minimal` removes and adds.
bool MinimalDiffCounts(const std::string& a, const std::string& b, int64_t* removed, int64_t* added) {
  FILE* p = popen(("diff --minimal '" + a + "' '" + b + "'").c_str(), "r");
  if (!p) return false;
  char buf[65536];
  *removed = *added = 0;
  while (fgets(buf, sizeof buf, p)) {
    // In normal format, removed lines start with < and added ones with >; the change headers start
    // with a digit and the separators with a dash.
    if (buf[0] == '<') ++*removed;
    if (buf[0] == '>') ++*added;
  }
  // diff exits with 1 when the files differ, so the exit status is no sign of failure here; only
  // -1 from pclose is.
  return pclose(p) != -1;
}

TEST(LineDiff, RemovesAndAddsAsFewLinesAsDiffMinimal) {
  const std::string dir = QuorvexTest::TestDir();
  int compared = 0;
  for (const char* file : {"/src/search/diff/line_diff.cpp", "/src/core/document/background/worker_events.cpp", "/CMakeLists.txt"}) {
    std::ifstream in(std::string(QUORVEX_SOURCE_DIR) + file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_FALSE(lines.empty()) << file;
    std::string original;
    // Each line gets an LF, as in Mutate, so a missing final break in the source file cannot show
    // up as a difference.
    for (const std::string& l : lines) original += l + "\n";
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(std::string(file) + " seed " + std::to_string(seed));
      const std::string changed = Mutate(lines, seed);
      QuorvexTest::WriteBytes(dir + "/a.txt", original);
      QuorvexTest::WriteBytes(dir + "/b.txt", changed);
      int64_t removed = 0, added = 0;
      ASSERT_TRUE(MinimalDiffCounts(dir + "/a.txt", dir + "/b.txt", &removed, &added));
      const DiffRun r = Diff(original, changed);
      ExpectValidScript(original, changed, r);
      // Only the totals are compared, because several scripts of the same smallest size can exist
      // with their blocks in different places.
      EXPECT_EQ(r.outcome.removed, removed);
      EXPECT_EQ(r.outcome.added, added);
      EXPECT_EQ(r.outcome.exact, 1);
      ++compared;
    }
  }
  EXPECT_EQ(compared, 36);
}

TEST(LineDiff, LargeScriptsAndSmallWindowsStayValid) {
  // Every 53rd line replaced: far more than the exact bound, found by the resync search.
  std::string a, b;
  for (int i = 0; i < 300000; ++i) {
    a += "line " + std::to_string(i) + "\n";
    b += (i % 53 == 0 ? "changed " : "line ") + std::to_string(i) + "\n";
  }
  const DiffRun big = Diff(a, b);
  ExpectValidScript(a, b, big);
  EXPECT_EQ(big.outcome.exact, 0);
  // Rounds up: i = 0, 53, ... 299980 makes 5661 changed lines, each a block of its own because 52
  // equal lines separate it from the next.
  EXPECT_EQ(big.outcome.blocks, (300000 + 52) / 53);
  EXPECT_EQ(big.outcome.removed, big.outcome.blocks);

  // An insertion longer than the look-ahead window and files with nothing in common.
  LineDiff::Limits tight;
  // The 100 inserted lines below exceed this window of 16, and their number exceeds the 4 exact
  // edits, so the walk needs its fallback. Only validity is asked of that script, not minimal
  // size.
  tight.maxWindow = 16;
  tight.exactEdits = 4;
  const std::string inserted = Numbered(40) + "\n" + Numbered(100, "new") + "\n" + Numbered(40, "tail");
  ExpectValidScript(Numbered(40) + "\n" + Numbered(40, "tail"), inserted, Diff(Numbered(40) + "\n" + Numbered(40, "tail"), inserted, tight));
  const DiffRun apart = Diff(Numbered(500, "x"), Numbered(300, "y"), tight);
  ExpectValidScript(Numbered(500, "x"), Numbered(300, "y"), apart);
  EXPECT_EQ(apart.outcome.blocks, 1);  // touching windows merge into one block
  EXPECT_EQ(apart.changes, "1,500c1,300");
}

TEST(LineDiff, HostileBytesStayBounded) {
  // One 32 MiB line without a break, one byte apart at its end; a million empty lines against
  // one more; a text of lone CRs against LFs.
  std::string huge(32 << 20, 'q'), huge2 = huge;
  huge2.back() = 'r';
  EXPECT_EQ(Diff(huge, huge2).changes, "1c1");
  const std::string empties(1000000, '\n');
  const DiffRun e = Diff(empties, empties + "\n");
  EXPECT_EQ(e.changes, "1000001a1000002");
  EXPECT_EQ(Diff(std::string(1000, '\r'), std::string(1000, '\n')).changes, "");
}

TEST(LineDiff, TheSinkStopsTheWalk) {
  Collect sink;
  sink.stopAfterPolls = 3;
  // The two texts share no line, so the walk cannot finish by matching equal lines. It has to poll
  // a fourth time for the sink to stop it.
  const std::string a = Numbered(1000), b = Numbered(1000, "x");
  const LineDiff::Outcome o =
      LineDiff::Walk(LineDiff::Text{reinterpret_cast<const unsigned char*>(a.data()), int64_t(a.size())},
                     LineDiff::Text{reinterpret_cast<const unsigned char*>(b.data()), int64_t(b.size())}, sink);
  // A stopped walk reports status 0, where a finished one reports 1.
  EXPECT_EQ(o.status, 0);
}

}  // namespace
