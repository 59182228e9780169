// The cells of one NDJSON line read straight from its UTF-8 bytes, for the in-place filter: the
// line is checked once, as the grid's parser reads it, without building its values, and only
// the cells a condition asks for are turned into text. Each cell is the text the grid shows for
// it (NdjsonGrid_RenderLine): an object's member found by its key path, a line that is no object
// in the first column, nothing for an empty line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datagrids/json/ndjson_grid.h"
#include "sql/filter/inplace_sql_eval.h"

class NdjsonLineCells final : public InPlaceSqlLineReader {
 public:
  explicit NdjsonLineCells(std::shared_ptr<const std::vector<NdjsonColumn>> columns);
  void SetLine(const char* utf8, int64_t length) override;
  void Text(int64_t column, std::u16string& out) override;
  bool Number(int64_t column, double* value, std::u16string& scratch) override;

  // One member of an object: where its key's text and its value lie in the line.
  struct Member {
    int64_t keyBegin = 0, keyEnd = 0;  // inside the quotes
    bool plainKey = true;              // ASCII without escapes: the key is its bytes
    int64_t valueBegin = 0, valueEnd = 0;
  };

 private:
  enum class Shape { Empty, Other, Object };
  void Check();
  // The value of the column's key path: false when the line has none.
  bool Find(int64_t column, int64_t* begin, int64_t* end);

  std::shared_ptr<const std::vector<NdjsonColumn>> columns_;
  std::vector<std::vector<std::string>> partsUtf8_;  // each column's key names as UTF-8
  const char* line_ = nullptr;
  int64_t begin_ = 0, end_ = 0;  // the line without blanks around it
  bool checked_ = false;
  bool plainDecimals_ = false;  // such numbers may be read without their cells' text
  Shape shape_ = Shape::Empty;
  std::vector<Member> members_;  // the root's members in line order
};
