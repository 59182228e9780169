// The CSV join self-check; see csv_join_check.h.
#include "selfcheck/tabular/csv_join_check.h"

#include "core/text/text_utf.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/tabular/csv_join_check_frame.h"
#include "selfcheck/tabular/diff/csv_diff_sanity.h"
#include "tabular/join/csv_join_job.h"
#include "tabular/join/csv_table_peek.h"
#include "tabular/join/temp_text_file.h"

// Writes small CSV pairs to temporary files, peeks them into table descriptions, hash-joins them
// and compares the row counts, headers and cells of the result. A single Suite passes through the
// cases and holds the paths, tables, join result and report, so what one case leaves is visible to
// the next. FullCase depends on this, since it reads the pair that RightCase wrote. The callback
// here answers 1 whenever it is asked, which tells a join to stop.
int64_t CsvJoinTestCancelCallback(int64_t) { return 1; }

namespace CsvJoinCheck {

std::string N(int64_t n) { return std::to_string(n); }

// Stops at the left file if that peek fails, so the right table may then still hold an earlier
// case's data. The failure goes into the case, and callers use the answer to skip the join.
bool PeekBoth(Suite& s, Case& c, CsvTableInfo& left, CsvTableInfo& right) {
  if (CsvPeekFile(s.leftPath, &left, 5) && CsvPeekFile(s.rightPath, &right, 5)) return true;
  return c.Check(false, "peek failed");
}

// Leaves the paths and the peeked tables in the suite, replacing those of the previous case. With
// plain set, the files are written without a byte order mark, so the reader has to work out the
// encoding from the bytes.
bool Fixtures(Suite& s, Case& c, const char* leftName, const char16_t* leftText, const char* rightName,
              const char16_t* rightText, bool plain) {
  const auto write = plain ? WriteTempTextFile : WriteTempTextFileWithBom;
  s.leftPath = write(leftName, leftText);
  s.rightPath = write(rightName, rightText);
  return PeekBoth(s, c, s.left, s.right);
}

// Succeeds only when the build returns true and the result is also marked ok. The keys are column
// indexes and cap is the row limit. Cases that expect a refusal ignore this answer and look at the
// result's fields.
bool Join(Suite& s, int64_t kind, int64_t leftKey, int64_t rightKey, int64_t cap, CsvJoinCancelCallback cancel) {
  return CsvBuildHashJoin(&s.left, leftKey, &s.right, rightKey, kind, &s.result, 0, cancel, cap) && s.result.ok;
}

std::string NotOk(const CsvJoinResult& r) { return "core returned not-ok (err=" + N(r.errorCode) + ")"; }
std::string Text(const CsvJoinResult& r) { return Utf16ToUtf8(CsvJoinResultText(r)); }
// Gives the text before the first line feed, or the whole text when there is none, since substr
// accepts npos as a length.
std::string Header(const CsvJoinResult& r) {
  const std::string t = Text(r);
  return t.substr(0, t.find('\n'));
}
bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }
// Counts UTF-16 units before the conversion, so the returned UTF-8 string can be longer than count
// bytes. Shorter text comes back whole.
std::string Tail(const std::u16string& text, size_t count) {
  return Utf16ToUtf8(text.size() > count ? text.substr(text.size() - count) : text);
}

void Report(Suite& s, const char* name, const Case& c) {
  ReportTestResult(name, c.passed ? 1 : 0, c.detail, &s.allPassed, &s.report, &s.failures);
}

}  // namespace CsvJoinCheck

