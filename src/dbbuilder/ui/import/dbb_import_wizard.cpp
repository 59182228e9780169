// The Import Records dialog; see dbb_import_wizard.h.
#include "dbbuilder/ui/import/dbb_import_wizard.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/io/import_mapping.h"
#include "dbbuilder/data/io/record_import.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_job.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_window.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr int kImportBackground = DbbRgb(38, 38, 38);

// The gadget numbers stay -1 until BuildDialog has created the gadgets.
struct ImportGadgets {
  int add = -1, update = -1, upsert = -1, key = -1, list = -1, preview = -1, import = -1, cancel = -1, status = -1;
};

// What a worker run hands back: an import's result, or a preview's rows or refusal.
struct RunOutcome {
  bool preview = false;
  bool ok = false;
  // Its error text serves a refused preview as well as a failed import.
  ImportResult result;
  std::vector<ImportPreviewRow> rows;
};

// Lives on DBB_ImportWizard's stack for the whole modal run; the event and idle callbacks refer to
// it directly.
struct ImportDialog {
  int window = -1;
  sqlite3* db = nullptr;
  std::u16string table, path;
  std::vector<ImportFieldMapping> mappings;
  std::vector<std::u16string> keys;
  int mode = kImportAdd;
  // Set only after a successful import; it decides the wizard's return value and whether the
  // source is reloaded.
  bool committed = false;
  // Set when the window is closed during a run: the dialog then stays until the worker has ended
  // and closes after that.
  bool closeWhenDone = false;
  ImportGadgets g;
  DbbDialogJob job;
  // Shared with the worker, which keeps its own reference. The dialog writes the cancel flag and
  // reads the row count.
  std::shared_ptr<ImportProgress> progress = std::make_shared<ImportProgress>();
  // Replaced at each run. The worker fills it, and the dialog reads its results only after the job
  // is reported finished.
  std::shared_ptr<RunOutcome> outcome;
  int64_t shownRows = -1;
  std::chrono::steady_clock::time_point shownAt;  // when the count last changed on screen
};

std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Only what follows the last dot counts, in any case: "a.JSON" is JSON, "x.json/data" is not.
// Whatever is not JSON is read as CSV.
bool IsJsonPath(const std::u16string& path) {
  const size_t dot = path.find_last_of(u'.');
  return dot != std::u16string::npos && AsciiEqualIgnoreCase(path.substr(dot + 1), u"json");
}

int ChosenMode(const ImportDialog& d) {
  if (Ui::GetGadgetState(d.g.update)) return kImportUpdate;
  if (Ui::GetGadgetState(d.g.upsert)) return kImportUpsert;
  return kImportAdd;
}

// Entry 0 is "(None)" and mapping i sits at entry i + 1, so entry 3 yields mappings[2]. An entry
// out of range gives no key.
std::vector<std::u16string> ChosenKeys(const ImportDialog& d) {
  const int64_t position = Ui::GetGadgetState(d.g.key);
  if (position <= 0 || size_t(position) > d.mappings.size()) return {};
  return {d.mappings[size_t(position - 1)].column_name};
}

// Cancel is left out of the list because it must keep working during a run. Resetting shownRows
// makes the next run's first count differ from the one shown.
void SetBusy(ImportDialog& d, bool busy) {
  for (int gadget : {d.g.add, d.g.update, d.g.upsert, d.g.key, d.g.preview, d.g.import}) Ui::DisableGadget(gadget, busy);
  if (!busy) Ui::SetGadgetText(d.g.status, u"");
  d.shownRows = -1;
}

// The work on the worker: the import, or the preview (the pre-flight first, for its message).
void Run(ImportDialog& d, bool preview) {
  // The gadgets are read here, on the GUI thread, so that the worker gets plain values and touches
  // no gadget.
  d.mode = ChosenMode(d);
  d.keys = ChosenKeys(d);
  auto outcome = std::make_shared<RunOutcome>();
  outcome->preview = preview;
  d.outcome = outcome;
  // A cancel flag left over from the previous run would stop this one, so both values are reset
  // before the job starts.
  d.progress->cancel.store(0);
  d.progress->rowsDone.store(0);
  SetBusy(d, true);
  Ui::SetGadgetText(d.g.status, preview ? u"Reading the first records…" : u"Importing… 0");
  // The inputs are captured as copies. The lambda is mutable because the import calls take the
  // mappings through a pointer; what they change stays in the worker's copy.
  d.job.Start(d.db, [db = d.db, table = d.table, path = d.path, mode = d.mode, keys = d.keys, mappings = d.mappings,
                     progress = d.progress, outcome](bool registered) mutable {
    // ok stays false here, so RunEnded shows this text as the failure.
    if (!registered) {
      outcome->result.error = u"The database is being closed.";
      return;
    }
    if (outcome->preview) {
      // The preview rows are read only after the pre-flight has passed, with the same copy of the
      // mappings it was given.
      outcome->ok = DBB_ImportPreflight(db, table, path, mode, &mappings, keys, &outcome->result, u",");
      if (outcome->ok)
        outcome->ok = DBB_ImportPreviewRows(path, u",", mappings, kImportPreviewRows, &outcome->rows,
                                            &outcome->result.error);
      return;
    }
    DBB_SaveImportMap(db, table, u"Default", mappings, keys, mode);  // before the import, whatever its outcome
    outcome->ok = DBB_ExecuteImport(db, table, path, mode, &mappings, keys, progress.get(), &outcome->result, u",", u"");
  });
}

