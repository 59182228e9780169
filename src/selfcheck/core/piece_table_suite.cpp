// The piece-table self-check; see piece_table_suite.h.
#include "selfcheck/core/piece_table_suite.h"

#include <cstdio>
#include <memory>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/cli_process.h"
#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "platform/os/folders.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/common/check_text.h"
#include "selfcheck/core/check_text_builders.h"
#include "selfcheck/core/editing_session_cases.h"
#include "selfcheck/core/line_starts_checks.h"
#include "selfcheck/view/scrolled_viewport_check.h"

namespace {

namespace DC = Document_Core;

using CheckText::N;
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }
std::u16string W(const char* s) { return Utf8ToUtf16(s); }
// Reads the whole text back through GetText, so the comparisons below see what the piece table
// assembles from its pieces and not a copy kept by the test.
std::u16string All(const DC::PieceTable& pt) { return DC::GetText(pt, 0, DC::GetLength(pt)); }

// Collects the results of one run. ReportTestResult gets pointers to all three fields, so a case
// only has to call Report. The status line and the failure details are joined to the report once,
// at the end of RunPieceTableTests.
struct Suite {
  std::string report = "mode=test-piece-table\r\n";
  std::string failures;
  int64_t allPassed = 1;
  void Report(const char* name, bool passed, const std::string& detail) {
    ReportTestResult(name, passed ? 1 : 0, detail, &allPassed, &report, &failures);
  }
  void NotBuilt(const char* name) { Report(name, false, "not built"); }
};

// Cases 1 to 5: inserts into an empty document, and undo after a large paste.
void InsertCases(Suite& s, DC::PieceTable& main) {
  // One table row is a list of inserts applied in order to an emptied document, and the text they
  // must leave. In insert_piece_boundary "abcd" becomes "abXcd", and the second insert at 2 then
  // falls on the join between "ab" and "X", so Y must land before X: "abYXcd".
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, const char*>> inserts;  // position -1: the document's end
    const char* expected;
  } cases[] = {
      {"insert_pos_0", {{0, "bc"}, {0, "a"}}, "abc"},
      {"insert_pos_end", {{0, "ab"}, {-1, "c"}}, "abc"},
      {"insert_empty_doc", {{0, "xyz"}}, "xyz"},
      {"insert_piece_boundary", {{0, "abcd"}, {2, "X"}, {2, "Y"}}, "abYXcd"},
  };
  for (const Case& c : cases) {
    DC::Reset(main);
    // The end position is resolved at each insert and not up front, so -1 takes in the text of the
    // earlier inserts: in insert_pos_end it is 2 when "c" goes in.
    for (const auto& [pos, text] : c.inserts) DC::InsertText(main, pos < 0 ? DC::GetLength(main) : pos, W(text));
    const bool ok = TextsEqualUtf8(All(main), W(c.expected)) != 0;
    s.Report(c.name, ok, ok ? "" : std::string("expected='") + c.expected + "', actual='" + U8(All(main)) + "'");
    DC::Free(main);
    DC::Reset(main);
  }
  DC::Reset(main);
  DC::InsertText(main, 0, u"header\ntail");
  // Taken after the first insert and before the paste, because the undos below should stop here
  // and leave the first insert standing.
  const std::u16string snapshot = All(main);
  // Position 6 is the gap between "header" and its line feed, so the paste splits existing text.
  // The five replacements that follow touch offsets 0 to 4, ahead of the paste, and swap one unit
  // for one, so no offset shifts.
  DC::InsertText(main, 6, MakeHexPatternText(102400));
  const char16_t* letters[] = {u"H", u"E", u"A", u"D", u"R"};
  for (int i = 0; i < 5; ++i) DC::ReplaceRange(main, i, 1, letters[i]);
  std::string detail;
  // Six steps are one for each of the five replacements and one for the paste. This holds only
  // while each edit is an undo step of its own: if neighbouring replacements were merged, six
  // undos would also take back the first insert and the snapshot comparison would fail.
  for (int step = 1; step <= 6 && detail.empty(); ++step)
    if (!DC::Undo(main)) detail = "undo stopped early at step " + N(step);
  if (detail.empty() && !TextsEqualUtf8(All(main), snapshot)) detail = "snapshot mismatch after 6x undo";
  s.Report("undo_after_large_paste", detail.empty(), detail);
  DC::Free(main);
}

