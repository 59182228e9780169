// The DB Builder database of all windows; see dbb_database.h.
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/form/form_view.h"
#include "dbbuilder/ui/window/dbb_designer_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/maint/maintenance.h"
#include "dbbuilder/data/meta/meta_migrate.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/data/script_trust.h"
#include "dbbuilder/ui/window/dbb_list_view.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/forms/database/database_files.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/os/folders.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr char16_t kSqlitePattern[] = u"SQLite Database (*.sqlite)|*.sqlite|All Files (*.*)|*.*";
constexpr char16_t kNewerSchema[] =
    u"This database was created by a newer version of Quorvex DB Builder and cannot be opened.";

// The owner of the command's boxes: its window while it exists, else none (boxes are skipped).
int64_t Owner(DbbSession* session) { return DbbWindowExists(session) ? session->window : 0; }

void Box(int64_t owner, const std::u16string& title, const std::u16string& text, int icon) {
  if (owner) ShowDbbMessage(owner, title, text, icon);
}

// The migration's refusal or failure as its box; the new connection is closed.
int RefuseMigration(sqlite3* db, const std::u16string& path, int result, int64_t owner, bool demo) {
  const std::u16string error = DBB_Migrate_GetLastError();
  CloseDbbDatabase(db, path);
  if (result == DbbMigrate_Newer)
    Box(owner, u"Database Migration",
        demo ? u"The demo database was created by a newer version of Quorvex DB Builder and cannot be opened."
             : kNewerSchema,
        DbbIcon_Warning);
  else
    Box(owner, u"Database Migration Error",
        (demo ? u"Failed to migrate demo database schema:\n" : u"Failed to migrate database schema:\n") + error,
        DbbIcon_Error);
  return 0;
}

// Makes the new connection current once the old database closed; when a window's commit kept
// the old one, the new connection is closed again instead.
int Replace(sqlite3* db, const std::u16string& path) {
  if (!CloseDbbSessionDatabase()) {
    CloseDbbDatabase(db, path);
    return 0;
  }
  SetCurrentDbbDatabase(db);
  return 1;
}

std::u16string AskSavePath(int64_t owner, const std::u16string& title, const std::u16string& name) {
  if (!owner) return u"";
  const std::u16string path = Ui::SaveFileRequester(title, name, kSqlitePattern, 0);
  return path.empty() ? path : DbbWithSqliteExtension(path);
}