namespace {

using namespace CsvJoinCheck;

// Ids 1 and 3 occur on both sides and 2 only on the left, so two rows remain and Bob must be gone.
void InnerCase(Suite& s) {
  Case c;
  if (Fixtures(s, c, "qv_join_l1.csv", u"id,name\n1,Alice\n2,Bob\n3,Carol", "qv_join_r1.csv", u"id,city\n1,NYC\n3,LA",
               false) &&
      c.Check(Join(s, CsvJoin_Inner), NotOk(s.result)) &&
      c.Check(s.result.rowCount == 2, "expected 2 rows, got " + N(s.result.rowCount))) {
    const std::string t = Text(s.result);
    c.Check(Contains(t, "Alice") && Contains(t, "NYC"), "missing expected matched cells") &&
        c.Check(!Contains(t, "Bob"), "unmatched left row leaked into INNER result");
  }
  Report(s, "csv_join_inner_basic", c);
}

// Left id 1 meets two right rows and id 2 meets one, which gives 2 + 1 = 3 rows. Keeping only the
// first match for a key would give 2.
void DuplicatesCase(Suite& s) {
  Case c;
  if (Fixtures(s, c, "qv_join_l2.csv", u"id,name\n1,Alice\n2,Bob", "qv_join_r2.csv",
               u"id,city\n1,NYC\n1,Boston\n2,LA", false) &&
      c.Check(Join(s, CsvJoin_Left), NotOk(s.result)))
    c.Check(s.result.rowCount == 3, "expected 3 rows (dup multiply), got " + N(s.result.rowCount));
  Report(s, "csv_join_left_with_duplicates", c);
}

// The right key column mixes 1 with x while the left one is numeric. That must raise warning 1
// without stopping the join, and id 1 still matches, so at least one row is due.
void TypeWarningCase(Suite& s) {
  Case c;
  if (Fixtures(s, c, "qv_join_l3.csv", u"id,name\n1,Alice\n2,Bob", "qv_join_r3.csv", u"id,city\n1,NYC\nx,LA", false) &&
      c.Check(Join(s, CsvJoin_Inner), NotOk(s.result)) &&
      c.Check(s.result.warning == 1, "expected type-mismatch warning, got " + N(s.result.warning)))
    c.Check(s.result.rowCount >= 1, "warning case must still produce a join");
  Report(s, "csv_join_type_mismatch_warning", c);
}

// Two keys match but the limit is one row, so the join must give up with error code 1 instead of
// returning a shortened result.
void TooLargeCase(Suite& s) {
  Case c;
  if (Fixtures(s, c, "qv_join_l4.csv", u"id,name\n1,a\n2,b", "qv_join_r4.csv", u"id,c\n1,x\n2,y", false)) {
    Join(s, CsvJoin_Inner, 0, 0, 1);
    c.Check(s.result.ok == 0, "expected Ok=#False on too-large") &&
        c.Check(s.result.errorCode == 1, "expected ResultTooLarge, got err=" + N(s.result.errorCode));
  }
  Report(s, "csv_join_result_too_large", c);
}

// Error code 0 together with not-ok is what tells a cancelled join from a failed one. The suite's
// result still holds code 1 from TooLargeCase, so this also needs the join to clear the old code.
void CancelCase(Suite& s) {
  Case c;
  if (Fixtures(s, c, "qv_join_l5.csv", u"id,name\n1,Alice\n2,Bob", "qv_join_r5.csv", u"id,city\n1,NYC\n2,LA", false)) {
    Join(s, CsvJoin_Inner, 0, 0, kCsvJoinMaxRows, CsvJoinTestCancelCallback);
    c.Check(s.result.ok == 0, "expected Ok=#False on cancel") &&
        c.Check(s.result.errorCode == 0, "cancel must be clean (no error code), got err=" + N(s.result.errorCode));
  }
  Report(s, "csv_join_cancel_mid_build", c);
}

// In UTF-8 the letter U+00FC is the bytes C3 BC. A reader that took the file without a mark for a
// single-byte Western code page would turn C3 into U+00C3, so that character must not appear.
void Utf8Case(Suite& s) {
  Case c;
  if (Fixtures(s, c, "qv_join_l6.csv", u"id,name\n1,M\u00fcller\n2,Bob", "qv_join_r6.csv",
               u"id,city\n1,Z\u00fcrich\n2,LA", true) &&
      c.Check(Join(s, CsvJoin_Inner), NotOk(s.result))) {
    const std::u16string t = CsvJoinResultText(s.result);
    c.Check(t.find(u'\u00fc') != std::u16string::npos, "expected U+00FC preserved, not found") &&
        c.Check(t.find(u'\u00c3') == std::u16string::npos, "mojibake detected (U+00C3 present)");
  }
  Report(s, "csv_join_utf8_no_bom", c);
}

// Cases 7 and 8: the wizard's road over one job.
void WizardSuffixCase(Suite& s, CsvJoinJob& job, const char* name, const char* leftName, const char* rightName,
                      const char16_t* rightText, int64_t collisions, const char* header) {
  Case c;
  s.leftPath = WriteTempTextFileWithBom(leftName, u"id,name\n1,Alice\n2,Bob");
  s.rightPath = WriteTempTextFileWithBom(rightName, rightText);
  if (PeekBoth(s, c, job.left, job.right)) {
    // Both cases join on the first column, whether or not the names there agree.
    job.leftKey = job.rightKey = 0;
    std::vector<std::u16string> names;
    // Collisions are counted before the suffixes go on, because renaming removes the very
    // duplicates being counted. The join afterwards reads the job's tables, so its header shows
    // the renamed columns.
    const int64_t count = CsvJoin_FindColumnCollisions(&job, names);
    CsvJoin_ApplySuffixes(&job, u"_left", u"_right");
    const bool ok = CsvBuildHashJoin(&job.left, 0, &job.right, 0, CsvJoin_Inner, &s.result, 0, nullptr,
                                     kCsvJoinMaxRows) && s.result.ok;
    // With "id" on both sides the count is 1 and the header becomes id_left,name,id_right,city.
    // With "id" against "ref" nothing is shared and the names must stay as they were.
    if (collisions == 1) {
      c.Check(count == 1, "expected 1 collision (id), got " + N(count)) && c.Check(ok, NotOk(s.result)) &&
          c.Check(Header(s.result) == header, "unexpected header [" + Header(s.result) + "]") &&
          c.Check(s.result.rowCount == 2, "expected 2 rows, got " + N(s.result.rowCount));
    } else {
      c.Check(count == 0, "expected 0 collisions, got " + N(count)) && c.Check(ok, NotOk(s.result)) &&
          c.Check(Header(s.result) == header, "header was renamed without a collision [" + Header(s.result) + "]");
    }
  }
  Report(s, name, c);
}

// Ids 1 and 2 match and right id 4 has no partner, which makes three rows, while left id 3 is
// dropped. The left table has two columns, so Denver's row starts with two empty cells:
// ",,4,Denver".
void RightCase(Suite& s) {
  Case c;
  if (Fixtures(s, c, "qv_join_r_asym_l.csv", u"id,name\n1,Alice\n2,Bob\n3,Charlie", "qv_join_r_asym_r.csv",
               u"id,city\n1,NYC\n2,Boston\n4,Denver", false) &&
      c.Check(Join(s, CsvJoin_Right), NotOk(s.result)) &&
      c.Check(s.result.rowCount == 3, "expected 3 rows for RIGHT join, got " + N(s.result.rowCount))) {
    const std::string t = Text(s.result);
    c.Check(Contains(t, "Denver"), "unmatched right row 'Denver' missing from RIGHT join") &&
        c.Check(!Contains(t, "Charlie"), "unmatched left row 'Charlie' leaked into RIGHT join") &&
        c.Check(Contains(t, ",,4,Denver"), "unmatched right row not formatted with blank left cells: [" + t + "]");
  }
  Report(s, "csv_join_right_asymmetric", c);
}

void FullCase(Suite& s) {
  Case c;  // Case 15's fixtures
  // Peeks again at the files RightCase left in the suite's paths. The two matched rows plus
  // Charlie from the left and Denver from the right make four, each unmatched row padded with two
  // empty cells on its missing side.
  if (PeekBoth(s, c, s.left, s.right) && c.Check(Join(s, CsvJoin_Full), NotOk(s.result)) &&
      c.Check(s.result.rowCount == 4, "expected 4 rows for FULL join, got " + N(s.result.rowCount))) {
    const std::string t = Text(s.result);
    c.Check(Contains(t, "3,Charlie,,"), "unmatched left row 'Charlie' missing blank right cells: [" + t + "]") &&
        c.Check(Contains(t, ",,4,Denver"), "unmatched right row 'Denver' missing blank left cells: [" + t + "]");
  }
  Report(s, "csv_join_full_asymmetric", c);
}

// No suffixes are applied beforehand, so the join itself must rename the shared columns status and
// age. The key stays "id" on both sides, unlike in the wizard cases, where the key is suffixed
// too. The full rows are compared to show that renaming did not shift any cells.
void NonKeyCollisionCase(Suite& s) {
  Case c;
  if (Fixtures(s, c, "qv_join_dup_l.csv", u"id,status,age,name\n1,active,25,Alice\n2,pending,30,Bob",
               "qv_join_dup_r.csv", u"id,status,age,city\n1,verified,25,NYC\n2,unverified,30,LA", false) &&
      c.Check(Join(s, CsvJoin_Inner), NotOk(s.result)) &&
      c.Check(Header(s.result) == "id,status_left,age_left,name,id,status_right,age_right,city",
              "unexpected header [" + Header(s.result) + "]") &&
      c.Check(s.result.rowCount == 2, "expected 2 rows, got " + N(s.result.rowCount))) {
    const std::string t = Text(s.result);
    c.Check(Contains(t, "1,active,25,Alice,1,verified,25,NYC"), "row 1 data mismatch: [" + t + "]") &&
        c.Check(Contains(t, "2,pending,30,Bob,2,unverified,30,LA"), "row 2 data mismatch: [" + t + "]");
  }
  Report(s, "csv_join_duplicate_nonkey_columns_multi", c);
}

}  // namespace

