// Fixtures of the archive search check; see archive_check_fixtures.h.
#include "selfcheck/archives/archive_check_fixtures.h"

#include <cstdio>
#include <minizip/zip.h>
#include <zlib.h>
#include <zstd.h>

#include "core/text/text_utf.h"

namespace ArchiveCheckTexts {
namespace {

// Generates the search texts from fixed rules and writes texts or raw bytes as gzip, zstd, zip,
// TAR look-alike and prefixed UTF-16 files. The generated texts are put together as ASCII and
// widened character by character, so in UTF-8 one character is one byte and offsets in the text
// are offsets in the unpacked data. The writers replace a file already at the path and share no
// state, so they can be called in any order.
std::u16string U(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Pads to at least four digits: 200 gives "0200". Longer numbers are not cut to four.
std::string Four(int i) {
  char b[8];
  std::snprintf(b, sizeof b, "%04d", i);
  return b;
}

// Calls the rule once for each number from 1 to count, in order, so a rule that picks multiples of
// k hits count / k lines. A count of 0 gives an empty text.
std::u16string Lines(int count, const auto& line) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    out += line(i);
    out += '\n';
  }
  return U(out);
}

std::u16string Events(const char* time, const char* tag) {
  const std::string head = std::string("2026-08-15 ") + time + " [EVT] SYSTEM_" + tag + "_EVENT_";
  return Lines(2000, [&](int i) {
    // CRIT falls on 200, 400 up to 2000 and WARN on 100, 300 up to 1900, ten lines each. Only
    // these carry their line number; the INFO lines all have 0000.
    if (i % 200 == 0) return head + "CRIT_" + Four(i) + " node=alpha";
    if (i % 200 == 100) return head + "WARN_" + Four(i) + " node=beta";
    return head + "INFO_0000 node=gamma ok";
  });
}

// headTo and tailTo are total lengths that include the given words, not numbers of fill
// characters. The token therefore starts exactly at offset headTo.
std::u16string Filled(const std::string& head, size_t headTo, char headFill, const std::string& tail,
                      size_t tailTo, char tailFill) {
  std::string out = head;
  out.resize(headTo, headFill);
  out += "BOUNDARY_TARGET_TOKEN";
  std::string t = tail;
  t.resize(tailTo, tailFill);
  return U(out + t);
}

}  // namespace

std::u16string GzLog() {
  return Lines(2000, [](int i) {
    const std::string n = std::to_string(i);
    return i % 200 == 0 ? "2026-08-15 10:00:00 [ALERT] CRITICAL_GZ_PAYLOAD_MATCH id=" + n + " service=auth status=500"
                        : "2026-08-15 10:00:00 [INFO] Normal logging traffic payload stream index=" + n;
  });
}

std::u16string ZstEvents() { return Events("11:00:00", "ZST"); }
std::u16string XzEvents() { return Events("13:00:00", "XZ"); }

// The same rule as GzLog with a token of its own, so a hit tells which of the two texts it came
// from.
std::u16string Bz2Log() {
  return Lines(2000, [](int i) {
    const std::string n = std::to_string(i);
    return i % 200 == 0
               ? "2026-08-15 12:00:00 [ALERT] CRITICAL_BZ2_PAYLOAD_MATCH id=" + n + " service=order status=500"
               : "2026-08-15 12:00:00 [INFO] Normal logging traffic bz2 stream index=" + n;
  });
}

// Comes to about 1.7 million characters, much larger than the other texts.
std::u16string Stress() {
  return Lines(20000, [](int i) {
    return "2026-08-15 12:00:00 [STRESS] Constant memory streaming verification payload line " + std::to_string(i);
  });
}

// Multiples of 125 fail, 8 in 1000 lines. Database and Readme carry the same AUTH_FAILED_USER, 4
// times and once, so a search over all three finds 13 and one that leaves out the note finds 12.
std::u16string Auth() {
  return Lines(1000, [](int i) {
    return "AUTH_CHECK user=" + std::to_string(i) + (i % 125 == 0 ? " status=AUTH_FAILED_USER" : " status=OK");
  });
}

std::u16string Database() {
  return Lines(500, [](int i) {
    return (i % 125 == 0 ? "DB_QUERY status=AUTH_FAILED_USER txn=" : "DB_QUERY status=OK txn=") + std::to_string(i);
  });
}