// Cases 15 to 18 on the mixed line-ending fixture.
void MixedEolCases(Suite& s, DC::PieceTable& main, DC::PieceTable& second, bool fixtureOk, const std::string& fixture,
                   const std::string& saved) {
  // Offsets used by the checks below: A 0, CR LF 1 and 2, B 3, LF 4, C 5, CR 6, D 7, CR LF 8 and
  // 9, E 10.
  const std::u16string expected = W("A\r\nB\nC\rD\r\nE");
  // Each block maps the fixture afresh, so the replacement made in the last block cannot affect
  // another one. Each block also calls Free after a failed open, so Free has to cope with a table
  // whose mapping did not succeed.
  const auto open = [&](std::string& detail) {
    DC::Reset(main);
    if (DC::InitFromMappedFile(main, fixture)) return true;
    detail = "InitFromMappedFile failed";
    return false;
  };
  {
    std::string d;
    if (!fixtureOk) d = "mixed fixture create/write failed";
    else if (open(d)) {
      // A lone CR must end a line just as LF and CR LF do, which gives five lines. The line texts
      // are expected without their break characters.
      const char* lines[] = {"A", "B", "C", "D", "E"};
      if (!TextsEqualUtf8(All(main), expected)) d = "text read mismatch for mixed EOL fixture";
      else if (DC::GetLineCount(main) != 5) d = "expected line_count=5, actual=" + N(DC::GetLineCount(main));
      else
        for (int i = 0; i < 5 && d.empty(); ++i)
          if (DC::GetLineText(main, i) != W(lines[i])) d = "line[" + N(i) + "] mismatch";
    }
    DC::Free(main);
    s.Report("mixed_eol_line_index", d.empty(), d);
  }
  {
    std::string d;
    if (!fixtureOk) d = "mixed fixture unavailable";
    else if (open(d)) {
      const int64_t count = DC::GetLineCount(main);
      // With fewer than two lines the loop would run no step and the case would pass without
      // testing anything.
      if (count < 2) d = "line_count too small for caret transition checks";
      for (int64_t i = 0; i + 1 < count && d.empty(); ++i) {
        const int64_t end = DC::LineColToPos(main, i, int64_t(DC::GetLineText(main, i).size()));
        const int64_t next = DC::LineColToPos(main, i + 1, 0);
        if (next - end <= 0) d = "line break width <= 0 at line " + N(i);
        else if (DC::LineFromPos(main, next) != i + 1 || DC::ColumnFromPos(main, next) != 0)
          d = "line/col transition mismatch at line " + N(i);
      }
    }
    DC::Free(main);
    s.Report("mixed_eol_caret_transition", d.empty(), d);
  }
  {
    std::string d;
    // Removes a file left under this name, so that the reopen below can only read what this save
    // wrote.
    unlink(saved.c_str());
    if (!fixtureOk) d = "mixed fixture unavailable";
    else if (open(d)) {
      if (!DC::SaveToFile(main, saved)) d = "SaveToFile failed";
      else {
        // The saved copy is opened in a second table while the first still holds the fixture.
        // Comparing the reopened text with the expected one shows whether saving turned any of the
        // three kinds of break into another.
        DC::Reset(second);
        if (!DC::InitFromMappedFile(second, saved)) d = "saved file reopen failed";
        else if (!TextsEqualUtf8(All(second), expected)) d = "saved file EOL content mismatch";
        DC::Free(second);
      }
    }
    DC::Free(main);
    s.Report("mixed_eol_save_preserve", d.empty(), d);
  }
  {
    std::string d;
    if (!fixtureOk) d = "mixed fixture unavailable";
    else if (open(d)) {
      const struct {
        const char16_t* needle;
        int64_t at;
        const char* failure;
      } finds[] = {{u"A\r\nB", 0, "FindNextEx failed for CRLF boundary"},
                   {u"B\nC", 3, "FindNextEx failed for LF boundary"},
                   {u"C\rD", 5, "FindNextEx failed for CR boundary"}};
      // Each needle spans one kind of line break, and the position found must be the exact offset.
      // Once a search has failed, d is no longer empty and the remaining searches are skipped, so
      // the first failure is the one reported.
      for (const auto& f : finds) {
        int64_t pos = -1, len = 0;
        if (d.empty() && (!DC::FindNextEx(&main, f.needle, 0, 0, 1, 0, &pos, &len) || pos != f.at)) d = f.failure;
      }
      int64_t count = 0;
      if (d.empty()) {
        // Replaces across the lone CR. The count must be exactly 1 and the whole text is compared,
        // so a changed break elsewhere in the document would show too.
        if (!DC::ReplaceAllEx(&main, u"C\rD", u"C\rZ", 0, 0, DC::GetLength(main), &count))
          d = "ReplaceAllEx failed across CR boundary";
        else if (count != 1) d = "ReplaceAllEx count mismatch (" + N(count) + ")";
        else if (!TextsEqualUtf8(All(main), W("A\r\nB\nC\rZ\r\nE"))) d = "ReplaceAllEx text mismatch";
      }
    }
    DC::Free(main);
    s.Report("mixed_eol_find_replace", d.empty(), d);
  }
}

