// The score that picks a delimiter from sample lines: per candidate ("," ";" "|" TAB, in that
// order) the lines that contain it x 1,000,000 plus its occurrences; the best strictly greater
// score wins, so ties keep the earlier candidate and no candidate at all gives ",".
#pragma once

#include <cstdint>
#include <string_view>

struct CsvDelimiterScore {
  int64_t lines[4] = {0, 0, 0, 0};
  int64_t total[4] = {0, 0, 0, 0};
};

inline constexpr char16_t kCsvDelimiterCandidates[4] = {u',', u';', u'|', u'\t'};

void AddCsvDelimiterSample(CsvDelimiterScore& score, std::u16string_view line);
// The index of the winning candidate (0 when nothing occurs).
int CsvDelimiterWinner(const CsvDelimiterScore& score);
