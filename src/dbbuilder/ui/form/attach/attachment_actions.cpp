// Acting on attachment fields; see attachment_actions.h.
#include "dbbuilder/ui/form/attach/attachment_actions.h"

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/forms/attach/attachment_texts.h"
#include "dbbuilder/forms/render/render_type.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/form/attach/attachment_draw.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Turns clicks, menu choices and dropped files on an attachment field into calls on the store's
// and the player's slots, then brings the field's cached state and its canvas back in line.
// DbbFormAttachmentEvent checks the index and hands it to ShowMenu or DoubleClick, whose helpers
// then index form->fields without a test of their own. Operations on the stored attachment first
// build an AttachmentKey, so they need a saved record. A slot may be empty and is tested before it
// is called.
constexpr char16_t kPattern[] = u"All Files|*";
constexpr char16_t kNotAvailable[] = u"Attachments are not available in this build.";

// Where the current record's attachment of a field is kept.
struct AttachmentKey {
  // Filled by CurrentKey; the database handle belongs to the table source and is never closed
  // here. A rowid of 0 means no saved record.
  sqlite3* db = nullptr;
  std::u16string table, column;
  int64_t rowid = 0;
};

// Both limits count because field_count and the vector's size may differ: with field_count 5 and
// three stored fields, index 3 is refused.
bool ValidField(const DbbForm* form, int64_t index) {
  return form && index >= 0 && index < form->field_count && index < int64_t(form->fields.size());
}

// A saved record of a table in a database: false when any is missing.
bool CurrentKey(DbbForm* form, int64_t index, AttachmentKey* key) {
  if (!ValidField(form, index) || !form->source) return false;
  // The key is filled before it is judged, so after a false return it may be half set and must not
  // be used.
  key->db = DbbTableSource_Database(form->source);
  key->table = DbbTableSource_TableName(form->source);
  key->rowid = DbbTableSource_RowIdAt(form->source, form->current_row);
  key->column = form->fields[size_t(index)].column_name;
  return key->db && key->rowid >= 1 && !key->table.empty();
}

// A null form still gets its box, with 0 as the parent window.
void Say(DbbForm* form, const std::u16string& text) {
  ShowDbbMessage(form ? form->window : 0, u"Attachment", text, DbbIcon_Warning);
}

// Two slots stand for the whole store here; operations that need another one, such as extractBlob
// or replace, test that slot themselves.
bool StoreAvailable() { return G_DbbAttachmentSlots.load && G_DbbAttachmentSlots.attachFile; }

// The stored file name decides, through the store's own extension test. Without that slot or
// without a record nothing counts as audio, and the field is handled like any other file.
bool IsAudio(const DbbFormField& f) {
  return f.attachment && G_DbbAttachmentSlots.isAudioExtension && G_DbbAttachmentSlots.isAudioExtension(f.attachment->file_name);
}

// Callers read 1 as playing, 2 as paused and anything else as idle, so a missing player looks
// idle.
int64_t PlayerState() { return G_DbbMediaSlots.queryState ? G_DbbMediaSlots.queryState() : 0; }

// The store's own words for the last failure, else the sentence given.
std::u16string StoreText(const std::u16string& fallback) {
  const std::u16string said = G_DbbAttachmentSlots.lastError ? G_DbbAttachmentSlots.lastError() : u"";
  return said.empty() ? fallback : said;
}

// Attaches a chosen or dropped file; says why when it cannot.
void Attach(DbbForm* form, int64_t index, const std::u16string& path) {
  if (!StoreAvailable()) {
    Say(form, kNotAvailable);
    return;
  }
  // The attach is tried first and a reason is sought only after it fails. The tests run from the
  // most specific cause to the least: a path that names no file, then a record not yet saved, then
  // the general sentence.
  if (DBB_Form_AttachFile(form, index, path)) return;
  AttachmentKey key;
  if (!IsExistingFile(path))
    Say(form, u"The file \"" + path + u"\" cannot be attached: it is not a file that exists.");
  else if (!CurrentKey(form, index, &key))
    Say(form, u"Save the record before attaching a file to it.");
  else
    Say(form, u"The file \"" + path + u"\" could not be attached.");
}

