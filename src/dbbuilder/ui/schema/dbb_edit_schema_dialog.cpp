// The Edit Schema dialog; see dbb_edit_schema_dialog.h.
#include "dbbuilder/ui/schema/dbb_edit_schema_dialog.h"

#include <algorithm>
#include <utility>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/schema/alter_batch.h"
#include "dbbuilder/data/schema/impact_checks.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_job.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_window.h"
#include "dbbuilder/ui/schema/dbb_edit_schema_model.h"
#include "dbbuilder/ui/schema/dbb_schema_batch_run.h"
#include "dbbuilder/ui/schema/dbb_schema_confirm.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

struct SchemaGadgets {
  int tableName = -1, deleteTable = -1, grid = -1, add = -1, remove = -1, up = -1, down = -1;
  int name = -1, type = -1, notNull = -1, defaultValue = -1, check = -1, keyNote = -1;
  int status = -1, apply = -1, cancel = -1;
};

// What the worker is doing: reading the columns as the dialog opens, or the impact checks of a
// batch (they read the whole table). The batch itself runs with its progress window.
enum class SchemaJob { Load, Checks };

// What the worker hands back: the columns read, or a batch's checks and outcome.
struct BatchOutcome {
  // Picks the handler in JobEnded and decides in SetBusy whether Cancel stays enabled, so it has
  // to be set before SetBusy(d, true) and before the job starts.
  SchemaJob job = SchemaJob::Load;
  bool loaded = false;
  std::vector<DbbSchemaEditColumn> columns;
  // Kept here beyond the checks: the worker walks these operations, and ChecksEnded then hands the
  // same list to the batch.
  std::vector<DbbAlterOp> ops;
  std::vector<DbbSchemaReference> references;
  std::vector<DbbConversionIssue> issues;
  int applied = 0;
  std::u16string error;
  std::vector<std::u16string> touched;
};

// The state of one open dialog. The worker, the grid's provider and the modal handlers hold its
// address, so it must stay in place until the modal loop and the worker have both ended.
struct SchemaDialog {
  int window = -1;
  sqlite3* db = nullptr;
  std::u16string dbPath, table;
  std::vector<DbbSchemaEditColumn> columns;
  // Counts shown rows, not positions in columns; the two drift apart as soon as a loaded column is
  // dropped.
  int64_t selected = -1;  // grid row, -1 none
  bool deleted = false;
  bool result = false;
  // Set when the user asks to close during a worker run; the handler of the finished run reads it
  // and ends the dialog.
  bool closeWhenDone = false;
  bool loadFailed = false;
  SchemaGadgets g;
  DbbDialogJob job;
  BatchOutcome outcome;
  // The caller's list, which may be null; BatchEnded fills it after a batch was applied.
  std::vector<std::u16string>* touched = nullptr;

  // The list position of the n-th shown (not dropped) column, -1 when there is none.
  int64_t ColumnOfRow(int64_t row) const {
    if (row < 0) return -1;
    // The row number counts down on shown columns alone, as the dropped test comes first and skips
    // the decrement. With A, B (dropped), C and row 1, A lowers it to 0, B leaves it, and C
    // matches, so position 2 is returned.
    for (size_t i = 0; i < columns.size(); ++i)
      if (!columns[i].dropped && row-- == 0) return int64_t(i);
    return -1;
  }
  int64_t RowCount() const {
    int64_t n = 0;
    for (const DbbSchemaEditColumn& c : columns) n += c.dropped ? 0 : 1;
    return n;
  }
  // The pointer leads into the vector, so it must not be kept across an add, a remove or a reload
  // of the columns.
  DbbSchemaEditColumn* Selected() {
    const int64_t at = ColumnOfRow(selected);
    return at < 0 ? nullptr : &columns[size_t(at)];
  }
};

