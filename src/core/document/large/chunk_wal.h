// The chunk write-ahead log: same-length edits of a mapped large file saved in place.
//
// Saving writes every chunk (offset, before-image, after-image) to "<target>.qv_chunk_wal",
// flushes it, writes the after-images into the target, flushes, and deletes the log. A log found
// at the next open means that write was interrupted: recovery either finds every after-image in
// place (nothing to do) or writes every before-image back, so the file is wholly old or wholly
// new.
//
// Log layout (little-endian; frozen: logs written by older runs must stay readable):
//   0   8  magic "QV_CWAL1"
//   8   8  target size when the log was written (signed; 0 when unknown)
//   16  8  target modification time (seconds) when the log was written
//   24  4  record count (signed, 1..100,000)
//   28  4  owner id: this user's log id (see below)
//   32  ...records: offset (8), length n (8, 1..100 MiB), CRC-32 before (4), CRC-32 after (4),
//          before-image (n), after-image (n)
// Recovery only honours a log this user's program wrote for this very file: the owner id must
// be this user's random log id (kept 0600 in the state folder) and the target must still have
// the logged size. Anything else (a log that came along with a downloaded file, say) is left
// alone and changes nothing. A file of that name that is not a log at all (too short for a
// header, or without the magic) is one of ours torn before its header was complete, or debris:
// it is deleted as invalid, which never touches the target. Before-images are written back in
// reverse order, never past the logged size, and only while every logged byte still holds its
// before- or after-image: a byte of any other value means another program wrote there since, so
// the file stays as it is and the log is moved aside to "<log>.kept" (".kept.2" …). The log and
// the target are opened without blocking, so a FIFO of that name cannot hang an open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/large/wal_chunk.h"


inline constexpr int32_t kWalMaxRecords = 100000;
inline constexpr int64_t kWalMaxChunkBytes = 104857600;

std::string WalPathFor(const std::string& targetPath);

uint32_t Crc32(const unsigned char* bytes, int64_t length);
int ChunkWalAddChunk(std::vector<WalChunk>& chunks, int64_t offset, int64_t length, const unsigned char* before,
                     const unsigned char* after);
void ChunkWalFree(std::vector<WalChunk>& chunks);
int WriteWal(const std::string& targetPath, const std::vector<WalChunk>& chunks);
int ApplySpansInPlace(const std::string& targetPath, const std::vector<WalChunk>& chunks);
// WriteWal and ApplySpansInPlace refuse (0, nothing written) a list with a span whose images are
// not both exactly its length, that reaches past the end of the target, or that is too large.
//
// 1: nothing to do, a foreign log left alone, or recovery ran on a valid log. 0: our own log was
// unreadable or invalid (it is deleted; the target is not touched), or the file could not be
// restored: then the log stays for the next try (or is kept aside, see above), and
// `unrestoredReason` (when given) says why, e.g. "it cannot be opened for writing (Permission
// denied)". The log is deleted only after
// every before-image was written back and synced, or every after-image was found in place.
int CheckAndRecoverWal(const std::string& targetPath, std::string* unrestoredReason = nullptr);
// 1 when a log of this user's program lies beside the target (recovery would act on it).
int HasOwnWal(const std::string& targetPath);

// This user's log id (created on first use); 0 when it can neither be read nor created.
uint32_t WalOwnerId();
