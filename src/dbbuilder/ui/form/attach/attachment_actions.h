// What the user does on an attachment field: the context menu (attach, play, pause, resume,
// stop, open, save a copy, clear, locate a missing linked file), the double-click (play or pause
// an audio clip, open anything else), files dropped on it (the first is attached, the others
// are counted in the notice), and the store operations behind them. Every operation goes through
// the attachment store's and the player's slots; without the store, attach, drop, open, save
// and relink say so in a box. A failed store operation shows why and the field shows again what
// the store really holds. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// Context menu item ids.
enum DbbAttachmentMenuId : int {
  DbbAttach_Choose = 101, DbbAttach_Open = 102, DbbAttach_SaveCopy = 103, DbbAttach_Clear = 104,
  DbbAttach_Locate = 105, DbbAttach_Pause = 106, DbbAttach_Stop = 107, DbbAttach_Resume = 108,
  DbbAttach_Play = 109,
};

// The field of the form whose canvas is the gadget, -1 when none is an attachment field.
int64_t DbbAttachmentFieldOfGadget(const DbbForm* form, int gadget);
// A double-click (TypeLeftDoubleClick) or a right-click (TypeRightClick) on an attachment field;
// other events are left alone. 1 when the event was the field's.
int DbbFormAttachmentEvent(DbbForm* form, int64_t fieldIndex, int eventType);

// Files dropped on a form control: the field of that canvas attaches the first.
void DBB_Form_HandleFileDrop(DbbForm* form, int gadget, const std::vector<std::u16string>& files);
// Deletes the current record's attachment of the field at once (not a staged edit).
void DBB_Form_ClearAttachment(DbbForm* form, int64_t fieldIndex);
// Opens the current record's attachment with the desktop's handler for its type.
void DBB_Form_OpenAttachment(DbbForm* form, int64_t fieldIndex);
// Writes the current record's attachment to the path: 1 written.
int DBB_Form_SaveAttachmentCopy(DbbForm* form, int64_t fieldIndex, const std::u16string& path);
// Plays the current record's audio attachment on the one player: 1 started; else 0 with the
// player's text in the field's playback_error.
int DBB_Form_PlayAttachmentAudio(DbbForm* form, int64_t fieldIndex);
// Relinks a missing linked file of the current record to the chosen file and reloads the record.
// 1 relinked; 0 when the path names no file or there is no saved record (nothing said), or the
// store refused (said in a box).
int DbbFormRelinkAttachment(DbbForm* form, int64_t fieldIndex, const std::u16string& path);

}  // namespace Dbb
