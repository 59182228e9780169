// The found-set, layout and export callbacks; see host_found_set.h.
#include "dbbuilder/reports/scripts/host/host_found_set.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/io/found_set_export.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/reports/scripts/host/host_app_callbacks.h"
#include "dbbuilder/reports/scripts/host/host_records.h"
#include "dbbuilder/reports/scripts/host/script_host.h"

namespace Dbb {

namespace {

namespace fs = std::filesystem;

// Changes which rows a run works on, their order and the layout that shows them, and writes the
// found set to a file. Find, show-all and sort act on the table source, clear the last error and
// then load row 0 into the form, since an old row number may now mean another record. A layout
// change reads the stored definition and passes it to the form or the view. An export first
// settles its path, by where it lies and if need be by asking the user, and only then writes.
DbbScriptHost* H(void* host) { return static_cast<DbbScriptHost*>(host); }

SqlParam NumberParam(const nlohmann::json& v) {
  SqlParam p;
  if (v.is_number_integer()) {  // fits int64: larger unsigned values were taken as reals
    p.kind = 1;
    p.intValue = v.get<int64_t>();
    return p;
  }
  // The range is tested before the cast, because casting a double outside int64_t is undefined.
  // The upper bound is exclusive: 2^63 exists as a double but not as an int64_t. So 3.0 becomes
  // the integer 3, while 2.5 and 1e300 stay reals.
  const double d = v.get<double>();
  // A whole number inside the 64-bit range is an integer; any other number stays a real.
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && double(int64_t(d)) == d) {
    p.kind = 1;
    p.intValue = int64_t(d);
  } else {
    p.kind = 2;
    p.realValue = d;
  }
  return p;
}

SqlParam ElementParam(const nlohmann::json& v) {
  SqlParam p;
  if (v.is_string()) {
    p.kind = 3;
    p.text = Utf8ToUtf16(v.get<std::string>());
  } else if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
    // This case must come before the general number case, which would read the value as int64_t.
    // 18446744073709551615 is bound as the nearest double, so its last digits are lost.
    p.kind = 2;
    p.realValue = double(v.get<uint64_t>());
  } else if (v.is_number()) {
    p = NumberParam(v);
  } else if (v.is_boolean()) {
    // SQLite has no boolean type, so true and false are bound as 1 and 0.
    p.kind = 1;
    p.intValue = v.get<bool>() ? 1 : 0;
  } else if (v.is_null()) {
    p.kind = 5;
  } else {
    // An object or array still takes its place in the list, so the parameters after it keep their
    // positions.
    p.kind = 0;
  }
  return p;
}

void LoadFirstRowInForm(DbbScriptHost* h) {
  if (h->form && G_DbbFormScript.formLoadRecord) G_DbbFormScript.formLoadRecord(h->form, 0);
}

// The place decides what ExportPath does: Inside is written without a question, Outside needs the
// user's Yes, and DatabaseFile is refused without asking.
enum class ExportPlace { Inside, Outside, DatabaseFile };

// Where a path lies for the source's database file, links followed: in its folder, elsewhere,
// or on the file itself (or the journal files beside it), which an export would destroy.
ExportPlace PlaceOf(DbbTableSource* ts, const std::u16string& path) {
  const std::u16string file = DbFileName(ts->DbbTableSource_Database(), u"main");
  // A database without a file, such as one in memory, has no folder to compare with. This and the
  // failed path lookups below answer Outside, which leads to a question rather than a silent
  // write.
  if (file.empty()) return ExportPlace::Outside;
  std::error_code ec;
  const fs::path database = fs::weakly_canonical(fs::path(Utf16ToUtf8(file)), ec);
  if (ec) return ExportPlace::Outside;
  // The file need not exist yet: weakly_canonical resolves the part of the path that does. A
  // relative path counts from the program's current folder, not from the database's.
  const fs::path target = fs::weakly_canonical(fs::absolute(fs::path(Utf16ToUtf8(path)), ec), ec);
  if (ec) return ExportPlace::Outside;
  // These files lie in the database's folder, so they must be ruled out before the folder test
  // below would call them Inside.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    if (target == fs::path(database.native() + suffix)) return ExportPlace::DatabaseFile;
  // Paths are compared part by part, not as text. For /data/app.db, /data/out/x.csv gives
  // out/x.csv and is Inside; /data2/x.csv gives ../data2/x.csv and is Outside, though its text
  // starts with /data. The empty test must come first, because an empty path has no first part to
  // look at.
  const fs::path relative = target.lexically_relative(database.parent_path());
  if (relative.empty() || relative == "." || *relative.begin() == "..") return ExportPlace::Outside;
  return ExportPlace::Inside;
}

// The path the export writes: the script's when it lies beside the database or the user allows
// it; else the user's choice in a requester; empty (with the reason in *refusal) when refused or
// cancelled.
std::u16string ExportPath(DbbScriptHost* h, bool json, const std::u16string& given, std::u16string* refusal) {
  if (given.empty()) {
    *refusal = u"The export was cancelled.";
    // The refusal text is set before the requester opens, because an empty answer from it is
    // returned as it is and means that the user cancelled.
    if (!G_DbbSaveFileRequester) return {};
    return json ? G_DbbSaveFileRequester(u"Export Found Set to JSON", u"export.json",
                                         u"JSON Files (*.json)|*.json|All Files (*)|*")
                : G_DbbSaveFileRequester(u"Export Found Set to CSV", u"export.csv",
                                         u"CSV Files (*.csv)|*.csv|All Files (*)|*");
  }
  switch (PlaceOf(h->tableSource, given)) {
    case ExportPlace::Inside: return given;
    case ExportPlace::DatabaseFile:
      *refusal = u"The found set cannot be exported over the database file '" + given + u"'.";
      return {};
    case ExportPlace::Outside: break;
  }
  // DbbHostAsk answers false without a window, so a run that no one attends cannot write to a
  // given path outside the folder.
  if (DbbHostAsk(h, u"Export Found Set", u"Allow this script to write '" + given + u"'?")) return given;
  *refusal = u"The script was not allowed to write '" + given + u"'.";
  return {};
}

}  // namespace

