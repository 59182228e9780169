// The CSV cell edit self-check; see csv_cell_edit_check.h.
#include "selfcheck/tabular/csv_cell_edit_check.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/buffer/piece_table.h"
#include "core/document/session/command_available.h"
#include "core/document/io/document_open.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tabular/editor/grid/csv_cell_edit.h"
#include "tabular/editor/sidecar/csv_sidecar.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/join/csv_hash_join.h"
#include "tabular/join/csv_join_job.h"
#include "tabular/join/csv_table_peek.h"
#include "tabular/join/temp_text_file.h"
#include "view/ui/editor_canvas.h"

namespace {

// Drives the CSV cell editor as a user would: opens it on a cell, reads or replaces its text, then
// cancels, commits or takes the focus away, and compares the document, the sidecar and the saved
// file with what is expected. The tests share one session held in Run, so from the reorder test on
// each puts in fresh text and resets the column layout before it edits. The editor control is
// reached through G_CsvCellEditorControl, whose functions may be unset. Failures gather in Run's
// message until Finish turns them into one report line.
const char16_t kThreeLines[] = u"id,name,score\n101,Alice,95\n102,Bob,88";
const char16_t kTwoLines[] = u"id,name,score\n101,Alice,95";

// `message` doubles as the verdict of the current test: empty means passed. Expect only adds to
// it, so one test can list several failures, and each test must end with Finish or its failures
// would be charged to the next one.
struct Run {
  EditorSession* s = nullptr;
  std::string report = "mode=test-csv-cell-edit\r\n";
  int64_t allPassed = 1;
  std::string message;
  void Expect(bool ok, const std::string& failure) {
    if (!ok) message += failure;
  }
  // Writes a line such as "test=csv_cell_edit_cancel status=PASS". One failed test sets allPassed
  // to 0, and no later pass raises it again.
  void Finish(const char* name) {
    report.append("test=").append(name);
    if (message.empty()) {
      report.append(" status=PASS\r\n");
    } else {
      report.append(" status=FAIL ").append(message).append("\r\n");
      allPassed = 0;
    }
    message.clear();
  }
};

std::string U8(const std::u16string& text) { return Utf16ToUtf8(text); }

// The text goes straight into the buffer, so the session's revision is raised here to mark the
// change. Hidden columns, column order and cursor stay as they were; callers reset those
// themselves.
void Fresh(EditorSession* s, std::u16string_view text) {
  Document_Core::Reset(s->text);
  Document_Core::InsertText(s->text, 0, std::u16string(text));
  ++s->serials.textRevision;
}

// Gives "" both for an empty cell and for a missing editor; EditorExists tells the two apart.
std::u16string EditorText(EditorSession* s) {
  const CsvCellEditorControl& c = G_CsvCellEditorControl;
  const int64_t g = TableModeOf(s).CsvEditGadgetID;
  return g && c.exists && c.exists(g) && c.text ? c.text(g) : std::u16string();
}
// Does nothing when no editor is open, so a failed start shows up later, in the checks on the
// committed text.
void SetEditorText(EditorSession* s, const std::u16string& text) {
  const CsvCellEditorControl& c = G_CsvCellEditorControl;
  const int64_t g = TableModeOf(s).CsvEditGadgetID;
  if (g && c.exists && c.exists(g) && c.setText) c.setText(g, text);
}
bool EditorExists(EditorSession* s) {
  const CsvCellEditorControl& c = G_CsvCellEditorControl;
  return TableModeOf(s).CsvEditGadgetID && c.exists && c.exists(TableModeOf(s).CsvEditGadgetID);
}

// Only makes up a name with a random number from 0 to 999999; the file itself is created by the
// caller.
std::string TempPath(const std::string& stem) {
  std::random_device device;
  const auto r = std::uniform_int_distribution<int>(0, 999999)(device);
  return (std::filesystem::temp_directory_path() / (stem + std::to_string(r) + ".csv")).string();
}

// Holds the rows of kThreeLines with CRLF line ends, which binary mode writes unchanged.
bool WriteRoundTripFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "id,name,score\r\n101,Alice,95\r\n102,Bob,88\r\n";
  return bool(out);
}