std::u16string PreviewText(const ImportDialog& d, const RunOutcome& o) {
  std::u16string text = u"The first records as they would be imported into '" + d.table + u"':";
  if (o.rows.empty()) return text + u"\n\n(The file holds no records.)";
  for (size_t i = 0; i < o.rows.size(); ++i) {
    text += u"\n\nRow " + FormatIntU16(int64_t(i) + 2) + u":";  // the header is row 1
    for (const auto& [column, value] : o.rows[i]) text += u"\n  " + column + u" \u2190 " + value;
  }
  return text;
}

// A worker run ended; true when the dialog is to close.
bool RunEnded(ImportDialog& d) {
  // The controls are enabled again before a message box appears, which also clears a "Cancelling…"
  // left in the status.
  SetBusy(d, false);
  const RunOutcome& o = *d.outcome;
  if (o.preview) {
    if (o.ok)
      DbbDialogMessage(d.window, u"Import Preview", PreviewText(d, o), Ui::Msg_Ok | Ui::Msg_IconInfo);
    else
      DbbDialogMessage(d.window, u"Import Preview", o.result.error, Ui::Msg_Ok | Ui::Msg_IconError);
    return d.closeWhenDone;
  }
  // Success is tested before closeWhenDone: an import that committed before it noticed the cancel
  // is still reported and reloaded.
  if (o.ok) {
    DbbDialogMessage(d.window, u"Import Complete",
                     u"Import finished successfully:\nAdded: " + FormatIntU16(o.result.added) + u"\nUpdated: " +
                         FormatIntU16(o.result.updated) + u"\nSkipped: " + FormatIntU16(o.result.skipped),
                     Ui::Msg_Ok | Ui::Msg_IconInfo);
    d.committed = true;
    return true;
  }
  // Someone who closed the window gets no abort message; after the Cancel button the message
  // appears and the dialog stays open.
  if (!d.closeWhenDone)
    DbbDialogMessage(d.window, u"Import Aborted", u"Import was aborted and rolled back:\n" + o.result.error,
                     Ui::Msg_Ok | Ui::Msg_IconError);
  return d.closeWhenDone;
}

// Returns false to end the dialog. TakeFinished is asked first, so a finished run is handled
// before any further count is shown.
bool Idle(ImportDialog& d) {
  if (d.job.TakeFinished()) return !RunEnded(d);
  if (d.job.Busy() && !d.outcome->preview) {
    // Ten counts a second are plenty to watch; redrawing every thousand rows took the worker's CPU.
    const int64_t rows = d.progress->rowsDone.load();
    const auto now = std::chrono::steady_clock::now();
    // A count that changes sooner than 100 ms after the last one is not lost; a later idle call
    // shows the newest value.
    if (rows != d.shownRows && now - d.shownAt >= std::chrono::milliseconds(100)) {
      d.shownRows = rows;
      d.shownAt = now;
      Ui::SetGadgetText(d.g.status, u"Importing… " + FormatIntU16(rows));
    }
  }
  return true;
}

int HandleEvent(ImportDialog& d, const Ui::UiEvent& e) {
  const bool running = d.job.Busy();
  if (e.kind == Ui::Ev_CloseWindow || (e.kind == Ui::Ev_Gadget && e.type == Ui::TypeLeftClick && e.gadget == d.g.cancel)) {
    if (!running) return Ui::Modal_End;
    d.progress->cancel.store(1);  // the import stops at its next check and writes nothing
    // Closing the window and pressing Cancel both stop the run, but only closing it also asks the
    // dialog to go away.
    if (e.kind == Ui::Ev_CloseWindow) d.closeWhenDone = true;
    Ui::SetGadgetText(d.g.status, u"Cancelling…");
    return Ui::Modal_Continue;
  }
  if (running || e.kind != Ui::Ev_Gadget || e.type != Ui::TypeLeftClick) return Ui::Modal_Continue;
  if (e.gadget == d.g.preview) Run(d, true);
  else if (e.gadget == d.g.import) Run(d, false);
  return Ui::Modal_Continue;
}

