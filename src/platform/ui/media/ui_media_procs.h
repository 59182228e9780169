// Media playback's entry points as the runtime reaches them. The media framework and the sound
// libraries under it cost milliseconds of loading and symbol binding at every start of a program
// that links them, so no program links them: the runtime opens libquorvex_platform_ui_media.so
// (this folder's library, beside the runtime's own) on the first media call and calls it through
// this table (platform/ui/modules/ui_media_loader.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace Ui {

struct MediaProcs {
  int (*open)(int media, const std::u16string& path, int timeoutMs);
  void (*close)(int media);
  bool (*isMedia)(int media);
  bool (*play)(int media);
  bool (*pause)(int media);
  bool (*stop)(int media);
  int (*state)(int media);
  int64_t (*lengthMs)(int media);
  int64_t (*positionMs)(int media);
  void (*setVolume)(int media, int percent);
  std::u16string (*lastError)();
  int64_t (*probeLength)(const std::u16string& path, int timeoutMs);
};

inline constexpr const char* kMediaLibraryName = "libquorvex_platform_ui_media.so";
inline constexpr const char* kMediaProcsSymbol = "QuorvexMediaProcs";

}  // namespace Ui

// The media library's one exported entry point: its table (never null).
extern "C" const Ui::MediaProcs* QuorvexMediaProcs();
