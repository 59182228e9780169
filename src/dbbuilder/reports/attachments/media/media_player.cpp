// The program's audio player over the runtime's media players; see media_player.h.
#include "dbbuilder/reports/attachments/media/media_player.h"

#include <cstdio>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/attachments/inspect/file_kinds.h"
#include "dbbuilder/reports/attachments/inspect/media_length.h"
#include "dbbuilder/reports/attachments/media/media_runtime_slots.h"
#include "dbbuilder/reports/attachments/store/attachment_extract.h"
#include "dbbuilder/reports/attachments/store/attachment_store.h"

namespace Dbb {
namespace {

// The one player: the runtime's player number while a clip is open (-1 otherwise), its state,
// the attachment it plays and the text of the last failure of play, pause or resume.
struct DbbMediaPlayer {
  int player = -1;
  // 0 stopped, 1 playing, 2 paused.
  int state = 0;
  int64_t ownerRecord = 0;
  std::u16string ownerColumn;
  std::u16string lastError;
};

DbbMediaPlayer& Player() {
  static DbbMediaPlayer p;
  return p;
}

std::u16string RuntimeError(const char16_t* fallback) {
  std::u16string text = G_DbbMediaRuntimeSlots.mediaLastError ? G_DbbMediaRuntimeSlots.mediaLastError() : u"";
  return text.empty() ? std::u16string(fallback) : text;
}

// Releases only the runtime's player; the state and owner are reset by DBB_Media_Stop.
void ClosePlayer() {
  DbbMediaPlayer& p = Player();
  if (p.player >= 0 && G_DbbMediaRuntimeSlots.closeMedia) G_DbbMediaRuntimeSlots.closeMedia(p.player);
  p.player = -1;
}

}  // namespace

// Gives 0 when the clip plays, 4 for an invalid key or a file that is not audio, 3 when the
// runtime lacks or fails a call, and otherwise the code of DBB_Attachment_GetLocalFile.
int DBB_PlayAudio(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId) {
  if (!ValidAttachmentKey(db, table, column, recordId)) return 4;
  // Comes after the key check, so an invalid key leaves the current clip playing; any later
  // refusal finds it already stopped.
  DBB_Media_Stop();
  DbbMediaPlayer& p = Player();
  p.lastError.clear();
  // A file that is not audio is refused before an embedded one is copied out for nothing.
  DbbAttachmentInfo info;
  // A failed load is not reported here: the call that fetches the local file follows and gives its
  // own code.
  if (DBB_Attachment_Load(db, table, column, recordId, &info) == 0 && !DBB_IsAudioExtension(info.file_name)) return 4;
  std::u16string path;
  if (const int code = DBB_Attachment_GetLocalFile(db, table, column, recordId, &path)) return code;
  // Checks the name that will really be opened, which also covers the case where the load above
  // failed.
  if (!DBB_IsAudioExtension(path)) return 4;
  const DbbMediaRuntimeSlots& rt = G_DbbMediaRuntimeSlots;
  // mediaState is required too, since without it the end of a clip would go unnoticed. The pause,
  // stop and close slots may be missing.
  if (!rt.openMedia || !rt.playMedia || !rt.mediaState) {
    p.lastError = u"Audio playback is not available in this build.";
    return 3;
  }
  p.player = rt.openMedia(DBB_Media_MciSafePath(path, nullptr));
  if (p.player < 0) {
    // The text is fetched before ClosePlayer, as a further runtime call could replace the last
    // error.
    p.lastError = RuntimeError(u"The audio file could not be opened.");
    ClosePlayer();
    return 3;
  }
  if (!rt.playMedia(p.player)) {
    p.lastError = RuntimeError(u"The audio file could not be played.");
    ClosePlayer();
    return 3;
  }
  p.state = 1;
  // The owner is recorded only once the clip plays; after a failure it stays cleared by the stop
  // above.
  p.ownerRecord = recordId;
  p.ownerColumn = column;
  return 0;
}

int DBB_Media_Pause() {
  DbbMediaPlayer& p = Player();
  // Pausing anything but a playing clip gives 0 and leaves the last error as it was.
  if (p.player < 0 || p.state != 1 || !G_DbbMediaRuntimeSlots.pauseMedia) return 0;
  if (!G_DbbMediaRuntimeSlots.pauseMedia(p.player)) {
    p.lastError = RuntimeError(u"The audio could not be paused.");
    return 0;
  }
  p.state = 2;
  return 1;
}

int DBB_Media_Resume() {
  DbbMediaPlayer& p = Player();
  if (p.player < 0 || p.state != 2 || !G_DbbMediaRuntimeSlots.playMedia) return 0;
  // Resuming goes through the same slot as starting, with the player still open.
  if (!G_DbbMediaRuntimeSlots.playMedia(p.player)) {
    p.lastError = RuntimeError(u"The audio could not be resumed.");
    return 0;
  }
  p.state = 1;
  return 1;
}

// May be called with nothing open and gives 1 then too. The last error is kept, so it can still be
// read afterwards.
int DBB_Media_Stop() {
  DbbMediaPlayer& p = Player();
  if (p.player >= 0 && G_DbbMediaRuntimeSlots.stopMedia) G_DbbMediaRuntimeSlots.stopMedia(p.player);
  ClosePlayer();
  p.state = 0;
  p.ownerRecord = 0;
  p.ownerColumn.clear();
  return 1;
}

int DBB_Media_QueryState() {
  DbbMediaPlayer& p = Player();
  // Without the state slot an open player reports the last state set here; with no player the
  // state is 0.
  if (p.player < 0 || !G_DbbMediaRuntimeSlots.mediaState) {
    if (p.player < 0) p.state = 0;
    return p.state;
  }
  switch (G_DbbMediaRuntimeSlots.mediaState(p.player)) {
    case 1: p.state = 1; break;
    case 2: p.state = 2; break;
    // The query also cleans up: a caller that polls it releases the player once the clip has
    // ended.
    case 0: DBB_Media_Stop(); break;  // ended, or stopped outside: closed, owner cleared
    default: break;
  }
  return p.state;
}

int64_t DBB_Media_CurrentOwnerId() { return Player().ownerRecord; }
std::u16string DBB_Media_CurrentOwnerText() { return Player().ownerColumn; }
std::u16string DBB_Media_LastError() { return Player().lastError; }

// The runtime's own text is preferred; the number appears only when there is none, as in "MCI
// error 263".
std::u16string DBB_Media_ErrorText(int64_t code) {
  if (code == 0) return {};
  const std::u16string text = G_DbbMediaRuntimeSlots.mediaLastError ? G_DbbMediaRuntimeSlots.mediaLastError() : u"";
  return text.empty() ? u"MCI error " + Utf8ToUtf16(std::to_string(code)) : text;
}

std::u16string DBB_FormatDurationMs(int64_t milliseconds) {
  if (milliseconds < 1) return u"00:00";
  // Part seconds are dropped, not rounded: 61,999 ms gives 01:01. Hours appear only when there are
  // some and are not wrapped at 24, so 3,661,000 ms gives 01:01:01 and 100 hours start with 100.
  const int64_t seconds = milliseconds / 1000, hours = seconds / 3600, minutes = (seconds / 60) % 60;
  char text[48];
  if (hours == 0)
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours), static_cast<long long>(minutes),
                  static_cast<long long>(seconds % 60));
  return Utf8ToUtf16(text);
}

}  // namespace Dbb
