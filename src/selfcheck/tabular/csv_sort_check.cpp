// The CSV sort self-check; see csv_sort_check.h.
#include "selfcheck/tabular/csv_sort_check.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/tabular/csv_sort_probes.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/sort/csv_sort.h"
#include "tabular/sort/csv_sort_positions.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/state/view_metrics.h"

namespace {

std::string Num(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10f", v);
  std::string s = buffer;
  // Zeros may be stripped only behind a decimal point: 128.5000000000 becomes 128.5 and
  // 128.0000000000 becomes 128. From 1.0e100 on, the digits fill the buffer and are cut before any
  // point, and stripping them would change the number. The cut does no harm to the payload check,
  // which formats both sides with this function.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

// Goes from a position in the order to an item, and from the item to its document row. An index
// outside the items gives -1, so a damaged order ends as a failed comparison and not as a read out
// of bounds.
int64_t DocRowAt(const std::vector<CsvSortItem>& items, const std::vector<int64_t>& order, int64_t pos) {
  const int64_t item = CsvOrderArrayGet(order.data(), pos, int64_t(order.size()));
  if (item < 0 || item >= int64_t(items.size())) return -1;
  return items[size_t(item)].docRow;
}

// The context borrows the vectors' storage and owns nothing. Neither vector may be resized or
// destroyed while the context is in use.
CsvSortContext Context(std::vector<CsvSortItem>& items, std::vector<int64_t>& order, int64_t marker) {
  CsvSortContext ctx;
  ctx.items = items.data();
  ctx.order = order.data();
  ctx.count = int64_t(order.size());
  ctx.cancelUserData = marker;
  return ctx;
}

struct Report {
  std::string text = "mode=test-csv-sort\r\n";
  std::string failures;
  int64_t allPassed = 1;
  void Case(const char* name, bool passed, const std::string& detail) {
    ReportTestResult(name, passed ? 1 : 0, detail, &allPassed, &text, &failures);
  }
};

// An empty answer means that the order matches; otherwise only the first difference is described.
std::string CheckOrder(const std::vector<CsvSortItem>& items, const std::vector<int64_t>& order,
                       const std::vector<int64_t>& expected) {
  for (size_t p = 0; p < expected.size(); ++p) {
    const int64_t actual = DocRowAt(items, order, int64_t(p));
    if (actual != expected[p])
      return "unexpected order at index " + std::to_string(p) + " (expected_doc=" + std::to_string(expected[p]) +
             ", actual_doc=" + std::to_string(actual) + ")";
  }
  return "";
}

void TieBreakCases(Report& r) {
  std::vector<CsvSortItem> items(4);
  const char16_t* keys[] = {u"alpha", u"alpha", u"beta", u"gamma"};
  const int64_t rows[] = {20, 10, 30, 40};
  for (int i = 0; i < 4; ++i) {
    items[size_t(i)].docRow = rows[i];
    items[size_t(i)].textKey = keys[i];
  }
  std::vector<int64_t> order = {0, 1, 2, 3};
  CsvSortContext ctx = Context(items, order, 1);
  std::string detail;
  // The range includes both ends, so 0 to 3 covers all four items. The two "alpha" items stand
  // with row 20 before row 10, and row 10 must come out first. A sort that merely kept equal keys
  // in their given order would fail here.
  if (!CsvSortItemsInPlaceWithData(&ctx, 0, 3, 0, 1))
    detail = "CsvSortItemsInPlaceWithData(text) returned false";
  else
    detail = CheckOrder(items, order, {10, 20, 30, 40});
  r.Case("csv_text_sort_tiebreak", detail.empty(), detail);

  const double values[] = {1.0, 1.0, 2.0, 3.0};
  for (int i = 0; i < 4; ++i) {
    // With the text keys emptied, only the numbers and the document rows can decide the second
    // sort.
    items[size_t(i)].textKey.clear();
    items[size_t(i)].numKey = values[i];
  }
  // The assignment keeps the size of four and so the storage the context points to. It starts from
  // the largest key, with the equal pair again in the wrong order.
  order = {3, 2, 0, 1};
  if (!CsvSortItemsInPlaceWithData(&ctx, 0, 3, 1, 1))
    detail = "CsvSortItemsInPlaceWithData(numeric) returned false";
  else
    detail = CheckOrder(items, order, {10, 20, 30, 40});
  r.Case("csv_numeric_sort_tiebreak", detail.empty(), detail);
}

double FromBits(uint64_t bits) {
  // Copies the bits unchanged, for doubles that a short decimal literal does not express.
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void RadixRangeCase(Report& r) {
  // The keys cross zero and powers of two such as 2^8, 2^16, 2^31, 2^32 and 2^40. The pair of 128s
  // is the one exact tie, and the tie-break check below depends on it.
  std::vector<double> keys = {-1000, -100, -1, -0.5, 0, 0.5, 1, 3.14159, 10, 127, 128, 128, 128.5, 255, 255.99, 256,
                              500, 1000, 65535, 65536, 100000, 1234567, 2147483647, 2147483648.0, 4294967295.0,
                              5000000000.0, 100000000000.0, std::ldexp(1.0, 63), 138472910485.0, 987654321098.0,
                              1099511627776.0, 456789123, 888888888, 99999999999.0, 777777777777.0,
                              3333333333333.0};
  for (const char* t : {"1.0e50", "1.0e100", "1.0e200", "1.0e250", "1.0e300", "1.0e308"}) keys.push_back(std::strtod(t, nullptr));
  // These two lie just above 128 and 256 and differ from them only in the low half of the bits.
  // The first is 128 + 200 * 2^-45, about 5.7e-12 more.
  keys.push_back(FromBits(0x40600000000000C8ull));
  keys.push_back(FromBits(0x407000000000DC00ull));
  const int64_t n = int64_t(keys.size());
  std::vector<CsvSortItem> items(static_cast<size_t>(n));
  std::vector<int64_t> order(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    // The rows start above 2,147,483,647, so a row number squeezed into a signed 32-bit value
    // would not survive.
    items[size_t(i)].docRow = 2500000101LL + i;
    items[size_t(i)].numKey = keys[size_t(i)];
    // Binds the text to its row and number, so that an item whose fields were mixed up during the
    // sort can be recognized afterwards.
    const std::string text = "payload_row_" + std::to_string(items[size_t(i)].docRow) + "_val_" + Num(keys[size_t(i)]);
    items[size_t(i)].textKey.assign(text.begin(), text.end());
    // Spreads the start order: with 44 keys the first items are 5, 22, 39 and 12. Each index
    // occurs once only because 17 and 44 share no factor. If keys are added, the count must not
    // become a multiple of 17, or items would repeat and others be missing.
    CsvOrderArraySet(order.data(), i, n, (17 * i + 5) % n);
  }
  CsvSortContext ctx = Context(items, order, 500);
  std::string detail;
  if (!CsvSortNumericMappedRadixWithData(&ctx, 0, n - 1, 1)) detail = "CsvSortNumericMappedRadixWithData returned false for full radix range test";
  std::vector<int> seen(static_cast<size_t>(n), 0);
  // Must pass before the next loop, which uses the order's entries as indexes unchecked. With n
  // entries, all in range and none repeated, each item is there exactly once.
  for (int64_t p = 0; detail.empty() && p < n; ++p) {
    const int64_t item = order[size_t(p)];
    if (item < 0 || item >= n) {
      detail = "Sort order array written out of bounds or corrupt itemPos: " + std::to_string(item) + " at index " + std::to_string(p);
    } else if (seen[size_t(item)]++) {
      detail = "Duplicate DocRow " + std::to_string(items[size_t(item)].docRow) + " detected in sorted output at index " + std::to_string(p);
    }
  }
  for (int64_t p = 0; detail.empty() && p < n; ++p) {
    const CsvSortItem& it = items[size_t(order[size_t(p)])];
    const std::string rebuilt = "payload_row_" + std::to_string(it.docRow) + "_val_" + Num(it.numKey);
    if (std::u16string(rebuilt.begin(), rebuilt.end()) != it.textKey) {
      detail = "Non-key column payload mismatch for DocRow " + std::to_string(it.docRow);
    } else if (p + 1 < n) {
      const CsvSortItem& next = items[size_t(order[size_t(p + 1)])];
      // The order is judged by the keys the sort's own accessor gives, the tie by the stored
      // number. Items 10 and 11 both hold 128, so row 2500000111 has to precede 2500000112.
      const double key = SortItemNumericKeyAt(items.data(), order.data(), p, n);
      const double nextKey = SortItemNumericKeyAt(items.data(), order.data(), p + 1, n);
      if (nextKey < key)
        detail = "Sort order violation at index " + std::to_string(p) + ": " + Num(key) + " > " + Num(nextKey);
      else if (next.numKey == it.numKey && it.docRow > next.docRow)
        detail = "Tie-break order violation at index " + std::to_string(p) + ": DocRow " + std::to_string(it.docRow) +
                 " > " + std::to_string(next.docRow) + " for value " + Num(it.numKey);
    }
  }
  if (detail.empty()) {
    const std::vector<int64_t> first = order;
    // Restores the same start order, so a different outcome could only come from something the
    // first run left behind.
    for (int64_t p = 0; p < n; ++p) CsvOrderArraySet(order.data(), p, n, (17 * p + 5) % n);
    if (!CsvSortNumericMappedRadixWithData(&ctx, 0, n - 1, 1)) {
      detail = "Second run of CsvSortNumericMappedRadixWithData returned false";
    } else {
      for (int64_t p = 0; detail.empty() && p < n; ++p)
        if (order[size_t(p)] != first[size_t(p)])
          detail = "Sort is not deterministic: second run produced different order at index " + std::to_string(p);
    }
  }
  r.Case("csv_numeric_radix_tiebreak", detail.empty(), detail);
}

// The callback is a plain function that cannot carry state, so its limit and its count are kept
// here.
int64_t g_cancelAfter = 0, g_cancelCalls = 0;
// Counts each call and asks to cancel from the chosen one on. With a limit of 2 the first call
// answers 0 and the second 1; a limit below 1 never cancels.
int CancelAfterCalls(int64_t) { return ++g_cancelCalls >= g_cancelAfter && g_cancelAfter >= 1 ? 1 : 0; }

void CancelCase(Report& r) {
  std::vector<CsvSortItem> items(256);
  std::vector<int64_t> order(256);
  for (int i = 0; i < 256; ++i) {
    // The start order must not already be the sorted one, or an untouched order would prove
    // nothing. Items 0 and 255 both have key 0, but item 255 has row 0, so a finished sort would
    // put it first where item 0 stands now.
    items[size_t(i)].docRow = 255 - i;
    items[size_t(i)].numKey = std::fmod(double(i), 17.0);
    order[size_t(i)] = i;
  }
  const std::vector<int64_t> copy = order;
  // The flag stays 0, so the stop can only come from the callback.
  std::atomic<int64_t> flag{0};
  g_cancelAfter = 2;
  g_cancelCalls = 0;
  CsvSortContext ctx = Context(items, order, 777);
  ctx.cancelFlag = &flag;
  ctx.cancelCallback = CancelAfterCalls;
  std::string detail;
  if (CsvSortNumericMappedRadixWithData(&ctx, 0, 255, 1) != 0)
    detail = "expected canceled radix run to return false";
  else if (g_cancelCalls < 2)
    detail = "cancel callback was not called enough times";
  // A canceled sort must leave the order as it was, with no partly moved entries.
  for (int p = 0; detail.empty() && p < 256; ++p)
    if (order[size_t(p)] != copy[size_t(p)]) detail = "order changed despite canceled run (index=" + std::to_string(p) + ")";
  r.Case("csv_sort_cancel_mid", detail.empty(), detail);
  g_cancelAfter = g_cancelCalls = 0;
}

TabContext g_tab;

EditorSession* Session(const std::u16string& text) {
  EditorSession* s = CreateEditorSession(&g_tab);
  if (!s) return nullptr;
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvDelimiter = u",";
  Document_Core::InsertText(s->text, 0, text);
  // Raised by hand after the direct insert, so that whatever compares revisions sees the text as
  // changed.
  ++s->serials.textRevision;
  return s;
}

void ConcurrentCase(Report& r) {
  EditorSession* s = Session(u"id,value\n1,2\n2,1");
  std::string detail;
  bool passed = s != nullptr;
  if (s) {
    ResetAsyncCsvSort(0);
    // Stands in for a running sort without starting a worker. The token is a marker: if it is
    // still there after the refusal, the running sort's state was left alone.
    G_CsvSortProgress.active = 1;
    G_CsvSortProgress.token = 12345;
    if (BeginAsyncCsvSort(s, 1, 1, 2) != 0) {
      passed = false;
      detail = "BeginAsyncCsvSort accepted a second sort while AsyncCsvSort was active";
    } else if (!G_CsvSortProgress.active || G_CsvSortProgress.token != 12345) {
      passed = false;
      detail = "BeginAsyncCsvSort reset active sort state while rejecting concurrent sort";
    }
    // The made-up state has to go before the next case, which uses the same global progress
    // record.
    ResetAsyncCsvSort(0);
    DestroyEditorSession(s);
  }
  r.Case("csv_sort_reject_concurrent_request", passed, detail);
}

void FinalizeCase(Report& r) {
  EditorSession* s = Session(u"id,name\n2,b\n1,a\n3,c");
  std::string detail;
  bool passed = s != nullptr;
  if (s) {
    const int64_t n = std::max<int64_t>(1, GetSessionLineCount(s));
    std::vector<CsvSortItem> items(static_cast<size_t>(n));
    std::vector<int64_t> order(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      items[size_t(i)].docRow = FilterViewRowToDocLine(s, i);
      order[size_t(i)] = i;
      // Row 0 is the header; it keeps its place in the order but gets no key.
      if (i < 1) continue;
      const std::u16string line = GetSessionLine(s, items[size_t(i)].docRow);
      int64_t start = 1, length = 0, quoted = 0;
      CsvLocateField(line, u",", 0, &start, &length, &quoted);
      items[size_t(i)].textKey = CsvFieldText(line, start, length, quoted);
      double value = 0;
      if (CsvParseNumber(items[size_t(i)].textKey, &value)) items[size_t(i)].numKey = value;
    }
    CsvSortContext ctx = Context(items, order, 991);
    // The range starts at 1 to keep the header on top. Ids 2, 1 and 3 in rows 1, 2 and 3 give the
    // order 0, 2, 1, 3.
    if (!CsvSortNumericMappedRadixWithData(&ctx, 1, n - 1, 1)) {
      passed = false;
      detail = "projection sort returned false";
    } else {
      // Hand the order to a finished job, as the worker's done event does.
      ResetAsyncCsvSort(0);
      CsvSortProgress& job = G_CsvSortProgress;
      job.active = 1;
      job.stamp = StampSessionRequest(s);
      job.token = BeginBackgroundOp(kOpCsvSort);
      job.sortColumn = 0;
      job.ascending = 1;
      job.numericResult = 1;
      job.totalRows = job.lineCount = n;
      // Both maps start as -1, meaning no row. The loop then fills them as inverses of each other:
      // view row 1 shows document row 2, so viewToDoc[1] is 2 and docToView[2] is 1.
      job.viewToDoc.assign(size_t(n), -1);
      job.docToView.assign(size_t(n), -1);
      for (int64_t p = 0; p < n; ++p) {
        const int64_t d = items[size_t(order[size_t(p)])].docRow;
        job.viewToDoc[size_t(p)] = int32_t(d);
        if (d >= 0 && d < n) job.docToView[size_t(d)] = int32_t(p);
      }
      // The finish and the publishing belong together in this order; the projection is checked
      // only after both.
      FinishAsyncCsvSort(s);
      PublishStagedSessionResults(s);
      std::string actual;
      bool same = true;
      const int64_t expected[] = {0, 2, 1, 3};
      for (int64_t v = 0; v < 4; ++v) {
        const int64_t d = Tabular::CsvViewRowToDocRow(s, v);
        actual += (v ? "," : "") + std::to_string(d);
        same = same && d == expected[v];
      }
      if (!Tabular::IsCsvSortProjectionActive(s)) {
        passed = false;
        detail = "sort projection not active after finalize/flush";
      } else if (!same) {
        passed = false;
        detail = "mapped order mismatch expected=[0,2,1,3] actual=[" + actual + "]";
      }
      if (passed) {
        // The wrap mode is global, so it is put back whatever the check gives. With wrapping on,
        // the grid must still count its four rows and not wrapped lines.
        const int64_t savedWrap = G_WordWrapMode;
        G_WordWrapMode = 2;
        if (GetDisplayLineCount(s, 0) != n) {
          passed = false;
          detail = "CSV grid display row count followed word-wrap instead of projection";
        }
        G_WordWrapMode = savedWrap;
      }
    }
    ResetAsyncCsvSort(0);
    DestroyEditorSession(s);
  }
  r.Case("csv_sort_projection_finalize_flush", passed, detail);
}

}  // namespace

// The cases run in sequence because the last two share the global sort progress, which each resets
// before and after use. A failing case does not stop the others: its detail goes into a block
// after the status line. A null detail is allowed, and the answer is then the only result.
int64_t RunCsvSortTests(std::string* detail) {
  Report r;
  TieBreakCases(r);
  RadixRangeCase(r);
  CancelCase(r);
  ConcurrentCase(r);
  FinalizeCase(r);
  r.text += r.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (!r.failures.empty()) r.text += "details:\r\n" + r.failures;
  if (detail) *detail = r.text;
  return r.allPassed;
}
