// The piece-table fuzz mode; see piece_table_fuzz.h.
#include "selfcheck/core/piece_table_fuzz.h"

#include <ctime>
#include <vector>

#include "cli/cli_process.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "selfcheck/common/check_random.h"
#include "selfcheck/common/check_text.h"
#include "selfcheck/core/core_check_helpers.h"

namespace {

// Runs random edits on a piece table and on a plain string in parallel and stops at the first step
// where they differ. RunPieceTableFuzz passes the same unclamped positions and lengths to the
// document that it then clamps for the string, so the document's own clamping is tested too.
// FuzzRecord entries on two stacks let the string follow undo and redo. The helpers draw from the
// one generator seeded at the start, so changing the number or order of draws changes what a seed
// produces.
struct FuzzRecord {
  int64_t kind;  // 1 insert, 2 delete
  int64_t pos;
  // For a delete this is the removed text, which undo needs to put back; for an insert it is the
  // text added.
  std::u16string text;
};

using CheckText::N;

}  // namespace

std::u16string CodePointToUtf16(int64_t cp) {
  if (cp < 0) cp = 0;
  // Surrogate values pass through as a single unit, which is how FuzzRandomText gets unpaired
  // surrogates.
  if (cp <= 0xFFFF) return std::u16string(1, char16_t(cp));
  if (cp > 0x10FFFF) cp = 0x10FFFF;
  // Splits the value into two ten-bit halves: 0x20000 gives v = 0x10000, hence the pair 0xD840,
  // 0xDC00.
  const int64_t v = cp - 0x10000;
  return {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
}

// Picks a valid position in 70 of 100 draws, a negative one in 15 and one past the end in 15. For
// n = 100, k is 33, so the outside ranges are -34 to -1 and 101 to 134.
int64_t FuzzPickPosition(int64_t n) {
  if (n < 0) n = 0;
  const int64_t r = CheckRandomRange(0, 99);
  if (r < 70) return n > 0 ? CheckRandomRange(0, n) : 0;
  const int64_t k = std::max<int64_t>(n / 4, 1) + 8;
  if (r < 85) return -1 - CheckRandomRange(0, k);
  return n + 1 + CheckRandomRange(0, k);
}

int64_t FuzzPickDeleteLength(int64_t n) {
  const int64_t r = CheckRandomRange(0, 99);
  // A fifth of the lengths exceed the whole text, so the delete has to be cut at the end wherever
  // it starts.
  if (r >= 80) return std::max<int64_t>(n, 0) + CheckRandomRange(1, 64);
  return CheckRandomRange(1, 32);
}

std::u16string FuzzRandomText(int64_t m) {
  if (m < 1) m = 1;
  std::u16string s;
  // Counts code points, not units: with m = 8 the result can reach 16 units when all of them need
  // surrogate pairs.
  for (int64_t count = CheckRandomRange(1, m); count > 0; --count) {
    const int64_t r = CheckRandomRange(0, 99);
    int64_t cp;
    if (r < 35) {
      cp = CheckRandomRange(32, 126);
    } else if (r < 50) {
      static const int64_t controls[] = {1, 9, 10, 13};
      // The fifth outcome, k = 4, takes any control from 1 to 31 instead of one from the table.
      const int64_t k = CheckRandomRange(0, 4);
      cp = k < 4 ? controls[k] : CheckRandomRange(1, 31);
    } else if (r < 65) {
      cp = CheckRandomRange(0xD800, 0xDFFF);
    } else if (r < 85) {
      cp = CheckRandomRange(0x20000, 0x10FFFF);
    } else {
      cp = CheckRandomRange(0, 1) == 0 ? CheckRandomRange(0x80, 0xD7FF) : CheckRandomRange(0xE000, 0xFFFD);
    }
    s += CodePointToUtf16(cp);
  }
  return s.empty() ? std::u16string(u"x") : s;
}

int64_t RunPieceTableFuzz(int64_t seed, int64_t iterations, std::string* details) {
  namespace DC = Document_Core;
  if (iterations < 1) iterations = 1;
  int64_t effective = seed;
  // Seed 0 asks for a seed from the clock. It is made positive and written to the report, so
  // passing that number back repeats the run.
  if (effective == 0) {
    effective = int64_t(std::time(nullptr)) ^ ProgramMilliseconds();
    if (effective < 0) effective = -effective;
    if (effective == 0) effective = 1;
  }
  CheckRandomSeed(uint64_t(effective));
  std::string report = "mode=fuzz-piece-table\r\nseed=" + N(effective) + "\r\niterations=" + N(iterations) + "\r\n";
  std::string failures, operation;
  int64_t allPassed = 1, failedStep = 0, step = 0;

  DC::PieceTable doc;
  DC::Reset(doc);
  std::u16string model;
  std::vector<FuzzRecord> undo, redo;
  const auto fail = [&](const std::string& line) {
    allPassed = 0;
    failures += line + "\r\n";
    failedStep = step;
  };
  const auto revert = [&](const FuzzRecord& r, bool forward) {
    // Undoing a delete and redoing an insert both put text in; the other two combinations take it
    // out. A delete has kind 2, so with forward false the comparison is false == false, which
    // means insert.
    const bool insert = (r.kind == 1) == forward;
    if (insert) model.insert(size_t(r.pos), r.text);
    else model.erase(size_t(r.pos), r.text.size());
  };

  for (step = 1; step <= iterations; ++step) {
    const int64_t r = CheckRandomRange(0, 99);
    const int64_t m = int64_t(model.size());
    if (r < 45) {
      const int64_t pos = FuzzPickPosition(m);
      const std::u16string text = FuzzRandomText(8);
      operation = "op=Insert pos=" + N(pos) + " units=" + N(int64_t(text.size()));
      // The string side records one undo step per edit, so the document must not join neighbouring
      // inserts into one step.
      DC::BreakTypingRun(doc);
      DC::InsertText(doc, pos, text);
      const int64_t p = ClampPosToLength(pos, m);
      if (!text.empty()) {
        model.insert(size_t(p), text);
        // A new edit makes the undone steps unreachable, so redo is emptied as the document is
        // expected to do.
        redo.clear();
        undo.push_back({1, p, text});
      }
    } else if (r < 75) {
      const int64_t pos = FuzzPickPosition(m);
      const int64_t len = FuzzPickDeleteLength(m);
      operation = "op=Delete pos=" + N(pos) + " len=" + N(len);
      DC::BreakTypingRun(doc);
      DC::DeleteRange(doc, pos, len);
      const int64_t p = ClampPosToLength(pos, m);
      int64_t n = len < 0 ? 0 : len;
      // Only the end is cut, so a negative start does not shorten the length: pos -5 with len 10
      // removes units 0 to 9. With m = 100, p = 95 and len 20, n becomes 5.
      if (p + n > m) n = m - p;
      // A delete at the very end removes nothing. It adds no undo step and leaves redo alone, and
      // the next undo or redo shows whether the document did the same.
      if (n > 0) {
        undo.push_back({2, p, model.substr(size_t(p), size_t(n))});
        model.erase(size_t(p), size_t(n));
        redo.clear();
      }
    } else if (r < 88) {
      operation = "op=Undo";
      // The two results are compared before the string changes, so a missing or surplus step is
      // reported as such and not as a text difference.
      const int64_t expected = undo.empty() ? 0 : 1, actual = DC::Undo(doc) ? 1 : 0;
      if (expected != actual) {
        fail("undo_result_mismatch expected=" + N(expected) + " actual=" + N(actual));
        break;
      }
      if (expected) {
        revert(undo.back(), false);
        redo.push_back(std::move(undo.back()));
        undo.pop_back();
      }
    } else {
      operation = "op=Redo";
      const int64_t expected = redo.empty() ? 0 : 1, actual = DC::Redo(doc) ? 1 : 0;
      if (expected != actual) {
        fail("redo_result_mismatch expected=" + N(expected) + " actual=" + N(actual));
        break;
      }
      if (expected) {
        revert(redo.back(), true);
        undo.push_back(std::move(redo.back()));
        redo.pop_back();
      }
    }
    // Lengths are compared before the contents, so a failure names the simplest difference found.
    const int64_t d = DC::GetLength(doc), M = int64_t(model.size());
    if (d != M) {
      fail("length_mismatch doc=" + N(d) + " model=" + N(M));
      break;
    }
    const std::u16string t = DC::GetText(doc, 0, d);
    const int64_t g = int64_t(t.size());
    if (g != d) {
      fail("get_text_length_mismatch get_text_len=" + N(g) + " doc_len=" + N(d));
      break;
    }
    if (t != model) {
      fail("text_mismatch doc_units=" + N(g) + " model_units=" + N(M));
      break;
    }
  }
  // A completed loop leaves step one too high, such as 1001 after 1000 iterations. After a break
  // it is the failing step and stays as it is.
  if (step > iterations) step = iterations;
  DC::Free(doc);
  report += "operations_executed=" + N(step) + "\r\n";
  if (allPassed) {
    report += "status=PASS\r\n";
  } else {
    report += "status=FAIL\r\n";
    if (failedStep > 0) report += "failed_step=" + N(failedStep) + "\r\n";
    if (!operation.empty()) report += "failed_operation=" + operation + "\r\n";
    if (!failures.empty()) report += "details:\r\n" + failures;
  }
  if (details) *details = report;
  return allPassed;
}

int64_t RunPieceTableFuzzMode(const ModeRunArgs& args, std::string* detail) {
  return RunPieceTableFuzz(args.pieceSeed, args.pieceIterations, detail);
}
