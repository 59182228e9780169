// What the attachments and their player call of the window runtime: the media player, its
// length probe and the desktop's "open with". Filled at start-up by the report windows
// (dbbuilder/reports/ui/media) from the runtime's media and desktop services. Empty, playing
// and opening fail with "Audio playback is not available in this build." and "Opening files is
// not available in this build.", and a length is read from a WAV file's header alone.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Dbb {

struct DbbMediaRuntimeSlots {
  // Loads a file into a new player: its number, or -1 (then mediaLastError says why).
  std::function<int(const std::u16string& path)> openMedia;
  std::function<void(int player)> closeMedia;
  std::function<bool(int player)> playMedia;  // from the start when stopped, else resumes
  std::function<bool(int player)> pauseMedia;
  std::function<bool(int player)> stopMedia;
  std::function<int(int player)> mediaState;  // 0 stopped (also ended), 1 playing, 2 paused
  std::function<std::u16string()> mediaLastError;
  // The length in ms without playing; -1 when the file does not load.
  std::function<int64_t(const std::u16string& path)> probeMediaLength;
  // Opens the file with the desktop's handler (one argument, no shell); false when it could
  // not be started.
  std::function<bool(const std::u16string& path)> openWithDesktop;
};
inline DbbMediaRuntimeSlots G_DbbMediaRuntimeSlots;

}  // namespace Dbb
