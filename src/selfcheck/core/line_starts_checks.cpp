// Line-index checks of the piece-table suite; see line_starts_checks.h.
#include "selfcheck/core/line_starts_checks.h"

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "core/buffer/undo/undo_history.h"
#include "selfcheck/common/check_random.h"
#include "selfcheck/common/check_text.h"
#include "selfcheck/core/core_check_helpers.h"

namespace {

namespace DC = Document_Core;

using CheckText::N;

// Applies edits to a piece table and, after nearly all of them, has CheckLineIndexConsistency
// compare the line index with the text. RunLineStartsEdgeCases takes fixed texts through scripted
// edits that are undone before the next group starts; RunLineStartsFuzz lets a seeded generator
// pick the edits on one growing document and keeps a short history for the failure text. Escaped
// makes line breaks in that history visible, so an entry stays on one line. Both runs free their
// document on success and on failure.
std::string Escaped(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\r') out += u"\\r";
    else if (c == u'\n') out += u"\\n";
    else out.push_back(c);
  }
  return Utf16ToUtf8(out);
}

}  // namespace

int64_t RunLineStartsEdgeCases(std::string* reason) {
  static const char* const variants[] = {
      "",
      "Single line without newline",
      "Single line with LF\n",
      "Single line with CRLF\r\n",
      "Line 1\nLine 2\nLine 3",
      "Line 1\nLine 2\nLine 3\n",
      "Line 1\r\nLine 2\r\nLine 3",
      "Line 1\r\nLine 2\r\nLine 3\r\n",
      "Line 1\r\nLine 2\nLine 3\rLine 4",
  };
  // Each variant gets a fresh document. The edit groups below undo their own changes, so a group
  // starts from the variant's text, and its positions can be read from the document again.
  for (int v = 0; v < 9; ++v) {
    DC::PieceTable doc;
    DC::Reset(doc);
    const std::string vs = N(v);
    std::string message;
    // Frees the document itself on failure, so the caller must return at once and must not touch
    // or free it again.
    const auto check = [&](const std::string& label) {
      if (CheckLineIndexConsistency(doc, &message, label + "variant=" + vs)) return true;
      if (reason) *reason = message;
      DC::Free(doc);
      return false;
    };
    const std::u16string text = AsciiToUtf16(variants[v]);
    // The empty variant skips the insert, so its first check sees a document that has only been
    // reset.
    if (!text.empty()) DC::InsertText(doc, 0, text);
    if (!check("Init ")) return 0;
    DC::InsertText(doc, 0, u"\n");
    if (!check("Insert LF at pos 0 ")) return 0;
    DC::Undo(doc);
    if (!check("Undo Insert LF pos 0 ")) return 0;
    DC::InsertText(doc, DC::GetLength(doc), u"\n");
    if (!check("Insert LF at EOF ")) return 0;
    DC::Undo(doc);
    if (!check("Undo Insert LF at EOF ")) return 0;
    if (DC::GetLineCount(doc) >= 2) {
      DC::DeleteRange(doc, 0, DC::GetLineStart(doc, 1));
      if (!check("Delete first line ")) return 0;
      DC::Undo(doc);
      if (!check("Undo delete first line ")) return 0;
    }
    if (DC::GetLineCount(doc) >= 3) {
      const int64_t s1 = DC::GetLineStart(doc, 1), s2 = DC::GetLineStart(doc, 2);
      DC::DeleteRange(doc, s1, s2 - s1);
      if (!check("Delete mid line ")) return 0;
      DC::InsertText(doc, s1, u"\n");
      if (!check("Insert LF at mid line ")) return 0;
      // Two undos, one for the insert and one for the delete, in reverse order of the edits.
      DC::Undo(doc);
      DC::Undo(doc);
      if (!check("Undo mid delete+insert ")) return 0;
    }
    const int64_t count = DC::GetLineCount(doc);
    const int64_t lastStart = DC::GetLineStart(doc, count - 1);
    if (count >= 2 && lastStart < DC::GetLength(doc)) {
      DC::DeleteRange(doc, lastStart, DC::GetLength(doc) - lastStart);
      if (!check("Delete last line ")) return 0;
      DC::InsertText(doc, DC::GetLength(doc), u"\n");
      if (!check("Enter at EOF after delete last line ")) return 0;
      DC::Undo(doc);
      DC::Undo(doc);
      if (!check("Undo delete last line + Enter ")) return 0;
    }
    // The range covers units 2 to 5, so a length above 6 guarantees that it fits and that text
    // remains behind it.
    if (DC::GetLength(doc) > 6) {
      DC::DeleteRange(doc, 2, 4);
      if (!check("Multi-line span delete ")) return 0;
      DC::Undo(doc);
    }
    if (DC::GetLength(doc) > 0) {
      DC::DeleteRange(doc, 0, DC::GetLength(doc));
      if (!check("Delete all ")) return 0;
      // Two lines go into a document just emptied, so the index has to grow again from a text
      // without line feeds.
      DC::InsertText(doc, 0, u"New line 1\nNew line 2");
      if (!check("Insert after delete all ")) return 0;
      DC::Undo(doc);
      DC::Undo(doc);
      if (!check("Undo delete all + insert ")) return 0;
    }
    DC::Free(doc);
  }
  return 1;
}

