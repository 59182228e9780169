// The input files of the archive search check: the texts its cases search (each a fixed rule
// of numbered lines), and the writers of the gzip, zstd, zip and TAR-decoy fixtures. Texts are
// UTF-8 without a byte-order mark; every generated line ends with one LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ArchiveCheckTexts {

std::u16string GzLog();          // 2000 lines, 10 with CRITICAL_GZ_PAYLOAD_MATCH
std::u16string ZstEvents();      // 2000 lines, 10 CRIT and 10 WARN events
std::u16string XzEvents();       // the same with XZ in place of ZST
std::u16string Bz2Log();         // 2000 lines, 10 with CRITICAL_BZ2_PAYLOAD_MATCH
std::u16string Stress();         // 20000 lines, each holding STRESS once
std::u16string Auth();           // 1000 lines, 8 failing
std::u16string Database();       // 500 lines, 4 failing
std::u16string Readme();
std::u16string PartOne();        // 500 lines
std::u16string PartTwo();        // 500 lines
std::u16string GzBoundary();     // one line; the token straddles byte 65,536
std::u16string ZstBoundary();    // one line; the token straddles byte 131,072
std::u16string AppLog();
std::u16string Metrics();

}  // namespace ArchiveCheckTexts

// The text's UTF-8 bytes as one gzip member (default level). 1 when written.
int WriteGzTestFile(const std::string& path, std::u16string_view text);
// Raw bytes as one gzip member at the default level. 1 when written.
int WriteGzBytesFile(const std::string& path, std::string_view bytes);
// The text's UTF-8 bytes as one zstd frame at level 3. 1 when written; 0 writes nothing.
int WriteZstdTestFile(const std::string& path, std::u16string_view text);
// Raw bytes as one zstd frame at `level`; nothing is written when compression fails.
int WriteZstdBytesFile(const std::string& path, std::string_view bytes, int level);
// `size` bytes of 0xAA with "xstar" at offset 257: a TAR look-alike (size at least 262).
int WriteTarDecoyTestFile(const std::string& path, int64_t size);
// A zip of (member name, bytes) pairs in order, deflated at `level`, no directory entries.
// 1 when the archive could be created.
int WriteZipTestFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                     int level);
// The prefix bytes followed by the first `count` bytes of the text in UTF-16LE.
int WritePrefixedUtf16File(const std::string& path, std::string_view prefix, std::u16string_view text, size_t count);
