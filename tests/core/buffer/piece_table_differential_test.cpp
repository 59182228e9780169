// Random edits, undos and redos against a plain model: text and line starts must always agree.
//
// The model is a UTF-16 string with one "breaks a line" flag per unit (LF, or a lone CR of the
// mapped file) and its own undo and redo stacks. Runs are seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <random>

#include "core/buffer/buffer_io.h"
#include "core/buffer/undo/undo_history.h"
#include "tests/core/buffer/text_store_check.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;
using TextStoreTest::Consistent;

// One splice, with what is needed to run it both ways. The removed units carry their break flags,
// because a lone CR breaks a line only if it came from the mapped file, and the text alone cannot
// tell. Inserted text needs no flags: in it only LF breaks.
struct Rec {
  int64_t pos = 0;
  std::u16string removed;
  std::vector<uint8_t> removedBreaks;
  std::u16string inserted;
};
using Step = std::vector<Rec>;

// breaks runs parallel to text, one flag per unit, so every change to the text has to go through
// Splice. An entry of undo or redo is a whole step, which holds several records when edits were
// grouped.
struct Model {
  std::u16string text;
  std::vector<uint8_t> breaks;
  std::vector<Step> undo, redo;

  std::vector<int64_t> Starts() const {
    std::vector<int64_t> s{0};
    for (size_t i = 0; i < breaks.size(); ++i)
      if (breaks[i]) s.push_back(int64_t(i) + 1);
    return s;
  }
  // With insBreaks null, the new units break at LF only, the rule for edits. Undo passes the saved
  // flags instead: putting the CR back into "AB" must give starts {0, 2} for "A\rB", where the LF
  // rule would give {0}.
  void Splice(int64_t pos, int64_t cut, const std::u16string& ins, const std::vector<uint8_t>* insBreaks) {
    text.replace(size_t(pos), size_t(cut), ins);
    breaks.erase(breaks.begin() + pos, breaks.begin() + pos + cut);
    std::vector<uint8_t> b(ins.size());
    for (size_t i = 0; i < ins.size(); ++i) b[i] = insBreaks ? (*insBreaks)[i] : ins[i] == u'\n';
    breaks.insert(breaks.begin() + pos, b.begin(), b.end());
  }
  // An edit as the table clamps it; records it into `into` (a step being built). False: no-op.
  bool Edit(int64_t pos, int64_t len, const std::u16string& ins, Step& into) {
    const int64_t n = int64_t(text.size());
    // A negative pos moves to 0 without shortening len: in a text of ten units, pos -5 with len 3
    // removes units 0 to 2.
    pos = std::clamp<int64_t>(pos, 0, n);
    len = std::clamp<int64_t>(len, 0, n - pos);
    Rec r;
    r.pos = pos;
    r.removed = text.substr(size_t(pos), size_t(len));
    // Covers an edit that neither removes nor inserts as well as a replacement by the same text.
    // It returns before redo is cleared, so a no-op leaves the redo history alone.
    if (r.removed == ins) return false;
    r.removedBreaks.assign(breaks.begin() + pos, breaks.begin() + pos + len);
    r.inserted = ins;
    Splice(pos, len, ins, nullptr);
    into.push_back(std::move(r));
    redo.clear();
    return true;
  }
  bool Undo() {
    if (undo.empty()) return false;
    Step s = std::move(undo.back());
    undo.pop_back();
    // Backwards, because each record's pos counts in the text as the records before it left it.
    for (auto r = s.rbegin(); r != s.rend(); ++r) Splice(r->pos, int64_t(r->inserted.size()), r->removed, &r->removedBreaks);
    redo.push_back(std::move(s));
    return true;
  }
  bool Redo() {
    if (redo.empty()) return false;
    Step s = std::move(redo.back());
    redo.pop_back();
    // Forwards, in the order the edits were made; the null flags apply the LF rule again, just as
    // Edit did.
    for (const Rec& r : s) Splice(r.pos, int64_t(r.removed.size()), r.inserted, nullptr);
    undo.push_back(std::move(s));
    return true;
  }
};

struct Fuzzer {
  std::mt19937_64 rng;
  explicit Fuzzer(uint64_t seed) : rng(seed) {}
  int64_t Uniform(int64_t a, int64_t b) { return std::uniform_int_distribution<int64_t>(a, b)(rng); }

