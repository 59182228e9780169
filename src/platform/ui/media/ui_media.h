// Audio playback of files (attachments), by player number, on the toolkit's media support.
// A player plays on by itself; callers learn that a clip ended by asking MediaState.
//
//   OpenMedia         loads a file and waits (at most timeoutMs) until it is ready or failed;
//                     the GUI keeps running meanwhile and the event queue only accumulates
//   MediaState        0 stopped (also: ended, or nothing open), 1 playing, 2 paused
//   ProbeMediaLength  the length of a file in ms without playing it, -1 when it does not load
//
// Needs the GUI context and creates it (ui_context.h). GUI thread only. In its own library so
// that only programs that play media load the media framework.
#pragma once

#include <cstdint>
#include <string>

namespace Ui {

enum MediaStates : int { Media_Stopped = 0, Media_Playing = 1, Media_Paused = 2 };

int OpenMedia(int media, const std::u16string& path, int timeoutMs = 5000);   // number or -1
void CloseMedia(int media);
bool IsMedia(int media);
bool PlayMedia(int media);     // from the start when stopped, else resumes
bool PauseMedia(int media);
bool StopMedia(int media);
int MediaState(int media);
int64_t MediaLengthMs(int media);
int64_t MediaPositionMs(int media);
void SetMediaVolume(int media, int percent);
// The last failure of OpenMedia or of a player ("" when none), as a sentence.
std::u16string MediaLastError();
int64_t ProbeMediaLength(const std::u16string& path, int timeoutMs = 5000);

}  // namespace Ui