// Appends to `text` without clearing it. Only the line feed is stripped and put back, so the CR of
// a CRLF file stays in; callers therefore search for a row instead of comparing the whole text.
bool ReadLines(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) *text += line + "\n";
  return true;
}

// The error code overload keeps a missing file or sidecar from throwing.
void RemoveWithSidecar(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::remove(path + ".qvmeta", ec);
}

void Grid(EditorSession* s) {
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvDelimiter.assign(1, u',');
}

// Expects the caller to have opened the editor on visual slot 0 of row 1, and closes it again by
// cancelling. Moving id away from the front or hiding it both leave name as the first column
// shown, so "Alice" is right in either case; "101" would mean that the slot was taken for the
// document column.
void SlotTest(Run& r, const std::string& label) {
  EditorSession* s = r.s;
  r.Expect(TableModeOf(s).CsvEditModeActive, "CsvEditModeActive is #False; ");
  r.Expect(EditorExists(s), "Gadget invalid; ");
  const std::u16string text = EditorText(s);
  r.Expect(text == u"Alice", "Visual Slot 0 " + label + " exp='Alice' got='" + U8(text) + "' (DocCol=" +
                                 std::to_string(TableModeOf(s).CsvEditColumn) + ", ColIndex=0); ");
  CancelCsvCellEdit(s);
}

void JoinTest(Run& r) {
  EditorSession* s = r.s;
  const std::string left = WriteTempTextFileWithBom("qv_cell_edit_l.csv", u"id,name\n1,Alice\n2,Bob");
  const std::string right = WriteTempTextFileWithBom("qv_cell_edit_r.csv", u"id,score\n1,95\n2,88");
  // Hidden on purpose before the join, so that the check for an empty map further down proves that
  // the layout reset removed it.
  HideCsvColumn(s, 0, 1);
  CsvJoinJob job;
  if (!CsvPeekFile(left, &job.left, 5) || !CsvPeekFile(right, &job.right, 5)) {
    r.message = "peek failed";
    return;
  }
  std::vector<std::u16string> names;
  CsvJoin_FindColumnCollisions(&job, names);
  // Both tables have an id column, and that shared name is what the suffixes keep apart.
  CsvJoin_ApplySuffixes(&job, u"_left", u"_right");
  CsvJoinResult result;
  if (!CsvBuildHashJoin(&job.left, 0, &job.right, 0, CsvJoin_Inner, &result, 0, nullptr, kCsvJoinMaxRows) ||
      !result.ok) {
    r.message = "join core failed";
    return;
  }
  Fresh(s, CsvJoinResultText(result));
  ResetCsvColumnLayout(s);
  r.Expect(TableModeOf(s).CsvHiddenColumns.empty(), "Expected empty CsvHiddenColumns after init, got size=" +
                                                  std::to_string(TableModeOf(s).CsvHiddenColumns.size()) + "; ");
  // The joined columns are id, name, id, score, so slot 1 holds "Alice" and slot 3 holds "95". Had
  // column 0 stayed hidden, each slot would be shifted by one and slot 1 would show the second id.
  StartCsvCellEdit(s, 1, 1);
  std::u16string text = EditorText(s);
  CancelCsvCellEdit(s);
  r.Expect(text == u"Alice", "Suffixed join Col 1 exp='Alice' got='" + U8(text) + "'; ");
  StartCsvCellEdit(s, 1, 3);
  text = EditorText(s);
  CancelCsvCellEdit(s);
  r.Expect(text == u"95", "Suffixed join Col 3 exp='95' got='" + U8(text) + "'; ");
}