// Case 19: finds near the end of a long document cost no more than finds near its start.
void CachedSearchCase(Suite& s, DC::PieceTable& search) {
  DC::Reset(search);
  std::u16string block;
  for (int i = 0; i < 1000; ++i) block += u"prefix line data [NEEDLE] postfix text for searching\n";
  for (int i = 0; i < 30; ++i) DC::InsertText(search, DC::GetLength(search), block);
  // Times 100 successive finds starting at the given position and answers the milliseconds.
  const auto pass = [&](int64_t from) {
    const int64_t t0 = ProgramMilliseconds();
    for (int k = 0; k < 100; ++k) {
      int64_t pos = 0, len = 0;
      if (!DC::FindNextEx(&search, u"NEEDLE", 0, from, 1, 0, &pos, &len)) break;
      // Moves past the six units of the match; starting again at pos would find the same one.
      from = pos + 6;
    }
    return ProgramMilliseconds() - t0;
  };
  const int64_t tFirst = pass(0);
  const int64_t tLast = pass(53 * 29800);
  int64_t pos = -1, len = 0;
  const int bwdOk = DC::FindNextEx(&search, u"NEEDLE", 0, 53 * 500, -1, 0, &pos, &len) && pos == 26465 ? 1 : 0;
  // The verdict takes the backward match and the 150 ms limit for the finds near the end. The time
  // of the first pass appears in the detail for comparison only.
  s.Report("cached_search_binary_index_scaling", bwdOk && tLast <= 150,
           "bwdOk=" + N(bwdOk) + " bwdPos=" + N(pos) + " expected=26465 tFirst100=" + N(tFirst) + "ms tLast100=" +
               N(tLast) + "ms");
  DC::Free(search);
}

