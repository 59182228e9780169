// Small compressed fixtures for tests: the same bytes written as gzip, zstd, bzip2, xz or a zip.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace QuorvexTest {

std::string GzipBytes(const std::string& data);
std::string ZstdBytes(const std::string& data);
std::string Bzip2Bytes(const std::string& data);
std::string XzBytes(const std::string& data);
// A zip archive of (entry name, content) pairs, deflated.
std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& entries);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

}  // namespace QuorvexTest
