// The CSV diff sanity suite; see csv_diff_sanity.h.
#include "selfcheck/tabular/diff/csv_diff_sanity.h"

#include <functional>
#include <string_view>

#include "core/text/text_utf.h"
#include "sql/diff/csv_row_diff.h"
#include "selfcheck/common/check_results.h"
#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_table_peek.h"
#include "tabular/join/temp_text_file.h"

namespace {

// Runs small CSV pairs through the row matcher and the row diff and compares the outcome with
// values worked out by hand. RunCsvDiffSanityTests hands each fixture pair to RunCase, which
// writes both files, peeks them into a Case and calls the case's check function. An empty string
// from a check means it passed; other text is the failure detail. Checks on row statuses go
// through Diff, while those on pairing, schema or the key column call MatchRows directly. Suite
// carries the report, the failure list and the overall flag from case to case.
std::string Dec(int64_t n) { return std::to_string(n); }

// The state of one run. allPassed starts at 1 and its address goes to ReportTestResult with each
// case, so one Suite must serve the whole run.
struct Suite {
  std::string report = "mode=test-csv-diff-sanity\r\n";
  std::string failures;
  int64_t allPassed = 1;
};

// One case: the fixtures, both peeks, then the checks; the first failure (a non-empty answer)
// is the detail.
struct Case {
  // Filled by CsvPeekFile and then passed by address to MatchRows and RunDiff, so both must
  // outlive the check that uses them.
  CsvTableInfo left, right;
};

// The checks run only when both files were written and both peeks succeeded. The || chain stops at
// the first failure, so the right file is not peeked after a failed left one, and one detail text
// covers all four steps.
void RunCase(Suite& s, const char* name, const char* leftFile, std::u16string_view leftText, const char* rightFile,
             std::u16string_view rightText, const std::function<std::string(Case&)>& checks) {
  Case c;
  const std::string leftPath = WriteTempTextFileWithBom(leftFile, leftText);
  const std::string rightPath = WriteTempTextFileWithBom(rightFile, rightText);
  std::string detail;
  if (leftPath.empty() || rightPath.empty() || !CsvPeekFile(leftPath, &c.left, 5) ||
      !CsvPeekFile(rightPath, &c.right, 5))
    detail = "peek failed";
  else
    detail = checks(c);
  // An empty detail is what counts as passed, so a check has to return some text for a failure to
  // show.
  ReportTestResult(name, detail.empty() ? 1 : 0, detail, &s.allPassed, &s.report, &s.failures);
}

// The && binds tighter than the ?:, so the empty string comes back only when the return value and
// m.Ok are both set; if either is not, the text carries m.ErrorCode.
std::string MatchNotOk(int ok, const CsvMatchResult& m) {
  return ok && m.Ok ? "" : "MatchRows returned not-ok (err=" + Dec(m.ErrorCode) + ")";
}

// RunDiff with the key "id" on both sides; "" when it succeeded.
std::string Diff(Case& c, CsvMatchResult& m, CsvRowDiffResult& d) {
  // d.Ok is read only after RunDiff has answered true; both conditions are needed for the empty
  // string.
  return RunDiff(&c.left, u"id", &c.right, u"id", nullptr, &m, &d) && d.Ok ? "" : "RunDiff returned not-ok";
}

// Duplicate keys pair by their order of appearance. The left keys are 1, 1, 2 and the right keys
// 1, 1, 1, 3, so the first two 1s pair as (0,0) and (1,1). Left row 2 has no partner and gives
// (2,-1); the third right 1 and the 3 are left over as (-1,2) and (-1,3).
std::string OrdinalMatching(Case& c) {
  CsvMatchResult m;
  const int ok = MatchRows(&c.left, u"id", &c.right, u"id", nullptr, &m);
  if (std::string e = MatchNotOk(ok, m); !e.empty()) return e;
  // The count is checked first because the loop below indexes exactly five pairs.
  if (m.Pairs.size() != 5) return "expected 5 match pairs, got " + Dec(int64_t(m.Pairs.size()));
  const CsvMatchPair expected[] = {{0, 0}, {1, 1}, {2, -1}, {-1, 2}, {-1, 3}};
  std::string detail;  // each pair is checked; the last failure stays
  for (size_t k = 0; k < 5; ++k) {
    const CsvMatchPair& p = m.Pairs[k];
    if (p.LeftRow != expected[k].LeftRow || p.RightRow != expected[k].RightRow)
      detail = "pair " + Dec(int64_t(k)) + " expected (" + Dec(expected[k].LeftRow) + "," + Dec(expected[k].RightRow) +
               "), got (" + Dec(p.LeftRow) + "," + Dec(p.RightRow) + ")";
  }
  return detail;
}

// The headers differ in one column (name against city) but the key exists on both sides, so the
// match must still succeed and report the difference as a warning, not as an error.
std::string SchemaDifference(Case& c) {
  CsvMatchResult m;
  const int ok = MatchRows(&c.left, u"id", &c.right, u"id", nullptr, &m);
  if (std::string e = MatchNotOk(ok, m); !e.empty()) return e;
  if (!m.SchemaDifference) return "expected SchemaDifference=#True";
  if (m.WarningCode != CsvMatchWarn_SchemaDifference)
    return "expected WarningCode=#CsvMatchWarn_SchemaDifference, got " + Dec(m.WarningCode);
  return "";
}

// The expectation is turned round here: the left table has no column invalid_key, so a set return
// value or a set m.Ok is the failure, and the error code must name the reason.
std::string BadKeyColumn(Case& c) {
  CsvMatchResult m;
  const int ok = MatchRows(&c.left, u"invalid_key", &c.right, u"id", nullptr, &m);
  if (ok || m.Ok) return "expected Ok=#False for bad key";
  if (m.ErrorCode != CsvMatchErr_BadKeyColumn)
    return "expected ErrorCode=#CsvMatchErr_BadKeyColumn, got " + Dec(m.ErrorCode);
  return "";
}

// Both files hold the same text with two data rows, so the counts must be 2 unchanged and 0
// modified.
std::string IdenticalFastPath(Case& c) {
  CsvMatchResult m;
  CsvRowDiffResult d;
  if (std::string e = Diff(c, m, d); !e.empty()) return e;
  if (d.Unchanged != 2 || d.Modified != 0)
    return "exp 2 unchanged rows, got unchanged=" + Dec(d.Unchanged) + " modified=" + Dec(d.Modified);
  return "";
}

// Only the score of id 1 differs, 90 against 95, so row 0 is modified and row 1 unchanged. Columns
// count from 0: id is 0, name 1 and score 2.
std::string ModifiedCell(Case& c) {
  CsvMatchResult m;
  CsvRowDiffResult d;
  if (std::string e = Diff(c, m, d); !e.empty()) return e;
  if (d.Unchanged != 1 || d.Modified != 1)
    return "exp 1 unchanged 1 modified, got unch=" + Dec(d.Unchanged) + " mod=" + Dec(d.Modified);
  // The order of the tests matters: Rows is known to be filled before Rows[0] is read, and one
  // changed column is known to exist before the next check reads ChangedColumns[0].
  if (d.Rows.empty() || d.Rows[0].Status != CsvRow_Modified || d.Rows[0].ChangedColumns.size() != 1)
    return "exp row 0 modified with 1 changed col";
  if (d.Rows[0].ChangedColumns[0] != 2) return "exp changed col 2 (score), got " + Dec(d.Rows[0].ChangedColumns[0]);
  return "";
}

// The left file has a column "extra" that the right one lacks. The columns both sides have agree,
// so the row must count as unchanged.
std::string LeftOnlyColumn(Case& c) {
  CsvMatchResult m;
  CsvRowDiffResult d;
  if (std::string e = Diff(c, m, d); !e.empty()) return e;
  if (d.Unchanged != 1 || d.Modified != 0)
    return "left-only col must not count as row modification (exp 1 unchanged, 0 modified)";
  return "";
}

// The right header runs score, name, id. A compare by position would set 1 against 90, so the row
// is unchanged only if columns are paired by name.
std::string ReorderedHeaders(Case& c) {
  CsvMatchResult m;
  CsvRowDiffResult d;
  if (std::string e = Diff(c, m, d); !e.empty()) return e;
  if (d.Unchanged != 1 || d.Modified != 0)
    return "reordered headers with matching values must be unchanged (exp 1 unchanged, got mod=" + Dec(d.Modified) +
           ")";
  return "";
}

// Expects the fixture of FastLookup: id 1 changes its score from 90 to 95, id 2 is the same on
// both sides, and id 3 is missing on the right, which gives Modified, Unchanged and Removed for
// rows 0 to 2.
std::string LookupChecks(const CsvCompareResult* lookup) {
  if (const int64_t s = CsvCompareResult_GetRowStatus(lookup, 0); s != CsvRow_Modified)
    return "row 0 expected Modified, got " + Dec(s);
  if (const int64_t s = CsvCompareResult_GetRowStatus(lookup, 1); s != CsvRow_Unchanged)
    return "row 1 expected Unchanged, got " + Dec(s);
  if (const int64_t s = CsvCompareResult_GetRowStatus(lookup, 2); s != CsvRow_Removed)
    return "row 2 expected Removed, got " + Dec(s);
  // The lookup has no row 99; such a query must answer Unchanged, so a caller asking past the end
  // sees a plain row.
  if (CsvCompareResult_GetRowStatus(lookup, 99) != CsvRow_Unchanged) return "out-of-bounds row expected defensive Unchanged";
  if (CsvCompareResult_GetCellChange(lookup, 0, 2) != 1) return "row 0 col 2 (score) expected modified=True";
  if (CsvCompareResult_GetCellChange(lookup, 0, 1) != 0) return "row 0 col 1 (name) expected modified=False";
  if (CsvCompareResult_GetCellChange(lookup, 1, 2) != 0) return "unchanged row must report no modified cells";
  if (CsvCompareResult_GetCellChange(lookup, 2, 0) != 0) return "removed row must report no modified cells";
  return "";
}

std::string FastLookup(Case& c) {
  CsvMatchResult m;
  CsvRowDiffResult d;
  if (std::string e = Diff(c, m, d); !e.empty()) return e;
  CsvCompareResult* lookup = BuildFastLookup(&d);
  if (!lookup) return "BuildFastLookup returned 0";
  // LookupChecks returns at its first mismatch, but the lookup is freed after the call, so it is
  // released whether the checks pass or not.
  const std::string detail = LookupChecks(lookup);
  FreeCsvCompareResult(lookup);
  return detail;
}

// id and name are on both sides, so exactly one column is left over on each: extra on the left and
// city on the right. The sizes are checked before element 0 of either list is read.
std::string SchemaDiffColumns(Case& c) {
  CsvMatchResult m;
  const int ok = MatchRows(&c.left, u"id", &c.right, u"id", nullptr, &m);
  if (std::string e = MatchNotOk(ok, m); !e.empty()) return e;
  if (!m.SchemaDifference) return "expected SchemaDifference=#True";
  if (m.LeftOnlyColumns.size() != 1) return "expected 1 left-only column, got " + Dec(int64_t(m.LeftOnlyColumns.size()));
  if (m.RightOnlyColumns.size() != 1)
    return "expected 1 right-only column, got " + Dec(int64_t(m.RightOnlyColumns.size()));
  std::string detail;
  if (m.LeftOnlyColumns[0] != u"extra")
    detail = "expected left-only column 'extra', got '" + Utf16ToUtf8(m.LeftOnlyColumns[0]) + "'";
  // Both names are compared; when both are wrong, this text replaces the one for the left column.
  if (m.RightOnlyColumns[0] != u"city")
    detail = "expected right-only column 'city', got '" + Utf16ToUtf8(m.RightOnlyColumns[0]) + "'";
  return detail;
}

// Builds a lookup twice from the same diff result, with a free in between. Freeing the first must
// leave d usable, or the second build would give wrong statuses.
std::string LookupFreeAndRebuild(Case& c) {
  CsvMatchResult m;
  CsvRowDiffResult d;
  if (std::string e = Diff(c, m, d); !e.empty()) return e;
  CsvCompareResult* lookup = BuildFastLookup(&d);
  if (!lookup) return "first BuildFastLookup returned 0";
  FreeCsvCompareResult(lookup);
  lookup = BuildFastLookup(&d);
  if (!lookup) return "second BuildFastLookup returned 0";
  std::string detail;
  // The mismatches are collected in detail instead of being returned at once, so the free below is
  // reached on both paths.
  if (const int64_t s = CsvCompareResult_GetRowStatus(lookup, 0); s != CsvRow_Modified)
    detail = "rebuilt lookup row 0 expected Modified, got " + Dec(s);
  else if (const int64_t s1 = CsvCompareResult_GetRowStatus(lookup, 1); s1 != CsvRow_Unchanged)
    detail = "rebuilt lookup row 1 expected Unchanged, got " + Dec(s1);
  FreeCsvCompareResult(lookup);
  return detail;
}

}  // namespace