// Cases 20 to 27: inline replacements and their line starts.
void InlineEditCases(Suite& s, DC::PieceTable& doc) {
  const char* base = "Line 0: abc\nLine 1: 12345678\nLine 2: xyz\n";
  struct Case {
    const char* name;
    const char* initial;
    int64_t pos, len;
    const char* with;
    const char* expected;
    int64_t lines;                       // -1: not checked
    std::vector<std::pair<int64_t, int64_t>> starts;  // (line, start)
    int detailKind;                      // 0 lines+line2, 1 line2, 2 lines, 3 lines+line1
  } cases[] = {
      {"p2_21_zero_delta_inline", base, 20, 8, "XXXXXXXX", "Line 0: abc\nLine 1: XXXXXXXX\nLine 2: xyz\n", 4, {{2, 29}}, 0},
      {"p2_21_expanding_inline", base, 20, 8, "123456789012", "Line 0: abc\nLine 1: 123456789012\nLine 2: xyz\n", 4,
       {{2, 33}}, 1},
      {"p2_21_shrinking_inline", base, 20, 8, "12", "Line 0: abc\nLine 1: 12\nLine 2: xyz\n", 4, {{2, 23}}, 1},
      {"p2_21_newline_insertion", "Line 0: abc\nLine 1: target\nLine 2: xyz\n", 20, 6, "A\nB\nC",
       "Line 0: abc\nLine 1: A\nB\nC\nLine 2: xyz\n", 6, {{2, 22}, {3, 24}, {4, 26}}, 2},
      {"p2_21_newline_deletion", "Line 0: abc\nLine 1: def\nLine 2: ghi\nLine 3: jkl\n", 0, -3, "SingleLineHead\n",
       "SingleLineHead\nLine 3: jkl\n", 3, {{1, 15}}, 3},
  };
  for (const Case& c : cases) {
    DC::SetText(doc, W(c.initial), "", 1);
    const int64_t len = c.len == -3 ? DC::GetLineStart(doc, 3) : c.len;
    DC::ReplaceRange(doc, c.pos, len, W(c.with));
    const std::u16string text = All(doc);
    const int64_t lines = DC::GetLineCount(doc);
    bool ok = text == W(c.expected) && lines == c.lines;
    // Line starts are checked apart from the text, because a line index that was not shifted after
    // an edit can be wrong while the text is right.
    for (const auto& [line, start] : c.starts) ok = ok && DC::GetLineStart(doc, line) == start;
    std::string d;
    if (!ok) {
      d = "got='" + U8(text) + "' exp='" + c.expected + "'";
      const std::string l2 = " line2Start=" + N(DC::GetLineStart(doc, 2));
      if (c.detailKind == 0) d += " lines=" + N(lines) + l2;
      if (c.detailKind == 1) d += l2;
      if (c.detailKind == 2) d += " lines=" + N(lines);
      if (c.detailKind == 3) d += " lines=" + N(lines) + " line1Start=" + N(DC::GetLineStart(doc, 1));
    }
    s.Report(c.name, ok, d);
    DC::Free(doc);
  }
  // Compares and reports, then frees the document, so the next case has to set it up again before
  // using it.
  const auto expect = [&](const char* name, const std::u16string& want) {
    const std::u16string got = All(doc);
    const bool ok = got == want;
    s.Report(name, ok, ok ? "" : "got='" + U8(got) + "' exp='" + U8(want) + "'");
    DC::Free(doc);
  };
  DC::Reset(doc);
  // The three inserts are 12, 14 and 11 units long and go in end to end. The replacement covers 7
  // to 33: the tail of the first, the whole of the second and the "PIECE3_" of the third, which
  // leaves "PIECE1_" and "TAIL" around the new text.
  DC::InsertText(doc, 0, u"PIECE1_TEXT_");
  DC::InsertText(doc, 12, u"PIECE2_MIDDLE_");
  DC::InsertText(doc, 26, u"PIECE3_TAIL");
  DC::ReplaceRange(doc, 7, 26, u"REPLACED_SPAN_");
  expect("p2_21_piece_boundary_spanning", u"PIECE1_REPLACED_SPAN_TAIL");

  DC::SetText(doc, u"MiddleContent", "", 1);
  DC::ReplaceRange(doc, 0, 0, u"PREFIX_");
  // Replacing a length of 0 at the document's length is a plain append. The last step then
  // replaces all 27 units at once, from the first position to the end.
  DC::ReplaceRange(doc, DC::GetLength(doc), 0, u"_SUFFIX");
  DC::ReplaceRange(doc, 0, DC::GetLength(doc), u"FULL_REPLACED");
  {
    const std::u16string got = All(doc);
    const bool ok = got == u"FULL_REPLACED" && DC::GetLength(doc) == 13;
    s.Report("p2_21_document_extremities", ok, ok ? "" : "got='" + U8(got) + "' exp='FULL_REPLACED'");
    DC::Free(doc);
  }
  DC::SetText(doc, std::u16string(20, u'0'), "", 1);
  // Each replacement starts where the one before ended, at 0, 2, 4 up to 18, so the joins between
  // edits must neither lose nor repeat a unit.
  for (int k = 0; k < 10; ++k) DC::ReplaceRange(doc, 2 * k, 2, u"XX");
  expect("p2_21_consecutive_adjacent", std::u16string(20, u'X'));
}

// The four-digit number keeps each row at 22 units including its line feed, from 0001 to 1000.
// BatchUndoCase relies on this layout: "ORIGINAL" starts at offset 13 and is 8 units long.
std::u16string RowText() {
  std::u16string rows;
  char line[32];
  for (int k = 1; k <= 1000; ++k) {
    std::snprintf(line, sizeof line, "ROW_%04d_VAL_ORIGINAL\n", k);
    rows += AsciiToUtf16(line);
  }
  return rows;
}

