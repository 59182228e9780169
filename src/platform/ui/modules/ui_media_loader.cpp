// Media playback's calls (platform/ui/media/ui_media.h) for every program: the media library is
// opened on the first call and reached through its table (ui_media_procs.h), so a program that
// never plays a clip never loads the media framework. When it cannot be opened nothing plays:
// OpenMedia and ProbeMediaLength answer -1 and MediaLastError says why. GUI thread only.
#include <QString>

#include <string>

#include "platform/ui/media/ui_media.h"
#include "platform/ui/media/ui_media_procs.h"
#include "platform/ui/modules/ui_runtime_module.h"
#include "platform/ui/ui_private.h"

namespace Ui {

namespace {

std::string g_whyMissing;

const MediaProcs* LoadProcs() {
  using ProcsFn = const MediaProcs* (*)();
  auto procs = reinterpret_cast<ProcsFn>(OpenRuntimeModuleSymbol(kMediaLibraryName, kMediaProcsSymbol, &g_whyMissing));
  return procs ? procs() : nullptr;
}

// Opened once; a library that failed to open is not tried again.
const MediaProcs* Procs() {
  static const MediaProcs* procs = LoadProcs();
  return procs;
}

}  // namespace

int OpenMedia(int media, const std::u16string& path, int timeoutMs) {
  const MediaProcs* p = Procs();
  return p ? p->open(media, path, timeoutMs) : -1;
}

void CloseMedia(int media) {
  if (const MediaProcs* p = Procs()) p->close(media);
}

bool IsMedia(int media) {
  const MediaProcs* p = Procs();
  return p && p->isMedia(media);
}

bool PlayMedia(int media) {
  const MediaProcs* p = Procs();
  return p && p->play(media);
}

bool PauseMedia(int media) {
  const MediaProcs* p = Procs();
  return p && p->pause(media);
}

bool StopMedia(int media) {
  const MediaProcs* p = Procs();
  return p && p->stop(media);
}

int MediaState(int media) {
  const MediaProcs* p = Procs();
  return p ? p->state(media) : Media_Stopped;
}

int64_t MediaLengthMs(int media) {
  const MediaProcs* p = Procs();
  return p ? p->lengthMs(media) : 0;
}

int64_t MediaPositionMs(int media) {
  const MediaProcs* p = Procs();
  return p ? p->positionMs(media) : 0;
}

void SetMediaVolume(int media, int percent) {
  if (const MediaProcs* p = Procs()) p->setVolume(media, percent);
}

std::u16string MediaLastError() {
  if (const MediaProcs* p = Procs()) return p->lastError();
  return u"Media playback is not available: " + Detail::FromQ(QString::fromStdString(g_whyMissing)) + u".";
}

int64_t ProbeMediaLength(const std::u16string& path, int timeoutMs) {
  const MediaProcs* p = Procs();
  return p ? p->probeLength(path, timeoutMs) : -1;
}

}  // namespace Ui
