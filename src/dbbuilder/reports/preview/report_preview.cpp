// The preview's state and its print-option check: see report_preview.h.
#include "dbbuilder/reports/preview/report_preview.h"

#include <algorithm>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/layout/report_pagination.h"

namespace Dbb {

namespace {

// Holds the state behind the report preview: a private copy of the definition, a table source and
// the pages made from them. RebuildPreviewPages is the centre; it paginates again and adjusts the
// page count and current page, and PreviewCountArrived calls it when the source's row count has
// come in. CheckPrintOptions only reads that state and judges the raw texts of the print fields
// against it. NewReportPreview and FreeReportPreview frame the life of a preview, and the source
// stays the caller's throughout.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trim(std::u16string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

// The leading integer of a field's text ("12abc" is 12, "x" is 0), held within +-10^12 so that
// no product of two of them overflows.
int64_t IntegerOf(std::u16string_view text) {
  text = Trim(text);
  size_t i = 0;
  bool negative = false;
  // One sign is accepted and stepped over; "-5" is -5, while "--5" stops at the second sign and
  // gives 0.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), 1000000000000LL);
  return negative ? -value : value;
}

std::u16string N(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

}  // namespace

int64_t MaxInt(int64_t a, int64_t b) { return a > b ? a : b; }

// NaN fails both comparisons and comes back unchanged.
double ClampDouble(double value, double low, double high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// The caller frees the result with FreeReportPreview and must keep the source alive for as long as
// the preview uses it.
ReportPreview* NewReportPreview(const ReportDefinition* definition, DbbTableSource* source) {
  auto* preview = new ReportPreview;
  if (definition) {
    // Writing to JSON and reading back makes a deep copy, so later edits to the caller's
    // definition do not reach the preview.
    ParseReportJson(WriteReportJson(definition), &preview->definition, nullptr);
  } else {
    NewReportDefinition(&preview->definition, u"demo_table", u"Report Preview");
  }
  preview->source = source;
  return preview;
}

// The definition is filled on every road. A missing layout gives the plain report with no
// explanation; *why gets text only when a stored layout exists but cannot be read.
void LoadViewerReport(sqlite3* db, const std::u16string& table, ReportDefinition* definition, std::u16string* why) {
  if (why) why->clear();
  if (!definition) return;
  const std::u16string stored = db ? GetLayoutJson(db, table, u"report") : std::u16string();
  std::u16string error;
  if (!stored.empty() && ParseReportJson(stored, definition, &error)) return;
  NewReportDefinition(definition, table, u"Report Preview");
  if (!stored.empty() && why)
    *why = u"The stored report of table '" + table + u"' cannot be shown:\n" + error +
           u"\n\nThe Report Viewer shows a plain report of its records instead.";
}

// The source is left alone; the preview only borrowed it.
void FreeReportPreview(ReportPreview* preview) {
  if (!preview) return;
  ResetReportDefinition(&preview->definition);
  ClearReportPages(&preview->pages);
  ClearReportAggState(&preview->state);
  delete preview;
}

void RebuildPreviewPages(ReportPreview* preview, std::u16string_view extraSortColumn, int64_t extraSortDirection) {
  if (!preview) return;
  const ReportDefinition& d = preview->definition;
  DbbTableSource* source = preview->source;
  // While the count is running, the provisional number is used and held at 0 or more. The row
  // number matters for label sheets only; the other branches do not take it.
  const int64_t rows = DbbTableSource_IsCounting(source)
                           ? std::max<int64_t>(DbbTableSource_ProvisionalRowCount(source), 0)
                           : DbbTableSource_RowCount(source);
  // The old pages and aggregates are cleared first, so nothing of the last run mixes with the new
  // one.
  ClearReportPages(&preview->pages);
  ClearReportAggState(&preview->state);
  // The label grid wins over the source, and the extra sort is not applied to label sheets.
  if (d.label_grid.enabled) {
    PaginateLabelSheet(&d, rows, nullptr, nullptr, &preview->pages, d.label_grid.start_cell_index);
  } else if (preview->source) {
    PaginateReportFromSource(&d, preview->source, &preview->pages, &preview->state, extraSortColumn,
                             extraSortDirection, 1);
  } else {
    PaginateReport(&d, 0, nullptr, nullptr, &preview->pages, &preview->state);
  }
  // The preview shows at least one page even when pagination made none, so this can be 1 while
  // pages.page_count is 0.
  preview->page_count = MaxInt(preview->pages.page_count, 1);
  // Keeps the reader's place where it still exists: page 7 of a report that now has 3 becomes page
  // 3.
  preview->current_page = std::clamp<int64_t>(preview->current_page, 1, preview->page_count);
  // Called last, so the listener finds the page count and current page already settled.
  if (preview->pages_rebuilt) preview->pages_rebuilt(preview);
}

bool PreviewRowsCounting(const ReportPreview* preview) {
  return preview && DbbTableSource_IsCounting(preview->source);
}

// Returns true only when the pages were rebuilt, so a caller can poll it and redraw on true.
bool PreviewCountArrived(ReportPreview* preview) {
  if (!preview || !DbbTableSource_CountArrived(preview->source)) return false;
  RebuildPreviewPages(preview, u"", 1);
  return true;
}

// Code 1 is ready, 2 asks for confirmation, 3 is an empty range, 4 a bad label start and 5 no
// pages. The first problem found is the one reported, so a bad label start hides a bad range.
PrintOptionsCheck CheckPrintOptions(const ReportPreview* preview, std::u16string_view fromText,
                                    std::u16string_view toText, std::u16string_view copiesText,
                                    std::u16string_view startText) {
  PrintOptionsCheck r;
  if (!preview || preview->page_count < 1) {
    r.code = 5;
    r.message = u"Document has no pages to print.";
    return r;
  }
  const int64_t count = preview->page_count;
  r.from_page = Trim(fromText).empty() ? 1 : IntegerOf(fromText);
  // 0 stands for the last page, so an empty field, "0" and text without a leading number all print
  // to the end.
  r.to_page = Trim(toText).empty() ? 0 : IntegerOf(toText);
  // Copies are corrected instead of refused: "0" becomes 1 and "5000" becomes 999.
  r.copies = std::clamp<int64_t>(Trim(copiesText).empty() ? 1 : IntegerOf(copiesText), 1, 999);
  const ReportLabelGrid& grid = preview->definition.label_grid;
  if (grid.enabled) {
    const int64_t capacity = MaxInt(LabelGridCapacity(grid), 1);
    const int64_t start = Trim(startText).empty() ? 1 : IntegerOf(startText);
    if (start < 1) {
      r.code = 4;
      r.message = u"Start label position must be at least 1.";
      return r;
    }
    if (start > capacity) {
      r.code = 4;
      r.message = u"Start label position (" + N(start) + u") exceeds sheet capacity (" + N(capacity) +
                  u" labels per sheet).";
      return r;
    }
    // The field counts from 1 and the index from 0: on a sheet of 30 labels, 30 becomes 29 and 31
    // has been refused above.
    r.start_index = start - 1;
  }
  const int64_t first = MaxInt(r.from_page, 1);
  // The limits are applied to local values, while r keeps the numbers as typed. With 12 pages,
  // from -3 to 99 prints 1 to 12.
  const int64_t last = r.to_page == 0 || r.to_page > count ? count : r.to_page;
  if (first > count) {
    r.code = 3;
    r.message = u"From page (" + N(first) + u") exceeds document length (" + N(count) +
                u" pages). The requested range is empty.";
    return r;
  }
  // Compared only when a last page was really given, since 0 means the end of the document.
  if (r.to_page >= 1 && r.from_page > r.to_page) {
    r.code = 3;
    r.message = u"From page (" + N(r.from_page) + u") is greater than To page (" + N(r.to_page) +
                u"). The requested page range is empty.";
    return r;
  }
  r.pages = last - first + 1;
  // Reached by a negative To page: from 1 to -2 gives -2 pages, which is reported as an empty
  // range with 0 pages.
  if (r.pages < 1) {
    r.pages = 0;
    r.code = 3;
    r.message = u"The requested page range is empty.";
    return r;
  }
  r.sheets = r.pages * r.copies;
  // The threshold itself still counts as ready; one sheet more asks for confirmation.
  if (r.sheets <= kPrintConfirmSheets) {
    r.code = 1;
    r.message = u"Ready to print: " + N(r.pages) + u" pages x " + N(r.copies) + u" copies = " + N(r.sheets) +
                u" sheets.";
  } else {
    r.code = 2;
    r.message = u"Print confirmation: This print job will produce " + N(r.sheets) + u" sheets (" + N(r.pages) +
                u" pages x " + N(r.copies) + u" copies). Threshold is " + N(kPrintConfirmSheets) + u" sheets.";
  }
  return r;
}

}  // namespace Dbb