// Cuts one cell out of the line-feed-joined row text by skipping as many line feeds as the column
// number. For "qty\nINTEGER\n\nNOT NULL\n0\n", column 3 skips three and gives "NOT NULL"; column 5
// starts at the very end of the text and gives an empty cell.
std::u16string Cell(const DbbSchemaEditColumn& c, int column) {
  const std::u16string text = DBB_EditSchema_RowText(c);
  size_t start = 0;
  for (int i = 0; i < column; ++i) {
    start = text.find(u'\n', start);
    if (start == std::u16string::npos) return {};
    ++start;
  }
  const size_t end = text.find(u'\n', start);
  return text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// The list asks its provider for the texts, so an edit in the model shows after a repaint. The row
// count goes first, so that the selection set next refers to a row the list already has.
void RefreshGrid(SchemaDialog& d) {
  Ui::SetVirtualListRowCount(d.g.grid, d.RowCount());
  Ui::SetGadgetState(d.g.grid, d.selected);
  Ui::RepaintGadgetNow(d.g.grid);
}

// The properties of a column, or none (fields cleared and disabled). The default field takes
// input for new columns only: the batch has no operation for a loaded column's default.
void ShowColumn(SchemaDialog& d, const DbbSchemaEditColumn* c) {
  const SchemaGadgets& g = d.g;
  for (int field : {g.name, g.type, g.notNull, g.defaultValue, g.check}) Ui::DisableGadget(field, c == nullptr);
  if (!c) {
    for (int field : {g.name, g.defaultValue, g.check, g.keyNote}) Ui::SetGadgetText(field, u"");
    Ui::SetGadgetState(g.type, -1);
    Ui::SetGadgetState(g.notNull, 0);
    return;
  }
  Ui::SetGadgetText(g.name, c->name);
  // A declared type outside the box's four shows as the nearest index, while c->type keeps its own
  // text until another entry is chosen.
  Ui::SetGadgetState(g.type, EditSchemaTypeIndex(c->type));
  Ui::SetGadgetState(g.notNull, c->not_null);
  Ui::SetGadgetText(g.defaultValue, c->default_value);
  // Undoes the enabling above for a loaded column, so this line has to come after the loop.
  Ui::DisableGadget(g.defaultValue, !c->is_new);
  Ui::SetGadgetText(g.check, c->check_expr);
  Ui::SetGadgetText(g.keyNote, c->pk ? u"(Primary Key column - PK flag is read-only in v1)" : u"");
}

void Select(SchemaDialog& d, int64_t row) {
  // Stored before the refresh, because both RefreshGrid and Selected read it. Row -1 clears the
  // selection and leaves the property fields empty and disabled.
  d.selected = row;
  RefreshGrid(d);
  ShowColumn(d, d.Selected());
}

void SetStatus(SchemaDialog& d, const std::u16string& text) { Ui::SetGadgetText(d.g.status, text); }

void ErrorBox(SchemaDialog& d, const std::u16string& title, const std::u16string& text) {
  DbbDialogMessage(d.window, title, text, Ui::Msg_Ok | Ui::Msg_IconError);
}

// An edit of one property field: only a change of what the field shows is written.
void FieldEdited(SchemaDialog& d, int gadget) {
  DbbSchemaEditColumn* c = d.Selected();
  if (!c) return;
  bool changed = false;
  if (gadget == d.g.name) {
    const std::u16string text = Ui::GetGadgetText(gadget);
    if (text == c->name) return;
    // The model takes the name without its outer blanks, while the field keeps what was typed:
    // rewriting it here would disturb the user in the middle of a word.
    c->name = std::u16string(TrimBlanks(text));
    changed = true;
  } else if (gadget == d.g.type) {
    const int64_t index = Ui::GetGadgetState(gadget);
    // Comparing indexes rather than texts protects a declared type such as VARCHAR(20): it shows
    // as TEXT, index 0, and picking TEXT again leaves the declaration alone instead of queuing a
    // type change.
    if (index < 0 || index > 3 || index == EditSchemaTypeIndex(c->type)) return;  // the box shows the column
    c->type = kEditSchemaTypes[index];
    changed = true;
  } else if (gadget == d.g.notNull) {
    c->not_null = Ui::GetGadgetState(gadget) != 0;
    changed = true;
  } else if (gadget == d.g.defaultValue) {
    if (!c->is_new) return;
    c->default_value = Ui::GetGadgetText(gadget);
    // Emptying the field takes the default away: typing 0 sets has_default, and deleting it again
    // clears the flag, so the new column is added without a default.
    c->has_default = !c->default_value.empty();
    changed = true;
  } else if (gadget == d.g.check) {
    // Trimmed as the loaded CHECK is, so blanks typed around an unchanged expression do not count
    // as an edit.
    const std::u16string text(TrimBlanks(Ui::GetGadgetText(gadget)));
    if (text == c->check_expr) return;
    c->check_expr = text;
    changed = true;
  }
  if (changed) RefreshGrid(d);
}

void AddColumn(SchemaDialog& d) {
  DbbSchemaEditColumn c;
  // With three columns in the list, one of them dropped, the new one is called col_4 although the
  // grid shows two rows.
  c.name = u"col_" + FormatIntU16(int64_t(d.columns.size()) + 1);  // dropped columns count too
  c.orig_type = c.type = u"TEXT";
  // Lets the default field take input and makes BuildBatch write one add_column instead of
  // comparing against the orig_ values.
  c.is_new = 1;
  d.columns.push_back(std::move(c));
  Select(d, d.RowCount() - 1);
}

void RemoveColumn(SchemaDialog& d) {
  const int64_t at = d.ColumnOfRow(d.selected);
  if (at < 0) return;
  DbbSchemaEditColumn& c = d.columns[size_t(at)];
  if (c.pk) {
    DbbDialogMessage(d.window, u"Warning", u"Cannot delete a primary key column in this step.",
                     Ui::Msg_Ok | Ui::Msg_IconWarning);
    return;
  }
  // A new column is unknown to the database, so its entry simply goes. A loaded one stays in the
  // list with its flag, because BuildBatch needs its original name and field id for drop_column.
  if (c.is_new) d.columns.erase(d.columns.begin() + at);
  else c.dropped = 1;
  const int64_t rows = d.RowCount();
  // The selection keeps its row number and so lands on the following column, or on the new last
  // row when the last was removed: of three rows with row 2 selected, two remain and min(2, 1)
  // selects row 1.
  Select(d, rows == 0 ? -1 : std::min(d.selected, rows - 1));
}

void MoveColumn(SchemaDialog& d, int step) {
  // The neighbour is looked up by row, so dropped columns in between are stepped over. With A, B
  // (dropped), C, moving C up gives from 2 and to 0, and the list becomes C, B, A.
  const int64_t target = d.selected + step;
  const int64_t from = d.ColumnOfRow(d.selected), to = d.ColumnOfRow(target);
  // Stops at both ends of the grid and when nothing is selected: a selection of -1 has no
  // position, even though -1 plus 1 would name a valid target row.
  if (from < 0 || to < 0) return;
  std::swap(d.columns[size_t(from)], d.columns[size_t(to)]);
  Select(d, target);
}

void DeleteTable(SchemaDialog& d) {
  const std::u16string name = Ui::GetGadgetText(d.g.tableName);
  const int answer = DbbDialogMessage(d.window, u"Delete Table",
                                      u"Are you sure you want to permanently delete table '" + name +
                                          u"'?\nThis action cannot be undone once applied.",
                                      Ui::Msg_YesNo | Ui::Msg_IconWarning);
  if (answer != Ui::Answer_Yes) return;
  // Just a mark: the table stays until Apply, when BuildBatch answers it with a single drop_table.
  // Nothing in the dialog takes the mark back, so Cancel is the way out.
  d.deleted = true;
  SetStatus(d, u"Table marked for deletion. Click 'Apply Changes' to confirm.");
  for (int gadget : {d.g.grid, d.g.add, d.g.remove, d.g.up, d.g.down}) Ui::DisableGadget(gadget, true);
  // Without a selection SetBusy's ShowColumn keeps the property fields disabled when a later Apply
  // fails or is cancelled.
  d.selected = -1;
  ShowColumn(d, nullptr);
}

// Busy: nothing takes input while the worker has the connection. The columns' load keeps Cancel,
// which closes the dialog once the read ended; the batch cannot be stopped halfway.
void SetBusy(SchemaDialog& d, bool busy) {
  const SchemaGadgets& g = d.g;
  for (int gadget : {g.tableName, g.deleteTable, g.apply}) Ui::DisableGadget(gadget, busy);
  Ui::DisableGadget(g.cancel, busy && d.outcome.job != SchemaJob::Load);
  // After Delete Table the grid and its buttons stay disabled, also when a worker run ends and the
  // rest is enabled again.
  if (!d.deleted)
    for (int gadget : {g.grid, g.add, g.remove, g.up, g.down}) Ui::DisableGadget(gadget, busy);
  if (busy) {
    for (int field : {g.name, g.type, g.notNull, g.defaultValue, g.check}) Ui::DisableGadget(field, true);
  } else {
    // Goes through ShowColumn rather than enabling the fields directly, since their state depends
    // on the selection and on whether the column is new.
    ShowColumn(d, d.Selected());
  }
}

// Apply: the batch, the impact checks on the worker; ChecksEnded goes on. True ends the dialog.
bool Apply(SchemaDialog& d) {
  const std::u16string newName(TrimBlanks(Ui::GetGadgetText(d.g.tableName)));
  if (newName.empty()) {
    ErrorBox(d, u"Error", u"Table name cannot be empty.");
    return false;
  }
  std::vector<DbbAlterOp> ops;
  // No operations means there is nothing to check or run: the dialog ends with true, and the
  // caller's list of touched tables stays empty.
  if (DBB_EditSchema_BuildBatch(d.table, newName, d.deleted, d.columns, &ops) == 0) {
    d.result = true;
    return true;
  }
  // A fresh outcome drops the references, issues and error of an earlier attempt, which would
  // otherwise be shown again with the new ones.
  d.outcome = BatchOutcome{};
  d.outcome.job = SchemaJob::Checks;
  d.outcome.ops = std::move(ops);
  SetBusy(d, true);
  BatchOutcome* outcome = &d.outcome;
  // The checks ask with the table's name as it was: the batch has not run yet.
  d.job.Start(d.db, [db = d.db, table = d.table, outcome](bool registered) {
    // The lists stay empty then and no question is asked; RunDbbSchemaBatch starts a job of its
    // own and reports a refused registration as its error.
    if (!registered) return;
    for (const DbbAlterOp& op : outcome->ops) {
      std::vector<DbbSchemaReference> references;
      // Dropping or renaming a column can break what refers to it by field id; the findings of the
      // whole batch are gathered so that one confirmation covers them.
      if (op.op == u"drop_column" || op.op == u"rename_column")
        DBB_Alter_FindReferences(db, table, op.field_id, &references);
      outcome->references.insert(outcome->references.end(), references.begin(), references.end());
      std::vector<DbbConversionIssue> issues;
      if (op.op == u"change_type") DBB_Alter_FindConversionFailures(db, table, op.column_name, op.column_type, &issues);
      outcome->issues.insert(outcome->issues.end(), issues.begin(), issues.end());
    }
  });
  return false;
}

bool BatchEnded(SchemaDialog& d);

// The checks ended: the confirmations, then the batch on the worker. True ends the dialog.
bool ChecksEnded(SchemaDialog& d) {
  SetBusy(d, false);
  // Tested before the first question, so a close asked for during the checks ends the dialog with
  // the database unchanged by the batch.
  if (d.closeWhenDone) return true;
  BatchOutcome& o = d.outcome;
  if (!o.references.empty() && !DBB_LayoutReferencesDialog(d.window, o.references)) {
    SetStatus(d, u"Apply cancelled due to layout dependencies.");
    return false;
  }
  // Goes to the batch as it stands when the checks found no failing conversion; otherwise the
  // user's choice replaces it.
  int action = kConvertAbort;
  if (!o.issues.empty()) {
    action = DBB_ConversionFailuresDialog(d.window, d.table, o.issues);
    if (action == kConvertAbort) {
      SetStatus(d, u"Apply cancelled: conversion resolution aborted.");
      return false;
    }
  }
  SetStatus(d, u"Applying schema changes...");
  // The job is still Checks, so Cancel is disabled here as well; stopping the batch is left to the
  // button in its progress window.
  SetBusy(d, true);
  // On the road every schema change of a window takes: a worker, its progress, and Cancel.
  DbbSchemaBatchOutcome run = RunDbbSchemaBatch(d.window, d.db, d.dbPath, o.ops, action, u"Applying schema changes");
  SetBusy(d, false);
  // Handled ahead of BatchEnded, because a cancelled run also has applied at 0 and would bring up
  // the error box.
  if (run.canceled) {
    SetStatus(d, u"Apply canceled: nothing was changed.");
    return false;
  }
  o.applied = run.applied;
  o.error = std::move(run.error);
  o.touched = std::move(run.touched);
  return BatchEnded(d);
}

// The batch ended: success closes the dialog, a failure says why and keeps the edits.
bool BatchEnded(SchemaDialog& d) {
  if (d.outcome.applied) {
    if (d.touched) *d.touched = d.outcome.touched;
    d.result = true;
    return true;
  }
  SetStatus(d, u"Error: " + d.outcome.error);
  ErrorBox(d, u"Schema Error", u"Failed to apply schema changes:\n" + d.outcome.error);
  return d.closeWhenDone;
}

// The columns were read: the grid fills and takes input, or the dialog closes to say it could not.
bool LoadEnded(SchemaDialog& d) {
  // Returns without a message, since the dialog is about to close; DBB_EditSchemaDialog reads
  // loadFailed afterwards and tells the user over the parent window.
  if (!d.outcome.loaded) {
    d.loadFailed = true;
    return true;
  }
  d.columns = std::move(d.outcome.columns);
  d.outcome = BatchOutcome{};
  d.outcome.job = SchemaJob::Checks;  // whatever runs next; it sets its own
  SetStatus(d, u"");
  SetBusy(d, false);
  if (d.closeWhenDone) return true;
  Select(d, d.RowCount() > 0 ? 0 : -1);
  return false;
}

// A worker run ended; true when the dialog is to close.
bool JobEnded(SchemaDialog& d) {
  switch (d.outcome.job) {
    case SchemaJob::Load: return LoadEnded(d);
    case SchemaJob::Checks: return ChecksEnded(d);
  }
  return true;
}

// The columns are read on the worker (their field ids may write missing metadata rows) while the
// dialog shows that it loads.
void StartLoad(SchemaDialog& d) {
  // The new outcome has the job Load by default, which is what keeps Cancel enabled in the SetBusy
  // below.
  d.outcome = BatchOutcome{};
  SetStatus(d, u"Loading columns…");
  SetBusy(d, true);
  BatchOutcome* outcome = &d.outcome;
  d.job.Start(d.db, [db = d.db, table = d.table, outcome](bool registered) {
    // An unregistered run skips the read and ends like a failed one.
    outcome->loaded = registered && DBB_EditSchema_LoadColumns(db, table, &outcome->columns);
  });
}

int HandleEvent(SchemaDialog& d, const Ui::UiEvent& e) {
  const SchemaGadgets& g = d.g;
  const bool cancelClick = e.kind == Ui::Ev_Gadget && e.type == Ui::TypeLeftClick && e.gadget == g.cancel;
  // Closing the window and, during the load, clicking Cancel share this path: with no worker busy
  // the dialog ends at once, otherwise the wish is noted for the run's handler.
  if (e.kind == Ui::Ev_CloseWindow || (cancelClick && d.job.Busy() && d.outcome.job == SchemaJob::Load)) {
    if (!d.job.Busy()) return Ui::Modal_End;
    d.closeWhenDone = true;  // the load, the checks and the batch cannot be stopped halfway: they end first
    return Ui::Modal_Continue;
  }
  // Events that were already queued when the gadgets were disabled are dropped here, so the model
  // does not change under a running check.
  if (e.kind != Ui::Ev_Gadget || d.job.Busy()) return Ui::Modal_Continue;
  const bool click = e.type == Ui::TypeLeftClick;
  if (e.gadget == g.grid) {
    if ((click || e.type == Ui::TypeChange) && !d.deleted) {
      const int64_t row = Ui::GetGadgetState(g.grid);
      // A click beside the rows gives a negative row and keeps the selection; the same row again
      // is skipped to spare a rewrite of the property fields.
      if (row != d.selected && row >= 0) Select(d, row);
    }
  } else if (e.gadget == g.name || e.gadget == g.type || e.gadget == g.defaultValue || e.gadget == g.check) {
    if (e.type == Ui::TypeChange) FieldEdited(d, e.gadget);
  } else if (e.gadget == g.notNull) {
    if (click) FieldEdited(d, e.gadget);
  } else if (!click) {
    return Ui::Modal_Continue;
  } else if (e.gadget == g.add) {
    AddColumn(d);
  } else if (e.gadget == g.remove) {
    RemoveColumn(d);
  } else if (e.gadget == g.up) {
    MoveColumn(d, -1);
  } else if (e.gadget == g.down) {
    MoveColumn(d, 1);
  } else if (e.gadget == g.deleteTable) {
    DeleteTable(d);
  } else if (e.gadget == g.cancel) {
    return Ui::Modal_End;
  } else if (e.gadget == g.apply) {
    return Apply(d) ? Ui::Modal_End : Ui::Modal_Continue;
  }
  return Ui::Modal_Continue;
}

void BuildDialog(SchemaDialog& d) {
  const int w = d.window;
  auto at = [w](int x, int y, int width, int height) { return Ui::Place{w, -1, x, y, width, height}; };
  SchemaGadgets& g = d.g;
  DbbDialogLabel(w, 20, 16, 80, 20, u"Table Name:");
  g.tableName = Ui::StringGadget(Ui::Any, at(105, 14, 260, 24), d.table);
  g.deleteTable = Ui::ButtonGadget(Ui::Any, at(600, 14, 120, 24), u"Delete Table...");
  // The headings stand in the order in which DBB_EditSchema_RowText joins its cells; a change in
  // one needs the same change in the other.
  g.grid = Ui::VirtualListGadget(Ui::Any, at(20, 48, 700, 200),
                                 {u"Column Name", u"Type", u"PK", u"NOT NULL", u"Default", u"CHECK Constraint"},
                                 {160, 85, 40, 75, 100, 220});
  SchemaDialog* state = &d;
  Ui::SetVirtualListProvider(g.grid, [state](int64_t row, int column) -> std::u16string {
    const int64_t at = state->ColumnOfRow(row);
    return at < 0 ? std::u16string() : Cell(state->columns[size_t(at)], column);
  });
  g.add = Ui::ButtonGadget(Ui::Any, at(20, 255, 95, 24), u"+ Add Column");
  g.remove = Ui::ButtonGadget(Ui::Any, at(122, 255, 95, 24), u"- Remove");
  g.up = Ui::ButtonGadget(Ui::Any, at(224, 255, 85, 24), u"Move Up");
  g.down = Ui::ButtonGadget(Ui::Any, at(314, 255, 85, 24), u"Move Down");
  const int frame = Ui::FrameGadget(Ui::Any, at(20, 290, 700, 210), u"Column Properties");
  Ui::SetGadgetColor(frame, Ui::Color_Front, kDbbDialogText);
  DbbDialogLabel(w, 35, 318, 90, 20, u"Column Name:");
  g.name = Ui::StringGadget(Ui::Any, at(130, 315, 200, 22), u"");
  DbbDialogLabel(w, 350, 318, 40, 20, u"Type:");
  g.type = Ui::ComboBoxGadget(Ui::Any, at(400, 315, 120, 24));
  // The item positions are the indexes EditSchemaTypeIndex returns and FieldEdited uses to look up
  // kEditSchemaTypes.
  for (int i = 0; i < 4; ++i) Ui::AddGadgetItem(g.type, i, kEditSchemaTypes[i]);
  g.notNull = DbbDialogCheckBox(w, 545, 317, 100, 20, u"NOT NULL");
  DbbDialogLabel(w, 35, 354, 90, 20, u"Default Value:");
  g.defaultValue = Ui::StringGadget(Ui::Any, at(130, 352, 200, 22), u"");
  DbbDialogLabel(w, 35, 390, 90, 20, u"CHECK Expr:");
  g.check = Ui::StringGadget(Ui::Any, at(130, 388, 550, 22), u"");
  g.keyNote = DbbDialogLabel(w, 35, 425, 450, 20, u"");
  g.status = DbbDialogLabel(w, 20, 515, 430, 30, u"");
  g.apply = Ui::ButtonGadget(Ui::Any, at(470, 512, 120, 32), u"Apply Changes");
  g.cancel = Ui::ButtonGadget(Ui::Any, at(600, 512, 120, 32), u"Cancel");
}

}  // namespace

