/*
 * Fills a table's description from its header and a few preview lines, without reading the whole
 * file. An open tab supplies its own delimiter and exact line count; a file has its delimiter
 * detected from the lines read and its row count estimated from their average length.
 */
#include "tabular/join/csv_table_peek.h"

#include <vector>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_table_info.h"
#include "tabular/grid/csv_table_format.h"
#include "tabular/join/csv_join_lines.h"

namespace {

// A header or preview line longer than this is cut: a file without line breaks costs no more.
constexpr int64_t kPeekLineUnits = int64_t(1) << 20;

int64_t Utf8Length(std::u16string_view text) {
  int64_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) n += 4, ++i;
    else n += 3;
  }
  return n;
}

}  // namespace

int CsvPeekFile(const std::string& given, CsvTableInfo* info, int64_t maxPreview) {
  if (!info) return 0;
  const std::string path = given;  // the caller may hand in the record's own path
  *info = CsvTableInfo{};
  info->path = path;
  info->delimiter = u",";
  if (maxPreview < 0) maxPreview = 0;
  std::u16string header;
  std::vector<std::u16string> kept;
  std::u16string delimiter;
  if (EditorSession* session = Document_Core::FindSessionByPath(path)) {
    info->fromOpenTab = 1;
    delimiter = GetSessionDelimiter(session);
    header = GetSessionLine(session, 0);
    int64_t n = GetSessionLineCount(session);
    // A tab without lines still counts as a header, so the row count never drops below 0.
    if (n < 1) n = 1;
    for (int64_t i = 1; i < n && int64_t(kept.size()) < maxPreview; ++i) kept.push_back(GetSessionLine(session, i));
    info->estimatedRowCount = n - 1;
  } else {
    CsvTextLineReader reader;
    // On failure the record keeps the path and the comma set above.
    if (!reader.Open(path)) return 0;
    const int64_t size = reader.FileSize();
    std::u16string_view line;
    int64_t bytes = 0;
    if (size > 0 && reader.Next(line, kPeekLineUnits)) header.assign(line);
    // The 2 allows for a CR LF after each line.
    bytes = Utf8Length(header) + 2;
    while (int64_t(kept.size()) < maxPreview && reader.Next(line, kPeekLineUnits)) {
      kept.emplace_back(line);
      bytes += Utf8Length(line) + 2;
    }
    std::vector<std::u16string> sample;
    sample.reserve(kept.size() + 1);
    sample.push_back(header);
    sample.insert(sample.end(), kept.begin(), kept.end());
    delimiter = CsvDetectDelimiterInLines(sample);
    double average = double(bytes) / double(kept.size() + 1);
    if (average < 1.0) average = 1.0;
    // The header is taken off again. With 1000 bytes and three lines read that total 30, the
    // average is 10 and the estimate 99 rows; an empty file comes to -1 and is raised to 0 below.
    const int64_t rows = int64_t(double(size) / average) - 1;
    info->estimatedRowCount = rows > 0 ? rows : 0;
  }
  info->delimiter = delimiter;
  // The columns are split only now, as the file road knows its delimiter only after sampling.
  CsvSplitLine(header, delimiter, info->columns);
  info->columnCount = int64_t(info->columns.size());
  info->previewLines = std::move(kept);
  info->previewLineCount = int64_t(info->previewLines.size());
  return 1;
}
