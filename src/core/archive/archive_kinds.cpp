// Compression and archive classification; see archive_kinds.h.
#include "core/archive/archive_kinds.h"
#include "core/text/ascii_text.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/files/disk_space.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_probe.h"
#include "platform/os/folders.h"

namespace Platform_Archive {
namespace {

// A path ending in '/' gives an empty name.
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lower-cased text after the last dot of the file name; "" when there is none.
std::string Extension(const std::string& path) {
  // Only the name is searched, so the dot in "/a.gz/log" does not count. "x." gives an empty
  // extension and ".gz" gives "gz".
  const std::string name = FileNamePart(path);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : AsciiLowerBytes(name.substr(dot + 1));
}

// Compares exact bytes; ArchiveKindOf lower-cases the path first.
bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Lengths come from the views, so a magic may contain a NUL byte. A head shorter than the magic
// does not match.
bool HeadStartsWith(std::string_view head, std::string_view magic) {
  return head.size() >= magic.size() && std::memcmp(head.data(), magic.data(), magic.size()) == 0;
}

// A TAR file is whole 512-byte blocks with "ustar" and a POSIX or GNU version at byte 257.
bool TarHeaderIn(std::string_view head, int64_t size) {
  // 265 is 257 plus the five bytes of "ustar" and three more, up to b[7]; a shorter head would be
  // read past its end.
  if (size < 512 || size % 512 != 0 || head.size() < 265) return false;
  const char* b = head.data() + 257;
  if (std::memcmp(b, "ustar", 5) != 0) return false;
  if (b[5] == 0x00 && b[6] == 0x30 && b[7] == 0x30) return true;                      // POSIX
  return b[5] == 0x20 && ((b[6] == 0x20 && b[7] == 0x00) || (b[6] == 0x20 && b[7] == 0x20));  // GNU
}

// The first bytes of a regular file (none for anything else), read once.
struct Head {
  Platform_Files::FileProbe probe;
  explicit Head(const std::string& path) {
    if (Platform_Files::OpenFileProbe(path, probe)) Platform_Files::ReadProbeHead(probe);
  }
  bool ok() const { return probe.headRead; }
};

// A missing path, a directory and an empty file all give 0, which the size estimate takes as
// nothing to estimate.
int64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
}

}  // namespace

// The extension wins over the content: any file named "x.gz" is gzip here, whatever its bytes.
// With an empty head the name alone decides, which CompressionKind uses for its first pass.
int64_t CompressionKindOf(const std::string& path, std::string_view head) {
  const std::string ext = Extension(path);
  if (ext == "gz") return kCompressionGzip;
  if (ext == "zip") return kCompressionZip;
  if (ext == "zst" || ext == "zstd") return kCompressionZstd;
  if (ext == "bz2") return kCompressionBzip2;
  if (ext == "xz") return kCompressionXz;
  if (head.size() < 4) return kCompressionNone;
  const auto* b = reinterpret_cast<const unsigned char*>(head.data());
  if (b[0] == 0x1F && b[1] == 0x8B) return kCompressionGzip;
  if (b[0] == 0x50 && b[1] == 0x4B && b[2] == 0x03 && b[3] == 0x04) return kCompressionZip;
  if (b[0] == 0x28 && b[1] == 0xB5 && b[2] == 0x2F && b[3] == 0xFD) return kCompressionZstd;
  // "BZh" is followed by the block size digit, '1' to '9'; checking it keeps out text that merely
  // starts with those three letters.
  if (b[0] == 0x42 && b[1] == 0x5A && b[2] == 0x68 && b[3] >= 0x31 && b[3] <= 0x39) return kCompressionBzip2;
  // The explicit length 6 keeps the final NUL, which a view built from the plain literal would
  // drop.
  if (HeadStartsWith(head, std::string_view("\xFD\x37\x7A\x58\x5A\x00", 6))) return kCompressionXz;
  return kCompressionNone;
}

// The file is opened only when its name does not settle the kind. One that cannot be read counts
// as not compressed.
int64_t CompressionKind(const std::string& path) {
  const int64_t byName = CompressionKindOf(path, {});
  if (byName != kCompressionNone) return byName;
  const Head head(path);
  return head.ok() ? CompressionKindOf(path, head.probe.head) : kCompressionNone;
}

int IsCompressedFile(const std::string& path) { return CompressionKind(path) != kCompressionNone ? 1 : 0; }