int64_t RunCsvJoinTests(std::string* detail) {
  Suite s;
  InnerCase(s);
  DuplicatesCase(s);
  TypeWarningCase(s);
  TooLargeCase(s);
  CancelCase(s);
  Utf8Case(s);
  {
    // One job serves both wizard cases, so the second also shows that the suffixes given in the
    // first do not linger once new files are peeked.
    CsvJoinJob job;
    WizardSuffixCase(s, job, "csv_join_wizard_suffix_key_collision", "qv_join_l8.csv", "qv_join_r8.csv",
                     u"id,city\n1,NYC\n2,LA", 1, "id_left,name,id_right,city");
    WizardSuffixCase(s, job, "csv_join_wizard_suffix_no_collision", "qv_join_l9.csv", "qv_join_r9.csv",
                     u"ref,city\n1,NYC\n2,LA", 0, "id,name,ref,city");
  }
  SaveAndRoadCases(s);
  // RightCase has to come directly before FullCase, which writes no files of its own.
  RightCase(s);
  FullCase(s);
  NonKeyCollisionCase(s);

  std::string diff;
  const int64_t diffPassed = RunCsvDiffSanityTests(&diff);  // folded in
  // A failure in the diff checks fails this suite as well. Any text they return is listed under
  // the details, even when they passed.
  if (!diffPassed) s.allPassed = 0;
  if (!diff.empty()) s.failures += "\r\n" + diff;
  s.report += s.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (!s.failures.empty()) s.report += "details:\r\n" + s.failures;
  if (detail) *detail = s.report;
  return s.allPassed;
}