void SidecarTest(Run& r) {
  EditorSession* s = r.s;
  const std::string path = WriteTempTextFileWithBom("qv_sidecar_test.csv", kTwoLines);
  Fresh(s, kTwoLines);
  // The sidecar lies beside the document, at this path plus ".qvmeta", so the path must be set
  // before it is written or loaded.
  s->path = path;
  Grid(s);
  ResetCsvColumnLayout(s);
  TableModeOf(s).CsvHiddenColumns[0] = 1;
  RebuildCsvVisibleColumns(s);
  WriteCsvSidecar(s);
  // Emptied in memory, so that a hidden column found after loading can only have come from the
  // file.
  TableModeOf(s).CsvHiddenColumns.clear();
  LoadCsvSidecar(s);
  const bool kept = IsCsvColumnHidden(s, 0) && TableModeOf(s).CsvHiddenColumns.size() == 1;
  std::error_code ec;
  // The size serves the failure text alone; -1 stands for a file that could not be read.
  const auto size = std::filesystem::file_size(path + ".qvmeta", ec);
  r.Expect(kept, "Expected sidecar hidden col 0 to persist (sidecarPath='" + path + ".qvmeta', sidecarSize=" +
                     std::to_string(ec ? -1 : int64_t(size)) + ", MapSize=" +
                     std::to_string(TableModeOf(s).CsvHiddenColumns.size()) + "); ");
  // With id hidden, slot 0 stands for document column 1, so the editor must open on the name.
  StartCsvCellEdit(s, 1, 0);
  const std::u16string text = EditorText(s);
  CancelCsvCellEdit(s);
  r.Expect(text == u"Alice", "Sidecar visual slot 0 exp='Alice' got='" + U8(text) + "'; ");
  RemoveWithSidecar(path);
  // The file is gone, so the shared session must not go on pointing at it.
  s->path.clear();
}

void FocusTest(Run& r) {
  EditorSession* s = r.s;
  Fresh(s, kTwoLines);
  ResetCsvColumnLayout(s);
  // Lets the editor survive one loss of focus. It is set before the editor opens; the first loss
  // must use it up and keep the editor, and the second must commit and close it.
  TableModeOf(s).CsvEditRefocusOnce = 1;
  StartCsvCellEdit(s, 1, 0);
  if (!TableModeOf(s).CsvEditModeActive || !EditorExists(s)) {
    // Taken back so that the next editor does not inherit it.
    TableModeOf(s).CsvEditRefocusOnce = 0;
    r.message = "Gadget creation failed; ";
    return;
  }
  Ui::SimulateFocusLoss(int(TableModeOf(s).CsvEditGadgetID), kEditorCanvasGadget);
  r.Expect(TableModeOf(s).CsvEditModeActive && EditorExists(s),
           "First WM_KILLFOCUS (flag=#True) prematurely committed/destroyed gadget; ");
  r.Expect(!TableModeOf(s).CsvEditRefocusOnce, "Flag was not cleared after first WM_KILLFOCUS; ");
  if (TableModeOf(s).CsvEditModeActive && EditorExists(s))
    Ui::SimulateFocusLoss(int(TableModeOf(s).CsvEditGadgetID), kEditorCanvasGadget);
  r.Expect(!TableModeOf(s).CsvEditModeActive, "Second WM_KILLFOCUS (flag=#False) failed to commit edit gadget; ");
  // Closes an editor that outlived the second focus loss, so the next test starts without one.
  if (TableModeOf(s).CsvEditModeActive) CancelCsvCellEdit(s);
}

// A fresh session over the file, freed again; `read` looks at it.
template <typename Read>
void WithFreshSession(const std::string& path, Read read) {
  // The tab is declared first and the session destroyed before returning, so the tab outlives the
  // session that was created on it.
  TabContext tab;
  EditorSession* other = CreateEditorSession(&tab);
  if (!other) return;
  TableModeOf(other).CsvTableMode = 1;
  Document_Core::LoadDocumentFromPath(other, path);
  read(other);
  DestroyEditorSession(other);
}

