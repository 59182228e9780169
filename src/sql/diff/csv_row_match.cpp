// Keyed row matching; see csv_row_match.h.
#include "sql/diff/csv_row_match.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_join_lines.h"
#include "tabular/join/csv_numeric_text.h"
#include "tabular/join/csv_side_key.h"

namespace {

bool HasColumn(const CsvTableInfo* table, std::u16string_view name) {
  return std::find(table->columns.begin(), table->columns.end(), name) != table->columns.end();
}

// The key field of every line of one side, as views: into the line when the field is plain, into
// a kept copy when it had to be unquoted. Both sides are keyed once, with no string per row.
struct SideKeys {
  std::vector<std::string_view> keys;
  std::vector<uint64_t> hashes;
  std::deque<std::string> unquoted;  // a deque: views into it stay valid as it grows
  CsvNumericColumnTally numeric;     // the key column's type, told in the same pass

  SideKeys(const CsvJoinLines& rows, std::u16string_view delimiter, int64_t column, bool trim) {
    keys.reserve(rows.size());
    hashes.reserve(rows.size());
    const std::hash<std::string_view> hash;
    const CsvSideKeyReader reader(delimiter, column, trim);
    std::string owned;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string_view line = rows[i];
      std::string_view key = reader.Key(line, owned);
      if (!key.empty() && (key.data() < line.data() || key.data() >= line.data() + line.size())) {
        unquoted.emplace_back(key);
        key = unquoted.back();
      }
      keys.push_back(key);
      hashes.push_back(hash(key));
      if (numeric.allNumeric) numeric.Add(key);
    }
  }
};

// The right rows by key, open addressing: a slot holds its key's hash, the next right row to hand
// out for the key (-1 once all are taken) and a row that shows the key; rows of one key chain in
// order. Slots are fetched ahead of use, as a million keys land all over the table.
class KeyTable {
 public:
  static constexpr size_t kAhead = 16;

  explicit KeyTable(const SideKeys& right) : right_(right), next_(right.keys.size(), -1) {
    size_t capacity = 16;
    while (capacity < right.keys.size() * 2) capacity <<= 1;
    mask_ = capacity - 1;
    slots_.assign(capacity, Slot{});
    for (size_t j = right.keys.size(); j-- > 0;) {  // backwards, so each chain runs in file order
      if (j >= kAhead) Prefetch(right.hashes[j - kAhead]);
      Slot& slot = Find(right.keys[j], right.hashes[j]);
      if (slot.shown < 0) {
        slot.shown = int64_t(j);
        slot.hash = right.hashes[j];
      }
      next_[j] = slot.cursor;
      slot.cursor = int64_t(j);
    }
  }
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[size_t(hash) & mask_]); }
  // The next right row with this key, or -1.
  int64_t Take(std::string_view key, uint64_t hash) {
    Slot& slot = Find(key, hash);
    const int64_t row = slot.cursor;
    if (row >= 0) slot.cursor = next_[size_t(row)];
    return row;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    int64_t shown = -1;
    int64_t cursor = -1;
  };
  Slot& Find(std::string_view key, uint64_t hash) {
    for (size_t i = size_t(hash) & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.shown < 0) return slot;
      if (slot.hash == hash && right_.keys[size_t(slot.shown)] == key) return slot;
    }
  }
  const SideKeys& right_;
  std::vector<int64_t> next_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace

int MatchRows(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
              std::u16string_view rightKey, const CsvMatchOptions* options, CsvMatchResult* result,
              const CsvMatchCancel& cancel) {
  if (!result) return 0;
  auto fail = [&] {
    *result = CsvMatchResult{};
    result->ErrorCode = CsvMatchErr_NoInput;
    return 0;
  };
  if (!left || !right) return fail();
  CsvJoinLines leftRows, rightRows;
  if (CsvJoin_LoadRows(left->path, leftRows, 0) < 0 || CsvJoin_LoadRows(right->path, rightRows, 0) < 0) return fail();
  return MatchRowsByKey(left, leftKey, right, rightKey, leftRows, rightRows, options, result, cancel);
}