bool DBB_EditSchemaDialog(int64_t parent, sqlite3* db, const std::u16string& dbPath, const std::u16string& table,
                          std::vector<std::u16string>* touchedTables) {
  // Done ahead of the checks below, so a caller finds no names from an earlier call even when the
  // dialog does not open.
  if (touchedTables) touchedTables->clear();
  if (parent <= 0 || !Ui::IsWindow(int(parent)) || !db || table.empty()) return false;
  SchemaDialog d;
  d.db = db;
  d.dbPath = dbPath;
  d.table = table;
  d.touched = touchedTables;
  d.window = OpenDbbDialogWindow(parent, 740, 560, u"Edit Schema - " + table, DbbRgb(38, 38, 38));
  if (d.window < 0) return false;
  BuildDialog(d);
  ShowColumn(d, nullptr);
  StartLoad(d);
  Ui::ModalDialog dialog;
  dialog.window = d.window;
  dialog.owner = int(parent);
  dialog.onEvent = [&d](const Ui::UiEvent& e) { return HandleEvent(d, e); };
  // False ends the modal loop: that happens when a run has finished and its handler wants the
  // dialog closed. A run that is still going, or a handler that goes on, gives true.
  dialog.onIdle = [&d] { return !d.job.TakeFinished() || !JobEnded(d); };
  Ui::RunModalDialog(dialog);
  // The worker writes into d.outcome, which lives on this stack frame, so it has to be done before
  // the function returns.
  d.job.Wait();
  // A user who already asked to close during the load is spared the message.
  if (d.loadFailed && !d.closeWhenDone)
    DbbDialogMessage(int(parent), u"Error", u"Failed to load columns for table '" + table + u"'.",
                     Ui::Msg_Ok | Ui::Msg_IconError);
  return d.result;
}

}  // namespace Dbb