void SaveTest(Run& r) {
  EditorSession* s = r.s;
  const std::string path = TempPath("qv_test_roundtrip_");
  // The file starts with the old row, so a save that reports success without writing would still
  // be caught by the search for "AliceUpdated".
  WriteRoundTripFile(path);
  Fresh(s, kThreeLines);
  s->path = path;
  Grid(s);
  TableModeOf(s).CsvCursorRow = 1, TableModeOf(s).CsvCursorColumn = 1;
  ResetCsvColumnLayout(s);
  StartCsvCellEdit(s, 1, 1);
  SetEditorText(s, u"AliceUpdated");
  CommitCsvCellEdit(s);
  r.Expect(s->stamp.modified, "IsModified is #False after commit; ");
  // An empty reason means that the command is available.
  r.Expect(CommandUnavailableReason(u"Save", s, 1).empty(), "Save command is disabled after commit (Symptom A regression); ");
  r.Expect(Document_Core::SaveCurrentDocument(s) == 1, "SaveCurrentDocument returned #False (Symptom B regression); ");
  std::string disk;
  if (!ReadLines(path, &disk)) r.message += "Could not read saved file from disk; ";
  else r.Expect(disk.find("101,AliceUpdated,95") != std::string::npos,
                "Disk content missing '101,AliceUpdated,95', got: " + disk.substr(0, 100) + "; ");
  // Reads the file back through a second session, so the row comes from the disk and not from the
  // text still held by the edited session.
  WithFreshSession(path, [&](EditorSession* other) {
    const std::u16string line = GetSessionLine(other, 1);
    r.Expect(line == u"101,AliceUpdated,95", "Fresh session line 1 exp='101,AliceUpdated,95' got='" + U8(line) + "'; ");
  });
  RemoveWithSidecar(path);
}

// Checks that hiding a column affects the view alone: the saved file must still carry id in its
// header and rows, while the edit made in visual slot 0 lands in name. The hidden state itself
// travels in the sidecar, written before the save and loaded explicitly by the fresh session.
void HiddenSaveTest(Run& r) {
  EditorSession* s = r.s;
  const std::string path = TempPath("qv_test_hidden_");
  WriteRoundTripFile(path);
  Fresh(s, kThreeLines);
  s->path = path;
  Grid(s);
  TableModeOf(s).CsvCursorRow = 1, TableModeOf(s).CsvCursorColumn = 0;
  ResetCsvColumnLayout(s);
  // Sets the map directly, so the list of visible columns must be rebuilt before slot 0 can mean
  // name.
  TableModeOf(s).CsvHiddenColumns[0] = 1;
  RebuildCsvVisibleColumns(s);
  StartCsvCellEdit(s, 1, 0);
  SetEditorText(s, u"AliceHiddenEdit");
  CommitCsvCellEdit(s);
  WriteCsvSidecar(s);
  r.Expect(Document_Core::SaveCurrentDocument(s) == 1, "SaveCurrentDocument with hidden column returned #False; ");
  std::string disk;
  ReadLines(path, &disk);
  r.Expect(disk.find("id,name,score") != std::string::npos && disk.find("101,AliceHiddenEdit,95") != std::string::npos,
           "Disk content dropped hidden col or edit failed, got: " + disk.substr(0, 100) + "; ");
  WithFreshSession(path, [&](EditorSession* other) {
    LoadCsvSidecar(other);
    r.Expect(IsCsvColumnHidden(other, 0), "Fresh reload failed to restore hidden column 0 from sidecar; ");
  });
  RemoveWithSidecar(path);
  s->path.clear();
}

}  // namespace