std::vector<SqlParam> DbbFindParams(std::string_view json) {
  std::vector<SqlParam> params;
  if (json.empty()) return params;
  // Parsing with exceptions off turns malformed text into a discarded value, so it yields no
  // parameters instead of throwing.
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_array()) return params;
  params.reserve(root.size());
  // For example, [3, "x", null, true] gives the kinds 1, 3, 5 and 1, in that order.
  for (const nlohmann::json& v : root) params.push_back(ElementParam(v));
  return params;
}

int64_t DbbSortMode(int32_t direction) {
  // Other values, such as 7 or -5, fall through to mode 1.
  if (direction == 2 || direction == -1) return 2;
  return direction == 0 ? 0 : 1;
}

int DbbHostDbFind(void* host, const char* condition, const char* paramsJson) {
  DbbScriptHost* h = H(host);
  if (!h || !h->tableSource) return 0;
  h->tableSource->DbbTableSource_Find(DbbHostText(condition), DbbFindParams(paramsJson ? paramsJson : ""));
  DbbHostSucceeded(h);
  LoadFirstRowInForm(h);
  return 1;
}

int DbbHostDbShowAll(void* host) {
  DbbScriptHost* h = H(host);
  if (!h || !h->tableSource) return 0;
  h->tableSource->DbbTableSource_ShowAll();
  DbbHostSucceeded(h);
  LoadFirstRowInForm(h);
  return 1;
}

int DbbHostDbSort(void* host, const char* field, int32_t direction) {
  DbbScriptHost* h = H(host);
  if (!h || !h->tableSource) return 0;
  const std::u16string name = DbbHostText(field);
  // An empty name answers 0 and leaves the last error as it was; only an unknown name records a
  // reason.
  if (name.empty()) return 0;
  const int64_t column = DbbColumnNamed(h->tableSource, name);
  if (column < 0) return DbbHostFailed(h, u"Field not found: '" + name + u"'.");
  h->tableSource->DbbTableSource_SortByColumn(column, DbbSortMode(direction));
  DbbHostSucceeded(h);
  LoadFirstRowInForm(h);
  return 1;
}

int DbbHostDbGoToLayout(void* host, const char* layoutName) {
  DbbScriptHost* h = H(host);
  const std::u16string name = DbbHostText(layoutName);
  if (!h || name.empty() || !h->tableSource) return 0;
  sqlite3* db = h->tableSource->DbbTableSource_Database();
  if (!db) return 0;
  std::u16string json, kind;
  {
    // Only a layout of the run's own table: another table's would bind this form to wrong columns.
    DbStatement q(db, u"SELECT layout_def_json, kind FROM _dbb_layouts WHERE layout_name = ? AND table_name = ? LIMIT 1;",
                  {name, h->tableSource->DbbTableSource_TableName()});
    if (!q.ok() || !q.Row()) return DbbHostFailed(h, u"Layout not found: '" + name + u"'.");
    // Both values are copied out so that the statement ends with this block, before the form or
    // view is given the same database handle.
    json = DbColumnText(q.get(), 0);
    kind = AsciiLowerCopy(TrimSpaces(DbColumnText(q.get(), 1)));
  }
  int result = 1;
  // Only "list", in any case and with spaces around it, goes to the view; every other kind is
  // built in the form. If the run lacks the part the kind needs, nothing is built, the result
  // stays 1 and the name is still recorded.
  if (kind != u"list") {
    if (h->form) {
      result = G_DbbFormScript.formBuildFromLayout
                   ? G_DbbFormScript.formBuildFromLayout(h->form, h->tableSource, db, json)
                   : 0;
      // The form learns the new name only after the build succeeded.
      if (result && G_DbbFormScript.formSetLayoutName) G_DbbFormScript.formSetLayoutName(h->form, name);
    }
  } else if (h->view) {
    result = G_DbbFormScript.viewParseLayout ? G_DbbFormScript.viewParseLayout(h->view, h->tableSource, db, json) : 0;
  }
  if (!result) return DbbHostFailed(h, u"The layout '" + name + u"' could not be shown.");
  // Reached only on success, so after a failed change form.getName still answers the run's earlier
  // name.
  h->layoutName = name;
  DbbHostSucceeded(h);
  return result;
}

int DbbHostDbExport(void* host, const char* format, const char* path) {
  DbbScriptHost* h = H(host);
  if (!h || !h->tableSource) return 0;
  // Any format other than json, a missing one included, exports CSV.
  const bool json = AsciiLowerCopy(TrimSpaces(DbbHostText(format))) == u"json";
  const std::u16string given(TrimSpaces(DbbHostText(path)));
  std::u16string refusal;
  const std::u16string target = ExportPath(h, json, given, &refusal);
  if (target.empty()) return DbbHostFailed(h, refusal);
  std::u16string error;
  const bool ok = json ? DBB_ExportFoundSetJson(h->tableSource, target, &error)
                       : DBB_ExportFoundSetCsv(h->tableSource, target, &error);
  if (!ok) {
    if (error.empty()) error = DBB_Export_GetLastError();
    // The user sees the reason in a box and the script can read it from db.getLastError; a run
    // without a window gets only the latter.
    DbbHostShowBox(h, u"Export Error", error, DbbIcon_Error);
    return DbbHostFailed(h, error);
  }
  DbbHostSucceeded(h);
  return 1;
}

}  // namespace Dbb
