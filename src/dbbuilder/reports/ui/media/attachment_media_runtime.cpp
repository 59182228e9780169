// The attachments' player and desktop open on the window runtime; see attachment_media_runtime.h.
#include "dbbuilder/reports/ui/media/attachment_media_runtime.h"

#include "dbbuilder/reports/attachments/media/media_runtime_slots.h"
#include "platform/ui/media/ui_media.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

// Fills the global slot table with small functions that forward to the window runtime, so
// attachment code plays media and opens files through the slots alone. The int given to the play,
// pause, stop, state and close slots is a player id as the runtime knows it. Running this again
// assigns the same functions.
void RegisterAttachmentMediaRuntime() {
  DbbMediaRuntimeSlots& s = G_DbbMediaRuntimeSlots;
  s.openMedia = [](const std::u16string& path) { return Ui::OpenMedia(Ui::Any, path); };
  s.closeMedia = [](int player) { Ui::CloseMedia(player); };
  s.playMedia = [](int player) { return Ui::PlayMedia(player); };
  s.pauseMedia = [](int player) { return Ui::PauseMedia(player); };
  s.stopMedia = [](int player) { return Ui::StopMedia(player); };
  s.mediaState = [](int player) { return Ui::MediaState(player); };
  s.mediaLastError = [] { return Ui::MediaLastError(); };
  s.probeMediaLength = [](const std::u16string& path) { return Ui::ProbeMediaLength(path); };
  s.openWithDesktop = [](const std::u16string& path) { return Ui::OpenWithDesktop(path); };
}

}  // namespace Dbb