  std::u16string Text(int64_t maxUnits) {
    // The lone surrogate halves let separate edits build a pair, split one or leave a half
    // standing. CR and LF also come singly, so a CR LF can arise from two edits.
    static const char16_t* const pieces[] = {u"a", u"b", u"\n", u"\r", u"\r\n", u"\u00E9", u"\u65E5", u"\U0001F600",
                                             u"\xD83D", u"\xDE00", std::u16string(1, u'\0').c_str(), u"xyz"};
    std::u16string s;
    // The length is a minimum: the last fragment can carry the text up to two units past n, as
    // "xyz" is three units long.
    const int64_t n = Uniform(1, maxUnits);
    while (int64_t(s.size()) < n) {
      const size_t k = size_t(Uniform(0, 11));
      // A NUL is pushed as a unit, since += on a C string stops at the NUL and would add nothing.
      if (k == 10) s.push_back(u'\0');
      else s += pieces[k];
    }
    return s;
  }
  // Bytes of a file: mixed line endings, multi-byte and 4-byte text, ill-formed bytes, NULs.
  std::string FileBytes(int64_t approxBytes) {
    static const char* const pieces[] = {"line", "\n", "\r\n", "\r", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80",
                                         "\xFF", "\x80", "\xE6\x97", "\xF0\x9F", "wide text "};
    std::string s;
    // About one file in four starts with a byte-order mark, which moves the text's start away from
    // byte 0.
    if (Uniform(0, 3) == 0) s = "\xEF\xBB\xBF";
    while (int64_t(s.size()) < approxBytes) {
      const size_t k = size_t(Uniform(0, 12));
      if (k == 12) s.push_back('\0');
      else s += pieces[k];
    }
    return s;
  }
  // One position in five lies outside the text, up to ten units before or after it, to try the
  // clamping. The end itself, n, counts as inside.
  int64_t Pos(int64_t n) {
    const int64_t r = Uniform(0, 99);
    if (r < 80) return Uniform(0, n);
    return r < 90 ? -Uniform(1, 10) : n + Uniform(1, 10);
  }
};

void RandomEdit(Fuzzer& f, PieceTable& pt, Model& m, Step& step) {
  const int64_t n = GetLength(pt);
  const int64_t op = f.Uniform(0, 2);
  const int64_t pos = f.Pos(n);
  // The model keeps every ungrouped edit as a step of its own, so the table must not join
  // neighbouring insertions into one undo step.
  BreakTypingRun(pt);
  if (op == 0) {
    const std::u16string t = f.Text(6);
    InsertText(pt, pos, t);
    m.Edit(pos, 0, t, step);
  } else if (op == 1) {
    const int64_t len = f.Uniform(-2, 40);
    DeleteRange(pt, pos, len);
    // Skips deletions that remove nothing: a length of 0 or less, or a position at or past the
    // end.
    if (len > 0 && std::clamp<int64_t>(pos, 0, n) < n) m.Edit(pos, len, u"", step);
  } else {
    // A negative length counts as 0 and turns the replacement into an insertion; one time in five
    // the new text is empty, which makes it a deletion.
    const int64_t len = f.Uniform(-2, 30);
    const std::u16string t = f.Uniform(0, 4) ? f.Text(5) : std::u16string();
    ReplaceRange(pt, pos, len, t);
    m.Edit(pos, len, t, step);
  }
}

// Out of 100 draws about 55 are single edits, 15 undos, 12 redos, 10 groups, 2 compactions and 6
// reads. The asserts end only this function, so callers check HasFatalFailure before going on.
void RunSteps(PieceTable& pt, Model& m, uint64_t seed, int steps) {
  Fuzzer f(seed);
  for (int i = 1; i <= steps; ++i) {
    const int64_t r = f.Uniform(0, 99);
    std::string what;
    if (r < 55) {
      Step step;
      RandomEdit(f, pt, m, step);
      // A no-op edit leaves the step empty. Pushing it would give the model an undo step the table
      // does not have, and the next undo would differ.
      if (!step.empty()) m.undo.push_back(std::move(step));
      what = "edit";
    } else if (r < 70) {
      // The return values must agree too: 0 from the table exactly when the model has nothing left
      // to undo.
      ASSERT_EQ(Undo(pt), m.Undo() ? 1 : 0) << "step " << i;
      what = "undo";
    } else if (r < 82) {
      ASSERT_EQ(Redo(pt), m.Redo() ? 1 : 0) << "step " << i;
      what = "redo";
    } else if (r < 92) {
      BeginUndoGroup(pt);
      Step step;
      // One to four edits share a single step, so one undo must take them all back.
      for (int64_t k = f.Uniform(1, 4); k > 0; --k) RandomEdit(f, pt, m, step);
      EndUndoGroup(pt);
      if (!step.empty()) m.undo.push_back(std::move(step));
      what = "group";
    } else if (r < 94) {
      // The model does nothing here: compaction may change neither text nor line starts, and later
      // undos and redos must still match the model's untouched stacks.
      Compact(pt);
      what = "compact";
    } else {
      // Reads of random ranges and lines.
      const int64_t n = GetLength(pt);
      // The range may run past the end; substr cuts it short there, and GetText has to do the
      // same.
      const int64_t p = f.Uniform(0, n), len = f.Uniform(0, 50);
      ASSERT_EQ(GetText(pt, p, len), m.text.substr(size_t(p), size_t(len))) << "step " << i;
      const auto starts = m.Starts();
      const int64_t line = f.Uniform(0, int64_t(starts.size()) - 1);
      ASSERT_EQ(LineFromPos(pt, p), int64_t(std::upper_bound(starts.begin(), starts.end(), p) - starts.begin()) - 1);
      ASSERT_EQ(GetLineStart(pt, line), starts[size_t(line)]);
      what = "read";
    }
    ASSERT_TRUE(Consistent(pt, m.text, m.Starts())) << "seed " << seed << " step " << i << " (" << what << ")";
  }
}

