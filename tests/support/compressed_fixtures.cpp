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
  // Adding 16 to the 15-bit window size makes zlib write a gzip header and trailer instead of its
  // own wrapper.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // The output is sized for the worst case up front, so one deflate call with Z_FINISH can end the
  // stream; total_out then gives the length to cut back to.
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
  // Bzip2 can grow its input by 1% plus 600 bytes, so 1000 bytes get 1000 + 10 + 700 = 1710 here.
  // The call takes n as the capacity and leaves the compressed length in it.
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
  // Minizip works on a path, so mkstemp only claims a unique name; its descriptor is closed and
  // zipOpen64 creates the archive over the empty file.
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
  // Closing writes the central directory, so the bytes can be read back only after this.
  zipClose(zf, nullptr);
  std::string bytes = ReadBytes(pattern);
  unlink(pattern.c_str());
  return bytes;
}

uint32_t GetLe(const std::string& bytes, size_t at, int width) {
  uint32_t v = 0;
  // Runs from the highest byte down: bytes 34 12 at width 2 give 0x12, then 0x1234. A field past
  // the end throws from at().
  for (int k = width - 1; k >= 0; --k) v = v << 8 | uint8_t(bytes.at(at + size_t(k)));
  return v;
}

void PutLe(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int k = 0; k < width; ++k) bytes.at(at + size_t(k)) = char((value >> (8 * k)) & 0xFF);
}

namespace {

// Offsets of the central and the local record of entry `index` of a zip made by ZipBytes.
std::pair<size_t, size_t> ZipEntryRecords(const std::string& zip, size_t index) {
  // Without a comment the end record is exactly 22 bytes, so it starts at a fixed distance from
  // the end.
  const size_t eocd = zip.size() - 22;  // ZipBytes writes no archive comment
  if (GetLe(zip, eocd, 4) != 0x06054b50u) throw std::runtime_error("no end of central directory");
  size_t central = GetLe(zip, eocd + 16, 4);
  // Each central record is 46 fixed bytes plus its name, extra field and comment, so a five-letter
  // name with neither of the others puts the next record 51 bytes on.
  for (size_t k = 0; k < index; ++k)
    central += 46 + GetLe(zip, central + 28, 2) + GetLe(zip, central + 30, 2) + GetLe(zip, central + 32, 2);
  if (GetLe(zip, central, 4) != 0x02014b50u) throw std::runtime_error("no such entry");
  return {central, GetLe(zip, central + 42, 4)};
}

}  // namespace

void DeclareZipEntry(std::string& zip, size_t index, uint32_t size, uint32_t crc) {
  const auto [central, local] = ZipEntryRecords(zip, index);
  PutLe(zip, local + 14, crc, 4);
  PutLe(zip, local + 22, size, 4);
  PutLe(zip, central + 16, crc, 4);
  PutLe(zip, central + 24, size, 4);
}

void DamageZipEntry(std::string& zip, size_t index, ZipDamage damage) {
  const auto [central, local] = ZipEntryRecords(zip, index);
  switch (damage) {
    case ZipDamage::UnknownMethod:
      PutLe(zip, local + 8, 99, 2);
      PutLe(zip, central + 10, 99, 2);
      break;
    case ZipDamage::Encrypted:
      // Bit 0 of the flags marks encryption; the OR keeps the other flags.
      PutLe(zip, local + 6, GetLe(zip, local + 6, 2) | 1, 2);
      PutLe(zip, central + 8, GetLe(zip, central + 8, 2) | 1, 2);
      break;
    case ZipDamage::BrokenData:  // a final block of the reserved type
      // The data starts after the 30-byte local header, its name and its extra field. Deflate
      // reads bits from the low end, so 0xFF gives final bit 1 and type 3.
      zip.at(local + 30 + GetLe(zip, local + 26, 2) + GetLe(zip, local + 28, 2)) = char(0xFF);
      break;
    // Only the local record changes, to method 0 (stored), while the central one still says
    // deflated.
    case ZipDamage::HeaderMismatch: PutLe(zip, local + 8, 0, 2); break;
    case ZipDamage::BrokenListRecord: PutLe(zip, central, 0x01010101u, 4); break;
    case ZipDamage::WrongChecksum:
      // Flipping one bit guarantees a value different from the real checksum, whatever that was.
      PutLe(zip, local + 14, GetLe(zip, local + 14, 4) ^ 1u, 4);
      PutLe(zip, central + 16, GetLe(zip, central + 16, 4) ^ 1u, 4);
      break;
  }
}

}  // namespace QuorvexTest
