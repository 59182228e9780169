// The read_csv option that statements over a big file share.
#pragma once

// Buffers of 4 MiB, not the engine's 32: every thread of every statement holds one, which adds up
// on a machine with many cores (4 MiB is twice the longest line the engine takes).
inline constexpr char kDuckDbCsvBufferOption[] = "buffer_size=4194304";
inline constexpr char16_t kDuckDbCsvBufferOption16[] = u"buffer_size=4194304";