// The double endings come first. "logs.tar.gz" is kArchiveCompressedTar here but kCompressionGzip
// to CompressionKindOf, so a caller that must tell a TAR from a single file has to ask this one as
// well.
int64_t ArchiveKindOf(const std::string& path, std::string_view head, int64_t size) {
  if (path.empty()) return kArchiveNone;
  const std::string lower = AsciiLowerBytes(path);
  for (const char* ending : {".tar.gz", ".tgz", ".tar.bz2", ".tbz2", ".tbz", ".tar.xz", ".txz", ".tar.zst",
                             ".tar.zstd", ".tzst"})
    if (EndsWith(lower, ending)) return kArchiveCompressedTar;
  const std::string ext = Extension(path);
  if (ext == "7z") return kArchive7Zip;
  if (ext == "rar") return kArchiveRar;
  if (ext == "tar") return kArchiveTar;
  if (HeadStartsWith(head, std::string_view("\x37\x7A\xBC\xAF\x27\x1C", 6))) return kArchive7Zip;
  // Six bytes are shared by both RAR signatures and the seventh tells them apart; the size test
  // guards head[6].
  if (head.size() >= 7 && HeadStartsWith(head, std::string_view("\x52\x61\x72\x21\x1A\x07", 6)) &&
      (head[6] == 0x00 || head[6] == 0x01))
    return kArchiveRar;
  return TarHeaderIn(head, size) ? kArchiveTar : kArchiveNone;
}

// Despite its name, this also reads the head when the extension says nothing, and then passes the
// real size, which the TAR test needs.
int64_t ArchiveKindByExtension(const std::string& path) {
  const int64_t byName = ArchiveKindOf(path, {}, 0);
  if (byName != kArchiveNone || path.empty()) return byName;
  const Head head(path);
  return head.ok() ? ArchiveKindOf(path, head.probe.head, head.probe.size) : kArchiveNone;
}

std::u16string ArchiveKindName(int64_t kind) {
  switch (kind) {
    case kArchive7Zip: return u"7-Zip (.7z)";
    case kArchiveRar: return u"RAR (.rar)";
    case kArchiveTar: return u"TAR (.tar)";
    case kArchiveCompressedTar: return u"compressed TAR (.tar.*)";
    default: return u"unsupported archive";
  }
}

// Looks at the content only, so a file named ".tar" without the "ustar" mark gives 0.
int HasTarHeader(const std::string& path) {
  if (path.empty()) return 0;
  const Head head(path);
  return head.ok() && TarHeaderIn(head.probe.head, head.probe.size) ? 1 : 0;
}

std::string InnerFileName(const std::string& path) {
  const std::string name = FileNamePart(path);
  const std::string ext = Extension(path);
  // The extra 1 is the dot: "app.log.gz" keeps 10 - 2 - 1 = 7 characters. Lower-casing does not
  // change the length, so "APP.GZ" gives "APP".
  if (ext == "gz" || ext == "zst" || ext == "zstd" || ext == "bz2" || ext == "xz")
    return name.substr(0, name.size() - ext.size() - 1);
  return name;
}

// The result is a guess, not a bound. Apart from the gzip trailer it is a fixed multiple of the
// file size for each kind.
int64_t EstimateDecompressedSize(const std::string& path, int64_t kind) {
  const int64_t size = FileSize(path);
  if (size <= 0) return 0;
  if (kind == 0) kind = CompressionKind(path);
  switch (kind) {
    case kCompressionGzip: {
      // The trailer holds the size modulo 2^32: trust it only when it is larger than the file.
      Platform_Files::FileProbe f;
      unsigned char b[4];
      if (Platform_Files::OpenFileProbe(path, f) && f.size >= 4 &&
          Platform_Files::PreadAllBytes(f.fd, b, 4, off_t(f.size - 4))) {
        // Little-endian; the bytes are widened to uint32_t first because shifting a byte of 0x80
        // or more by 24 would overflow int. For a 1000-byte file, a trailer of 5000 is returned as
        // is, while 600 falls back to 8000.
        const int64_t trailer = int64_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        if (trailer > size) return trailer;
      }
      return size * 8;
    }
    case kCompressionZstd: return size * 8;
    case kCompressionBzip2: return size * 15;
    case kCompressionXz: return size * 13;
    case kCompressionZip: return size * 4;
    default: return size * 5;
  }
}

// A positive `required` is compared as given, without adding the reserve.
int CheckTempSpace(const std::string& path, const std::string& folder, int64_t required) {
  const std::string dir = folder.empty() ? Platform_Folders::EnsurePrivateTempDir() : folder;
  if (required <= 0) {
    required = EstimateDecompressedSize(path, 0);
    const int64_t twice = 2 * FileSize(path);
    // The floor matters for gzip: a 100 MiB file whose trailer says 120 MiB needs 200 MiB, plus
    // the 50 MiB reserve.
    if (required < twice) required = twice;
    required += kTempSpaceReserve;
  }
  int64_t freeBytes = 0;
  // Only a known shortage gives 0; when the free space cannot be read, the answer is 1 and the
  // writer has to notice a full disk itself.
  if (Platform_Disk::FreeBytesAvailable(dir.empty() ? Platform_Folders::SystemTempDir() : dir, freeBytes) &&
      freeBytes < required)
    return 0;
  return 1;
}

}  // namespace Platform_Archive
