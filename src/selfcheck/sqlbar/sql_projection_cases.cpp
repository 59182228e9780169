// Cases 10 and 11 of the scripting validation suite; see sql_projection_cases.h.
#include "selfcheck/sqlbar/sql_projection_cases.h"

#include <cctype>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "sql/filter/inplace_sql_filter.h"
#include "scripting/callback_table.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"

namespace {

using Print = std::function<void(const std::string&)>;

// Goes into the console and the report alike; case 11 also uses it as its final result in place of
// PASS or FAIL.
const char kNotBuilt[] = "not built: script cell edits";

std::string N(int64_t n) { return std::to_string(n); }

// The suite session emptied and filled with the table, in table mode with the grid and ",".
void LoadTable(EditorSession* s, const std::u16string& text) {
  // The row map goes first, since it refers to rows of the text that the next line throws away. In
  // the tables loaded here the header is document row 0 and ids count from 1, so the row with id k
  // is document row k; the row numbers in both cases rest on that.
  ClearCsvRowMap(s);
  Document_Core::Reset(s->text);
  Document_Core::InsertText(s->text, 0, text);
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvDelimiter = u",";
}

// Returns "" when the filter took the query and its error text otherwise, so the callers read a
// non-empty result as a failure.
std::string Apply(EditorSession* s, const char16_t* query) {
  return Utf16ToUtf8(ApplyInPlaceSqlFilter(s, query, nullptr, nullptr));
}
int64_t Active(EditorSession* s) { return TableModeOf(s).CsvRowMapActive; }
int64_t Count(EditorSession* s) { return TableModeOf(s).CsvRowMapRowCount; }
int64_t DocOf(EditorSession* s, int64_t viewRow) { return Tabular::CsvViewRowToDocRow(s, viewRow); }
std::string Line(EditorSession* s, int64_t line) { return Utf16ToUtf8(GetSessionLine(s, line)); }
// SetCell and GetCell call through these pointers without a test of their own, so each use of them
// must come after this has returned true.
bool HostBuilt() { return G_QVCallbackTable.csvSetCell && G_QVCallbackTable.csvGetCell; }
int SetCell(EditorSession* s, int64_t row, int64_t column, const std::string& v) {
  return G_QVCallbackTable.csvSetCell(s, row, column, v.c_str());
}
// A null from the host reads as an empty cell. The text is copied into the result at once, so
// callers hold nothing of the host's.
std::string GetCell(EditorSession* s, int64_t row, int64_t column) {
  const char* text = G_QVCallbackTable.csvGetCell(s, row, column);
  return text ? text : "";
}

// One sub-case's lines.
struct Lines {
  // Held by reference: a Lines object must not outlive the callback and the report string it was
  // made with.
  const Print& print;
  std::string* report;
  void Pass(const std::string& id, const std::string& console, const std::string& detail = "") {
    print("  -> [" + id + "] PASS: " + console);
    *report += "  sub_" + Lower(id) + "=PASS" + detail + "\r\n";
  }
  // Only writes the lines. The caller clears its own ok flag, which is what stops the later
  // sub-cases and decides the result of the case.
  void Fail(const std::string& console, const std::string& reportLine) {
    print(console);
    if (!reportLine.empty()) *report += reportLine;
  }
  void NotBuilt(const std::string& id) {
    print("  -> [" + id + "] " + kNotBuilt);
    *report += "  sub_" + Lower(id) + "=" + kNotBuilt + "\r\n";
  }
  // Turns a console id into a report key: "10.A" becomes "10_a", giving "sub_10_a=PASS".
  static std::string Lower(std::string id) {
    for (char& c : id) c = c == '.' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return id;
  }
};

// A filter sub-case: the query, then its row map's count (and, when asked, view row 0's row).
bool FilterCase(EditorSession* s, Lines& out, const std::string& id, const char16_t* query, int64_t count,
                const std::string& passText, const std::string& what) {
  // The row map is left in place after the check, on success too, so the caller has to clear it
  // before the next query. A query without WHERE must also leave a map active, or it fails
  // whatever its count.
  const std::string res = Apply(s, query);
  const bool ok = res.empty() && Active(s) && Count(s) == count;
  if (ok) {
    out.Pass(id, passText);
  } else {
    out.Fail("  -> [" + id + "] FAILED: " + what + " failed (count=" + N(Count(s)) + " res=" + res + ")",
             "  sub_" + Lines::Lower(id) + "=FAIL (res=" + res + ")\r\n");
  }
  return ok;
}

}  // namespace

