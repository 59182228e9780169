// Compressed test fixtures; see compressed_fixtures.h.
#include "tests/support/compressed_fixtures.h"

#include <bzlib.h>
#include <fstream>
#include <lzma.h>
#include <minizip/zip.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

namespace QuorvexTest {

std::string GzipBytes(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  std::string out(deflateBound(&z, uLong(data.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string ZstdBytes(const std::string& data) {
  // With a checksum, as the zstd tool writes by default, so damage is detectable.
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  std::string out(ZSTD_compressBound(data.size()), '\0');
  out.resize(ZSTD_compress2(cctx, out.data(), out.size(), data.data(), data.size()));
  ZSTD_freeCCtx(cctx);
  return out;
}

std::string Bzip2Bytes(const std::string& data) {
  unsigned int n = unsigned(data.size() + data.size() / 100 + 700);
  std::string out(n, '\0');
  BZ2_bzBuffToBuffCompress(out.data(), &n, const_cast<char*>(data.data()), unsigned(data.size()), 9, 0, 0);
  out.resize(n);
  return out;
}

std::string XzBytes(const std::string& data) {
  std::string out(lzma_stream_buffer_bound(data.size()), '\0');
  size_t pos = 0;
  lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                          reinterpret_cast<uint8_t*>(out.data()), &pos, out.size());
  out.resize(pos);
  return out;
}

std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp ? tmp : "/tmp") + "/qv_fixture_zip_XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp");
  close(fd);
  zipFile zf = zipOpen64(pattern.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [entry, content] : entries) {
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
    zipWriteInFileInZip(zf, content.data(), unsigned(content.size()));
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
  std::string bytes = ReadBytes(pattern);
  unlink(pattern.c_str());
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace QuorvexTest
