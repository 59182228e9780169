// The profiler's texts; see data_profiler_view.h.
#include "sql/ui/profiler/data_profiler_view.h"

#include <sys/stat.h>

#include "core/document/session/editor_session.h"
#include "sql/profile/session_profile_cache.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"

namespace {

// Turns a profile result into the texts of the profiler's dialog and keeps the last good result
// with the session. The filter yields column positions, and the row, count, status and drill-down
// builders format from the result without changing it. The two cache functions are a pair: storing
// records path, text revision, file size and modification time beside the result's JSON, and
// looking up compares those same values before parsing the JSON back.
std::u16string U(const std::string& text) { return Utf8ToUtf16(text); }
std::u16string Int(int64_t value) { return FormatIntU16(value); }
std::u16string Pct(double value) { return FormatDoubleU16(value, 1); }
std::u16string Seconds(int64_t ms) { return FormatDoubleU16(static_cast<double>(ms) / 1000.0, 2); }
// A lone "-" counts as no value, just like an empty text.
bool HasValue(const std::string& text) { return !text.empty() && text != "-"; }
std::u16string Nulls(const ColumnProfile& c) { return Int(c.nullCount) + u" (" + Pct(c.nullPct) + u"%)"; }

bool FileStamp(const std::string& path, int64_t& size, int64_t& modifiedNs) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  size = static_cast<int64_t>(st.st_size);
  // Seconds and nanoseconds join into one number, so 2 s and 5 ns give 2000000005 and two saves
  // within the same second can still differ.
  modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

}  // namespace

std::vector<int> DataProfileShownColumns(const DataProfileResult& result, const std::u16string& filter,
                                         bool onlyConflicts) {
  // A filter of blanks alone becomes empty here and then keeps every column.
  const std::u16string wanted = Utf16ToLower(std::u16string(TrimBlanks(filter)));
  std::vector<int> shown;
  for (size_t i = 0; i < result.columns.size(); ++i) {
    const ColumnProfile& c = result.columns[i];
    if (onlyConflicts && c.typeConflictCount == 0) continue;
    if (!wanted.empty()) {
      // Only the whole word is the keyword: "conflict" tests the conflict count and no longer
      // searches names, while "conflic" or "conflicts" is searched as ordinary text.
      if (wanted == u"conflict") {
        if (c.typeConflictCount == 0) continue;
      } else if (Utf16ToLower(U(c.name)).find(wanted) == std::u16string::npos &&
                 Utf16ToLower(U(c.type)).find(wanted) == std::u16string::npos) {
        continue;
      }
    }
    // The position in result.columns is kept, not the row number: if columns 0 and 2 of three
    // pass, the answer is {0, 2}, and row 1 leads back to column 2.
    shown.push_back(static_cast<int>(i));
  }
  return shown;
}

std::vector<std::u16string> DataProfileRowCells(const ColumnProfile& c, int position) {
  const std::u16string conflicts =
      c.typeConflictCount == 0 ? u"-" : Int(c.typeConflictCount) + u" (" + Pct(c.typeConflictPct) + u"%)";
  // One cell serves both kinds of column: the sparkline when there is one, else the top values,
  // even if those are empty or "-".
  const std::string& last = HasValue(c.sparkline) ? c.sparkline : c.topValues;
  return {Int(position), U(c.name), U(c.type),   Nulls(c),   Int(c.distinctHll), U(c.min),
          U(c.max),      U(c.mean), U(c.median), U(c.q95),   conflicts,          U(last)};
}

std::u16string DataProfileCountLine(const DataProfileResult& result, int shown) {
  int64_t conflicting = 0;
  // Counts columns, not conflicting rows, and over the whole result, so the number stays the same
  // while the filter changes.
  for (const ColumnProfile& c : result.columns) conflicting += c.typeConflictCount != 0 ? 1 : 0;
  return u"Showing " + Int(shown) + u" / " + Int(result.columnCount) + u" columns (" + Int(conflicting) +
         u" with type conflicts)";
}

std::u16string DataProfileCompleteLine(const DataProfileResult& r) {
  return u"Profile complete: " + Int(r.totalRows) + u" rows, " + Int(r.columnCount) + u" columns in " +
         Seconds(r.elapsedMs) + u"s";
}

std::u16string DataProfileCachedLine(const DataProfileResult& r) {
  return u"[Cached Profile] " + Int(r.totalRows) + u" rows, " + Int(r.columnCount) + u" columns analyzed in " +
         Seconds(r.elapsedMs) + u"s";
}

std::u16string DataProfileDrillDown(const ColumnProfile& c) {
  std::u16string text = u"Column: " + U(c.name) + u"  |  Type: " + U(c.type) + u"  |  Nulls: " + Nulls(c) + u"\r\n";
  text += u"Distinct Count (HyperLogLog): ~" + Int(c.distinctHll) + u"\r\n";
  text += u"Min: " + U(c.min) + u"  |  Max: " + U(c.max) + u"  |  Mean: " + U(c.mean) + u"  |  Median: " +
          U(c.median) + u"  |  q95: " + U(c.q95) + u"\r\n";
  if (c.typeConflictCount > 0)
    text += u"[!] Type Conflicts: " + Int(c.typeConflictCount) + u" corrupted/non-numeric rows (" +
            Pct(c.typeConflictPct) + u"%)\r\n";
  if (HasValue(c.sparkline)) text += u"Distribution Sparkline (10-bin): [" + U(c.sparkline) + u"]\r\n";
  if (HasValue(c.topValues)) text += u"Top Frequent Values: " + U(c.topValues) + u"\r\n";
  return text;
}

bool DataProfileCachedResult(const EditorSession* s, DataProfileResult& result) {
  // The null test must come first, since the rest reads through s. These comparisons in memory
  // also spare the file access below when they already rule the entry out.
  if (!s || SessionProfileCacheOf(s).valid != 1 || s->path.empty() || s->path != SessionProfileCacheOf(s).path ||
      s->serials.textRevision != SessionProfileCacheOf(s).revision || SessionProfileCacheOf(s).json.empty())
    return false;
  int64_t size = 0, modified = 0;
  if (!FileStamp(s->path, size, modified) || size != SessionProfileCacheOf(s).fileSize ||
      modified != SessionProfileCacheOf(s).fileModifiedNs)
    return false;
  return DataProfileFromJson(SessionProfileCacheOf(s).json, result);
}

void DataProfileStoreCache(EditorSession* s, const DataProfileResult& result) {
  // Paths are compared as text, so the same file under another spelling is not cached.
  if (!s || result.success != 1 || s->path.empty() || s->path != result.filePath) return;
  // The entry is built aside and moved in at the end, so a failed file stamp leaves the previous
  // entry untouched.
  SessionProfileCache cache;
  if (!FileStamp(s->path, cache.fileSize, cache.fileModifiedNs)) return;
  cache.valid = 1;
  cache.revision = s->serials.textRevision;
  cache.path = s->path;
  cache.json = DataProfileToJson(&result);
  SessionProfileCacheOf(s) = std::move(cache);
}
