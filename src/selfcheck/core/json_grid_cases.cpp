// The core suite's JSON and NDJSON grid cases; see json_grid_cases.h.
#include "selfcheck/core/json_grid_cases.h"

#include <fstream>
#include <string_view>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "datagrids/json/json_array_grid.h"
#include "datagrids/json/ndjson_grid.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/grid/csv_row_fields.h"
#include "view/rows/display_text.h"

namespace {

// Writes small JSON files, loads them into one session as a grid and compares counts, header and
// cell texts with literals. The case functions share one Cases: Fixture points the session at a
// file, Load builds the grid from it, and Model, Cell and Row then read the result, so they are of
// use only after a successful Load. Row 0 is the header and records start at row 1. A check
// returns early when later checks depend on it, and otherwise adds its text and goes on, so one
// run can report several failures. Ndjson instead fills the session's text buffer and builds and
// frees its own model.
struct Cases {
  EditorSession* s;
  std::string folder;
  // Collects the texts from all cases; still empty at the end means that no check failed.
  std::string failures;

  void Fail(const std::string& text) { failures += text + "\r\n"; }
  // The fixture as the session's path; false when it could not be written.
  bool Fixture(const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    // Binary mode writes the bytes as given, so the platform's line-ending translation cannot
    // alter a fixture.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.good()) return false;
    // The path moves only after a good write. After a false result the session still names the
    // earlier file, so a case must not go on to Load.
    s->path = path;
    return true;
  }
  // Only the answer 1 counts as loaded. Refusals relies on this, reading any other answer as a
  // refusal.
  bool Load() { return LoadJsonArrayAsGrid(s) == 1; }
  JsonGrid* Model() const { return SessionJsonGrid(s); }
  std::string Cell(int64_t row, int64_t column) const { return Utf16ToUtf8(GetCsvCellText(s, row, column)); }
  std::string Row(int64_t row) const { return Utf16ToUtf8(JsonRecordToRowText(Model(), row)); }
};

void Adapter(Cases& c) {
  if (!c.Fixture("json_grid_adapter_test.json", R"([{"a":1,"nested":{"city":"London"}},{"b":2,"a":"x"}])"))
    return c.Fail("JSON Grid adapter: could not create valid fixture.");
  if (!c.Load()) return c.Fail("JSON Grid adapter: valid array of objects rejected.");
  JsonGrid* m = c.Model();
  if (!m || JsonGrid_RecordCount(m) != 2 || m->columns.size() != 3)
    return c.Fail("JSON Grid adapter: wrong row/column counts.");
  // The second record lists b before a, yet a keeps the place the first record gave it and only
  // the new key b is appended.
  if (m->columns != std::vector<std::u16string>{u"a", u"nested", u"b"})
    return c.Fail("JSON Grid adapter: union column order mismatch.");
  // Two records plus the header row make 3.
  if (GetJsonGridRowCount(c.s) != 3) return c.Fail("JSON Grid adapter: display row count must be rows + header.");
  if (c.Row(0) != "a,nested,b") c.Fail("JSON Grid adapter: header row mismatch (" + c.Row(0) + ").");
  const std::u16string row1 = JsonRecordToRowText(m, 1);
  // This call comes before the lookup below because it fills the row's cache entry;
  // FindCsvRowFields only looks for an entry already there.
  if (GetCsvRowFieldCount(c.s, 1, row1) == 0) return c.Fail("JSON Grid adapter: row cache build failed.");
  // Field 1 of row 1 is the nested object. The fieldCount test must come first, since it guards
  // the reads at index 1 of starts, lengths and quoted.
  if (const CsvRowFields* e = FindCsvRowFields(c.s, 1); !e) {
    c.Fail("JSON Grid adapter: row cache missing.");
  } else if (e->fieldCount < 2 || CsvCellText(c.s, row1, e->starts[1], e->lengths[1], e->quoted[1], 0) !=
                                      u"{\"city\":\"London\"}") {
    c.Fail("JSON Grid adapter: nested object compact text mismatch.");
  }
  // Row 2 is the record {"b":2,"a":"x"}, and column 1 is nested, a key it lacks.
  if (!c.Cell(2, 1).empty()) c.Fail("JSON Grid adapter: missing key must render empty.");
}

void Order(Cases& c) {
  if (!c.Fixture("json_grid_order_test.json",
                 R"([{"id":1,"name":"n","email":"e","age":3,"city":"c","zip":4,"note":null},{"extra":true,"id":2}])"))
    return c.Fail("JSON Grid order: could not create fixture.");
  if (!c.Load()) return c.Fail("JSON Grid order: fixture rejected.");
  // The second record puts extra before id, but id is already column 0, so extra lands last. The
  // keys are not in alphabetical order, so a grid that sorted its columns would fail here.
  if (c.Row(0) != "id,name,email,age,city,zip,note,extra")
    c.Fail("JSON Grid order: header mismatch (" + c.Row(0) + ").");
}

// Builds one record with 40 keys and its expected header side by side. The first pass adds "k01":1
// and k01; the second adds the same for k02 with a comma in front, and so on to "k40":40.
void Wide(Cases& c) {
  std::string json = "[{", header;
  for (int n = 1; n <= 40; ++n) {
    const std::string key = std::string("k") + (n < 10 ? "0" : "") + std::to_string(n);
    json += (n > 1 ? ",\"" : "\"") + key + "\":" + std::to_string(n);
    header += (n > 1 ? "," : "") + key;
  }
  json += "}]";
  if (!c.Fixture("json_grid_wide_test.json", json)) return c.Fail("JSON Grid wide: could not create fixture.");
  if (!c.Load()) return c.Fail("JSON Grid wide: fixture rejected.");
  // A missing model counts as zero columns, so it is reported as a wrong count and is not
  // dereferenced.
  const size_t columns = c.Model() ? c.Model()->columns.size() : 0;
  if (columns != 40) return c.Fail("JSON Grid wide: expected 40 columns, got " + std::to_string(columns) + ".");
  if (c.Row(0) != header) c.Fail("JSON Grid wide: header mismatch.");
  // Columns count from 0, so column 39 is k40 and its value is 40.
  if (c.Cell(1, 39) != "40") c.Fail("JSON Grid wide: last column value mismatch.");
}

// One record holds a value of each kind, and the column number in each check is the key's place in
// the fixture: money is 0 and eol is 9. The row text uses commas and quotes as syntax, so the last
// three keys show that such characters survive the way to a cell.
void Values(Cases& c) {
  if (!c.Fixture("json_grid_values_test.json",
                 R"([{"money":1234567.89,"int":42,"yes":true,"no":false,"nil":null,"obj":{"k":null},)"
                 R"("arr":[1,null,true],"comma":"a,b","quote":"say \"hi\"","eol":"l1\nl2"}])"))
    return c.Fail("JSON Grid values: could not create fixture.");
  if (!c.Load()) return c.Fail("JSON Grid values: fixture rejected.");
  // Compared as text, so a rounded or exponent form of the number fails as well.
  if (c.Cell(1, 0) != "1234567.89") c.Fail("JSON Grid values: number lost precision (" + c.Cell(1, 0) + ").");
  if (c.Cell(1, 1) != "42") c.Fail("JSON Grid values: integer mismatch.");
  if (c.Cell(1, 2) != "true" || c.Cell(1, 3) != "false") c.Fail("JSON Grid values: boolean mismatch.");
  // A null that is the cell's whole value shows as nothing, while a null inside an object or array
  // stays as the word null, as the next two checks expect.
  if (!c.Cell(1, 4).empty()) c.Fail("JSON Grid values: top-level null must render empty.");
  if (c.Cell(1, 5) != "{\"k\":null}") c.Fail("JSON Grid values: nested object null mismatch (" + c.Cell(1, 5) + ").");
  if (c.Cell(1, 6) != "[1,null,true]") c.Fail("JSON Grid values: nested array null mismatch (" + c.Cell(1, 6) + ").");
  if (c.Cell(1, 7) != "a,b") c.Fail("JSON Grid values: comma quoting mismatch.");
  if (c.Cell(1, 8) != "say \"hi\"") c.Fail("JSON Grid values: quote escaping mismatch.");
  // The raw string holds a backslash and an n, which JSON decodes to a line feed; the cell must
  // hold that real line feed without being split into another row.
  if (c.Cell(1, 9) != "l1\nl2") c.Fail("JSON Grid values: embedded newline mismatch.");
}