// Runs its sub-cases as a chain over one table: the first failure clears ok and the rest are
// skipped without a report line. Later sub-cases build on earlier edits, so their order matters.
// *allPassed is only ever cleared here, never set, so the caller has to start it at 1 and a
// failure from an earlier case survives.
void RunSqlViewDocMappingCase(EditorSession* s, const Print& print, std::string* report, int64_t* allPassed) {
  print("[Test 10] Testing P1-06 bidirectional view-doc mapping under active filters...");
  LoadTable(s, u"id,name,age,city\n1,Avrel,30,NewYork\n2,Bix,22,London\n3,Cadmoro,35,Paris\n4,Dorvi,28,Berlin\n"
               u"5,Eyx,40,Tokyo");
  Lines out{print, report};
  // edited records whether 10.B and 10.D were allowed to change cells; the expected counts of 10.F
  // and 10.I depend on it.
  bool ok = true, edited = false;
  {  // 10.A
    // Ages 30, 35, 28 and 40 pass, so four rows remain. Bix, aged 22 in document row 2, drops out,
    // which makes view row 0 document row 1 and view row 1 document row 3.
    const std::string res = Apply(s, u"SELECT * WHERE age > 25");
    if (!res.empty() || !Active(s) || Count(s) != 4) {
      ok = false;
      out.Fail("  -> [10.A] FAILED: SQL query WHERE age > 25 failed (count=" + N(Count(s)) + " res=" + res + ")",
               "  sub_10_a=FAIL (res=" + res + ")\r\n");
    } else if (DocOf(s, 0) != 1 || DocOf(s, 1) != 3) {
      ok = false;
      const std::string rows = "vRow0Doc=" + N(DocOf(s, 0)) + " vRow1Doc=" + N(DocOf(s, 1));
      out.Fail("  -> [10.A] FAILED: ViewToDoc mapping mismatch (" + rows + ")", "  sub_10_a=FAIL (" + rows + ")\r\n");
    } else {
      out.Pass("10.A", "SQL filter mapping active and verified.");
    }
  }
  // ok stays true on this path, so the filter-only sub-cases from 10.E on still run over the
  // unedited table and can let the case pass.
  if (ok && !HostBuilt()) {
    // The edits of 10.B and 10.D need the script host; the filter of 10.A goes as 10.C clears it.
    for (const char* id : {"10.B", "10.C", "10.D"}) out.NotBuilt(id);
    ClearCsvRowMap(s);
  } else if (ok) {
    edited = true;
    // Avrel goes from 30 to 18 and no longer meets age > 25, yet view row 0 must still lead to
    // document row 1. Column numbers count from 0, so 2 is age.
    SetCell(s, 1, 2, "18");  // 10.B: the edited row stays in the view until the filter runs again
    const std::string age = GetCell(s, 1, 2);
    if (DocOf(s, 0) != 1 || age != "18") {
      ok = false;
      out.Fail("  -> [10.B] FAILED: Stale row retention failed (mappedAfterEdit=" + N(DocOf(s, 0)) + " docAge=" + age +
                   ")",
               "  sub_10_b=FAIL (mapped=" + N(DocOf(s, 0)) + " docAge=" + age + ")\r\n");
    } else {
      out.Pass("10.B", "Stale row retained in view with updated document value.");
    }
    if (ok) {  // 10.C
      ClearCsvRowMap(s);
      // Read straight from the document with no map active; the line should now be
      // "1,Avrel,18,NewYork".
      const std::string line = Line(s, 1);
      if (Active(s) || line.find("18") == std::string::npos) {
        ok = false;
        out.Fail("  -> [10.C] FAILED: Clearing filter failed to retain edits in doc (line=" + line + ")",
                 "  sub_10_c=FAIL (line=" + line + ")\r\n");
      } else {
        out.Pass("10.C", "Filter cleared and document state fully preserved.");
      }
    }
    if (ok) {  // 10.D
      // Depends on the edit of 10.B: Avrel, now 18, falls out, and by name Bix comes first, so
      // view row 0 must be document row 2.
      const std::string res = Apply(s, u"SELECT * WHERE age > 20 ORDER BY name ASC");
      if (!res.empty() || !Active(s)) {
        ok = false;
        out.Fail("  -> [10.D] FAILED: Combined WHERE + ORDER BY failed to activate (" + res + ")",
                 "  sub_10_d=FAIL (res=" + res + ")\r\n");
      } else if (DocOf(s, 0) != 2) {
        ok = false;
        out.Fail("  -> [10.D] FAILED: Combined WHERE + ORDER BY mapping mismatch (vBixDoc=" + N(DocOf(s, 0)) + ")",
                 "  sub_10_d=FAIL (vBixDoc=" + N(DocOf(s, 0)) + ")\r\n");
      } else {
        // Takes the document row, 2, and not the view row, 0, under which Bix is shown. Column 3
        // is city, and 10.F later looks for this value.
        SetCell(s, 2, 3, "Manchester");
        ClearCsvRowMap(s);
        const std::string line = Line(s, 2);
        if (line.find("Manchester") == std::string::npos) {
          ok = false;
          out.Fail("  -> [10.D] FAILED: Edit under WHERE+ORDER BY not committed to doc (line=" + line + ")",
                   "  sub_10_d=FAIL (line=" + line + ")\r\n");
        } else {
          out.Pass("10.D", "Edit under combined WHERE + ORDER BY succeeded.");
        }
      }
    }
  }
  if (ok) {  // 10.E
    Apply(s, u"SELECT * WHERE age > 20");
    // With the edit of 10.B the first match is document row 2 and the shift must give 4; without
    // it the first match is row 1 and must become 3.
    const int64_t before = DocOf(s, 0);
    CsvProjection_ShiftDocRows(s, 0, 2);
    const int64_t after = DocOf(s, 0);
    // Only the map was moved and no lines were inserted, so its rows no longer fit the text and it
    // is cleared before the verdict.
    ClearCsvRowMap(s);
    if (after != before + 2) {
      ok = false;
      out.Fail("  -> [10.E] FAILED: CsvProjection_ShiftDocRows did not shift mapping (orig=" + N(before) +
                   " shifted=" + N(after) + ")",
               "  sub_10_e=FAIL (orig=" + N(before) + " shifted=" + N(after) + ")\r\n");
    } else {
      out.Pass("10.E", "Incremental row index shift verified.");
    }
  }
  // The counts follow from the edits that were made: Bix lives in Manchester, Avrel is 18.
  if (ok)
    ok = FilterCase(s, out, "10.F", u"SELECT * FROM current WHERE city = 'Manchester'", edited ? 1 : 0,
                    "SQL query with explicit FROM + WHERE verified.", "SQL query with explicit FROM + WHERE");
  // Without this the map of the previous query would still be active, and the next sub-case could
  // be judged on it.
  if (ok) ClearCsvRowMap(s);
  if (ok)
    ok = FilterCase(s, out, "10.G", u"SELECT * FROM current", 5, "SQL query SELECT * FROM current verified.",
                    "SQL query SELECT * FROM current");
  if (ok) ClearCsvRowMap(s);
  if (ok)
    ok = FilterCase(s, out, "10.H", u"SELECT * FROM current LIMIT 3", 3,
                    "SQL query SELECT * FROM current LIMIT 3 verified.", "SQL query SELECT * FROM current LIMIT 3");
  if (ok) ClearCsvRowMap(s);
  // After the edit the ages are 18, 22, 35, 28 and 40, so three pass; unedited, Avrel's 30 makes
  // it four. The shorter column list must not change the number of rows.
  if (ok)
    ok = FilterCase(s, out, "10.I", u"SELECT name, age FROM current WHERE age > 25", edited ? 3 : 4,
                    "SQL query SELECT cols FROM current verified.", "SQL query SELECT cols FROM current");
  if (ok) ClearCsvRowMap(s);
  if (ok) {  // 10.J
    // Eyx, aged 40 in document row 5, leads whether Avrel is 30 or 18, so this check needs no
    // edited variant.
    const std::string res = Apply(s, u"SELECT * FROM current ORDER BY age DESC");
    if (!res.empty() || !Active(s) || Count(s) != 5) {
      ok = false;
      out.Fail("  -> [10.J] FAILED: SQL query SELECT * FROM current ORDER BY age DESC failed (count=" + N(Count(s)) +
                   " res=" + res + ")",
               "  sub_10_j=FAIL (res=" + res + ")\r\n");
    } else if (DocOf(s, 0) != 5) {
      ok = false;
      out.Fail("  -> [10.J] FAILED: ORDER BY age DESC mapping mismatch (vEyxDoc=" + N(DocOf(s, 0)) + ")",
               "  sub_10_j=FAIL (vEyxDoc=" + N(DocOf(s, 0)) + ")\r\n");
    } else {
      out.Pass("10.J", "SQL query with explicit FROM + ORDER BY verified.");
    }
    ClearCsvRowMap(s);
  }
  *report += ok ? "case_10_view_doc_mapping=PASS\r\n" : "case_10_view_doc_mapping=FAIL\r\n";
  if (!ok) *allPassed = 0;
}