void ChooseAndAttach(DbbForm* form, int64_t index) {
  // Tested before the requester opens, so nobody picks a file in vain; Attach tests again because
  // drops reach it without passing here.
  if (!StoreAvailable()) {
    Say(form, kNotAvailable);
    return;
  }
  const std::u16string path = Ui::OpenFileRequester(u"Choose File to Attach", u"", kPattern);
  // An empty path means nothing was chosen, and the field stays as it is.
  if (!path.empty()) Attach(form, index, path);
}

void SaveCopy(DbbForm* form, int64_t index) {
  if (!G_DbbAttachmentSlots.extractBlob) {
    Say(form, kNotAvailable);
    return;
  }
  const DbbFormField& f = form->fields[size_t(index)];
  const std::u16string proposed = AttachmentCopyName(f.attachment ? f.attachment->file_name : u"");
  const std::u16string path = Ui::SaveFileRequester(u"Save Copy As", proposed, kPattern);
  if (path.empty()) return;
  // The call returns 0 for a missing record key as well as for a failed write, so this one
  // sentence covers both.
  if (!DBB_Form_SaveAttachmentCopy(form, index, path)) Say(form, u"The copy could not be written to \"" + path + u"\".");
}

void Locate(DbbForm* form, int64_t index) {
  if (!Ui::IsWindow(int(form->window))) return;
  if (!G_DbbAttachmentSlots.replace) {
    Say(form, kNotAvailable);
    return;
  }
  const DbbFormField& f = form->fields[size_t(index)];
  const std::u16string path =
      Ui::OpenFileRequester(u"Locate Missing File", f.attachment ? f.attachment->file_name : u"", kPattern);
  // The result is not needed: the relink shows its own box when the store refuses.
  if (!path.empty()) DbbFormRelinkAttachment(form, index, path);
}

// Pause, stop and resume name no clip and act on whatever the one player holds; play alone passes
// the field, from which the record's key is built.
void PlayerCommand(DbbForm* form, int64_t index, int id) {
  const DbbMediaSlots& m = G_DbbMediaSlots;
  if (id == DbbAttach_Pause && m.pause) m.pause();
  if (id == DbbAttach_Stop && m.stop) m.stop();
  if (id == DbbAttach_Resume && m.resume) m.resume();
  if (id == DbbAttach_Play) DBB_Form_PlayAttachmentAudio(form, index);
  // Repainted whatever the command did, so a new player state or a playback_error left by a failed
  // play shows at once.
  DBB_Form_DrawAttachment(form, index);
}

void RunMenuChoice(DbbForm* form, int64_t index, int id) {
  switch (id) {
    case DbbAttach_Choose: ChooseAndAttach(form, index); return;
    case DbbAttach_Open: DBB_Form_OpenAttachment(form, index); return;
    case DbbAttach_SaveCopy: SaveCopy(form, index); return;
    case DbbAttach_Clear: DBB_Form_ClearAttachment(form, index); return;
    case DbbAttach_Locate: Locate(form, index); return;
    case DbbAttach_Pause:
    case DbbAttach_Stop:
    case DbbAttach_Resume:
    case DbbAttach_Play: PlayerCommand(form, index, id); return;
    default: return;
  }
}

