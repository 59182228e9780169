// FTP listing parsers; see ftp_listing.h.
#include "filemanager/ftp/ftp_listing.h"

#include <cstring>
#include <ctime>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "platform/os/code_pages.h"

namespace {

// Only spaces are cut, not tabs; Fields is what treats a tab as a separator.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The number at the start of a text, 0 when it does not begin with one ("9:" is 9).
int64_t Value(std::string_view s) {
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // Below 2^58 another digit still fits: ten times that is about 2.9e18, under the int64_t limit
    // of about 9.2e18. Digits after that are passed over, so an absurdly long size cannot
    // overflow.
    if (v < (int64_t(1) << 58)) v = v * 10 + (c - '0');
  }
  return v;
}

int CodePageOf(std::string_view encoding) {
  const std::string e = AsciiLowerBytes(encoding);
  if (e == "cp1251" || e == "windows-1251") return 1251;
  if (e == "cp1252" || e == "windows-1252") return 1252;
  return 0;
}

// A name a listing may hold: one component inside the listed folder.
bool SafeName(std::string_view name) {
  // Read as unsigned, the bytes from 0x80 up pass and UTF-8 names are kept; as signed values they
  // would count as control characters. "." and ".." pass as well, so the parsers deal with those
  // two before they ask.
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}

void ResetEntry(FmEntry& e) { e = FmEntry{}; }

// Replaces the whole entry, so nothing of an earlier line remains. The folder "/pub" gives the
// path "/pub/..", which is left unresolved.
int ParentEntry(FmEntry& e, std::string_view folder) {
  e = MakeParentEntry();
  e.FullPath = JoinFtpPath(folder, "..");
  return 1;
}

// Up to `count` fields separated by runs of blanks; `rest` gets what follows the last one.
int Fields(std::string_view line, std::string_view* out, int count, std::string_view& rest) {
  size_t i = 0;
  int n = 0;
  while (n < count) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    out[n++] = line.substr(start, i - start);
  }
  while (i < line.size() && IsBlank(line[i])) ++i;
  rest = line.substr(i);
  return n;
}

void TodayFields(int64_t& year, int64_t& month) {
  int64_t today = G_FtpListingTodayForTest;
  if (today == 0) today = LocalCalendarFromUnix(int64_t(time(nullptr)));
  // The value is already local calendar time, so gmtime_r merely splits it into fields;
  // localtime_r would apply the time zone a second time.
  const time_t t = time_t(today);
  struct tm f {};
  gmtime_r(&t, &f);
  year = f.tm_year + 1900;
  month = f.tm_mon + 1;
}

}  // namespace

int MonthFromName(std::string_view name) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  const std::string n = AsciiLowerBytes(name);
  for (int i = 0; i < 12; ++i)
    if (n == kMonths[i]) return i + 1;
  return 0;
}

