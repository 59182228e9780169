// The clipboard range check; see clipboard_range_check.h.
#include "selfcheck/clipboard/clipboard_range_check.h"

#include <unistd.h>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "platform/os/folders.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/clipboard/clipboard_probe.h"
#include "view/editing/clipboard_edits.h"

namespace DC = Document_Core;

namespace {

// Copies ranges out of three text stores and compares the clipboard with the same range read
// straight from the store. The run first saves the user's text and probes the clipboard, because
// readsBack decides how the later cases judge an empty read-back. The three stores then cover
// added, loaded and mapped text, and the last two cases check requests that must copy nothing.
// Each case ends in Report, which gathers the verdict, the report and the failure details in this
// one object.
struct ClipboardSuite {
  std::string report = "mode=test-clipboard-range\r\n";
  std::string failures;
  int64_t allPassed = 1;
  bool readsBack = false;  // the clipboard reads back what was put on it

  void Report(const char* name, bool passed, const std::string& detail) {
    ReportTestResult(name, passed ? 1 : 0, detail, &allPassed, &report, &failures);
  }

  void Range(DC::PieceTable& doc, int64_t position, int64_t length, const char* name) {
    const std::u16string expected = DC::GetText(doc, position, length);
    const int rc = DC::CopyRangeToClipboard(doc, position, length);
    const std::u16string got = ReadClipboardTextWithRetry();
    const std::string info = " [rc=" + std::to_string(rc) + " docLen=" + std::to_string(DC::GetLength(doc)) +
                             " expLen=" + std::to_string(expected.size()) + " gotLen=" + std::to_string(got.size()) + "]";
    std::string detail;
    // When the store itself yields nothing for the range, the copy must answer 0, and the
    // clipboard is not compared.
    if (expected.empty()) {
      if (rc != 0) detail = "expected #ClipCopy_Empty" + info;
    } else if (rc != 1) {
      detail = "expected #ClipCopy_OK" + info;
    } else if (got != expected && (readsBack || !got.empty())) {
      detail = "clipboard mismatch" + info;
    }
    // The detail doubles as the verdict: it stays empty exactly when the case passed.
    Report(name, detail.empty(), detail);
  }