void BuildDialog(ImportDialog& d) {
  const int w = d.window;
  ImportGadgets& g = d.g;
  DbbDialogLabel(w, 20, 15, 600, 20, u"File: " + FileNameOf(d.path));
  DbbDialogLabel(w, 20, 45, 100, 20, u"Import Mode:");
  const int set = DbbDialogOptionSet(w, 130, 45, 490, 20, kImportBackground);
  g.add = DbbDialogOptionIn(w, set, 0, 0, 140, 20, u"Add all records");
  g.update = DbbDialogOptionIn(w, set, 150, 0, 160, 20, u"Update matching");
  g.upsert = DbbDialogOptionIn(w, set, 320, 0, 170, 20, u"Update and add (Upsert)");
  Ui::SetGadgetState(d.mode == kImportUpdate ? g.update : d.mode == kImportUpsert ? g.upsert : g.add, 1);
  DbbDialogLabel(w, 20, 80, 100, 20, u"Match Key(s):");
  g.key = Ui::ComboBoxGadget(Ui::Any, Ui::Place{w, -1, 130, 78, 250, 24});
  Ui::AddGadgetItem(g.key, 0, u"(None)");
  int64_t keyPosition = 0;
  for (size_t i = 0; i < d.mappings.size(); ++i) {
    Ui::AddGadgetItem(g.key, int(i) + 1, d.mappings[i].column_name);
    // Without a flagged mapping the choice stays at 0, "(None)"; with several, the last one is
    // preselected, as the box holds a single key.
    if (d.mappings[i].is_key) keyPosition = int64_t(i) + 1;
  }
  Ui::SetGadgetState(g.key, keyPosition);
  DbbDialogLabel(w, 20, 115, 600, 20, u"Column Mappings (Target Field <- Source Column):");
  g.list = Ui::VirtualListGadget(Ui::Any, Ui::Place{w, -1, 20, 140, 600, 280},
                                 {u"Target Field", u"Source Column", u"Status"}, {200, 240, 130});
  // The list's provider owns this copy of the mappings, so its rows do not depend on the dialog
  // record.
  auto rows = std::make_shared<std::vector<ImportFieldMapping>>(d.mappings);
  Ui::SetVirtualListProvider(g.list, [rows](int64_t row, int column) -> std::u16string {
    if (row < 0 || size_t(row) >= rows->size()) return {};
    const ImportFieldMapping& m = (*rows)[size_t(row)];
    if (column == 0) return m.column_name;
    if (column == 1) return m.src_col;
    return m.src_col.empty() ? u"(Unmapped / Skip)" : u"Mapped";
  });
  Ui::SetVirtualListRowCount(g.list, int64_t(rows->size()));
  g.preview = Ui::ButtonGadget(Ui::Any, Ui::Place{w, -1, 20, 435, 140, 28}, u"Preview First Rows...");
  g.status = DbbDialogLabel(w, 170, 439, 240, 20, u"");
  g.import = Ui::ButtonGadget(Ui::Any, Ui::Place{w, -1, 420, 435, 90, 28}, u"Import");
  g.cancel = Ui::ButtonGadget(Ui::Any, Ui::Place{w, -1, 520, 435, 90, 28}, u"Cancel");
}

}  // namespace

int DBB_ImportWizard(int64_t parent, DbbTableSource* source) {
  if (!source) return 0;
  ImportDialog d;
  d.db = DbbTableSource_Database(source);
  d.table = DbbTableSource_TableName(source);
  if (!d.db || d.table.empty()) return 0;
  const int owner = parent > 0 && Ui::IsWindow(int(parent)) ? int(parent) : -1;
  d.path = Ui::OpenFileRequester(u"Select CSV or JSON file to import", u"",
                                 u"CSV Files (*.csv)|*.csv|JSON Files (*.json)|*.json|All Files (*.*)|*.*", 0);
  if (d.path.empty()) return 0;
  std::vector<std::u16string> headers;
  if (IsJsonPath(d.path)) DBB_ReadJsonHeaders(d.path, &headers);
  else DBB_ReadCsvHeaders(d.path, &headers, u",");
  if (headers.empty()) {
    DbbDialogMessage(owner, u"Import Error", u"Could not read headers from selected file.",
                     Ui::Msg_Ok | Ui::Msg_IconError);
    return 0;
  }
  DBB_BuildImportMappings(headers, d.db, d.table, &d.mappings);
  // Runs after the mappings were built from the headers, so that the saved map can adjust them,
  // the keys and the mode before BuildDialog shows them.
  DBB_LoadImportMap(d.db, d.table, u"Default", &d.mappings, &d.keys, &d.mode);
  d.window = OpenDbbDialogWindow(owner, 640, 520, u"Import Records - " + d.table, kImportBackground);
  if (d.window < 0) return 0;
  BuildDialog(d);
  Ui::ModalDialog dialog;
  dialog.window = d.window;
  dialog.owner = owner;
  dialog.onEvent = [&d](const Ui::UiEvent& e) { return HandleEvent(d, e); };
  dialog.onIdle = [&d] { return Idle(d); };
  Ui::RunModalDialog(dialog);
  // A worker still running uses the source's database, so it has to end before the reload below
  // and before the dialog record goes away.
  d.job.Wait();
  if (d.committed) DbbTableSource_Reload(source);
  return d.committed ? 1 : 0;
}

}  // namespace Dbb