std::string JoinFtpPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  if (out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

void SetFtpEntryDate(FmEntry& entry, int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                     int64_t second, bool utc) {
  // Each field is clamped by itself, so a month of 0, which MonthFromName gives for an unknown
  // name, becomes January. Day 31 of a shorter month passes the clamp and is left to
  // CalendarFromFields, whose -1 means no date.
  auto clamp = [](int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
  if (year < 1601) year = 1601;
  const int64_t cal = CalendarFromFields(year, clamp(month, 1, 12), clamp(day, 1, 31), clamp(hour, 0, 23),
                                         clamp(minute, 0, 59), clamp(second, 0, 59));
  if (cal == -1) {
    entry.Modified = -1;
    entry.WriteTimeUtc = 0;
    return;
  }
  // Only a UTC time is shifted for display. A time from a Unix or DOS line has no known zone and
  // goes into both fields as listed.
  entry.Modified = utc ? LocalCalendarFromUnix(cal) : cal;
  entry.WriteTimeUtc = FileTimeFromUnix(cal, 0);
}

int ParseMlsxFacts(std::string_view line, FmEntry& entry, std::string_view folder) {
  // The facts end at the first space and everything behind it is the name, so in
  // "type=file;size=5; a b.txt" the name is "a b.txt".
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  const std::string_view facts = line.substr(0, space), name = line.substr(space + 1);
  if (name.empty() || name == ".") return 0;
  if (name == "..") return ParentEntry(entry, folder);
  if (!SafeName(name)) return 0;
  // From here on the entry is being filled, yet a "cdir" fact can still end the call with 0.
  // Callers may use the entry only after a 1.
  ResetEntry(entry);
  entry.Name = std::string(name);
  std::string_view modify;
  int64_t size = 0;
  for (std::string_view rest = facts; !rest.empty();) {
    const size_t semi = rest.find(';');
    const std::string_view fact = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    // The value starts at the first "=" and may hold more of them: "type=OS.unix=slink:/x" has the
    // key "type" and the value "OS.unix=slink:/x", which marks a link.
    const size_t eq = fact.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = AsciiLowerBytes(TrimSpaces(fact.substr(0, eq)));
    const std::string_view value = TrimSpaces(fact.substr(eq + 1));
    if (key == "type") {
      const std::string v = AsciiLowerBytes(value);
      if (v == "dir") entry.IsDir = true;
      else if (v == "file") entry.IsDir = false;
      else if (v == "cdir") return 0;
      else if (v == "pdir") return ParentEntry(entry, folder);
      else if (v.find("slink") != std::string::npos) entry.IsLink = true;
    } else if (key == "size") {
      size = Value(value);
    } else if (key == "modify") {
      modify = value;
    }
  }
  // The size is applied after the loop because facts come in any order: "size" may stand before
  // the "type" that makes the entry a folder, and a folder's size is shown as 0.
  if (entry.IsDir) {
    entry.Size = 0;
  } else {
    entry.Size = size;
    entry.Ext = FmEntryExtension(entry.Name);
  }
  entry.FullPath = JoinFtpPath(folder, entry.Name);
  // The form is YYYYMMDDHHMMSS: "20240102030405.123" is 2 January 2024, 03:04:05 UTC, with the
  // fraction ignored. A shorter value leaves the entry's date as the reset left it.
  if (modify.size() >= 14)
    SetFtpEntryDate(entry, Value(modify.substr(0, 4)), Value(modify.substr(4, 2)), Value(modify.substr(6, 2)),
                    Value(modify.substr(8, 2)), Value(modify.substr(10, 2)), Value(modify.substr(12, 2)), true);
  return 1;
}

int ParseUnixListLine(std::string_view line, FmEntry& entry, std::string_view folder) {
  if (line.empty()) return 0;
  const char type = line[0];
  // The first character must be a Unix file type, which drops lines such as "total 12" without an
  // entry.
  if (std::string_view("-dlcbps").find(type) == std::string_view::npos) return 0;
  std::string_view f[8], rest;
  // Eight fields stand before the name: mode, link count, owner, group, size, month, day, and time
  // or year. The name is taken from `rest` and not as a ninth field, because it may hold blanks.
  if (Fields(line, f, 8, rest) < 8 || rest.empty()) return 0;
  std::string_view name = rest;
  const bool link = type == 'l';
  if (link) {
    // The target is cut off for links only; an ordinary file may have " -> " in its name.
    const size_t arrow = name.find(" -> ");
    if (arrow != std::string_view::npos) name = name.substr(0, arrow);
  }
  if (name.empty() || name == ".") return 0;
  if (name == "..") return ParentEntry(entry, folder);
  if (!SafeName(name)) return 0;
  ResetEntry(entry);
  entry.Name = std::string(name);
  entry.IsDir = type == 'd';
  entry.IsLink = link;
  if (!entry.IsDir) {
    entry.Size = Value(f[4]);
    entry.Ext = FmEntryExtension(entry.Name);
  }
  entry.FullPath = JoinFtpPath(folder, entry.Name);
  const int64_t month = MonthFromName(f[5]), day = Value(f[6]);
  int64_t year = 0, hour = 0, minute = 0;
  if (f[7].find(':') != std::string_view::npos) {
    hour = Value(f[7].substr(0, 2));
    minute = f[7].size() > 3 ? Value(f[7].substr(3, 2)) : 0;
    int64_t thisMonth = 0;
    TodayFields(year, thisMonth);
    // A line with a time names no year, so a month later than the present one is taken from last
    // year: in March 2024 "Dec 5 10:30" is December 2023, while "Feb 5 10:30" stays in 2024. Only
    // the months are compared.
    if (month > thisMonth) --year;
  } else {
    year = Value(f[7]);
  }
  SetFtpEntryDate(entry, year, month, day, hour, minute, 0);
  return 1;
}

int ParseDosListLine(std::string_view line, FmEntry& entry, std::string_view folder) {
  std::string_view f[3], rest;
  if (Fields(line, f, 3, rest) < 3) return 0;
  const std::string_view date = f[0], time = f[1];
  if (date.size() < 6 || date[2] != '-' || date[5] != '-') return 0;
  const int64_t month = Value(date.substr(0, 2)), day = Value(date.substr(3, 2));
  const std::string_view yearText = date.substr(6);
  int64_t year = Value(yearText);
  // Two-digit years turn at 70: "99" is 1999, "70" is 1970 and "24" is 2024. A four-digit year is
  // kept as it is.
  if (yearText.size() <= 2) year += year >= 70 ? 1900 : 2000;
  const size_t colon = time.find(':');
  if (colon == std::string_view::npos) return 0;
  int64_t hour = Value(time.substr(0, colon));
  const int64_t minute = Value(time.substr(colon + 1, 2));
  // The last two characters decide the clock: "03:04PM" gives 15, "12:05AM" gives 0 and "12:05PM"
  // stays 12. A 24-hour "14:05" ends in "05", so its hour is not changed.
  if (time.size() >= 2) {
    const std::string clock = AsciiLowerBytes(time.substr(time.size() - 2));
    if (clock == "pm" && hour < 12) hour += 12;
    else if (clock == "am" && hour == 12) hour = 0;
  }
  if (rest.empty()) return 0;
  const std::string_view name = rest;
  if (name == ".") return 0;
  if (name == "..") return ParentEntry(entry, folder);
  if (!SafeName(name)) return 0;
  ResetEntry(entry);
  entry.Name = std::string(name);
  if (AsciiLowerBytes(f[2]) == "<dir>") {
    entry.IsDir = true;
  } else {
    entry.Size = Value(f[2]);
    entry.Ext = FmEntryExtension(entry.Name);
  }
  entry.FullPath = JoinFtpPath(folder, entry.Name);
  SetFtpEntryDate(entry, year, month, day, hour, minute, 0);
  return 1;
}

int ParseFtpListLine(std::string_view line, FmEntry& entry, std::string_view folder) {
  // The stream has already bounded the raw line, but decoding can lengthen it: 40,000 Cyrillic
  // letters in code page 1251 take 80,000 bytes as UTF-8 and are refused here.
  if (int64_t(line.size()) > kFtpMaxLineBytes) return 0;
  line = TrimSpaces(line);
  if (line.empty()) return 0;
  if (line.substr(0, 3) == "\xEF\xBB\xBF") {
    // Spaces behind the byte order mark were not at the front for the first trim, so the line is
    // trimmed again.
    line = TrimSpaces(line.substr(3));
    if (line.empty()) return 0;
  }
  if ((line.substr(0, 5) == "type=" || line.find(";type=") != std::string_view::npos) &&
      line.find(' ') != std::string_view::npos)
    return ParseMlsxFacts(line, entry, folder);
  if (line.size() >= 17 && line[2] == '-' && line[5] == '-') return ParseDosListLine(line, entry, folder);
  return ParseUnixListLine(line, entry, folder);
}

std::string DecodeFtpListing(const char* bytes, int64_t count, std::string_view encoding) {
  if (!bytes || count <= 0) return {};
  const int cp = CodePageOf(encoding);
  if (cp == 0) return std::string(bytes, size_t(count));
  std::u16string text;
  // A failed decode gives an empty text, which yields no entry when it comes from a listing line.
  if (!Platform_CodePages::Decode(uint32_t(cp), std::string_view(bytes, size_t(count)), text)) return {};
  return Utf16ToUtf8(text);
}

int64_t ParseFtpListText(std::string_view text, std::vector<FmEntry>& entries, std::string_view folder) {
  entries.clear();
  FtpListingStream stream(entries, std::string(folder), "UTF-8");
  stream.Feed(text.data(), text.size());
  // Needed for a last line without LF, which Feed has only stored.
  stream.Finish();
  return int64_t(entries.size());
}

int64_t ParseFtpList(const char* bytes, int64_t count, std::vector<FmEntry>& entries, std::string_view folder,
                     std::string_view encoding) {
  entries.clear();
  if (!bytes || count <= 0) return 0;
  FtpListingStream stream(entries, std::string(folder), encoding);
  stream.Feed(bytes, size_t(count));
  stream.Finish();
  return int64_t(entries.size());
}

// The entries are held by reference, so the caller's list has to outlive the stream. It is not
// emptied here, and rows already in it count towards the cap. The encoding is reduced to a code
// page at once, so its text need not stay alive.
FtpListingStream::FtpListingStream(std::vector<FmEntry>& entries, std::string folder, std::string_view encoding)
    : entries_(entries), folder_(std::move(folder)), codePage_(CodePageOf(encoding)) {}

// A piece may end anywhere, even inside a multi-byte character: bytes gather in line_ and are
// decoded and parsed only once the LF has come.
bool FtpListingStream::Feed(const char* data, size_t n) {
  if (tooLarge_ || tooMany_) return false;
  // The bytes are counted before any are parsed, so a piece that crosses the limit is refused as a
  // whole.
  bytes_ += int64_t(n);
  if (bytes_ > kFtpMaxListingBytes) {
    tooLarge_ = true;
    return false;
  }
  for (size_t i = 0; i < n;) {
    const void* lf = memchr(data + i, '\n', n - i);
    const size_t end = lf ? size_t(static_cast<const char*>(lf) - data) : n;
    if (!overlong_) {
      // A line of exactly 65,536 bytes, its CR included, is still taken. Testing before the append
      // keeps line_ within the bound however long the server goes on without an LF.
      if (int64_t(line_.size() + (end - i)) > kFtpMaxLineBytes) {
        overlong_ = true;  // the rest of this line is dropped as it arrives
        line_.clear();
      } else {
        line_.append(data + i, end - i);
      }
    }
    if (!lf) break;
    if (!overlong_) Line(line_);
    // The LF ends an overlong line too; clearing both here lets the next line start afresh, so one
    // oversized line costs only its own entry.
    line_.clear();
    overlong_ = false;
    i = end + 1;
    if (tooMany_) return false;  // the cap is reached: the rest is not read
  }
  return true;
}

void FtpListingStream::Finish() {
  // After a limit was passed, line_ may still hold part of a line, which must not add a row to a
  // refused listing. With the line cleared below, a second call adds nothing.
  if (!overlong_ && !line_.empty() && !TooLarge()) Line(line_);
  line_.clear();
  overlong_ = false;
}

void FtpListingStream::Line(std::string_view raw) {
  // Lines end at CR LF or LF; a CR anywhere else belongs to the line (and a name holding it
  // yields no entry).
  std::string cleaned(raw);
  // One CR at most is taken off, and before decoding, while the line still holds the server's own
  // bytes.
  if (!cleaned.empty() && cleaned.back() == '\r') cleaned.pop_back();
  if (codePage_) cleaned = DecodeFtpListing(cleaned.data(), int64_t(cleaned.size()), codePage_ == 1251 ? "CP1251" : "CP1252");
  FmEntry e;
  if (tooMany_ || !ParseFtpListLine(cleaned, e, folder_)) return;
  // Only lines that gave an entry reach this test, so blank and "total" lines do not count.
  // Exactly 200,000 rows are accepted; the next one empties the list, and tooMany_ then keeps
  // later lines from filling it again.
  if (int64_t(entries_.size()) >= kFtpMaxListingEntries) {
    tooMany_ = true;
    std::vector<FmEntry>().swap(entries_);  // give the memory back now, not after the whole reply
    return;
  }
  entries_.push_back(std::move(e));
}
