// Delimiter scoring; see csv_delimiter_score.h.
#include "tabular/grid/csv_delimiter_score.h"

// Counts each candidate locally first, so one line raises `lines` by at most 1 however often the
// character occurs.
void AddCsvDelimiterSample(CsvDelimiterScore& score, std::u16string_view line) {
  int64_t counts[4] = {0, 0, 0, 0};
  for (const char16_t c : line) {
    for (int i = 0; i < 4; ++i)
      if (c == kCsvDelimiterCandidates[i]) ++counts[i];
  }
  for (int i = 0; i < 4; ++i) {
    if (counts[i]) ++score.lines[i];
    score.total[i] += counts[i];
  }
}

int CsvDelimiterWinner(const CsvDelimiterScore& score) {
  int best = 0;
  int64_t bestScore = -1;
  for (int i = 0; i < 4; ++i) {
    // Three lines with 5 hits score 3,000,005 and beat two lines with 900 hits, 2,000,900.
    const int64_t value = score.lines[i] * 1000000 + score.total[i];
    if (value > bestScore) {
      bestScore = value;
      best = i;
    }
  }
  return best;
}