void ShowMenu(DbbForm* form, int64_t index) {
  if (!Ui::IsWindow(int(form->window))) return;
  const DbbFormField& f = form->fields[size_t(index)];
  const int menu = Ui::CreatePopupMenu();
  if (!menu) return;
  Ui::AddMenuItem(menu, DbbAttach_Choose, u"Choose File to Attach...");
  // Status 0 is a file that is present and 2 a linked file that is missing. Any other value, such
  // as the 1 set by a clear, leaves the menu with the attach item alone.
  if (f.attachment_status == 0) {
    if (IsAudio(f)) {
      // The state is read once so that the items agree with each other: 1 gives Pause and Stop, 2
      // gives Resume and Stop, anything else gives Play.
      const int64_t state = PlayerState();
      if (state == 1) Ui::AddMenuItem(menu, DbbAttach_Pause, u"Pause Audio");
      if (state == 2) Ui::AddMenuItem(menu, DbbAttach_Resume, u"Resume Audio");
      if (state == 1 || state == 2)
        Ui::AddMenuItem(menu, DbbAttach_Stop, u"Stop Audio");
      else
        Ui::AddMenuItem(menu, DbbAttach_Play, u"Play Audio");
      Ui::AddMenuSeparator(menu);
    }
    Ui::AddMenuItem(menu, DbbAttach_Open, u"Open in Default App");
    Ui::AddMenuItem(menu, DbbAttach_SaveCopy, u"Save Copy As...");
    Ui::AddMenuSeparator(menu);
    Ui::AddMenuItem(menu, DbbAttach_Clear, u"Clear Attachment");
  } else if (f.attachment_status == 2) {
    Ui::AddMenuItem(menu, DbbAttach_Locate, u"Locate Missing File...");
    Ui::AddMenuSeparator(menu);
    Ui::AddMenuItem(menu, DbbAttach_Clear, u"Clear Broken Link");
  }
  const int chosen = Ui::DisplayPopupMenu(menu, int(form->window));
  // Freed before the choice runs, so no path through the handlers can leak the menu. The handlers
  // may reload the field, and f is not read after this point.
  Ui::FreeMenu(menu);
  RunMenuChoice(form, index, chosen);
}

void DoubleClick(DbbForm* form, int64_t index) {
  const DbbFormField& f = form->fields[size_t(index)];
  // An empty field or a broken link has nothing to open or play, yet DbbFormAttachmentEvent still
  // reports the event as handled.
  if (f.attachment_status != 0) return;
  if (!IsAudio(f)) {
    DBB_Form_OpenAttachment(form, index);
    return;
  }
  const int64_t state = PlayerState();
  if (state == 1)
    PlayerCommand(form, index, DbbAttach_Pause);
  else if (state == 2)
    PlayerCommand(form, index, DbbAttach_Resume);
  else
    PlayerCommand(form, index, DbbAttach_Play);
}

}  // namespace

int64_t DbbAttachmentFieldOfGadget(const DbbForm* form, int gadget) {
  if (!form || gadget < 0) return -1;
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    const DbbFormField& f = form->fields[size_t(i)];
    if (f.gadget != gadget) continue;
    const std::u16string kind = DbbEffectiveRenderType(f.render_type, f.base_render_type);
    // The first field with this gadget settles the answer: if it renders as neither kind, the
    // search ends with -1 instead of going on.
    return kind == u"attachment" || kind == u"image" ? i : -1;
  }
  return -1;
}

int DbbFormAttachmentEvent(DbbForm* form, int64_t index, int eventType) {
  if (!ValidField(form, index)) return 0;
  if (eventType == Ui::TypeLeftDoubleClick) {
    DoubleClick(form, index);
    return 1;
  }
  if (eventType == Ui::TypeRightClick) {
    ShowMenu(form, index);
    return 1;
  }
  return 0;
}

void DBB_Form_HandleFileDrop(DbbForm* form, int gadget, const std::vector<std::u16string>& files) {
  const int64_t index = DbbAttachmentFieldOfGadget(form, gadget);
  if (index < 0 || files.empty()) return;
  const std::u16string first = FirstDroppedPath(files);
  // Ends the drop before the notice is touched, so an earlier notice stays.
  if (first.empty()) return;
  DbbFormField& f = form->fields[size_t(index)];
  // Three dropped files give "Attached 1 file; 2 additional files ignored"; a single file leaves
  // no notice.
  if (files.size() > 1)
    f.attachment_notice = u"Attached 1 file; " + DBB_IntToText(int64_t(files.size()) - 1) + u" additional files ignored";
  else
    f.attachment_notice.clear();
  // The attach reloads the field (which empties the notice): the notice is of this drop.
  const std::u16string notice = f.attachment_notice;
  Attach(form, index, first);
  // f refers into form->fields, so the reload within Attach must change the field in place and not
  // resize that vector.
  f.attachment_notice = notice;
  DBB_Form_DrawAttachment(form, index);
}

