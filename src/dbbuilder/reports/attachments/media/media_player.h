// The one audio player of DB Builder: an audio attachment plays inside the program, one clip
// at a time for the whole program, on the runtime's player (media_runtime_slots.h).
//
//   state 0 stopped ──play──▶ 1 playing ──pause──▶ 2 paused ──resume──▶ 1
//   1 or 2 ──stop, another play, or a query that finds the clip ended──▶ 0 (player closed,
//   owner cleared)
// Failed pause, resume or queries leave the state. The player plays on by itself; the program
// learns that a clip ended only when it asks (DBB_Media_QueryState). Play and the other commands
// return result codes of attachment_store.h. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Dbb {

// 0 playing; 1 no attachment, 2 linked copy missing, 3 extraction or player failure (see
// DBB_Media_LastError), 4 invalid request or not an audio file.
int DBB_PlayAudio(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId);
int DBB_Media_Pause();   // 1 paused; 0 nothing playing or the player refused
int DBB_Media_Resume();  // 1 playing again; 0 nothing paused or the player refused
int DBB_Media_Stop();    // 1
int DBB_Media_QueryState();  // 0, 1 or 2 after asking the player
int64_t DBB_Media_CurrentOwnerId();
std::u16string DBB_Media_CurrentOwnerText();
std::u16string DBB_Media_LastError();
// "" for 0; else the player's own sentence, or "MCI error " + the code when it has none.
std::u16string DBB_Media_ErrorText(int64_t code);
// "mm:ss" below an hour, else "hh:mm:ss" (hours of 100 and more with all their digits);
// "00:00" below 1 ms.
std::u16string DBB_FormatDurationMs(int64_t milliseconds);

}  // namespace Dbb
