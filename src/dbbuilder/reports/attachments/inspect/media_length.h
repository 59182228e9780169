// The length of an audio or video attachment, and the path handed to the media player.
//
// The length comes from the runtime's probe (media_runtime_slots.h); without one, or when it
// cannot load the file, a WAV file's length is read from its RIFF header (data bytes / byte
// rate); anything else is 0. The player takes any path as it is, so the media path is the path
// itself and no temporary copy is ever made. GUI thread (the probe waits for the player).
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

// The path itself; *outCopied (when given) is 0.
std::u16string DBB_Media_MciSafePath(const std::u16string& path, int64_t* outCopied);
// Milliseconds; 0 for an empty path, a missing or empty file, or a length that cannot be had.
int64_t DBB_Media_ProbeDurationMs(const std::u16string& path);
// The length of a PCM or other WAV file from its header: the data chunk's bytes (no more than
// the file holds) × 1000 / the byte rate; 0 when the header is not a WAV header.
int64_t WavDurationMs(const std::u16string& path);

}  // namespace Dbb