// What saving the model's text as UTF-8 and reading it back gives (lone surrogates become U+FFFD).
std::u16string RoundTrip(const std::u16string& t) { return Utf8ToUtf16(Utf16ToUtf8(t)); }

void SaveAndReopen(PieceTable& pt, const Model& m) {
  const std::string path = QuorvexTest::TempDir() + "/differential_saved.txt";
  ASSERT_EQ(SaveToFile(pt, path), 1) << G_TextStoreLastError;
  EXPECT_EQ(Utf8ToUtf16(TextStoreTest::ReadFile(path)), RoundTrip(m.text));
  PieceTable again;
  ASSERT_EQ(InitFromMappedFile(again, path), 1);
  // Only the text is compared, not the lines: a lone CR that was typed breaks no line in the
  // edited table but does once the file is mapped afresh.
  EXPECT_EQ(GetText(again, 0, GetLength(again)), RoundTrip(m.text));
}

// Small blocks for odd seeds, so edits cross and merge blocks of the line index and the pieces.
struct LineBlocks {
  explicit LineBlocks(uint64_t seed) : savedLines(G_LineBlockSize), savedPieces(G_PieceBlockSize) {
    G_LineBlockSize = seed % 2 ? 3 : 1024;
    G_PieceBlockSize = seed % 2 ? 2 : 256;
  }
  // Runs on the early return after a fatal failure too, so small blocks do not leak into other
  // tests.
  ~LineBlocks() {
    G_LineBlockSize = savedLines;
    G_PieceBlockSize = savedPieces;
  }
  size_t savedLines, savedPieces;
};

TEST(PieceTableDifferential, InMemoryOriginals) {
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    // Declared before the table and so destroyed after it, which keeps the block sizes fixed for
    // the table's whole life.
    LineBlocks blocks(seed);
    Fuzzer f(seed * 7919);
    PieceTable pt;
    Model m;
    m.text = f.Uniform(0, 1) ? f.Text(300) : std::u16string();
    SetText(pt, m.text, "", 1);
    // Only LF is flagged: in a text set from memory a CR breaks no line, unlike in a mapped file.
    for (char16_t c : m.text) m.breaks.push_back(c == u'\n');
    RunSteps(pt, m, seed, 2500);
    if (HasFatalFailure()) return;
    SaveAndReopen(pt, m);
  }
}

TEST(PieceTableDifferential, MappedOriginals) {
  for (uint64_t seed : {11u, 12u, 13u, 14u}) {
    LineBlocks blocks(seed);
    Fuzzer f(seed);
    // Seed 11 asks for no bytes, so its file is empty or a byte-order mark alone and all its text
    // comes from edits.
    std::string bytes = f.FileBytes(seed == 11 ? 0 : 14000);
    const std::string path = QuorvexTest::TempDir() + "/differential_" + std::to_string(seed) + ".txt";
    TextStoreTest::WriteFile(path, bytes);
    PieceTable pt;
    ASSERT_EQ(InitFromMappedFile(pt, path), 1);
    Model m;
    const std::string_view body = std::string_view(bytes).substr(size_t(pt.textStart));
    m.text = Utf8ToUtf16(body);
    // A CR with an LF behind it gets no flag, as the LF carries the break; otherwise "\r\n" would
    // count as two.
    for (size_t i = 0; i < m.text.size(); ++i)
      m.breaks.push_back(m.text[i] == u'\n' || (m.text[i] == u'\r' && (i + 1 >= m.text.size() || m.text[i + 1] != u'\n')));
    // Checked before the first edit, so a wrong scan of the file is not taken for a fault in
    // editing.
    ASSERT_TRUE(Consistent(pt, m.text, m.Starts()));
    RunSteps(pt, m, seed, 3000);
    if (HasFatalFailure()) return;
    SaveAndReopen(pt, m);
  }
}

}  // namespace
