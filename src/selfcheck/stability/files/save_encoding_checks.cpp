// The save dialog and encoding groups; see save_encoding_checks.h.
#include "selfcheck/stability/files/save_encoding_checks.h"

#include "core/buffer/piece_table.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/files/document_writer.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/stability/runner/suite_pump.h"
#include "shell/commands/command_dispatcher.h"
#include "view/editing/caret_editing.h"

namespace {

std::string Sample(const std::u16string& text) { return Utf16ToUtf8(EscapeForLogLine(text, 120)); }
std::string N(int64_t v) { return std::to_string(v); }

// The -1 defaults differ from the encodings and line-break kinds the checks expect, so a value the
// reader did not set shows up as a mismatch.
struct ReadBack {
  std::u16string text;
  TextEncodingId encoding = -1;
  int64_t lineBreaks = -1;
  int mark = 0;
};

bool Read(const std::string& path, ReadBack& r, bool withMark) {
  // Clears what an earlier read left, so a failed read cannot pass on old text. Without withMark
  // the reader gets a null pointer and mark stays 0.
  r = ReadBack{};
  return ReadFileTextWithEncoding(nullptr, path, 0, &r.text, &r.encoding, &r.lineBreaks, withMark ? &r.mark : nullptr) !=
         0;
}

// Writes a fixture; a failure ends the run with the create or write sentence of its kind.
bool Prepare(StabilitySuiteRun& run, const std::string& path, const std::string& bytes, const std::string& kind) {
  const FixtureWrite w = WriteFixtureFile(path, bytes);
  if (w == FixtureWrite::kOk) return true;
  // Every result other than kOk and kCreateFailed is worded as a write failure. After false the
  // caller has to return, since the run has been ended.
  run.EndRun((w == FixtureWrite::kCreateFailed ? "Create " : "Write ") + kind + " test file failed.");
  return false;
}

// Writes the low byte of each unit first: u'1' (0x0031) becomes 31 00. No byte-order mark is
// added, so a caller that wants one puts FF FE in front.
std::string Utf16LeBytes(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

// One fixture read with detection: the encoding, text and line-break kind it must give.
struct DetectCase {
  const char* label;  // "UTF-8", "UTF-16"
  TextEncodingId encoding;
  std::u16string text;
  int64_t lineBreaks;
};

// Only an unreadable file stops the check. Encoding, text and line breaks are compared
// independently, so one file can report all three.
void CheckDetection(StabilitySuiteRun& run, const std::string& path, const DetectCase& c) {
  ReadBack r;
  const std::string label = c.label;
  if (!Read(path, r, false)) {
    run.Fail("ReadFileTextWithEncoding " + label + " auto failed.");
    return;
  }
  if (r.encoding != c.encoding) run.Fail(label + " auto detect mismatch (enc=" + N(r.encoding) + ").");
  if (r.text != c.text)
    run.Fail(label + " decoded text mismatch (len=" + N(int64_t(r.text.size())) + ", sample=[" + Sample(r.text) + "]).");
  if (r.lineBreaks != c.lineBreaks) run.Fail(label + " line break detect mismatch (lb=" + N(r.lineBreaks) + ").");
}

struct RoundTrip {
  const char* label;  // "UTF-8", "UTF-8 BOM", ...
  // A pointer to member, so the table can be constant while the path comes from the fixtures of
  // the current run.
  std::string StabilityFixtures::*file;
  TextEncodingId encoding;
  // Handed to the writer as its mark argument. The rows with 1 are the ones that also ask for the
  // mark when reading back.
  int mark;
  bool readsMark;
  bool comparesText;  // CP1252: the text too, since the document is ASCII
};

// The encoding numbers are those the reader reports: 1 for UTF-8 with or without a mark, 2 and 3
// for UTF-16 LE and BE, 4 for ANSI. UTF-8 stands here twice, and only the mark tells its two rows
// apart.
constexpr RoundTrip kRoundTrips[] = {
    {"UTF-8", &StabilityFixtures::roundUtf8, 1, -1, false, true},
    {"UTF-8 BOM", &StabilityFixtures::roundUtf8Bom, 1, 1, true, true},
    {"UTF-16 LE", &StabilityFixtures::roundUtf16, 2, -1, false, true},
    {"UTF-16 BE", &StabilityFixtures::roundUtf16Be, 3, 1, true, true},
    {"ANSI", &StabilityFixtures::roundAnsi, 4, -1, false, false},
};

// Has to stay ASCII, because the ANSI row compares against it as well. It uses plain line feeds:
// the document's line ending kind decides what is written, and reading gives line feeds again.
constexpr char16_t kRoundText[] = u"rt_one\nrt_two\nrt_three";

void RunRoundTrip(StabilitySuiteRun& run, Document_Core::PieceTable& doc, const RoundTrip& c) {
  const std::string& path = run.fixtures.*(c.file);
  const std::string label = c.label;
  if (!WriteDocumentToFileWithEncoding(doc, path, c.encoding, c.mark)) {
    run.Fail("WriteDocumentToFileWithEncoding " + label + " failed.");
    return;
  }
  ReadBack r;
  const bool ansi = c.encoding == 4;
  if (!Read(path, r, c.readsMark)) {
    run.Fail(ansi ? "ANSI roundtrip failed." : label + " roundtrip read failed.");
    return;
  }
  // The detected encoding is left out of this comparison. ASCII text has the same bytes in UTF-8
  // and CP1252, so the file does not show which of them wrote it.
  if (ansi) {
    // Line breaks, and the ASCII text, which every code page keeps.
    if (r.lineBreaks != 2 || r.text != kRoundText) run.Fail("ANSI roundtrip failed.");
    return;
  }
  // The mark counts only for rows that asked for it. For the others r.mark was never filled in and
  // is still 0.
  const bool good = r.text == kRoundText && r.encoding == c.encoding && r.lineBreaks == 2 && (!c.readsMark || r.mark);
  if (good) return;
  std::string text = label + " roundtrip failed (enc=" + N(r.encoding) + ", lb=" + N(r.lineBreaks);
  if (c.readsMark) text += ", hadBom=" + N(r.mark);
  run.Fail(text + ", len=" + N(int64_t(r.text.size())) + ", sample=[" + Sample(r.text) + "]).");
}

void CheckSaveAddsRecent(StabilitySuiteRun& run) {
  Document_Core::SetRecentFilesText("");
  ResetSessionToNewDocument(SuiteActiveSession());
  // The reset may leave another session active, so run.session is fetched again before it is used.
  // The groups that follow work with this one.
  run.session = SuiteActiveSession();
  if (!run.session) {
    run.Fail("Save recent regression active session missing.");
    return;
  }
  Document_Core::InsertText(run.session->text, 0, u"saved recent case");
  // The text was inserted straight into the buffer, so the session is told of the change
  // separately, before the save.
  OnSessionTextChanged(0, run.session);
  const std::string& path = run.fixtures.savedRecent;
  if (!Document_Core::SaveDocumentToPath(run.session, path)) {
    run.Fail("Save recent regression save failed.");
    return;
  }
  const std::string& recent = Document_Core::GetRecentFilesText();
  // The list holds one path per line with the newest first. If there is no line break, find gives
  // npos and substr takes the whole text as the first entry.
  if (recent.substr(0, recent.find('\n')) != path) run.Fail("Save recent regression did not add saved path.");
}

}  // namespace

// The rule gets a full path, an extension list and the index of the selected part, and the result
// must equal the expected path exactly. With "txt|*", index 0 adds ".txt", while index 1 selects
// "*" and leaves the name alone. A name that already has an extension keeps it, as
// save_existing.md does under the txt filter.
void RunSaveDialogExtensionChecksWith(StabilitySuiteRun& run, SaveExtensionRule rule) {
  struct Case {
    const char* name;
    const char16_t* list;
    int index;
    const char* expected;  // the name it must become
    const char* failure;
  };
  const Case cases[] = {
      {"save_text_case", u"txt|*", 0, "save_text_case.txt", "Save requester extension text filter mismatch."},
      {"save_csv_case", u"csv|*", 0, "save_csv_case.csv", "Save requester extension CSV filter mismatch."},
      {"save_log_case", u"log|*", 0, "save_log_case.log", "Save requester extension log filter mismatch."},
      {"save_all_case", u"txt|*", 1, "save_all_case", "Save requester extension All files mismatch."},
      {"save_existing.md", u"txt|*", 0, "save_existing.md", "Save requester extension explicit extension mismatch."},
  };
  for (const Case& c : cases)
    if (rule(Utf8ToUtf16(run.Path(c.name)), c.list, c.index) != Utf8ToUtf16(run.Path(c.expected))) run.Fail(c.failure);
}

void RunSaveDialogExtensionChecks(StabilitySuiteRun& run) {
  RunSaveDialogExtensionChecksWith(run, AppendSelectedFilterExtension);
}

void RunEncodingChecks(StabilitySuiteRun& run) {
  const StabilityFixtures& f = run.fixtures;
  run.Log("Point 13b: allocating buffer for UTF-8 BOM file");
  run.Log("Point 13c: creating UTF-8 BOM file");
  if (!Prepare(run, f.encUtf8Bom, "\xEF\xBB\xBFline1\ncafe", "UTF-8 BOM")) return;
  run.Log("Point 13d: calling ReadFileTextWithEncoding");
  // The expected text starts at "line1": the mark must be recognised and removed. Apart from it
  // the file is pure ASCII.
  CheckDetection(run, f.encUtf8Bom, {"UTF-8", 1, u"line1\ncafe", 1});
  run.Log("Point 13e: after UTF-8 auto detect");
  if (!Prepare(run, f.encUtf16Le, "\xFF\xFE" + Utf16LeBytes(u"u16_a\r\nu16_b"), "UTF-16 LE")) return;
  // The file has CR LF and the text must come back with a single line feed; kind 2 is what records
  // the difference.
  CheckDetection(run, f.encUtf16Le, {"UTF-16", 2, u"u16_a\nu16_b", 2});
  // E9 followed by "B" is not valid UTF-8 and there is no mark, which leaves the ANSI encoding.
  // The literal is split because "\xE9B" would be read as one longer hex escape.
  if (!Prepare(run, f.encAnsi, "A\xE9" "B", "ANSI")) return;
  ReadBack ansi;
  if (!Read(f.encAnsi, ansi, false)) run.Fail("ReadFileTextWithEncoding ANSI auto failed.");
  else if (ansi.encoding != 4) run.Fail("ANSI auto detect mismatch.");
  run.Log("Point 13f: after ANSI auto detect");

  // One document serves all five round trips, so it is freed only after the loop. A failed round
  // trip returns from its own function and cannot skip the Free.
  Document_Core::PieceTable doc;
  Document_Core::Reset(doc);
  Document_Core::InsertText(doc, 0, kRoundText);
  doc.lineEndingKind = 2;
  for (const RoundTrip& c : kRoundTrips) RunRoundTrip(run, doc, c);
  run.Log("Point 13g: after Encoding roundtrip");
  Document_Core::Free(doc);
  // Comes last because it resets the active session and replaces run.session.
  CheckSaveAddsRecent(run);
}