// Case 28: one group of 1,000 replacements undone and redone in one step.
void BatchUndoCase(Suite& s, DC::PieceTable& doc) {
  DC::Reset(doc);
  DC::InsertText(doc, 0, RowText());
  const std::u16string a = All(doc);
  // The group is what makes a single Undo take back all 1,000 replacements. Without it, Undo would
  // revert only the last row and the comparison with the first text would fail.
  DC::BeginUndoGroup(doc);
  for (int k = 1; k <= 1000; ++k) DC::ReplaceRange(doc, DC::GetLineStart(doc, k - 1) + 13, 8, u"MUTATED_");
  DC::EndUndoGroup(doc);
  // Taken after the group is closed and before the undo, as the text that Redo has to bring back.
  const std::u16string b = All(doc);
  const int undoOk = DC::Undo(doc);
  const bool undoEq = All(doc) == a;
  const int redoOk = DC::Redo(doc);
  const bool redoEq = All(doc) == b;
  const bool ok = undoOk && redoOk && undoEq && redoEq;
  s.Report("p2_21_batch_undo_redo_1000", ok,
           ok ? "" : "undoOk=" + N(undoOk) + " redoOk=" + N(redoOk) + " undoEq=" + N(undoEq) + " redoEq=" + N(redoEq));
  DC::Free(doc);
}

// Case 29: 1,000 replacements spread over a big mapped file (or the row text) in under 50 ms.
void StressGateCase(Suite& s, DC::PieceTable& doc) {
  // The path is relative, so the log is found only when the run starts in the folder that holds
  // bench. When it is absent or empty the 1,000 rows are used, and the same 50 ms limit applies to
  // a much smaller text.
  const char* corpus = "bench/corpus/log_100mb.log";
  struct stat st {};
  int loaded;
  if (stat(corpus, &st) == 0 && st.st_size > 0) loaded = DC::InitFromMappedFile(doc, corpus);
  else loaded = DC::SetText(doc, RowText(), "", 1);
  if (!loaded) {
    s.Report("p2_21_stress_1000_replaces_gate", false, "Corpus initialization failed");
    return;
  }
  // Runs before the clock starts, so loading and this count are not part of the measured time.
  const int64_t count = DC::GetLineCount(doc);
  const int64_t t0 = ProgramMilliseconds();
  for (int64_t k = 1; k <= 1000; ++k) {
    const int64_t line = k * (count - 2) / 1002 + 1;
    const int64_t start = DC::GetLineStart(doc, line);
    // Skips a line that has no start or fewer than ten units left before the document's end. Ten
    // units replace ten, so the document's length stays the same.
    if (start >= 0 && start + 10 <= DC::GetLength(doc)) DC::ReplaceRange(doc, start, 10, u"REPLACED__");
  }
  const int64_t elapsed = ProgramMilliseconds() - t0;
  s.Report("p2_21_stress_1000_replaces_gate", elapsed < 50,
           elapsed < 50 ? "" : "1000 replaces elapsed " + N(elapsed) + " ms >= 50 ms gate limit");
  DC::Free(doc);
}

// Case 6: a file just opened has nothing to undo, and undoing an edit returns to the opened text.
void FreshOpenUndoCase(Suite& s, const std::string& folder) {
  auto session = std::make_unique<EditorSession>();  // standalone: never in the session list
  ResetEditorSession(session.get());
  const std::string fixture = folder + "/qv_fresh_open_undo_fixture_" + N(ProgramMilliseconds()) + ".txt";
  // Without a private folder the path would point at the root of the file system, so nothing is
  // written there.
  if (!folder.empty()) WriteCheckFixture(fixture, "Line 1: Hello World\nLine 2: Quorvex Data");
  const std::string recentBefore = DC::GetRecentFilesText();  // the fixture is no file of the user's
  DC::PieceTable& doc = session->text;
  std::string d;
  // The chain runs its calls as conditions, so the order matters: Undo is tried on the untouched
  // document first, and only then is the length checked to see that the text survived it.
  if (!DC::LoadDocumentFromPath(session.get(), fixture)) {
    d = "LoadDocumentFromPath failed";
  } else if (!doc.undoList.empty()) {
    d = "UndoStack size after load expected 0, got " + N(int64_t(doc.undoList.size()));
  } else if (DC::Undo(doc)) {
    d = "Document_Core::Undo returned True on fresh document (expected False/no-op)";
  } else if (DC::GetLength(doc) <= 0) {
    d = "Document text was emptied after Undo on fresh document";
  } else {
    const int64_t length = DC::GetLength(doc);
    DC::InsertText(doc, length, u" - added edit");
    // One insert must leave exactly one undo entry; a higher number would mean that loading or the
    // failed undo had added entries too.
    if (doc.undoList.size() != 1) d = "UndoStack size after user edit expected 1, got " + N(int64_t(doc.undoList.size()));
    else if (!DC::Undo(doc)) d = "Undo user edit returned False";
    else if (DC::GetLength(doc) != length) d = "Document length after undoing user edit mismatch";
  }
  // The cleanup is reached from each branch above, so the list saved before the load comes back
  // and the fixture is removed when the case fails as well.
  DC::SetRecentFilesText(recentBefore);
  unlink(fixture.c_str());
  DC::Free(doc);
  ResetEditorSession(session.get());
  s.Report("undo_on_fresh_open_is_noop", d.empty(), d);
}

}  // namespace