void DBB_Form_ClearAttachment(DbbForm* form, int64_t index) {
  if (!ValidField(form, index) || !form->source) return;
  AttachmentKey key;
  // The store is asked only when there is a saved record and a clear slot. Otherwise the condition
  // is false and the code below just empties the field's cached state.
  if (CurrentKey(form, index, &key) && G_DbbAttachmentSlots.clear &&
      !G_DbbAttachmentSlots.clear(key.db, key.table, key.column, key.rowid)) {
    // The record still has its file: say so and show what is there.
    Say(form, StoreText(u"The attachment could not be cleared."));
    DbbFormReloadAttachment(form, index);
    return;
  }
  DbbFormField& f = form->fields[size_t(index)];
  // The field owns its thumbnail, so the image is freed before the handle is zeroed; the other
  // order would lose it.
  if (f.thumbnail && Ui::IsImage(f.thumbnail)) Ui::FreeImage(f.thumbnail);
  f.thumbnail = 0;
  // An empty record replaces the old one, and status 1 makes the painter show the invitation
  // instead of a badge without a name.
  f.attachment = std::make_shared<DbbAttachmentRecord>();
  f.attachment_status = 1;
  f.attachment_notice.clear();
  f.playback_error.clear();
  f.current_value.clear();
  // Cached rows were read before the clear and could bring the old value back.
  DbbTableSource_InvalidateCache(form->source);
  DBB_Form_DrawAttachment(form, index);
  DBB_Form_UpdateDirtyState(form);
}

void DBB_Form_OpenAttachment(DbbForm* form, int64_t index) {
  AttachmentKey key;
  if (!CurrentKey(form, index, &key)) return;
  if (!G_DbbAttachmentSlots.openExternal) {
    Say(form, kNotAvailable);
    return;
  }
  const int64_t code = G_DbbAttachmentSlots.openExternal(key.db, key.table, key.column, key.rowid);
  if (code == 0) return;
  Say(form, code == 1   ? u"This record has no attachment in that field any more."
            : code == 2 ? u"The linked file of this attachment is missing."
                        : StoreText(u"The attachment could not be opened."));
  // Any code but 0 means the cached state may be out of date, for example a file shown as present
  // whose link is now broken, so the field is read again after the box.
  DbbFormReloadAttachment(form, index);
}

int DBB_Form_SaveAttachmentCopy(DbbForm* form, int64_t index, const std::u16string& path) {
  AttachmentKey key;
  if (path.empty() || !CurrentKey(form, index, &key) || !G_DbbAttachmentSlots.extractBlob) return 0;
  // extractBlob reports success as 0, while clear and replace report it as nonzero; the result is
  // turned round here to give 1 for written.
  return G_DbbAttachmentSlots.extractBlob(key.db, key.table, key.column, key.rowid, path) == 0 ? 1 : 0;
}

int DBB_Form_PlayAttachmentAudio(DbbForm* form, int64_t index) {
  AttachmentKey key;
  if (!CurrentKey(form, index, &key)) return 0;
  DbbFormField& f = form->fields[size_t(index)];
  // A missing player counts as code 1 and takes the failure path, which gives "Audio playback
  // failed (code 1)" unless lastError has a text.
  const int64_t code = G_DbbMediaSlots.playAudio ? G_DbbMediaSlots.playAudio(key.db, key.table, key.column, key.rowid) : 1;
  if (code == 0) {
    f.playback_error.clear();
    return 1;
  }
  // Kept in the field and not shown in a box; the caller has to repaint, as PlayerCommand does.
  f.playback_error = G_DbbMediaSlots.lastError ? G_DbbMediaSlots.lastError() : u"";
  if (f.playback_error.empty()) f.playback_error = u"Audio playback failed (code " + DBB_IntToText(code) + u")";
  return 0;
}

int DbbFormRelinkAttachment(DbbForm* form, int64_t index, const std::u16string& path) {
  AttachmentKey key;
  if (path.empty() || !IsExistingFile(path) || !CurrentKey(form, index, &key) || !G_DbbAttachmentSlots.replace) return 0;
  const bool done = G_DbbAttachmentSlots.replace(key.db, key.table, key.column, key.rowid, path) != 0;
  if (!done) Say(form, u"The attachment could not be relinked to \"" + path + u"\".");
  // The record is loaded again after a refusal too, so its fields show what is stored.
  DBB_Form_LoadRecord(form, form->current_row);
  return done ? 1 : 0;
}

}  // namespace Dbb
