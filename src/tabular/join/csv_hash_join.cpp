#include "tabular/join/csv_hash_join.h"

#include <deque>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "tabular/csv_fields.h"
#include "tabular/join/csv_numeric_text.h"

namespace {

std::u16string_view TrimSpaces(std::u16string_view t) {
  while (!t.empty() && t.front() == u' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == u' ') t.remove_suffix(1);
  return t;
}

// The key of a line: a view into the line, or into `owned` when unquoting changed the text.
std::u16string_view KeyOf(std::u16string_view line, std::u16string_view delimiter, int64_t column,
                          std::u16string& owned) {
  int64_t start = 1, length = 0, quoted = 0;
  if (!CsvLocateField(line, delimiter, column, &start, &length, &quoted) || length <= 0) return {};
  std::u16string_view field = line.substr(size_t(start - 1), size_t(length));
  if (quoted) {
    field = field.substr(1, field.size() - 2);
    if (field.find(u'"') != std::u16string_view::npos) {
      owned = CsvFieldText(line, start, length, quoted);
      field = owned;
    }
  }
  return TrimSpaces(field);
}

// One side of a row onto `out`: a line already in the output's form (same delimiter, the exact
// number of fields, nothing to quote) is copied whole; any other is split and re-quoted.
void AppendSide(std::u16string& out, std::u16string_view line, char16_t sideDelimiter, int64_t columns,
                char16_t outDelimiter, std::vector<std::u16string>& fields) {
  if (columns <= 0) return;
  if (sideDelimiter == outDelimiter) {
    int64_t separators = 0;
    bool plain = true;
    for (const char16_t c : line) {
      if (c == sideDelimiter) ++separators;
      else if (c == u'"' || c == u'\r' || c == u'\n') {
        plain = false;
        break;
      }
    }
    if (plain && separators == columns - 1) {
      out.append(line);
      return;
    }
  }
  const std::u16string_view delimiter(&sideDelimiter, 1);
  const int64_t count = CsvSplitLine(line, delimiter, fields);
  for (int64_t j = 0; j < columns; ++j) {
    if (j > 0) out.push_back(outDelimiter);
    if (j < count) AppendCsvQuotedField(out, fields[size_t(j)], outDelimiter);
  }
}

void AppendEmptySide(std::u16string& out, int64_t columns, char16_t outDelimiter) {
  for (int64_t j = 1; j < columns; ++j) out.push_back(outDelimiter);
}

struct Bucket {
  int32_t head = -1, tail = -1;
  int64_t size = 0;
};

struct KeyHash {
  size_t operator()(std::u16string_view key) const noexcept {
    // FNV-1a over the code units: keys are short, and this beats a general byte hash on them.
    uint64_t h = 1469598103934665603ULL;
    for (const char16_t c : key) h = (h ^ uint64_t(c)) * 1099511628211ULL;
    return size_t(h ^ (h >> 29));
  }
};

// Gathers output rows and moves a full buffer to the chunks.
struct OutputBuffer {
  CsvJoinResult& result;
  std::u16string buffer;
  explicit OutputBuffer(CsvJoinResult& r) : result(r) { buffer.reserve(size_t(kCsvJoinChunkChars) + 4096); }
  void EndRow() {
    if (int64_t(buffer.size()) < kCsvJoinChunkChars) return;
    result.chunks.push_back(std::move(buffer));
    buffer = std::u16string();
    buffer.reserve(size_t(kCsvJoinChunkChars) + 4096);
  }
  void Finish() {
    if (!buffer.empty()) result.chunks.push_back(std::move(buffer));
    buffer = std::u16string();
    if (result.chunks.size() == 1) result.text = result.chunks.front();
  }
};

bool TokenGone(int64_t token) {
  return token > 0 && (!IsBackgroundOpKind(kOpCsvJoin, token) || IsBackgroundOpStale(token));
}

int JoinCore(const CsvTableInfo& L, int64_t leftKey, const CsvJoinLines& leftLines, const CsvTableInfo& R,
             int64_t rightKey, const CsvJoinLines& rightLines, int64_t joinType, CsvJoinResult& result,
             int64_t token, CsvJoinCancelCallback cancel, int64_t maxRows) {
  const std::u16string_view leftDelim = L.delimiter.empty() ? std::u16string_view(u",") : L.delimiter;
  const std::u16string_view rightDelim = R.delimiter.empty() ? std::u16string_view(u",") : R.delimiter;
  const char16_t outChar = CsvDelimiterChar(leftDelim), rightChar = CsvDelimiterChar(rightDelim);
  const int64_t leftCols = L.columnCount, rightCols = R.columnCount;
  result.delimiter.assign(1, outChar);
  result.columnCount = leftCols + rightCols;
  if (leftKey < 0 || leftKey >= leftCols || rightKey < 0 || rightKey >= rightCols) {
    result.errorCode = CsvJoinError_KeyOutOfRange;
    return 0;
  }
  const int64_t m = int64_t(rightLines.size());
  if (m > INT32_MAX - 1) {
    result.errorCode = CsvJoinError_ResultTooLarge;
    return 0;
  }

  // Build: each key's rows chained in ascending order.
  std::deque<std::u16string> ownedKeys;
  std::unordered_map<std::u16string_view, Bucket, KeyHash> buckets;
  buckets.reserve(size_t(m));
  std::vector<int32_t> next(size_t(m), -1);
  std::vector<uint8_t> matched(size_t(m), 0);
  CsvNumericColumnTally rightTally, leftTally;
  std::u16string owned;
  int64_t largest = 0;
  for (int64_t r = 0; r < m; ++r) {
    owned.clear();
    std::u16string_view key = KeyOf(rightLines[size_t(r)], rightDelim, rightKey, owned);
    if (!owned.empty() && key.data() >= owned.data() && key.data() <= owned.data() + owned.size()) {
      const size_t offset = size_t(key.data() - owned.data());
      ownedKeys.push_back(std::move(owned));
      owned = std::u16string();
      key = std::u16string_view(ownedKeys.back()).substr(offset, key.size());
    }
    if (rightTally.allNumeric) rightTally.Add(key);
    Bucket& b = buckets[key];
    if (b.tail < 0) b.head = int32_t(r);
    else next[size_t(b.tail)] = int32_t(r);
    b.tail = int32_t(r);
    if (++b.size > largest) largest = b.size;
  }

  // The worst case, before any row is made.
  const int64_t n = int64_t(leftLines.size());
  const __int128 estimate = __int128(n) * (largest > 0 ? largest : 1) +
                            ((joinType == CsvJoin_Right || joinType == CsvJoin_Full) ? m : 0);
  if (estimate > __int128(maxRows)) {
    result.errorCode = CsvJoinError_ResultTooLarge;
    return 0;
  }

  OutputBuffer out(result);
  out.buffer = CsvJoin_BuildHeader(L, leftKey, R, rightKey, std::u16string_view(&outChar, 1), u"_left", u"_right");
  std::vector<std::u16string> fields;
  int64_t rows = 0;
  auto rowAdded = [&]() {
    out.EndRow();
    return ++rows <= maxRows;
  };
  const bool keepUnmatchedLeft = joinType == CsvJoin_Left || joinType == CsvJoin_Full;
  for (int64_t i = 0; i < n; ++i) {
    if (cancel && cancel(i)) return 0;
    if (TokenGone(token)) return 0;
    const std::u16string_view line = leftLines[size_t(i)];
    owned.clear();
    const std::u16string_view key = KeyOf(line, leftDelim, leftKey, owned);
    if (leftTally.allNumeric) leftTally.Add(key);
    const auto found = buckets.find(key);
    if (found != buckets.end()) {
      for (int32_t r = found->second.head; r >= 0; r = next[size_t(r)]) {
        matched[size_t(r)] = 1;
        out.buffer.push_back(u'\n');
        AppendSide(out.buffer, line, outChar, leftCols, outChar, fields);
        out.buffer.push_back(outChar);
        AppendSide(out.buffer, rightLines[size_t(r)], rightChar, rightCols, outChar, fields);
        if (!rowAdded()) return result.errorCode = CsvJoinError_ResultTooLarge, 0;
      }
    } else if (keepUnmatchedLeft) {
      out.buffer.push_back(u'\n');
      AppendSide(out.buffer, line, outChar, leftCols, outChar, fields);
      out.buffer.push_back(outChar);
      AppendEmptySide(out.buffer, rightCols, outChar);
      if (!rowAdded()) return result.errorCode = CsvJoinError_ResultTooLarge, 0;
    }
  }
  if (joinType == CsvJoin_Right || joinType == CsvJoin_Full) {
    for (int64_t r = 0; r < m; ++r) {
      if (matched[size_t(r)]) continue;
      out.buffer.push_back(u'\n');
      AppendEmptySide(out.buffer, leftCols, outChar);
      out.buffer.push_back(outChar);
      AppendSide(out.buffer, rightLines[size_t(r)], rightChar, rightCols, outChar, fields);
      if (!rowAdded()) return result.errorCode = CsvJoinError_ResultTooLarge, 0;
    }
  }
  if (leftTally.Numeric() != rightTally.Numeric()) result.warning = 1;
  out.Finish();
  result.rowCount = rows;
  result.ok = 1;
  return 1;
}

void ResetResult(CsvJoinResult& result) {
  result.ok = result.warning = result.errorCode = result.rowCount = result.columnCount = 0;
  result.text.clear();
  result.chunks.clear();
}

}  // namespace

int CsvBuildHashJoinFromLines(const CsvTableInfo* leftInfo, int64_t leftKey, const CsvJoinLines& leftLines,
                              const CsvTableInfo* rightInfo, int64_t rightKey, const CsvJoinLines& rightLines,
                              int64_t joinType, CsvJoinResult* result, int64_t token,
                              CsvJoinCancelCallback cancelCallback, int64_t maxRows) {
  if (!result) return 0;
  ResetResult(*result);
  if (!leftInfo || !rightInfo) {
    result->errorCode = CsvJoinError_MissingInput;
    return 0;
  }
  try {
    return JoinCore(*leftInfo, leftKey, leftLines, *rightInfo, rightKey, rightLines, joinType, *result, token,
                    cancelCallback, maxRows);
  } catch (const std::bad_alloc&) {
    // Out of memory is a result too large for this machine: the partial output goes.
    result->ok = 0;
    result->text = std::u16string();
    result->chunks = std::vector<std::u16string>();
    result->errorCode = CsvJoinError_ResultTooLarge;
    return 0;
  }
}

int CsvBuildHashJoin(const CsvTableInfo* leftInfo, int64_t leftKey, const CsvTableInfo* rightInfo, int64_t rightKey,
                     int64_t joinType, CsvJoinResult* result, int64_t token, CsvJoinCancelCallback cancelCallback,
                     int64_t maxRows) {
  if (!result) return 0;
  if (!leftInfo || !rightInfo) {
    ResetResult(*result);
    result->errorCode = CsvJoinError_MissingInput;
    return 0;
  }
  CsvJoinLines left, right;
  try {
    if (CsvJoin_LoadRows(leftInfo->path, left, -1) < 0 || CsvJoin_LoadRows(rightInfo->path, right, -1) < 0) {
      ResetResult(*result);
      result->errorCode = CsvJoinError_MissingInput;
      return 0;
    }
  } catch (const std::bad_alloc&) {
    left.clear();
    right.clear();
    ResetResult(*result);
    result->errorCode = CsvJoinError_ResultTooLarge;
    return 0;
  }
  return CsvBuildHashJoinFromLines(leftInfo, leftKey, left, rightInfo, rightKey, right, joinType, result, token,
                                   cancelCallback, maxRows);
}

std::u16string CsvJoin_BuildHeader(const CsvTableInfo& leftInfo, int64_t leftKey, const CsvTableInfo& rightInfo,
                                   int64_t rightKey, std::u16string_view delimiter, std::u16string_view leftSuffix,
                                   std::u16string_view rightSuffix) {
  const std::unordered_set<std::u16string> leftNames(leftInfo.columns.begin(), leftInfo.columns.end());
  const std::unordered_set<std::u16string> rightNames(rightInfo.columns.begin(), rightInfo.columns.end());
  std::u16string header;
  if (!leftInfo.columns.empty()) {
    for (size_t j = 0; j < leftInfo.columns.size(); ++j) {
      if (j > 0) header.append(delimiter);
      std::u16string name = leftInfo.columns[j];
      if (int64_t(j) != leftKey && rightNames.count(name)) name.append(leftSuffix);
      header.append(CsvQuoteField(name, delimiter));
    }
  } else {
    for (int64_t j = 1; j <= leftInfo.columnCount; ++j) {
      if (j > 1) header.append(delimiter);
      header.append(u"left").append(AsciiToUtf16(std::to_string(j)));
    }
  }
  if (!rightInfo.columns.empty()) {
    for (size_t j = 0; j < rightInfo.columns.size(); ++j) {
      std::u16string name = rightInfo.columns[j];
      if (int64_t(j) != rightKey && leftNames.count(name)) name.append(rightSuffix);
      header.append(delimiter).append(CsvQuoteField(name, delimiter));
    }
  } else {
    for (int64_t j = 1; j <= rightInfo.columnCount; ++j) header.append(delimiter).append(u"right").append(AsciiToUtf16(std::to_string(j)));
  }
  return header;
}

std::u16string CsvJoin_FormatRow(std::u16string_view leftLine, std::u16string_view leftDelimiter,
                                 int64_t leftColumns, std::u16string_view rightLine,
                                 std::u16string_view rightDelimiter, int64_t rightColumns, int64_t hasRight,
                                 std::u16string_view outDelimiter) {
  const char16_t outChar = CsvDelimiterChar(outDelimiter);
  std::vector<std::u16string> fields;
  std::u16string row;
  AppendSide(row, leftLine, CsvDelimiterChar(leftDelimiter), leftColumns, outChar, fields);
  if (rightColumns <= 0) return row;
  row.push_back(outChar);
  if (hasRight == 1) AppendSide(row, rightLine, CsvDelimiterChar(rightDelimiter), rightColumns, outChar, fields);
  else AppendEmptySide(row, rightColumns, outChar);
  return row;
}

std::u16string CsvJoinResultText(const CsvJoinResult& result) {
  if (result.chunks.empty()) return result.text;
  std::u16string all;
  size_t total = 0;
  for (const std::u16string& c : result.chunks) total += c.size();
  all.reserve(total);
  for (const std::u16string& c : result.chunks) all.append(c);
  return all;
}