int TextsEqualUtf8(const std::u16string& a, const std::u16string& b) {
  // Whole texts: a NUL inside a document is text like any other.
  return Utf16ToUtf8(a) == Utf16ToUtf8(b) ? 1 : 0;
}

// The tables are shared between cases: main serves the inserts and the mixed line endings,
// inlineEdit the replacements and the batch undo. Each case therefore begins by resetting or
// refilling its table and does not count on what it finds there.
int64_t RunPieceTableTests(std::string* report) {
  Suite s;
  DC::PieceTable main, second, search, inlineEdit, stress;
  for (DC::PieceTable* pt : {&main, &second, &search, &inlineEdit, &stress}) DC::Reset(*pt);

  InsertCases(s, main);
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  FreshOpenUndoCase(s, folder);
  // Cases 7 to 14 drive the editor's caret and editing commands.
  RunEditingSessionCases(folder, [&](const char* name, bool passed, const std::string& detail) {
    s.Report(name, passed, detail);
  });

  const std::string suffix = N(int64_t(std::time(nullptr))) + "_" + N(ProgramMilliseconds());
  const std::string fixture = folder + "/zk_piece_table_mixed_eol_" + suffix + ".txt";
  const std::string saved = folder + "/zk_piece_table_mixed_eol_saved_" + suffix + ".txt";
  // When the folder or the write fails, cases 15 to 18 still run and report a failure under their
  // names, so the number of reported cases does not change.
  const bool fixtureOk = !folder.empty() && WriteCheckFixture(fixture, "A\r\nB\nC\rD\r\nE");
  MixedEolCases(s, main, second, fixtureOk, fixture, saved);
  CachedSearchCase(s, search);

  InlineEditCases(s, inlineEdit);
  BatchUndoCase(s, inlineEdit);
  StressGateCase(s, stress);

  std::string detail;
  s.Report("p2_21_linestarts_deterministic_edge_cases", RunLineStartsEdgeCases(&detail) != 0, detail);
  std::string fuzzFailure, header;
  const bool fuzzOk = RunLineStartsFuzz(2500, 54321, &fuzzFailure, &header) != 0;
  // Goes in ahead of the case's own result, so the header stands above its failure text. A header
  // that is not empty brings up the details section even when all cases passed.
  if (!header.empty()) s.failures += header;
  s.Report("p2_21_linestarts_differential_fuzz", fuzzOk, fuzzFailure);
  std::string viewport;
  s.Report("p2_21_scrolled_viewport_screen_row_integrity", CheckScrolledViewportIntegrity(&viewport) != 0, viewport);

  s.report += s.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (!s.failures.empty()) s.report += "details:\r\n" + s.failures;
  if (report) *report = s.report;
  // Most of these tables were already freed by their cases, so Free has to accept an empty one.
  // This call also releases the stress table when its case returned early.
  for (DC::PieceTable* pt : {&main, &second, &search, &inlineEdit, &stress}) DC::Free(*pt);
  unlink(saved.c_str());
  unlink(fixture.c_str());
  return s.allPassed;
}

int64_t RunPieceTableTestsMode(const ModeRunArgs&, std::string* detail) { return RunPieceTableTests(detail); }