// Whether the path names the file the open connection has (its own lock marker would otherwise
// refuse it as "open elsewhere").
bool IsTheOpenDatabase(const std::u16string& path) {
  if (!G_DbbDatabase) return false;
  struct stat a {}, b {};
  return stat(Utf16ToUtf8(path).c_str(), &a) == 0 &&
         stat(Utf16ToUtf8(DbFileName(G_DbbDatabase, u"main")).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

std::u16string CurrentFolder() {
  std::vector<char> buffer(4096);
  return getcwd(buffer.data(), buffer.size()) ? Utf8ToUtf16(buffer.data()) : u"";
}

}  // namespace

int DbbOpenDatabase(const std::u16string& path, DbbSession* session) {
  if (path.empty()) return 0;
  // Opened again, the database stays as it is, but its tables are read again: one made by
  // another program since shows up.
  if (IsTheOpenDatabase(path)) {
    for (DbbSession* s : G_DbbSessionMap.Sessions()) {
      FillDbbTableList(s);
      UpdateDbbCounter(s);
    }
    return 1;
  }
  session = CurrentDbbSession(session);
  const int64_t owner = Owner(session);
  sqlite3* db = nullptr;
  std::u16string message;
  const int opened = OpenDbbDatabase(path, false, &db, 0, &message);
  if (opened == DbbOpen_NewerVersion) {
    Box(owner, u"Database Migration", kNewerSchema, DbbIcon_Warning);
    return 0;
  }
  if (opened != DbbOpen_Ok) {
    Box(owner, u"Open Database Error", u"Failed to open database:\n" + message, DbbIcon_Error);
    return 0;
  }
  // A read-only open or network storage: the user is told why edits will not be kept.
  if (!message.empty()) Box(owner, u"Open Database", message, DbbIcon_Warning);
  if (!HasDbbMetadata(db)) {
    if (!DbIsReadOnly(db, u"main") && AskAddDbbMetadata(1) && !CreateDbbSchema(db, kDbbAppVersion)) {
      const std::u16string error = DBB_Meta_GetLastError();
      CloseDbbDatabase(db, path);
      Box(owner, u"Open Database Error", u"Failed to open database:\n" + error, DbbIcon_Error);
      return 0;
    }
  } else if (const int migrated = DBB_MigrateMetadata(path, db, nullptr, nullptr, nullptr); migrated != 0) {
    return RefuseMigration(db, path, migrated, owner, false);
  }
  return Replace(db, path);
}

void SetCurrentDbbDatabase(sqlite3* db) {
  G_DbbDatabase = db;
  // The persistent globals load once per database; views only read them while they paint, so a
  // value a script set and has not committed is not overwritten by a repaint.
  if (db && G_DbbGlobalsSlots.loadPersistentGlobals) G_DbbGlobalsSlots.loadPersistentGlobals(db);
  const std::u16string file = db ? DbFileName(db, u"main") : u"";
  for (DbbSession* s : G_DbbSessionMap.Sessions()) {
    SyncDbbSessionCounters(s);
    FillDbbTableList(s);
    UpdateDbbCounter(s);
    if (DbbWindowExists(s)) Ui::SetWindowTitle(int(s->window), DbbWindowTitleFor(file));
  }
}

int CloseDbbSessionDatabase() {
  if (G_DbbDatabase) {
    const std::vector<DbbSession*> sessions = G_DbbSessionMap.Sessions();
    // Every pending record is written first; one that cannot be keeps the database open for all.
    for (DbbSession* s : sessions) {
      GridCommitEdit(s->grid);  // what the cell editor holds is part of the pending record
      const int64_t owner = DbbWindowExists(s) ? s->window : 0;
      // So is the text typed into a form field; one the record will not take keeps it open.
      if (s->form && s->form->source == s->source)
        if (const DbbFormField* refused = DbbFormStageTypedFields(s->form)) {
          Box(owner, u"DB Builder - Validation Error", u"Cannot save record: " + refused->validation_error,
              DbbIcon_Error);
          return 0;
        }
      if (!s->source || !DbbTableSource_IsRowDirty(s->source, -1)) continue;
      std::u16string error;
      if (!DbbTableSource_Commit(s->source, DbbTableSource_EditRow(s->source), &error, 1, 0, owner, 0)) return 0;
    }
    for (DbbSession* s : sessions) {
      DetachDbbDesigner(s);
      DBB_FormWindow(s->form, nullptr);
      GridSetTableSource(s->grid, nullptr);
      DBB_ListSetSource(s->list_view, nullptr);
      if (DbbListShown(s)) DBB_DrawLayout(s->list_view);  // "No table selected."
      DbbTableSource_Free(s->source);
      s->source = nullptr;
      if (Ui::IsGadget(int(s->table_combo))) Ui::ClearGadgetItems(int(s->table_combo));
      UpdateDbbCounter(s);
    }
    sqlite3* db = G_DbbDatabase;
    const std::u16string file = DbFileName(db, u"main");
    G_DbbDatabase = nullptr;
    CloseDbbDatabase(db, file);
    DbbScriptTrustForget(db);  // a database opened later, even at this address, is asked again
    for (DbbSession* s : sessions) {
      SyncDbbSessionCounters(s);
      if (DbbWindowExists(s)) Ui::SetWindowTitle(int(s->window), u"DB Builder");
    }
  }
  if (!G_DbbDemoCopyPath.empty()) {
    DeleteDbbFileAndMarker(G_DbbDemoCopyPath);
    G_DbbDemoCopyPath.clear();
  }
  return 1;
}

int NewDbbDatabase(DbbSession* session) {
  session = CurrentDbbSession(session);
  const int64_t owner = Owner(session);
  const std::u16string path = AskSavePath(owner, u"New SQLite Database", u"database.sqlite");
  if (path.empty()) return 0;
  // An existing file is opened as Open Database opens it: asked about metadata, migrated.
  if (IsExistingFile(path)) return DbbOpenDatabase(path, session);
  const int fd = open(Utf16ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
  sqlite3* db = nullptr;
  std::u16string message;
  if (OpenDbbDatabase(path, false, &db, 0, &message) != DbbOpen_Ok) {
    Box(owner, u"New Database Error", u"Failed to create database:\n" + message, DbbIcon_Error);
    return 0;
  }
  if (!CreateDbbSchema(db, kDbbAppVersion)) {
    const std::u16string error = DBB_Meta_GetLastError();
    CloseDbbDatabase(db, path);
    Box(owner, u"New Database Error", u"Failed to create database:\n" + error, DbbIcon_Error);
    return 0;
  }
  if (!Replace(db, path)) return 0;
  DbbScriptTrustAllow(db);  // the user's own, made just now
  return 1;
}

int OpenDbbDatabaseCommand(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!Owner(session)) return 0;
  const std::u16string path = Ui::OpenFileRequester(
      u"Open SQLite Database", u"", u"SQLite Database (*.sqlite;*.db)|*.sqlite;*.db|All Files (*.*)|*.*", 0);
  return path.empty() ? 0 : DbbOpenDatabase(path, session);
}

int OpenDbbDemoDatabase(DbbSession* session) {
  session = CurrentDbbSession(session);
  const int64_t owner = Owner(session);
  const std::u16string demo =
      FindDbbDemoDatabase(CurrentFolder(), Utf8ToUtf16(Platform_Folders::ExecutableDir()));
  if (demo.empty()) {
    Box(owner, u"Open Demo Database", u"Demo database not found at templates/bundled/demo.sqlite.", DbbIcon_Warning);
    return 0;
  }
  const std::u16string copy = MakeDbbDemoWorkingCopy(demo, Utf8ToUtf16(Platform_Folders::EnsurePrivateTempDir()));
  if (copy.empty()) {
    Box(owner, u"Open Demo Database", u"Failed to create working copy of demo database in temporary directory.",
        DbbIcon_Error);
    return 0;
  }
  sqlite3* db = nullptr;
  std::u16string message;
  if (OpenDbbDatabase(copy, false, &db, 0, &message) != DbbOpen_Ok) {
    DeleteDbbFileAndMarker(copy);
    Box(owner, u"Open Demo Database", u"Failed to open demo database:\n" + message, DbbIcon_Error);
    return 0;
  }
  if (!HasDbbMetadata(db)) {
    if (!CreateDbbSchema(db, kDbbAppVersion)) {
      const std::u16string error = DBB_Meta_GetLastError();
      CloseDbbDatabase(db, copy);
      DeleteDbbFileAndMarker(copy);
      Box(owner, u"Open Demo Database", u"Failed to open demo database:\n" + error, DbbIcon_Error);
      return 0;
    }
  } else if (const int migrated = DBB_MigrateMetadata(copy, db, nullptr, nullptr, nullptr); migrated != 0) {
    RefuseMigration(db, copy, migrated, owner, true);
    DeleteDbbFileAndMarker(copy);
    return 0;
  }
  if (!CloseDbbSessionDatabase()) {
    CloseDbbDatabase(db, copy);
    DeleteDbbFileAndMarker(copy);
    return 0;
  }
  G_DbbDemoCopyPath = copy;
  SetCurrentDbbDatabase(db);
  return 1;
}

namespace {

struct CopyCommand {
  const char16_t* dialogTitle;
  const char16_t* suffix;
  const char16_t* fallback;
  const char16_t* doneTitle;
  const char16_t* doneText;
  const char16_t* failTitle;
  const char16_t* failText;
  bool (*write)(sqlite3*, const std::u16string&, const std::u16string&);
};

int SaveCopy(DbbSession* session, const CopyCommand& c) {
  session = CurrentDbbSession(session);
  if (!G_DbbDatabase) return 0;
  const int64_t owner = Owner(session);
  const std::u16string file = DbFileName(G_DbbDatabase, u"main");
  const std::u16string target = AskSavePath(owner, c.dialogTitle, DbbCopyDefaultName(file, c.suffix, c.fallback));
  if (target.empty()) return 0;
  if (c.write(G_DbbDatabase, file, target)) {
    Box(owner, c.doneTitle, c.doneText + target, DbbIcon_Information);
    return 1;
  }
  Box(owner, c.failTitle, c.failText + DBB_Maintenance_GetLastError(), DbbIcon_Error);
  return 0;
}

}  // namespace

int SaveDbbClone(DbbSession* session) {
  return SaveCopy(session, {u"Save a Clone (Schema & Metadata Only)", u"_clone.sqlite", u"clone.sqlite",
                            u"Save a Clone", u"Clone successfully saved to:\n", u"Save a Clone Error",
                            u"Failed to save clone:\n", DBB_CloneSnapshot});
}

int SaveDbbCompactedCopy(DbbSession* session) {
  return SaveCopy(session, {u"Save a Compacted Copy", u"_compacted.sqlite", u"compacted.sqlite",
                            u"Save a Compacted Copy", u"Compacted copy successfully saved to:\n",
                            u"Save a Compacted Copy Error", u"Failed to save compacted copy:\n",
                            DBB_BackupVacuumInto});
}

}  // namespace Dbb