int64_t RunLineStartsFuzz(int64_t iterations, int64_t seed, std::string* failure, std::string* log) {
  // The seed that is really used goes into the log and the failure text, so a run started with 0
  // can be repeated.
  if (seed <= 0) seed = 54321;
  CheckRandomSeed(uint64_t(seed));
  if (log) *log = "linestarts_fuzz_seed=" + N(seed) + " iterations=" + N(iterations) + "\r\n";
  struct Entry {
    int64_t step = 0;
    std::string name;
    int64_t pos = 0, len = 0;
    std::u16string text;
  };
  Entry history[16];
  int writeIndex = 0, filled = 0;
  // Keeps the newest 16 operations in a ring. It is called before the edit is applied, so the
  // operation that breaks the index is the last one listed.
  const auto remember = [&](int64_t step, const char* name, int64_t pos, int64_t len, std::u16string text) {
    history[writeIndex] = Entry{step, name, pos, len, std::move(text)};
    writeIndex = (writeIndex + 1) % 16;
    if (filled < 16) ++filled;
  };

  DC::PieceTable doc;
  DC::Reset(doc);
  DC::InsertText(doc, 0, u"Initial Line 1\nInitial Line 2\nInitial Line 3\n");
  std::string reason;
  if (!CheckLineIndexConsistency(doc, &reason, "Fuzz Init")) {
    if (failure) *failure = reason;
    DC::Free(doc);
    return 0;
  }
  static const char16_t* const inserts[] = {u"abc", u"\n", u"\r\n", u"alpha\nbeta\ngamma", u"\nsingle"};
  static const char16_t* const replacements[] = {u"repl", u"\n", u"x\ny", u"\r\n"};
  for (int64_t step = 1; step <= iterations; ++step) {
    const int64_t len = DC::GetLength(doc);
    // The range includes both ends, so 0 to 4 covers all five operations.
    int64_t op = CheckRandomRange(0, 4);
    // An empty document has no unit to delete or replace, and the position range 0 to len - 1
    // would be 0 to -1, so the step becomes an insert.
    if (len == 0) op = 0;
    std::string desc = "step=" + N(step);
    if (op == 0) {
      // The upper end is len itself, so text can also be appended. Any unit boundary may be
      // chosen, including the one between a CR and its LF.
      const int64_t pos = CheckRandomRange(0, len);
      const std::u16string text = inserts[CheckRandomRange(0, 4)];
      desc += " op=Insert pos=" + N(pos) + " len=" + N(int64_t(text.size()));
      remember(step, "Insert", pos, int64_t(text.size()), text);
      DC::InsertText(doc, pos, text);
    } else if (op == 1) {
      const int64_t pos = CheckRandomRange(0, len - 1);
      // Limited to what follows pos, so the range stays inside the document: with len 10 and pos 7
      // the count is 1 to 3.
      const int64_t count = CheckRandomRange(1, len - pos);
      desc += " op=Delete pos=" + N(pos) + " len=" + N(count);
      remember(step, "Delete", pos, count, {});
      DC::DeleteRange(doc, pos, count);
    } else if (op == 2) {
      const int64_t pos = CheckRandomRange(0, len - 1);
      const int64_t count = CheckRandomRange(1, len - pos);
      const std::u16string text = replacements[CheckRandomRange(0, 3)];
      desc += " op=Replace pos=" + N(pos) + " oldLen=" + N(count) + " newLen=" + N(int64_t(text.size()));
      remember(step, "Replace", pos, count, text);
      DC::ReplaceRange(doc, pos, count, text);
    } else if (op == 3) {
      int64_t pos = len;
      // About half of these inserts go to the start of a random line and the rest to the end of
      // the document.
      if (CheckRandomRange(0, 1) == 1) pos = DC::GetLineStart(doc, CheckRandomRange(0, DC::GetLineCount(doc) - 1));
      desc += " op=InsertLF pos=" + N(pos);
      remember(step, "InsertLF", pos, 1, u"\n");
      DC::InsertText(doc, pos, u"\n");
    } else {
      const bool redo = CheckRandomRange(0, 1) == 1;
      desc += redo ? " op=Redo" : " op=Undo";
      remember(step, redo ? "Redo" : "Undo", 0, 0, {});
      // The result is ignored, since there may be nothing to undo or redo; the index must be right
      // either way.
      if (redo) DC::Redo(doc);
      else DC::Undo(doc);
    }
    if (CheckLineIndexConsistency(doc, &reason, desc)) continue;
    std::string text = "FAILED at " + desc + " (Seed=" + N(seed) + ")\r\nReason: " + reason +
                       "\r\nLast operations history:\r\n";
    for (int k = 0; k < filled; ++k) {
      // Walks from oldest to newest. With a full ring and writeIndex 5, k = 0 gives (5 - 16 + 0 +
      // 32) % 16 = 5, the slot that would be overwritten next. Adding 32 keeps the sum from going
      // negative.
      const Entry& e = history[(writeIndex - filled + k + 32) % 16];
      text += "  [" + N(e.step) + "] op=" + e.name + " pos=" + N(e.pos) + " len=" + N(e.len) + " text=[" +
              Escaped(e.text) + "]\r\n";
    }
    if (failure) *failure = text;
    DC::Free(doc);
    return 0;
  }
  DC::Free(doc);
  return 1;
}