void Empty(Cases& c) {
  if (!c.Fixture("json_grid_empty_test.json", "[]")) return c.Fail("JSON Grid empty: could not create fixture.");
  // An empty array has no element that is not an object, so it must load, giving a grid with a
  // header row and nothing below it.
  if (!c.Load()) return c.Fail("JSON Grid empty: empty array rejected.");
  if (JsonGrid_RecordCount(c.Model()) != 0 || !c.Model()->columns.empty())
    c.Fail("JSON Grid empty: expected zero rows and columns.");
  if (GetJsonGridRowCount(c.s) != 1) c.Fail("JSON Grid empty: display row count must be the header row alone.");
}

// Loads four inputs that must be refused: an array of numbers, a root object, a trailing comma,
// and an array whose first element is an object but whose second is 5. The last one catches a
// loader that judges the array by its first element.
void Refusals(Cases& c) {
  struct Refusal {
    const char* name;
    const char* bytes;
    const char* accepted;
    const char* unwritten;  // null: skipped without a failure
  } refusals[] = {
      {"json_grid_invalid_test.json", "[1,2,3]", "JSON Grid adapter: primitive array unexpectedly accepted.",
       "JSON Grid adapter: could not create invalid fixture."},
      {"json_grid_rootobj_test.json", R"({"a":1})", "JSON Grid adapter: root object unexpectedly accepted.", nullptr},
      {"json_grid_broken_test.json", R"([{"a":1,}])", "JSON Grid adapter: malformed JSON unexpectedly accepted.",
       nullptr},
      {"json_grid_mixed_test.json", R"([{"a":1},5])", "JSON Grid adapter: mixed array unexpectedly accepted.",
       nullptr},
  };
  bool mixedWritten = false;
  for (const Refusal& r : refusals) {
    if (!c.Fixture(r.name, r.bytes)) {
      if (r.unwritten) c.Fail(r.unwritten);
      continue;
    }
    if (c.Load()) c.Fail(r.accepted);
    // Reassigned on each written fixture, so the mixed file must stay last in the table. True then
    // means that the session's path still names that file when the hint is tested below.
    mixedWritten = std::string_view(r.name) == "json_grid_mixed_test.json";
  }
  if (!mixedWritten) return;
  TableState& t = TableModeOf(c.s);
  // Clears the remembered hint so that the next call has to judge the mixed file itself. No real
  // file has size -1, so a stored size cannot match by chance.
  t.jsonHintChecked = 0;
  t.jsonHintFileSize = -1;
  t.jsonHintFileDate = 0;
  if (IsJsonArrayOfObjectsFile(c.s) != 0) c.Fail("JSON Grid badge: offered for an array the grid rejects.");
}