// Works on the active tab's session when there is one, replacing its text, path and table
// settings; otherwise it makes a session of its own. The tests run in a fixed order, and the
// report ends with one status line for all of them. Without a session no test runs and the result
// is 0.
int64_t RunCsvCellEditTests(std::string* detail) {
  Run r;
  TabContext tab;
  // Declared after `tab`, so the session is destroyed first. It stays empty when the active
  // session is used, which is then left alive.
  std::unique_ptr<EditorSession, int (*)(EditorSession*)> local(nullptr, DestroyEditorSession);
  r.s = G_ActiveTab ? G_ActiveTab->activeSession : nullptr;
  if (!r.s) {
    local.reset(CreateEditorSession(&tab));
    r.s = local.get();
  }
  const int opened = OpenHiddenEditorCanvasWindow(u"TestWin");
  EditorSession* s = r.s;
  if (s) {
    Grid(s);
    Fresh(s, kThreeLines);
    TableModeOf(s).CsvCursorRow = 1, TableModeOf(s).CsvCursorColumn = 1;
    StartCsvCellEdit(s, 1, 1);
    r.Expect(TableModeOf(s).CsvEditModeActive, "CsvEditModeActive is #False; ");
    r.Expect(TableModeOf(s).CsvEditOriginalText == u"Alice",
             "CsvEditOriginalText exp='Alice' got='" + U8(TableModeOf(s).CsvEditOriginalText) + "'; ");
    r.Expect(EditorExists(s), "CsvEditGadgetID is invalid; ");
    const std::u16string text = EditorText(s);
    r.Expect(text == u"Alice", "GadgetText exp='Alice' got='" + U8(text) + "'; ");
    r.Finish("csv_cell_edit_entry");

    // Continues with the editor that the entry test left open, so these two tests cannot be
    // swapped or run apart.
    CancelCsvCellEdit(s);
    r.Expect(!TableModeOf(s).CsvEditModeActive, "CsvEditModeActive still #True after cancel; ");
    r.Expect(GetSessionLine(s, 1) == u"101,Alice,95", "LineText modified after cancel got='" + U8(GetSessionLine(s, 1)) + "'; ");
    r.Finish("csv_cell_edit_cancel");

    StartCsvCellEdit(s, 1, 1);
    SetEditorText(s, u"AliceUpdated");
    CommitCsvCellEdit(s);
    r.Expect(!TableModeOf(s).CsvEditModeActive, "CsvEditModeActive still #True after commit; ");
    // Compares the whole line, so a commit that disturbed the neighbouring cells would fail too.
    r.Expect(GetSessionLine(s, 1) == u"101,AliceUpdated,95",
             "Commit lineText exp='101,AliceUpdated,95' got='" + U8(GetSessionLine(s, 1)) + "'; ");
    r.Finish("csv_cell_edit_commit");

    Fresh(s, kThreeLines);
    ResetCsvColumnLayout(s);
    MoveCsvColumn(s, 0, 2);
    TableModeOf(s).CsvCursorRow = 1, TableModeOf(s).CsvCursorColumn = 0;
    StartCsvCellEdit(s, 1, 0);
    SlotTest(r, "after reorder");
    r.Finish("csv_cell_edit_after_reorder");

    Fresh(s, kThreeLines);
    ResetCsvColumnLayout(s);
    TableModeOf(s).CsvHiddenColumns.clear();
    HideCsvColumn(s, 0, 1);
    RebuildCsvVisibleColumns(s);
    StartCsvCellEdit(s, 1, 0);
    SlotTest(r, "after hide");
    r.Finish("csv_cell_edit_after_hide");

    JoinTest(r);
    r.Finish("csv_cell_edit_after_join");
    SidecarTest(r);
    r.Finish("csv_cell_edit_sidecar_persistence");
    FocusTest(r);
    r.Finish("csv_cell_edit_killfocus_flag");
    SaveTest(r);
    r.Finish("csv_cell_edit_roundtrip_save");
    HiddenSaveTest(r);
    r.Finish("csv_cell_edit_hidden_col_roundtrip");
  } else {
    r.allPassed = 0;
  }
  r.report += r.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  // Closes the window only when the call above returned 1.
  if (opened == 1 && Ui::IsWindow(kEditorMainWindow)) Ui::CloseWindow(kEditorMainWindow);
  if (detail) *detail = r.report;
  return r.allPassed;
}
