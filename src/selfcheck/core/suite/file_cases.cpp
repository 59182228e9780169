// The file sections of the core editing suite: the save stream and the three memory-mapped
// documents (after the editing cases), the save cycle, the encoding write stress and the
// crash-recovery record (after the find cases). Every fixture lives in the run's folder and is
// deleted by the case that wrote it.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/crash_recovery.h"
#include "core/document/session/editor_session.h"
#include "core/files/document_writer.h"
#include "selfcheck/core/suite/core_suite.h"
#include "selfcheck/core/suite/core_suite_sections.h"
#include "selfcheck/core/suite/run_folder.h"
#include "view/editing/typing_edits.h"
#include "view/paint/session_viewport.h"
#include "search/state/find_marks_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace DC = Document_Core;

namespace {

// Sends documents through a write and a read back, then compares the result with the text held
// before the write. The plain and mapped cases edit r.test, save it through r.procs.saveToFile and
// load the file into r.reload, which is reset before a load and freed afterwards. The encoding
// stress and the recovery record use sessions of their own instead. Bodies that may return early
// are split from their cleanup, so the caller still frees the documents and deletes the files.
std::u16string TextOf(const DC::PieceTable& d) { return DC::GetText(d, 0, DC::GetLength(d)); }

void SaveStream(CoreSuiteRun& r) {
  DC::PieceTable &t = r.test, &reload = r.reload;
  const std::string path = r.Path("vx_editor_save_stream_test.txt");
  DC::Reset(t);
  DC::InsertText(t, 0, u"line1\nline2\nline3");
  // Deleting the newline at 5 and putting a space there joins the first two lines; replacing the
  // five characters at 6 then gives "line1 L2\nline3", and the append makes "line1
  // L2\nline3\ntail", three lines. The save therefore covers text built from several edits, not
  // one insert.
  DC::DeleteRange(t, 5, 1);
  DC::InsertText(t, 5, u" ");
  DC::ReplaceRange(t, 6, 5, u"L2");
  DC::InsertText(t, DC::GetLength(t), u"\ntail");
  const std::u16string expected = TextOf(t);
  if (r.Check(r.procs.saveToFile(t, path) != 0, "SaveToFile stream failed")) {
    DC::Reset(reload);
    if (r.Check(DC::LoadUtf8File(reload, path) != 0, "InitFromFile after save failed")) {
      r.Check(TextOf(reload) == expected, "Save/Load text mismatch");
      r.Check(DC::GetLength(reload) == DC::GetLength(t), "Save/Load length mismatch");
      r.Check(DC::GetLineCount(reload) == DC::GetLineCount(t), "Save/Load line count mismatch");
    }
    DC::Free(reload);
  }
  ::unlink(path.c_str());
}

// Writes a mapped case's raw input; false (with the case's own failure text) when it failed.
bool WriteMappedInput(CoreSuiteRun& r, const std::string& path, const std::string& bytes, const char* label) {
  ::unlink(path.c_str());
  // WriteNewFixture refuses a path that exists, which is why the file is unlinked first.
  const FixtureWrite w = WriteNewFixture(path, bytes);
  if (w == FixtureWrite::CreateFailed) r.Fail(std::string(label) + " input create failed");
  if (w == FixtureWrite::WriteFailed) r.Fail(std::string(label) + " input write failed");
  return w == FixtureWrite::Written;
}

// Runs after a body that returned early as well as after one that finished. Both documents are
// freed before the file is unlinked, and r.test is reset so that the next case finds it usable;
// r.reload is only freed, since its users reset it before loading.
void FinishMapped(CoreSuiteRun& r, const std::string& path) {
  DC::Free(r.reload);
  DC::Free(r.test);
  DC::Reset(r.test);
  ::unlink(path.c_str());
}

void MappedEditBody(CoreSuiteRun& r, const std::string& path) {
  DC::PieceTable &t = r.test, &reload = r.reload;
  DC::Reset(t);
  if (!r.Check(DC::InitFromMappedFile(t, path) != 0, "InitFromMappedFile failed")) return;
  // Offset 5 is the end of "hello", just before the newline, so the insert splits the mapped text
  // in two.
  DC::InsertText(t, 5, u"X");
  r.Check(TextOf(t) == u"helloX\nworld", "Mapped insert failed");
  if (r.Check(r.procs.undo(t) != 0, "Mapped undo missing")) r.Check(TextOf(t) == u"hello\nworld", "Mapped undo text mismatch");
  r.Check(DC::Redo(t) != 0, "Mapped redo missing");
  const std::u16string expected = TextOf(t);
  r.Check(expected == u"helloX\nworld", "Mapped redo text mismatch");
  // Saves over the very file that t was mapped from, so the writer has to cope with a source and a
  // target that are the same path. The result is read back with LoadUtf8File, which checks it by a
  // route other than the mapping.
  if (!r.Check(r.procs.saveToFile(t, path) != 0, "Mapped save-in-place failed")) return;
  DC::Reset(reload);
  if (!r.Check(DC::LoadUtf8File(reload, path) != 0, "Mapped reload after save failed")) return;
  r.Check(TextOf(reload) == expected, "Mapped save/reload mismatch");
}

void MappedCrlfBody(CoreSuiteRun& r, const std::string& path) {
  DC::PieceTable &t = r.test, &reload = r.reload;
  DC::Reset(t);
  if (!r.Check(DC::InitFromMappedFile(t, path) != 0, "Mapped CRLF init failed")) return;
  r.Check(DC::GetLineEndingKind(t) == 2, "Mapped CRLF mode detect failed");
  // The X goes between "a" and the "\r". The reloaded text must be "aX\r\nb", which shows that the
  // save neither doubled the "\r" nor dropped it.
  DC::InsertText(t, 1, u"X");
  if (!r.Check(r.procs.saveToFile(t, path) != 0, "Mapped CRLF save-in-place failed")) return;
  DC::Reset(reload);
  if (!r.Check(DC::InitFromMappedFile(reload, path) != 0, "Mapped CRLF reload failed")) return;
  r.Check(TextOf(reload) == u"aX\r\nb", "Mapped CRLF text mismatch");
}

void MappedUtf8Body(CoreSuiteRun& r, const std::string& path) {
  DC::PieceTable &t = r.test, &reload = r.reload;
  DC::Reset(t);
  if (!r.Check(DC::InitFromMappedFile(t, path) != 0, "Mapped UTF8 init failed")) return;
  r.Check(TextOf(t) == u"caf\u00e9", "Mapped UTF8 text read failed");
  // Offsets count UTF-16 units, not file bytes: the last letter takes two bytes on disk (C3 A9)
  // but is one unit at offset 3, so a length of 1 removes it whole.
  DC::DeleteRange(t, 3, 1);
  r.Check(TextOf(t) == u"caf", "Mapped UTF8 delete failed");
  DC::InsertText(t, DC::GetLength(t), u"\u00e9");
  const std::u16string expected = TextOf(t);
  r.Check(expected == u"caf\u00e9", "Mapped UTF8 insert failed");
  if (!r.Check(r.procs.saveToFile(t, path) != 0, "Mapped UTF8 save failed")) return;
  DC::Reset(reload);
  if (!r.Check(DC::LoadUtf8File(reload, path) != 0, "Mapped UTF8 reload failed")) return;
  r.Check(TextOf(reload) == expected, "Mapped UTF8 save/reload mismatch");
}

// One row of the mapped table. The label only begins the failure texts of WriteMappedInput, and
// bytes is turned into a std::string from a C string, so a fixture cannot contain a NUL byte.
struct MappedCase {
  const char* file;
  const char* bytes;
  const char* label;
  void (*body)(CoreSuiteRun&, const std::string&);
};

// The mapped cases run whatever happened before them: an earlier failure must not hide theirs.
void MappedCases(CoreSuiteRun& r) {
  static const MappedCase cases[] = {
      {"vx_editor_mapped_edit_test.txt", "hello\nworld", "Mapped test", MappedEditBody},
      {"vx_editor_mapped_crlf_test.txt", "a\r\nb", "Mapped CRLF", MappedCrlfBody},
      {"vx_editor_mapped_utf8_edit_test.txt", "caf\xC3\xA9", "Mapped UTF8", MappedUtf8Body},
  };
  for (const MappedCase& c : cases) {
    const std::string path = r.Path(c.file);
    // The body is skipped when its input could not be written, but FinishMapped still runs, so the
    // next row starts from a reset r.test.
    if (WriteMappedInput(r, path, c.bytes, c.label)) c.body(r, path);
    FinishMapped(r, path);
  }
}

void SaveCycle(CoreSuiteRun& r) {
  DC::PieceTable &t = r.test, &reload = r.reload;
  const std::string path = r.Path("vx_editor_save_cycle_test.txt");
  DC::Reset(t);
  DC::InsertText(t, 0, u"cycle-0");
  // Each step adds one line and saves to the same path, so from step 2 on the save replaces an
  // existing file. After step 2 the file must hold "cycle-0", "cycle-1" and "cycle-2".
  for (int step = 1; step <= 5; ++step) {
    const std::string n = std::to_string(step);
    DC::InsertText(t, DC::GetLength(t), u"\ncycle-" + std::u16string(n.begin(), n.end()));
    const std::u16string expected = TextOf(t);
    if (!r.procs.saveToFile(t, path)) {
      r.Fail("Save cycle failed at step " + n);
      break;
    }
    DC::Reset(reload);
    const bool loaded = DC::LoadUtf8File(reload, path) != 0;
    const bool same = loaded && TextOf(reload) == expected;
    // Freed before the outcome is looked at, so leaving the loop on a failure does not leave
    // r.reload loaded.
    DC::Free(reload);
    if (!loaded) r.Fail("Load cycle failed at step " + n);
    else if (!same) r.Fail("Save cycle mismatch at step " + n);
    if (!same) break;
  }
  ::unlink(path.c_str());
}

// Clears the find matches and the viewport cache along with the text. The session must still be
// alive here, so both callers do this before their unique_ptr goes out of scope.
void ReleaseSession(EditorSession* s) {
  DC::Free(s->text);
  FindMarksOf(s).matchesByLine.clear();
  SessionViewportOf(s).ViewportCache.clear();
}

void EncodingWriteStress(CoreSuiteRun& r) {
  auto session = std::make_unique<EditorSession>();  // private: never in the session list
  EditorSession* s = session.get();
  ResetEditorSession(s);
  DC::Reset(s->text);
  const std::string path = r.Path("vx_editor_write_encoding_stress_test.txt");
  for (int i = 0; i < 64; ++i) {
    const std::string n = std::to_string(i);
    const int64_t length = DC::GetLength(s->text);
    // Spreads the insert positions in a repeatable way. The modulus is length + 1 so that the end
    // of the text is a valid result: at i = 1 the length is 10, and 148 % 11 puts "B" at offset 5.
    const int64_t p = length == 0 ? 0 : (int64_t(i) * 131 + 17) % (length + 1);
    DC::InsertText(s->text, p, std::u16string(1, char16_t(65 + i % 26)));
    // Rotates through four kinds of edit: a new line at the end with a non-ASCII letter, a euro
    // sign at the front, a one-unit delete, and a replacement of zero length, which acts as an
    // insert.
    switch (i % 4) {
      case 0: DC::InsertText(s->text, DC::GetLength(s->text), u"\nline_" + std::u16string(n.begin(), n.end()) + u"_\u00e9"); break;
      case 1: DC::InsertText(s->text, 0, u"\u20ac"); break;
      case 2: if (DC::GetLength(s->text) > 3) DC::DeleteRange(s->text, 1, 1); break;
      default: DC::ReplaceRange(s->text, 0, 0, u"!"); break;
    }
    // Set again in each round, after the edits and before the write; 2 is the value the mapped
    // case above expects for a CRLF file.
    s->text.lineEndingKind = 2;
    if (!WriteDocumentToFileWithEncoding(s->text, path, 1, 0)) {
      r.Fail("WriteDocumentToFileWithEncoding stress write failed at iter " + n);
      break;
    }
    // The block grows by 1024 bytes a round, from 65536 to 130048, and is filled to its end, so
    // the heap is put to use after each write and damage to it has a chance to show.
    const size_t size = 65536 + 1024 * size_t(i);
    void* probe = std::malloc(size);
    if (!probe) {
      r.Fail("WriteDocumentToFileWithEncoding stress probe alloc failed at iter " + n);
      break;
    }
    std::memset(probe, i % 256, size);
    std::free(probe);
  }
  ReleaseSession(s);
  ::unlink(path.c_str());
}

void RecoveryRecordCase(CoreSuiteRun& r, EditorSession* v) {
  v->path = r.Path("vx_editor_recovery_origin.txt");
  // The four positions (7, 3, 1, 4) all differ, so a record that swaps two of them fails the
  // comparison at the end.
  PaneStateOf(v).TopLineValue = 7;
  PaneStateOf(v).firstColumnPane0 = 3;
  CaretOf(v).caretLine = 1;
  CaretOf(v).caretColumn = 4;
  DC::InsertText(v->text, 0, u"recover\nstate");
  v->stamp.modified = 1;
  v->text.modified = 1;
  // The text went straight into the buffer, so the session is told about the change here, before
  // the recovery files are written.
  OnSessionBulkTextChange(v, -1);
  if (!r.Check(WriteRecoveryFiles(v) != 0, "Recovery snapshot save failed")) return;
  std::string textPath, originalPath;
  // Starting at -1 makes a value that the reader leaves unset fail the check, as none of the
  // expected numbers is negative.
  int64_t line = -1, column = -1, top = -1, first = -1;
  if (!r.Check(ReadRecoveryMeta(v->recovery.metaPath, &textPath, &originalPath, &line, &column, &top, &first) != 0,
               "Recovery meta read failed"))
    return;
  r.Check(textPath == v->recovery.textPath, "Recovery snapshot path mismatch");
  r.Check(originalPath == v->path, "Recovery original path mismatch");
  r.Check(line == 1 && column == 4 && top == 7 && first == 3, "Recovery caret/scroll metadata mismatch");
}

void RecoveryRecord(CoreSuiteRun& r) {
  auto session = std::make_unique<EditorSession>();
  EditorSession* v = session.get();
  ResetEditorSession(v);
  // The checks sit in a function of their own so that its early returns still lead to the deletion
  // of the recovery files and the release of the session.
  RecoveryRecordCase(r, v);
  DeleteRecoveryFiles(v);
  ReleaseSession(v);
}

}  // namespace

void RunMappedFileCases(CoreSuiteRun& r) {
  SaveStream(r);
  MappedCases(r);
}

void RunSaveCycleCases(CoreSuiteRun& r) {
  SaveCycle(r);
  EncodingWriteStress(r);
  RecoveryRecord(r);
}