int MatchRowsByKey(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
                   std::u16string_view rightKey, const CsvJoinLines& leftRows, const CsvJoinLines& rightRows,
                   const CsvMatchOptions* options, CsvMatchResult* result, const CsvMatchCancel& cancel) {
  if (!result) return 0;
  *result = CsvMatchResult{};
  const bool trim = options ? options->TrimKeys != 0 : true;
  if (!left || !right) {
    result->ErrorCode = CsvMatchErr_NoInput;
    return 0;
  }
  const int64_t leftColumn = FindCsvColumnIndex(left, leftKey);
  const int64_t rightColumn = FindCsvColumnIndex(right, rightKey);
  if (leftColumn < 0 || rightColumn < 0) {
    result->ErrorCode = CsvMatchErr_BadKeyColumn;
    return 0;
  }
  if (CsvSchemaDiffers(left, right)) {
    result->SchemaDifference = 1;
    result->WarningCode = CsvMatchWarn_SchemaDifference;
    CsvDiffSchemaColumns(left, right, &result->LeftOnlyColumns, &result->RightOnlyColumns);
  }

  const std::u16string_view leftDelimiter = CsvTableDelimiter(left), rightDelimiter = CsvTableDelimiter(right);
  // The left side is keyed on a helper thread while this one keys the right side and builds the
  // table (on this thread alone when no thread can be made).
  std::optional<SideKeys> leftKeys;
  bool leftNumeric = false;
  std::exception_ptr leftFailure;
  auto keyLeft = [&] {
    try {
      leftKeys.emplace(leftRows, leftDelimiter, leftColumn, trim);
      leftNumeric = leftKeys->numeric.Numeric();
    } catch (...) {
      leftFailure = std::current_exception();
    }
  };
  std::thread helper;
  try {
    helper = std::thread(keyLeft);
  } catch (const std::system_error&) {
  }
  const SideKeys rightKeys(rightRows, rightDelimiter, rightColumn, trim);
  KeyTable table(rightKeys);
  const bool rightNumeric = rightKeys.numeric.Numeric();
  if (helper.joinable()) helper.join();
  else keyLeft();
  if (leftFailure) std::rethrow_exception(leftFailure);
  if (leftNumeric != rightNumeric) result->WarningCode = CsvMatchWarn_KeyTypeMismatch;

  std::vector<char> matched(rightRows.size(), 0);
  result->Pairs.reserve(leftRows.size());
  for (size_t i = 0; i < leftRows.size(); ++i) {
    if (cancel && cancel(int64_t(i))) return 0;
    if (i + KeyTable::kAhead < leftRows.size()) table.Prefetch(leftKeys->hashes[i + KeyTable::kAhead]);
    CsvMatchPair pair{int64_t(i), table.Take(leftKeys->keys[i], leftKeys->hashes[i])};
    if (pair.RightRow >= 0) matched[size_t(pair.RightRow)] = 1;
    result->Pairs.push_back(pair);
  }
  for (size_t j = 0; j < rightRows.size(); ++j) {
    if (!matched[j]) result->Pairs.push_back(CsvMatchPair{-1, int64_t(j)});
  }
  result->Ok = 1;
  return 1;
}

void CsvDiffSchemaColumns(const CsvTableInfo* left, const CsvTableInfo* right, std::vector<std::u16string>* leftOnly,
                          std::vector<std::u16string>* rightOnly) {
  if (leftOnly) leftOnly->clear();
  if (rightOnly) rightOnly->clear();
  if (!left || !right) return;
  for (const std::u16string& name : left->columns) {
    if (leftOnly && !HasColumn(right, name)) leftOnly->push_back(name);
  }
  for (const std::u16string& name : right->columns) {
    if (rightOnly && !HasColumn(left, name)) rightOnly->push_back(name);
  }
}

int CsvSchemaDiffers(const CsvTableInfo* left, const CsvTableInfo* right) {
  if (!left || !right || left->columns.size() != right->columns.size()) return 1;
  for (const std::u16string& name : left->columns) {
    if (!HasColumn(right, name)) return 1;
  }
  return 0;
}
