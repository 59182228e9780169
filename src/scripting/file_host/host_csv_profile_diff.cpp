// csv.profile (and csv.profileColumn) and csv.diff: the data profiler and the tabular diff over
// files, run on the calling thread (see file_host.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "sql/diff/csv_row_match.h"
#include "sql/diff/tabular_diff_run.h"
#include "sql/profile/data_profile.h"
#include "platform/os/folders.h"
#include "scripting/editor_host/host_answer.h"
#include "scripting/file_host/file_host.h"
#include "scripting/file_host/host_options.h"
#include "tabular/fields/csv_table_info.h"

using HostOptions::Json;

namespace {

// Eight is the length of ".parquet"; the size test has to come first, since size() - 8 would wrap
// round for a shorter path.
bool EndsWithParquet(const std::string& path) {
  return path.size() >= 8 && AsciiLowerBytes(path.substr(path.size() - 8)) == ".parquet";
}

// A path that stat cannot reach counts as no file. stat follows symbolic links, so a link is
// judged by its target.
bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

const char* Answer(const Json& value) { return EditorHost::AnswerUtf8(HostOptions::Compact(value)); }

// Keeps the columns named `column` (any case) or standing at that 1-based position.
void KeepColumn(DataProfileResult& result, const std::string& column) {
  const std::string wanted = AsciiLowerBytes(column);
  std::vector<ColumnProfile> kept;
  // The position is compared as text, so "2" matches the second column but "02" does not. A column
  // whose name is "2" is kept as well, so one request can keep several columns.
  for (size_t i = 0; i < result.columns.size(); ++i)
    if (AsciiLowerBytes(result.columns[i].name) == wanted || std::to_string(i + 1) == column)
      kept.push_back(std::move(result.columns[i]));
  result.columns = std::move(kept);
  // The count has to follow the shortened list, because both go into the same result. When nothing
  // matches, the list is empty and the count 0, which is not treated as an error.
  result.columnCount = int64_t(result.columns.size());
}

// "<private temp>/js_diff_<ms>.csv", made new (O_EXCL, another number when taken); "" when the
// folder cannot be made.
std::string NewDiffOutputPath() {
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  if (folder.empty()) return std::string();
  // The clock only supplies a first number to try. It is a steady clock, so the number is no date,
  // and uniqueness comes from O_EXCL below.
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch()).count();
  for (int attempt = 0; attempt < 100; ++attempt, ++ms) {
    const std::string path = folder + "/js_diff_" + std::to_string(ms) + ".csv";
    // With O_EXCL, testing for the name and creating the file are one step, so two callers cannot
    // get the same path. Mode 0600 leaves the file to its owner alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      // The empty file stays on disk to hold the name, so the caller has to delete it if nothing
      // gets written there.
      return path;
    }
    // Only a taken name is cured by the next number; another error, such as a full disk, would
    // just repeat, so the loop ends.
    if (errno != EEXIST) break;
  }
  return std::string();
}

// Starting from Json::array() makes an empty list come out as [] instead of null.
Json ColumnList(const std::vector<std::u16string>& names) {
  Json list = Json::array();
  for (const std::u16string& name : names) list.push_back(Utf16ToUtf8(name));
  return list;
}

}  // namespace

// The session is optional here: it only supplies a path when the options name none, so a call with
// a path works without one.
const char* HostCsvProfile(void* host, const char* optionsJson) {
  EditorSession* s = EditorHost::SessionOf(host);
  const HostOptions::Options options = HostOptions::Parse(optionsJson);
  DataProfileOptions profile;
  profile.path = HostOptions::Text(options.First({"filePath", "file", "path"}));
  const std::string column = HostOptions::Text(options.First({"column"}));
  profile.maxMemoryMb = HostOptions::Count(options.First({"maxMemoryMb"}), 1024);
  // Only a real boolean overrides the header setting; a number or a text leaves the default of
  // DataProfileOptions in place.
  if (const Json* header = options.First({"hasHeader"}); header && header->is_boolean())
    profile.hasHeader = header->get<bool>() ? 1 : 0;
  profile.delimiter = HostOptions::Text(options.First({"delimiter"}), ",");
  // Parquet is forced only for the tab's own file, by its grid mode or its extension; a path given
  // by the script leaves forceParquet untouched.
  if (profile.path.empty() && s) {
    profile.path = s->path;
    if (TableModeOf(s).ParquetGridMode || EndsWithParquet(profile.path)) profile.forceParquet = 1;
  }
  if (!IsFile(profile.path))
    return EditorHost::AnswerUtf8(
        "{\"success\":false,\"errorMessage\":\"Input file path is required or must have active document on disk\"}");

  DataProfileResult result;
  DataProfile_Run(&profile, &result, nullptr, nullptr, nullptr);
  // The filter runs on the finished result, so asking for one column does not shorten the
  // profiling run.
  if (!column.empty()) KeepColumn(result, column);
  return EditorHost::AnswerUtf8(DataProfileToJson(&result));
}