std::u16string Readme() { return u"This note contains AUTH_FAILED_USER but is a txt file.\n"; }

std::u16string PartOne() {
  return Lines(500, [](int i) { return "STREAM_PART_ONE row=" + std::to_string(i) + " payload=alpha"; });
}

std::u16string PartTwo() {
  return Lines(500, [](int i) { return "STREAM_PART_TWO row=" + std::to_string(i) + " payload=beta"; });
}

// The token has 21 characters: from 65520, 16 of them lie before byte 65536 and 5 after. In the
// zstd text the split at 131072 is 12 and 9. A search that handles blocks of that size separately
// would miss it.
std::u16string GzBoundary() { return Filled("HEAD_DATA_", 65520, 'A', "TAIL_DATA", 500, 'B'); }
std::u16string ZstBoundary() { return Filled("HEAD_ZSTD_", 131060, 'X', "TAIL_ZSTD", 500, 'Y'); }

std::u16string AppLog() {
  return u"2026-08-16 10:00:00 [INFO] System initialized\n"
         u"2026-08-16 10:00:01 [WARN] CPU throttle detected\n"
         u"2026-08-16 10:00:02 [ERROR] Database timeout\n";
}

std::u16string Metrics() {
  return u"TIMESTAMP,LEVEL,METRIC,VAL\n2026-08-16,INFO,cpu_pct,42.5\n2026-08-16,WARN,mem_pct,89.1\n";
}

}  // namespace ArchiveCheckTexts

namespace {

int WriteWhole(const std::string& path, const void* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wbe");
  if (!f) return 0;
  const bool ok = n == 0 || std::fwrite(data, 1, n, f) == n;
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok ? 1 : 0;
}

}  // namespace

int WriteGzBytesFile(const std::string& path, std::string_view bytes) {
  gzFile f = gzopen(path.c_str(), "wb");
  if (!f) return 0;
  bool ok = true;
  for (size_t at = 0; at < bytes.size() && ok;) {
    // gzwrite takes an unsigned length but returns an int, so pieces stay at 2^30 bytes or less;
    // 2.5 GiB goes out as three pieces.
    const unsigned n = unsigned(std::min<size_t>(bytes.size() - at, size_t(1) << 30));
    ok = gzwrite(f, bytes.data() + at, n) == int(n);
    at += n;
  }
  // gzclose comes before the test of ok, so the handle is released after a failed write as well.
  return gzclose(f) == Z_OK && ok ? 1 : 0;
}

int WriteGzTestFile(const std::string& path, std::u16string_view text) {
  return WriteGzBytesFile(path, Utf16ToUtf8(text));
}

int WriteZstdBytesFile(const std::string& path, std::string_view bytes, int level) {
  // The bound is the worst case for this input size, so compression does not run out of room.
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  const size_t n = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), level);
  if (ZSTD_isError(n) || n == 0) return 0;
  return WriteWhole(path, out.data(), n);
}

int WriteZstdTestFile(const std::string& path, std::u16string_view text) {
  return WriteZstdBytesFile(path, Utf16ToUtf8(text), 3);
}

int WriteTarDecoyTestFile(const std::string& path, int64_t size) {
  // 262 is 257 + 5, the least that holds the whole word; a smaller size would let the replacement
  // run past the end and lengthen the data.
  if (size < 262) return 0;
  std::string bytes(size_t(size), char(0xAA));
  bytes.replace(257, 5, "xstar");
  return WriteWhole(path, bytes.data(), bytes.size());
}

int WriteZipTestFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                     int level) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return 0;
  for (const auto& [name, bytes] : members) {
    // A member that cannot be started is left out and the others follow, so the result speaks for
    // the archive and not for each member.
    if (zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level) != ZIP_OK)
      continue;
    zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
    zipCloseFileInZip(zip);
  }
  return zipClose(zip, nullptr) == ZIP_OK ? 1 : 0;
}

int WritePrefixedUtf16File(const std::string& path, std::string_view prefix, std::u16string_view text, size_t count) {
  std::string bytes(prefix);
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  // Cuts at a byte, possibly inside a character: a 2-byte prefix, "ab" and count 3 leave 5 bytes.
  // The minimum keeps a larger count from adding zeros.
  bytes.resize(std::min(bytes.size(), prefix.size() + count));
  return WriteWhole(path, bytes.data(), bytes.size());
}
