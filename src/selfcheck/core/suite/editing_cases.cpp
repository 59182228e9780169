// Section 1 of the core editing suite: edits, the line index and the undo steps of the test
// document.
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "selfcheck/core/suite/core_suite.h"
#include "selfcheck/core/suite/core_suite_sections.h"

namespace DC = Document_Core;

namespace {

// Drives the shared document r.test through inserts, deletes, replacements and undo steps,
// comparing the text with a literal along the way. Each case begins with Reset, so it does not
// depend on the text the previous one left. Undo is called through r.procs, while Redo is called
// directly. The result of r.Check decides whether a text comparison still makes sense after a
// failed undo.
void BasicEdits(CoreSuiteRun& r) {
  DC::PieceTable& t = r.test;
  DC::Reset(t);
  DC::InsertText(t, 0, u"abc");
  r.Check(r.TestText() == u"abc", "InsertText failed");
  DC::DeleteRange(t, 1, 1);
  r.Check(r.TestText() == u"ac", "DeleteRange failed");
  DC::DeleteRange(t, 0, 1);
  DC::InsertText(t, 0, u"Z");
  r.Check(r.TestText() == u"Zc", "Replace-range scenario failed");

  DC::Reset(t);
  DC::InsertText(t, 0, u"hello world");
  // The copy has to be taken before the delete, because it is read from the same range, offsets 6
  // to 10.
  const std::u16string copy = DC::GetText(t, 6, 5);
  r.Check(copy == u"world", "Cut scenario failed (copy part)");
  DC::DeleteRange(t, 6, 5);
  DC::InsertText(t, 6, copy);
  r.Check(r.TestText() == u"hello world", "Paste scenario failed");
}

void LineIndex(CoreSuiteRun& r) {
  DC::PieceTable& t = r.test;
  DC::Reset(t);
  DC::InsertText(t, 0, u"a\nbb\nc");
  r.Check(DC::GetLineCount(t) == 3, "Line count failed");
  r.Check(DC::GetLineText(t, 0) == u"a" && DC::GetLineText(t, 1) == u"bb" && DC::GetLineText(t, 2) == u"c",
          "Line text index failed");
  DC::DeleteRange(t, 1, 1);
  r.Check(DC::GetLineCount(t) == 2, "Line index update after delete failed (count)");
  r.Check(DC::GetLineText(t, 0) == u"abb" && DC::GetLineText(t, 1) == u"c",
          "Line index update after delete failed (text)");
}

void TypingGroup(CoreSuiteRun& r) {
  DC::PieceTable& t = r.test;
  DC::Reset(t);
  // Each insert starts where the last one ended, so the three form one typing run: a single undo
  // must give the empty text, not "ab".
  DC::InsertText(t, 0, u"a");
  DC::InsertText(t, 1, u"b");
  DC::InsertText(t, 2, u"c");
  // A failed undo skips only the text check after it; the redo rows still run.
  if (r.Check(r.procs.undo(t) != 0, "Undo typing group failed (no undo)"))
    r.Check(r.TestText().empty(), "Undo typing group failed (wrong text)");
  if (!r.Check(DC::Redo(t) != 0, "Redo typing group failed (no redo)")) return;
  r.Check(r.TestText() == u"abc", "Redo typing group failed (wrong text)");
}

// Two deletes after an explicit end of the typing run, at `first` then `second`: one undo step.
void GroupedDeletes(CoreSuiteRun& r, int64_t first, int64_t second, const char* noUndo, const char* wrongText) {
  DC::PieceTable& t = r.test;
  DC::Reset(t);
  DC::InsertText(t, 0, u"abcd");
  DC::BreakTypingRun(t);
  // With 3 then 2 the text goes "abc", "ab", as Backspace would do it; with 0 then 0 it goes
  // "bcd", "cd", as Delete would. One undo must bring back both characters but keep the insert,
  // which the break above made a separate step.
  DC::DeleteRange(t, first, 1);
  DC::DeleteRange(t, second, 1);
  if (!r.Check(r.procs.undo(t) != 0, noUndo)) return;
  r.Check(r.TestText() == u"abcd", wrongText);
}

void UndoAfterNewline(CoreSuiteRun& r) {
  DC::PieceTable& t = r.test;
  DC::Reset(t);
  DC::InsertText(t, 0, u"ab");
  // The newline has to close the typing run: the undo below may take back only "c" and must leave
  // "ab\n".
  DC::InsertText(t, 2, u"\n");
  DC::InsertText(t, 3, u"c");
  if (!r.Check(r.procs.undo(t) != 0, "Undo after newline failed (no undo)")) return;
  r.Check(r.TestText() == u"ab\n", "Undo after newline failed (wrong step)");
}

void ReplaceAndGroups(CoreSuiteRun& r) {
  DC::PieceTable& t = r.test;
  DC::Reset(t);
  DC::InsertText(t, 0, u"one two three");
  DC::ReplaceRange(t, 4, 3, u"TWO");
  r.Check(r.TestText() == u"one TWO three", "ReplaceRange failed");
  if (r.Check(r.procs.undo(t) != 0, "Undo ReplaceRange failed (no undo)"))
    r.Check(r.TestText() == u"one two three", "Undo ReplaceRange failed (wrong text)");

  DC::Reset(t);
  DC::InsertText(t, 0, u"aaa bbb ccc");
  DC::BeginUndoGroup(t);
  DC::ReplaceRange(t, 0, 3, u"AAA");
  // Offset 4 still points at "bbb" because the first replacement kept its length of 3.
  DC::ReplaceRange(t, 4, 3, u"BBB");
  DC::EndUndoGroup(t);
  r.Check(r.TestText() == u"AAA BBB ccc", "Batch replace failed");
  if (r.Check(r.procs.undo(t) != 0, "Batch undo failed (no undo)"))
    r.Check(r.TestText() == u"aaa bbb ccc", "Batch undo failed (wrong text)");
}

}  // namespace

void RunEditingCases(CoreSuiteRun& r) {
  BasicEdits(r);
  LineIndex(r);
  TypingGroup(r);
  GroupedDeletes(r, 3, 2, "Backspace-like grouped delete failed (no undo)",
                 "Backspace-like grouped delete failed (wrong text)");
  GroupedDeletes(r, 0, 0, "Delete-key grouped delete failed (no undo)", "Delete-key grouped delete failed (wrong text)");
  UndoAfterNewline(r);
  ReplaceAndGroups(r);
}
