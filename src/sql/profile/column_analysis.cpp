// Completing a column's profile from what its analysis found.
#include "sql/profile/column_analysis.h"

#include <algorithm>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "sql/profile/profile_answer.h"

// Collects the answers of the one-column statements into a ColumnAnalysis, from which
// ApplyAnalysis then completes the ColumnProfile. ApplyAnalysis also serves ProfileByPasses, which
// fills the analysis itself. Neither reader here sets ran, and without it ApplyAnalysis changes
// nothing. A cell that cannot be read leaves the default in place.
void AnalyseNumeric(ProfileAnswer& answer, ColumnAnalysis& analysis) {
  std::string cell, count;
  const int64_t rows = answer.Rows();
  if (rows > 0 && answer.Cell(0, 0, cell)) analysis.q95 = cell;
  for (int64_t row = 0; row < rows; ++row) {
    if (!answer.Cell(1, row, cell) || !answer.Cell(2, row, count)) continue;
    const int64_t bin = LeadingInt(cell);
    // The bin indexes a ten-element array, so the range test prevents a write outside it; bins
    // without a row stay 0.
    if (bin >= 0 && bin <= 9) analysis.bins[bin] = LeadingInt(count);
  }
}

// The three counts come from row 0 and are taken together or not at all, while every row may add a
// top value.
void AnalyseText(ProfileAnswer& answer, ColumnAnalysis& analysis) {
  const int64_t rows = answer.Rows();
  std::string a, b, c;
  if (rows > 0 && answer.Cell(0, 0, a) && answer.Cell(1, 0, b) && answer.Cell(2, 0, c)) {
    analysis.counted = true;
    analysis.valid = LeadingInt(a);
    analysis.conflicts = LeadingInt(b);
    analysis.total = LeadingInt(c);
  }
  std::string value, count;
  for (int64_t row = 0; row < rows; ++row)
    if (answer.Cell(3, row, value) && answer.Cell(4, row, count)) analysis.top.emplace_back(value, LeadingInt(count));
}

namespace {

// "value (share%)" for the top values; a value over 20 characters keeps 18 and "..".
std::string TopValuesText(const ColumnAnalysis& analysis, int64_t totalRows) {
  std::string items;
  for (const auto& [value, count] : analysis.top) {
    std::u16string text = Utf8ToUtf16(value);
    if (text.size() > 20) {
      size_t cut = 18;
      // A low surrogate at index 18 has its high half at 17, so 17 units are kept.
      if (IsLowSurrogate(text[cut])) --cut;  // never split a character
      text.resize(cut);
      text.append(2, u'.');
    }
    const double share = totalRows ? static_cast<double>(count) * 100.0 / static_cast<double>(totalRows) : 0.0;
    if (!items.empty()) items += ", ";
    items += Utf16ToUtf8(text) + " (" + FormatDouble(share, 1) + "%)";
  }
  return items.empty() ? "-" : items;
}

}  // namespace

void ApplyAnalysis(const ColumnAnalysis& analysis, bool numeric, int64_t totalRows, ColumnProfile& column) {
  if (!analysis.ran) return;
  if (numeric) {
    column.q95 = analysis.q95;
    column.sparkline = DataProfileSparkline(analysis.bins);
    return;
  }
  if (analysis.counted) {
    const double valid = static_cast<double>(analysis.valid);
    const double total = static_cast<double>(analysis.total);
    // A text column mostly of numbers: the values that are not numbers are conflicts.
    if (total > 0 && valid > 0 && analysis.conflicts > 0 && valid * 100.0 / total >= 50.0) {
      // With valid 60, conflicts 20 and total 100, the share is 20%; with valid 40 both fields
      // stay 0.
      column.typeConflictCount = analysis.conflicts;
      column.typeConflictPct = static_cast<double>(analysis.conflicts) * 100.0 / total;
    }
  }
  column.topValues = TopValuesText(analysis, totalRows);
}

// Needs totalRows and nullCount set first: 100 rows with 30 nulls cut an estimate of 75 to 70.
void CapDistinctEstimate(ColumnProfile& column) {
  if (column.totalRows > 0)
    column.distinctHll = std::min(column.distinctHll, std::max<int64_t>(0, column.totalRows - column.nullCount));
}
