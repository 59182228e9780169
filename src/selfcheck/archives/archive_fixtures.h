// Small archive files for the archive checks: signature-only 7z and RAR files that must be
// refused, a one-member POSIX ustar archive, and xz and bzip2 files to decode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void Write7zTestFile(const std::string& path);
void WriteRar4TestFile(const std::string& path);
void WriteRar5TestFile(const std::string& path);
// 1 when written. The member name must fit the 100-byte name field (longer names are cut).
int WriteTarTestFile(const std::string& path, std::u16string_view memberName, std::u16string_view content);
// The text's UTF-8 bytes as a single-stream .xz file (preset 6, CRC64). 1 when written.
int WriteXzTestFile(const std::string& path, std::u16string_view text);
// The text's UTF-8 bytes as a .bz2 file (900 kB blocks, work factor 30). 1 when written.
int WriteBz2TestFile(const std::string& path, std::u16string_view text);

// The tar bytes WriteTarTestFile writes (for tests and for compressing into .tar.gz fixtures).
std::string TarTestBytes(std::u16string_view memberName, std::u16string_view content);