namespace {

std::string Snapshot(EditorSession* s) { return Line(s, 1) + "|" + Line(s, 20) + "|" + Line(s, 50); }

}  // namespace

void RunSqlUndoRedoProjectionsCase(EditorSession* s, const Print& print, std::string* report, int64_t* allPassed) {
  print("[Test 11] Testing P1-07 Undo/Redo over changing projections (50 edits)...");
  static const char16_t* const kCategories[] = {u"Tech", u"Finance", u"Health", u"Retail"};
  std::u16string table = u"id,val,category,status";
  // Row i holds i, 10 * i and category i % 4, so row 4 is "4,40,Tech,Active" and each fourth row
  // is Tech.
  for (int i = 1; i <= 60; ++i)
    table += u"\n" + Utf8ToUtf16(N(i)) + u"," + Utf8ToUtf16(N(i * 10)) + u"," + kCategories[i % 4] + u",Active";
  LoadTable(s, table);
  const std::string initial = Snapshot(s);
  bool ok = true, notBuilt = false;
  Lines out{print, report};
  // Does nothing once ok is false, so a failed phase silences the later ones. A null filter means
  // the edits run with whatever projection is current, which is why the map is cleared before
  // 11.C.
  auto phase = [&](const char* id, const char16_t* filter, const std::string& failText, const std::string& passText,
                   const std::string& reportText, const std::function<void()>& edits) {
    if (!ok) return;
    if (filter && (!Apply(s, filter).empty() || !Active(s))) {
      ok = false;
      print("  -> [" + std::string(id) + "] FAILED: " + failText);
      return;
    }
    // Tested after the filter, so a filter that fails to activate is still reported as a failure
    // when the host procedures are missing.
    if (!HostBuilt()) {
      ok = false;  // nothing after this can be checked without the edits
      notBuilt = true;
      out.NotBuilt(id);
      return;
    }
    // The results of SetCell are not looked at. An edit that recorded no undo step would show in
    // 11.D, where fifty undos would then reach back past the first edit.
    edits();
    print("  -> [" + std::string(id) + "] PASS: " + passText);
    *report += "  sub_" + Lines::Lower(id) + "=PASS (" + reportText + ")\r\n";
  };
  phase("11.A", u"SELECT * WHERE val > 200", "Filter A failed to activate", "15 edits executed under Filter A.",
        "15 edits under Filter A", [&] {
          // Document rows 21 to 35, with val 210 to 350, all visible under val > 200.
          for (int k = 1; k <= 15; ++k) SetCell(s, k + 20, 3, "ModPhase1_" + N(k));
        });
  phase("11.B", u"SELECT * WHERE category = 'Tech'", "Filter B failed to activate", "15 edits executed under Filter B.",
        "15 edits under Filter B", [&] {
          // Document rows 4, 8, up to 60 are exactly the Tech rows. The edit changes val and
          // leaves category alone, so the rows go on matching the filter.
          for (int k = 1; k <= 15; ++k) SetCell(s, 4 * k, 1, "999" + N(k));
        });
  if (ok) ClearCsvRowMap(s);
  phase("11.C", nullptr, "", "20 edits executed without filter (50 total edits applied).",
        "20 edits unfiltered, 50 total", [&] {
          // Rows 1 to 20 overlap rows 4, 8, 12, 16 and 20 of 11.B in another column, so undo has
          // to restore two edits on one line.
          for (int k = 1; k <= 20; ++k) SetCell(s, k, 2, "CustomCat_" + N(k));
        });
  // Has to be taken before the first undo, as 11.E compares the redone text with it.
  const std::string post = Snapshot(s);
  if (ok) {  // 11.D
    // 15 + 15 + 20 edits were made, and each must undo as one step of its own.
    for (int step = 1; step <= 50 && ok; ++step)
      if (!Document_Core::Undo(s->text)) {
        ok = false;
        print("  -> [11.D] FAILED: Undo failed at step " + N(step));
      }
    if (ok) {
      // Undo worked on the document directly, so the grid state is reset before the text is
      // compared and filtered again.
      ResetCsvGridState(s, 1);
      const std::string compare = Snapshot(s);
      if (compare != initial) {
        ok = false;
        print("  -> [11.D] FAILED: Content after 50 undos does not match initial state (got=" + compare +
              " exp=" + initial + ")");
      } else {
        Apply(s, u"SELECT * WHERE val > 200");
        // The first row with val > 200 is row 21, whose status was the very first edit,
        // "ModPhase1_1". Reading "Active" shows that the last of the fifty undos reached it.
        const std::string value = GetCell(s, DocOf(s, 0), 3);
        if (value != "Active") {
          ok = false;
          print("  -> [11.D] FAILED: Projection cell value mismatch after 50 undos (val=" + value + ")");
        } else {
          print("  -> [11.D] PASS: 50 consecutive Undos successfully restored initial content and projection.");
          *report += "  sub_11_d=PASS (50 undos restored exact initial state)\r\n";
        }
      }
    }
  }
  if (ok) {  // 11.E
    // Nothing between the undos and this loop may edit the text, because a new edit would normally
    // end the redo chain; 11.D only applies a filter and reads.
    for (int step = 1; step <= 50 && ok; ++step)
      if (!Document_Core::Redo(s->text)) {
        ok = false;
        print("  -> [11.E] FAILED: Redo failed at step " + N(step));
      }
    if (ok) {
      ResetCsvGridState(s, 1);
      if (Snapshot(s) != post) {
        ok = false;
        print("  -> [11.E] FAILED: Content after 50 redos does not match post-mutation state");
      } else {
        print("  -> [11.E] PASS: 50 consecutive Redos accurately restored all 50 mutations.");
        *report += "  sub_11_e=PASS (50 redos restored all mutations)\r\n";
      }
    }
  }
  ClearCsvRowMap(s);
  // ok is false here as well, but it only stopped the phases: returning before the last lines
  // keeps missing procedures from clearing *allPassed.
  if (notBuilt) {
    report->append("case_11_undo_redo_projections=").append(kNotBuilt).append("\r\n");
    return;
  }
  *report += ok ? "case_11_undo_redo_projections=PASS\r\n" : "case_11_undo_redo_projections=FAIL\r\n";
  if (!ok) *allPassed = 0;
}