  // The caller must have put SENTINEL_KEEP on the clipboard, since that text is what shows that
  // nothing was written.
  void Untouched(DC::PieceTable& doc, int64_t position, int64_t length, const char* name) {
    const int rc = DC::CopyRangeToClipboard(doc, position, length);
    const std::u16string got = ReadClipboardTextWithRetry();
    const bool kept = got == u"SENTINEL_KEEP" || (!readsBack && got.empty());
    std::string text;
    // Works by UTF-16 unit, so a character outside ASCII shows as '?' and a surrogate pair as two.
    for (const char16_t c : got) text += c < 0x80 ? char(c) : '?';
    Report(name, rc == 0 && kept, "rc=" + std::to_string(rc) + " clip='" + text + "'");
  }
};

void AddedText(ClipboardSuite& s, DC::PieceTable& a) {
  DC::Reset(a);
  DC::InsertText(a, 0, u"Hello, world!");
  // "Hello, world!" has 13 units, so this appends; the 7 added units make 20, and position 18
  // below is the space before the last character.
  DC::InsertText(a, 13, u" caf\u00E9 \u263A");
  s.Range(a, 0, DC::GetLength(a), "add_full");
  s.Range(a, 0, 5, "add_prefix");
  s.Range(a, 7, 6, "add_middle");
  s.Range(a, 13, DC::GetLength(a) - 13, "add_multibyte_suffix");
  s.Range(a, 18, 1, "add_single_char");
  DC::Free(a);
}

void LoadedText(ClipboardSuite& s, DC::PieceTable& b, const std::string& folder) {
  const std::string path = folder + "/vx_editor_clip_orig_test.txt";
  if (!WriteCheckFixture(path, "abcdefghij\nklmno")) {
    s.Report("orig_input_create", false, "CreateFile failed");
  } else {
    DC::Reset(b);
    if (!DC::LoadUtf8File(b, path)) {
      s.Report("orig_init_from_file", false, "InitFromFile failed");
    } else {
      s.Range(b, 0, DC::GetLength(b), "orig_full");
      // Takes "ij", the newline and "kl"; the second line starts at 11.
      s.Range(b, 8, 5, "orig_span_newline");
      s.Range(b, 11, 5, "orig_second_line");
      DC::InsertText(b, 5, u"@@");
      s.Range(b, 0, DC::GetLength(b), "mixed_full");
      // The text is now "abcde@@fghij" and the second line, so 6 units from 3 are "de@@fg":
      // loaded, added and loaded text in one copy.
      s.Range(b, 3, 6, "mixed_span_orig_add_orig");
      s.Range(b, 5, 2, "mixed_add_only");
    }
    DC::Free(b);
  }
  // Reached on every path, also when the fixture could not be written or loaded.
  unlink(path.c_str());
}

void MappedText(ClipboardSuite& s, DC::PieceTable& c, const std::string& folder) {
  const std::string path = folder + "/vx_editor_clip_utf8_test.txt";
  // Nine bytes but eight units, as the two bytes C3 A9 are one character; the positions below
  // count units, so that character is position 3 and the newline 4.
  if (!WriteCheckFixture(path, "caf\xC3\xA9\nxyz")) {
    s.Report("mapped_input_create", false, "CreateFile failed");
  } else {
    DC::Reset(c);
    if (!DC::InitFromMappedFile(c, path)) {
      s.Report("mapped_init", false, "InitFromMappedFile failed");
    } else {
      s.Range(c, 0, DC::GetLength(c), "mapped_full");
      s.Range(c, 3, 1, "mapped_multibyte_only");
      s.Range(c, 2, 4, "mapped_span_multibyte_newline");
      DC::InsertText(c, 4, u"Q");
      s.Range(c, 0, DC::GetLength(c), "mapped_mixed_full");
      // After the insert this is "f", the accented letter, "Q", the newline and "x", crossing from
      // mapped text to added text and back.
      s.Range(c, 2, 5, "mapped_mixed_span");
      std::u16string pair;
      // The two halves of one surrogate pair, U+1F600. It takes two units, hence the length minus
      // 2 for the suffix case.
      pair += char16_t(0xD83D);
      pair += char16_t(0xDE00);
      DC::InsertText(c, DC::GetLength(c), pair);
      s.Range(c, DC::GetLength(c) - 2, 2, "mapped_astral_emoji_suffix");
      s.Range(c, 0, DC::GetLength(c), "mapped_astral_emoji_full");
    }
    DC::Free(c);
  }
  unlink(path.c_str());
}

}  // namespace

int64_t RunClipboardRangeTests(std::string* report) {
  ClipboardSuite s;
  const std::u16string saved = ReadClipboardTextWithRetry();
  s.readsBack = ClipboardReadsBack();
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  DC::PieceTable a, b, c;
  AddedText(s, a);
  LoadedText(s, b, folder);
  MappedText(s, c, folder);
  PutCheckClipboardText(u"SENTINEL_KEEP");
  // AddedText freed this store, so it is reset before it is used again.
  DC::Reset(a);
  DC::InsertText(a, 0, u"abc");
  s.Untouched(a, 0, 0, "empty_zero_length_untouched");
  // The text is 3 units long, so position 999 lies past its end and the length of 10 must not
  // matter.
  s.Untouched(a, 999, 10, "empty_pos_past_end_untouched");
  DC::Free(a);
  PutCheckClipboardText(saved);
  s.report += s.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (!s.failures.empty()) s.report += "details:\r\n" + s.failures;
  if (report) *report = s.report;
  return s.allPassed;
}