int64_t RunCsvDiffSanityTests(std::string* details) {
  Suite s;
  RunCase(s, "csv_diff_sanity_ordinal_matching", "qv_diff_l1.csv", u"id,val\n1,L1\n1,L2\n2,L3", "qv_diff_r1.csv",
          u"id,val\n1,R1\n1,R2\n1,R3\n3,R4", OrdinalMatching);
  RunCase(s, "csv_diff_sanity_schema_difference", "qv_diff_l2.csv", u"id,name\n1,Alice", "qv_diff_r2.csv",
          u"id,city\n1,NYC", SchemaDifference);
  RunCase(s, "csv_diff_sanity_bad_key_column", "qv_diff_l3.csv", u"id,name\n1,Alice", "qv_diff_r3.csv",
          u"id,name\n1,Alice", BadKeyColumn);
  // The two views point at string literals, which live for the whole program, so several cases can
  // share them. They differ only in the score of id 1, 90 against 95.
  const std::u16string_view twoRows = u"id,name,score\n1,Alice,90\n2,Bob,80";
  const std::u16string_view scoreChanged = u"id,name,score\n1,Alice,95\n2,Bob,80";
  RunCase(s, "csv_diff_sanity_identical_fastpath", "qv_diff_v1_l.csv", twoRows, "qv_diff_v1_r.csv", twoRows,
          IdenticalFastPath);
  RunCase(s, "csv_diff_sanity_modified_cell", "qv_diff_v2_l.csv", twoRows, "qv_diff_v2_r.csv", scoreChanged,
          ModifiedCell);
  RunCase(s, "csv_diff_sanity_left_only_column", "qv_diff_v3_l.csv", u"id,name,extra\n1,Alice,foo",
          "qv_diff_v3_r.csv", u"id,name\n1,Alice", LeftOnlyColumn);
  RunCase(s, "csv_diff_sanity_reordered_headers", "qv_diff_v4_l.csv", u"id,name,score\n1,Alice,90",
          "qv_diff_v4_r.csv", u"score,name,id\n90,Alice,1", ReorderedHeaders);
  RunCase(s, "csv_diff_sanity_fast_lookup", "qv_diff_v5_l.csv", u"id,name,score\n1,Alice,90\n2,Bob,80\n3,Carl,70",
          "qv_diff_v5_r.csv", u"id,name,score\n1,Alice,95\n2,Bob,80\n4,Dan,60", FastLookup);
  RunCase(s, "csv_diff_sanity_schema_diff_columns", "qv_diff_v6_l.csv", u"id,name,extra\n1,Alice,foo",
          "qv_diff_v6_r.csv", u"id,name,city\n1,Alice,NYC", SchemaDiffColumns);
  RunCase(s, "csv_diff_sanity_lookup_free_and_rebuild", "qv_diff_v7_l.csv", twoRows, "qv_diff_v7_r.csv", scoreChanged,
          LookupFreeAndRebuild);
  // The flag is final only after the last RunCase, so the status line has to follow all the cases.
  s.report += s.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (details) *details = s.report + "\r\n" + s.failures;
  return s.allPassed;
}
