// Which compression or archive kind a file has: the classifier every road through compressed
// data asks first. Single-stream files (gzip, zstd, bzip2, xz) and zip archives are opened and
// searched; 7-Zip, RAR, TAR and compressed TAR are recognised only to be refused by name.
// The extension decides without any I/O whenever it can; otherwise at most a few leading bytes
// (or 8 bytes at offset 257 for TAR, the last 4 for the gzip size estimate) are read. No state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform_Archive {

enum CompressionKindValue : int64_t {
  kCompressionNone = 0,
  kCompressionGzip = 1,
  kCompressionZip = 2,
  kCompressionZstd = 3,
  kCompressionBzip2 = 4,
  kCompressionXz = 5,
};

enum ArchiveKindValue : int64_t {
  kArchiveNone = 0,
  kArchive7Zip = 1,
  kArchiveRar = 2,
  kArchiveTar = 3,
  kArchiveCompressedTar = 4,
};

// Reserve kept free on the temp volume beyond the decompressed size.
inline constexpr int64_t kTempSpaceReserve = 52428800;

int64_t CompressionKind(const std::string& path);
int IsCompressedFile(const std::string& path);
int64_t ArchiveKindByExtension(const std::string& path);
// The same decisions from a file's name and its first bytes (and size, for TAR), as the open
// road's probe record holds them (platform/os/files/file_probe.h): no I/O at all.
int64_t CompressionKindOf(const std::string& path, std::string_view head);
int64_t ArchiveKindOf(const std::string& path, std::string_view head, int64_t size);
std::u16string ArchiveKindName(int64_t kind);
int HasTarHeader(const std::string& path);
// The file name without its compression extension ("app.log.gz" -> "app.log"); other names
// unchanged ("bundle.zip").
std::string InnerFileName(const std::string& path);
int64_t EstimateDecompressedSize(const std::string& path, int64_t kind);
// An empty folder means the private temp folder; required <= 0 derives the need from `path`.
int CheckTempSpace(const std::string& path, const std::string& folder, int64_t required);

}  // namespace Platform_Archive
