// Opening a whole compressed file (gzip, zstd, bzip2, xz) into a tab: the file is decompressed
// into a private temp copy, the copy is opened like an ordinary file (mapped from 32 MiB on,
// else decoded into the piece table), and the tab shows it read-only under the compressed
// file's own path.
//
//   compressed file --DecompressToTempFile--> temp copy --load / map--> session
//        ^ path, title, recent list, file stamp       ^ tempDecompressedPath (deleted by
//                                                        ReleaseSessionLargeFile on replace/close)
//
// A copy whose content is a TAR archive is deleted and refused. Every failure leaves no temp
// file behind and answers 0; the caller shows its own "Could not open file" box. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

namespace Platform_Archive {

// A decompressed copy of this size or more opens in the mapped large-file view.
inline constexpr int64_t kCompressedMappedThreshold = 33554432;
// Leading lines whose keys the NDJSON grid of a .jsonl/.ndjson copy collects.
inline constexpr int64_t kNdjsonKeyLines = 2000;

}  // namespace Platform_Archive

// 1 when the decompressed copy is open in `session`, else 0.
int OpenCompressedFile(EditorSession* session, const std::string& path);
