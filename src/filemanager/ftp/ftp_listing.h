// FTP listing parsers: the bytes of a directory listing (MLSD/MLST fact lines, Unix long format,
// DOS/IIS lines) into FmEntry rows. No network work and no shared state; the only outside input
// is today's local date, which gives a year to Unix dates that show a time instead.
//
// Text here is UTF-8 bytes: a server that speaks UTF-8 keeps its names byte for byte (so a name
// addresses its file again even when it is not valid UTF-8); a windows-1251 or -1252 server's
// bytes are decoded line by line into UTF-8.
//
// The server is hostile input: a listed name holding "/", NUL or another control character
// yields no entry (no row may name anything outside the listed folder), a line over 64 KiB yields
// none, and the stream form stops at 256 MiB and keeps at most 200,000 entries (a listing of more
// is refused whole: each row costs a few hundred bytes).
//
// Times: MLSx "modify" values are UTC (Modified gets the local calendar value, WriteTimeUtc UTC);
// Unix and DOS times stay as listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filemanager/panels/fm_entry.h"

inline constexpr int64_t kFtpMaxLineBytes = 64 << 10;
inline constexpr int64_t kFtpMaxListingBytes = int64_t(256) << 20;
inline constexpr int64_t kFtpMaxListingEntries = 200000;

// Empties the list and parses every line; answers the number of entries.
int64_t ParseFtpList(const char* bytes, int64_t count, std::vector<FmEntry>& entries, std::string_view folder,
                     std::string_view encoding);
// The bytes as UTF-8 text: decoded from code page 1251 ("CP1251", "WINDOWS-1251") or 1252
// ("CP1252", "WINDOWS-1252"), any letter case; every other encoding (also "UTF-8" and "") keeps
// the bytes as they are.
std::string DecodeFtpListing(const char* bytes, int64_t count, std::string_view encoding);
// Empties the list, splits at CR LF or LF, and appends an entry per line that yields one.
int64_t ParseFtpListText(std::string_view text, std::vector<FmEntry>& entries, std::string_view folder);
// 1 when the line filled the entry.
int ParseFtpListLine(std::string_view line, FmEntry& entry, std::string_view folder);
int ParseMlsxFacts(std::string_view line, FmEntry& entry, std::string_view folder);
int ParseUnixListLine(std::string_view line, FmEntry& entry, std::string_view folder);
int ParseDosListLine(std::string_view line, FmEntry& entry, std::string_view folder);
// "jan" ... "dec" (any case, the whole text) -> 1 ... 12; else 0.
int MonthFromName(std::string_view name);
// The name alone for an empty folder, folder + name when it ends with "/", else with "/" between.
std::string JoinFtpPath(std::string_view folder, std::string_view name);
// Clamps the fields (year from 1601, month 1-12, day 1-31, hour 0-23, minute and second 0-59) and
// sets Modified (-1 for no valid date) and WriteTimeUtc (0 then). `utc`: the fields are UTC.
void SetFtpEntryDate(FmEntry& entry, int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                     int64_t second, bool utc = false);

// Today for the Unix year rule, as a local calendar value; 0 = the clock's (tests fix it).
inline int64_t G_FtpListingTodayForTest = 0;

// A listing fed in pieces as it arrives: memory stays at one line, whatever the server sends.
class FtpListingStream {
 public:
  FtpListingStream(std::vector<FmEntry>& entries, std::string folder, std::string_view encoding);
  // false once the listing passed kFtpMaxListingBytes or kFtpMaxListingEntries rows (the entries
  // are dropped then and nothing more is taken): the caller stops the transfer.
  bool Feed(const char* data, size_t n);
  void Finish();
  bool TooLarge() const { return tooLarge_ || tooMany_; }
  bool TooManyEntries() const { return tooMany_; }
  int64_t Bytes() const { return bytes_; }

 private:
  void Line(std::string_view line);
  std::vector<FmEntry>& entries_;
  std::string folder_;
  int codePage_ = 0;  // 0 UTF-8, else 1251 or 1252
  std::string line_;
  bool overlong_ = false;
  bool tooLarge_ = false;
  bool tooMany_ = false;
  int64_t bytes_ = 0;
};