void Cycle(Cases& c) {
  if (!c.Fixture("json_grid_cycle_test.json", R"([{"a":1},{"a":2}])")) return;
  for (int pass = 1; pass <= 5; ++pass) {
    if (!c.Load()) return c.Fail("JSON Grid cycle: rebuild failed on pass " + std::to_string(pass) + ".");
    if (!c.Model() || c.Model()->columns.size() != 1) return c.Fail("JSON Grid cycle: context not rebuilt cleanly.");
    FreeSessionJsonGrid(c.s);
    // Both the model pointer and the mode flag must be cleared; a flag left set would claim a grid
    // that no longer exists.
    if (TableModeOf(c.s).jsonGridModel || TableModeOf(c.s).JsonGridMode)
      return c.Fail("JSON Grid cycle: context left dangling after free.");
  }
}

void Ndjson(Cases& c) {
  // The third line has no line feed after it, so the document has exactly three lines, the last of
  // them not JSON.
  Document_Core::Reset(c.s->text);
  Document_Core::InsertText(c.s->text, 0,
                            u"{\"id\":1,\"user\":{\"name\":\"Alice\"},\"metrics\":{\"ms\":12.5}}\n"
                            u"{\"id\":2,\"user\":{\"name\":\"Bob\"},\"metrics\":{\"ms\":8.0}}\n"
                            u"INVALID_LINE");
  // The edits above were given only the text buffer, not the session, so the revision is raised by
  // hand before the model is built.
  ++c.s->serials.textRevision;
  NdjsonGrid* m = BuildNDJsonContext(c.s, 100, 2);
  if (!m) return c.Fail("NDJSON: BuildNDJsonContext returned null.");
  auto row = [&](int64_t r) { return Utf16ToUtf8(NdjsonGrid_GetRowText(m, r)); };
  auto has = [](const std::string& text, const char* part) { return text.find(part) != std::string::npos; };
  // Nested keys become dotted columns, so user and metrics give one column each beside id.
  if (NdjsonGrid_ColumnCount(m) != 3)
    c.Fail("NDJSON: expected 3 columns (id, user.name, metrics.ms), got " + std::to_string(NdjsonGrid_ColumnCount(m)) +
           ".");
  if (NdjsonGrid_RowCount(m) != 4)
    c.Fail("NDJSON: expected 4 display rows (header + 3 lines), got " + std::to_string(NdjsonGrid_RowCount(m)) + ".");
  if (!has(row(0), "id") || !has(row(0), "user.name") || !has(row(0), "metrics.ms"))
    c.Fail("NDJSON header missing columns: " + row(0));
  if (!has(row(1), "Alice") || !has(row(1), "12.5")) c.Fail("NDJSON row 1 mismatch: " + row(1));
  // Looks for 8 alone, so both 8 and 8.0 are accepted as the text of the number.
  if (!has(row(2), "Bob") || !has(row(2), "8")) c.Fail("NDJSON row 2 mismatch: " + row(2));
  // A line that does not parse still takes a display row and shows its own text unchanged.
  if (row(3) != "INVALID_LINE") c.Fail("NDJSON invalid row mismatch: " + row(3));
  NdjsonGrid_Free(m);
}

}  // namespace

std::string RunJsonGridCoreCases(EditorSession* session, const std::string& folder) {
  // A null session answers the same empty string as a run without failures.
  if (!session) return {};
  Cases c{session, folder, {}};
  const std::string savedPath = session->path;
  for (void (*run)(Cases&) : {Adapter, Order, Wide, Values, Empty, Refusals, Cycle}) {
    run(c);
    // Frees the grid even when a case returned early, so the next one starts without it. Cycle has
    // already freed its own, so this call must also accept a session that has none.
    FreeSessionJsonGrid(session);
  }
  ResetCsvGridState(session, 0);
  // The path goes back before the hint cache is cleared, so that an answer worked out for a
  // fixture is not kept for the session's own file.
  session->path = savedPath;
  TableState& t = TableModeOf(session);
  t.jsonHintChecked = 0;
  t.jsonHintIsArrayOfObjects = 0;
  t.jsonHintFileSize = -1;
  t.jsonHintFileDate = 0;
  Ndjson(c);
  return c.failures;
}
