// The DB Builder attachments at start-up; see attachments_wiring.h.
#include "app/dbbuilder/attachments_wiring.h"

#include "dbbuilder/reports/attachments/inspect/file_kinds.h"
#include "dbbuilder/reports/attachments/media/media_player.h"
#include "dbbuilder/reports/attachments/store/attachment_extract.h"
#include "dbbuilder/reports/attachments/store/attachment_paths.h"
#include "dbbuilder/reports/attachments/store/attachment_store.h"
#include "dbbuilder/reports/ui/media/attachment_media_runtime.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"

namespace {

// Copies field by field between the engine's record type and the windows' one. A field added to
// both types must be added here too, or the windows keep whatever value their record already held.
void CopyInfo(const Dbb::DbbAttachmentInfo& from, Dbb::DbbAttachmentRecord* to) {
  to->id = from.id;
  to->table_name = from.table_name;
  to->column_name = from.column_name;
  to->record_id = from.record_id;
  to->file_name = from.file_name;
  to->file_size = from.file_size;
  to->mime_type = from.mime_type;
  to->width = from.width;
  to->height = from.height;
  to->duration_ms = from.duration_ms;
  to->storage_mode = from.storage_mode;
  to->rel_path = from.rel_path;
  to->created_at = from.created_at;
}

// Each slot forwards to the engine and captures nothing: the database handle and the table, column
// and record id come with every call, so no handle is kept here between calls.
void WireAttachmentStore() {
  using U = std::u16string;
  Dbb::DbbAttachmentSlots& s = Dbb::G_DbbAttachmentSlots;
  s.load = [](sqlite3* db, const U& table, const U& column, int64_t id, Dbb::DbbAttachmentRecord* out) -> int64_t {
    // A null target returns 4 before the engine is called, so no load is attempted.
    if (!out) return 4;
    Dbb::DbbAttachmentInfo info;
    const int code = Dbb::DBB_Attachment_Load(db, table, column, id, &info);
    // The target is written only when the code is 0. On any other code the caller's record keeps
    // its earlier contents, so the code has to be checked before the record is read.
    if (code == 0) CopyInfo(info, out);
    return code;
  };
  s.resolvePath = [](const U& database, const U& stored) { return Dbb::DBB_Attachment_ResolvePath(database, stored); };
  s.loadThumbnail = [](sqlite3* db, const U& table, const U& column, int64_t id) {
    return Dbb::DBB_Attachment_LoadThumbnail(db, table, column, id);
  };
  s.attachFile = [](sqlite3* db, const U& table, const U& column, int64_t id, const U& file) -> int64_t {
    // The slot has no parameter for the engine's last argument, so every attach made through it
    // passes -1.
    return Dbb::DBB_AttachFile(db, table, column, id, file, -1);
  };
  s.clear = [](sqlite3* db, const U& table, const U& column, int64_t id) -> int64_t {
    return Dbb::DBB_Attachment_Clear(db, table, column, id);
  };
  s.replace = [](sqlite3* db, const U& table, const U& column, int64_t id, const U& file) -> int64_t {
    return Dbb::DBB_Attachment_Replace(db, table, column, id, file);
  };
  s.openExternal = [](sqlite3* db, const U& table, const U& column, int64_t id) -> int64_t {
    return Dbb::DBB_Attachment_OpenExternal(db, table, column, id);
  };
  s.extractBlob = [](sqlite3* db, const U& table, const U& column, int64_t id, const U& target) -> int64_t {
    return Dbb::DBB_Attachment_ExtractBlob(db, table, column, id, target);
  };
  s.deletePreviewFiles = [] { Dbb::DBB_Attachment_DeletePreviewFiles(); };
  s.lastError = [] { return Dbb::DBB_Attachment_LastError(); };
  s.isAudioExtension = [](const U& path) { return Dbb::DBB_IsAudioExtension(path); };
  s.isVideoExtension = [](const U& path) { return Dbb::DBB_IsVideoExtension(path); };
}

// Playback starts from a table, column and record id, but pause, resume, stop and the state query
// take no arguments: they act on the player's current state, and the two owner slots tell which
// owner that is.
void WireMediaPlayer() {
  using U = std::u16string;
  Dbb::DbbMediaSlots& m = Dbb::G_DbbMediaSlots;
  m.playAudio = [](sqlite3* db, const U& table, const U& column, int64_t id) -> int64_t {
    return Dbb::DBB_PlayAudio(db, table, column, id);
  };
  m.lastError = [] { return Dbb::DBB_Media_LastError(); };
  m.queryState = []() -> int64_t { return Dbb::DBB_Media_QueryState(); };
  m.currentOwnerId = [] { return Dbb::DBB_Media_CurrentOwnerId(); };
  m.currentOwnerText = [] { return Dbb::DBB_Media_CurrentOwnerText(); };
  m.pause = [] { Dbb::DBB_Media_Pause(); };
  m.resume = [] { Dbb::DBB_Media_Resume(); };
  m.stop = [] { Dbb::DBB_Media_Stop(); };
  m.formatDurationMs = [](int64_t ms) { return Dbb::DBB_FormatDurationMs(ms); };
}

}  // namespace

// Has to run before the windows use the attachment or media slots, which are assigned here. Both
// slot tables are global, so a second call would simply assign the same handlers again.
void WireAttachments() {
  Dbb::RegisterAttachmentMediaRuntime();
  WireAttachmentStore();
  WireMediaPlayer();
}
