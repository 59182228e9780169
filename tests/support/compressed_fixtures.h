// Small compressed fixtures for tests: the same bytes written as gzip, zstd, bzip2, xz or a zip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/folders.h"
#include "tests/support/file_bytes.h"

namespace QuorvexTest {

std::string GzipBytes(const std::string& data);
std::string ZstdBytes(const std::string& data);
std::string Bzip2Bytes(const std::string& data);
std::string XzBytes(const std::string& data);
// A zip archive of (entry name, content) pairs, deflated.
std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& entries);

// Little-endian fields of archive bytes, `width` bytes wide (at most 4).
uint32_t GetLe(const std::string& bytes, size_t at, int width);
void PutLe(std::string& bytes, size_t at, uint32_t value, int width);

// What DamageZipEntry does to one entry: a compression method no reader knows (99), the
// encrypted flag, a deflate stream that breaks at its first block, a local header whose method
// disagrees with the central record, or a central record that no longer reads as one (the
// archive's list breaks there), or a stored checksum that no longer matches the data (in both
// records, so only reading the entry to its end can tell).
enum class ZipDamage { UnknownMethod, Encrypted, BrokenData, HeaderMismatch, BrokenListRecord, WrongChecksum };
// Damages the entry `index` (in stored order) of a zip made by ZipBytes.
void DamageZipEntry(std::string& zip, size_t index, ZipDamage damage);
// Makes both records of entry `index` state another uncompressed size and checksum (a lying
// record: its data stays as it was).
void DeclareZipEntry(std::string& zip, size_t index, uint32_t size, uint32_t crc);

// The decompression temp files ("qv_archive_decomp_*") left in the private temp folder.
inline int DecompressionTempsLeft() {
  return EntriesStartingWith(Platform_Folders::EnsurePrivateTempDir(), "qv_archive_decomp_");
}

}  // namespace QuorvexTest