const char* HostCsvDiff(void* host, const char* optionsJson) {
  EditorSession* s = EditorHost::SessionOf(host);
  if (!s) return Answer(Json{{"success", false}, {"errorMessage", kNotInPluginScripts}});
  const HostOptions::Options options = HostOptions::Parse(optionsJson);
  std::string left = HostOptions::Text(options.First({"leftPath", "left"}));
  const std::string right = HostOptions::Text(options.First({"rightPath", "right"}));
  std::string keys;
  // A text is taken as it stands, and a list is joined with commas, leaving out items that are not
  // texts: ["id", 5, "day"] becomes "id,day".
  if (const Json* value = options.First({"keyColumns", "key", "keys"})) {
    if (value->is_string()) {
      keys = value->get<std::string>();
    } else if (value->is_array()) {
      for (const Json& item : *value) {
        if (!item.is_string()) continue;
        if (!keys.empty()) keys += ',';
        keys += item.get<std::string>();
      }
    }
  }
  std::string out = HostOptions::Text(options.First({"outPath", "out"}));
  const std::u16string delimiter = Utf8ToUtf16(HostOptions::Text(options.First({"delimiter"}), ","));
  // Only the left side falls back to the tab's file; the right side and the keys must come from
  // the script.
  if (left.empty()) left = s->path;
  if (left.empty() || right.empty() || keys.empty())
    return EditorHost::AnswerUtf8(
        "{\"success\":false,\"errorMessage\":\"leftPath, rightPath, and keyColumns are required\"}");

  // Remembers who chose the path, so that a failed diff deletes only a file made here and not one
  // the script named.
  const bool generated = out.empty();
  if (generated) out = NewDiffOutputPath();
  if (out.empty())
    return Answer(Json{{"success", false}, {"errorMessage", "Could not create the diff output file in the temp folder."}});
  TabularDiffResult diff;
  std::u16string error;
  if (!RunTabularDiff(left, right, Utf8ToUtf16(keys), delimiter, delimiter, out, false, &diff, &error, 1024)) {
    if (generated) ::unlink(out.c_str());
    return Answer(Json{{"success", false}, {"errorMessage", Utf16ToUtf8(error)}});
  }
  CsvTableInfo leftInfo, rightInfo;
  std::vector<std::u16string> leftOnly, rightOnly;
  // The schema lists are an extra: if either side cannot be read for its columns, both lists stay
  // empty and the answer still reports success.
  if (PeekTabularDiffSide(left, &leftInfo) && PeekTabularDiffSide(right, &rightInfo))
    CsvDiffSchemaColumns(&leftInfo, &rightInfo, &leftOnly, &rightOnly);
  // The total is the sum of the four outcomes: 2 added, 1 removed, 3 changed and 10 unchanged give
  // 16. The output path is returned too, since a script that gave none has no other way to learn
  // it.
  Json answer{{"success", true},
              {"totalRows", diff.Added + diff.Removed + diff.Changed + diff.Unchanged},
              {"added", diff.Added},
              {"removed", diff.Removed},
              {"modified", diff.Changed},
              {"unchanged", diff.Unchanged},
              {"schemaDiff", Json{{"leftOnly", ColumnList(leftOnly)}, {"rightOnly", ColumnList(rightOnly)}}},
              {"file", out}};
  return Answer(answer);
}

// Sets just these entries and leaves the rest of the table as it was.
void FillFileHostCallbacks(QVCallbackTable& t) {
  t.csvQuery = HostCsvQuery;
  t.csvProfile = HostCsvProfile;
  t.csvDiff = HostCsvDiff;
  t.batchConvert = HostBatchConvert;
  t.exportProjection = HostExportProjection;
  t.splitFile = HostSplitFile;
  t.mergeFiles = HostMergeFiles;
}
