// The text forms of a profile: the compact JSON document, the Markdown report and the
// sparkline of a numeric column.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "sql/profile/data_profile.h"

namespace {

// Turns a finished profile into JSON or a Markdown report, reads the JSON back, and draws ten
// histogram bins as a line of block characters. The JSON writer and reader share one table of text
// members, while the numeric members are named in each of them and must be kept in step by hand.
// The reader is lenient: a missing or mistyped member keeps its default. In the report, an empty
// text or a lone dash counts as no value, and optional lines are left out on that ground.
bool HasValue(const std::string& text) { return !text.empty() && text != "-"; }
std::string Tick(const std::string& text) { return "`" + text + "`"; }
// Takes a value already in percent, not a fraction; nothing is scaled here.
std::string Pct(double value) { return FormatDouble(value, 1); }

// The string members of a column, by key, for the writer and the reader alike.
struct TextMember {
  const char* key;
  std::string ColumnProfile::*field;
};
// A row here is enough to have a text member both written and read. The keys are part of the saved
// form: after a rename, the reader passes over the old key without an error.
constexpr TextMember kTextMembers[] = {
    {"name", &ColumnProfile::name},     {"type", &ColumnProfile::type},         {"min", &ColumnProfile::min},
    {"max", &ColumnProfile::max},       {"mean", &ColumnProfile::mean},         {"std", &ColumnProfile::std},
    {"q25", &ColumnProfile::q25},       {"median", &ColumnProfile::median},     {"q75", &ColumnProfile::q75},
    {"q95", &ColumnProfile::q95},       {"sparkline", &ColumnProfile::sparkline}, {"topValues", &ColumnProfile::topValues}};

// Leaves out untouched when the key is missing or its value has another type, so callers set the
// defaults first.
template <typename T>
void Read(const nlohmann::json& object, const char* key, T& out) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) out = it->template get<std::string>();
  } else if constexpr (std::is_same_v<T, double>) {
    // Accepts whole numbers too, so a percentage stored as 12 still loads.
    if (it->is_number()) out = it->template get<double>();
  } else {
    // A number with a fraction part, even 5.0, is not taken for an integer member. Booleans become
    // 1 or 0, which is how success, written as true or false, returns to its member.
    if (it->is_number_integer()) out = it->template get<T>();
    else if (it->is_boolean()) out = it->template get<bool>() ? 1 : 0;
  }
}

// Splits the joined text at each comma and space, then sets the value apart from its count at the
// first space and bracket. From "red (12), blue (7)" come item 1 with red in backticks followed by
// (12), and item 2 with blue followed by (7).
void MarkdownTopValues(std::string& md, const std::string& topValues) {
  md += "- **Top Frequent Values:**\r\n";
  size_t from = 0;
  for (int j = 1;; ++j) {
    const size_t comma = topValues.find(", ", from);
    const std::string item = topValues.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!item.empty()) {
      const size_t p = item.find(" (");
      if (p != std::string::npos)
        md += "  " + std::to_string(j) + ". " + Tick(item.substr(0, p)) + " " + item.substr(p + 1) + "\r\n";
      else
        md += "  " + std::to_string(j) + ". " + item + "\r\n";
    }
    // The last item has no separator after it; it has been written by now, so the loop ends here.
    if (comma == std::string::npos) break;
    from = comma + 2;
  }
}

}  // namespace

// Scales the bins to the fullest one and gives each a block from U+2581 (lowest) to U+2588 (full).
// An empty bin still gets the lowest block. The caller must pass ten bins.
std::string DataProfileSparkline(const int64_t bins[10]) {
  int64_t most = 0;
  for (int i = 0; i < 10; ++i) most = std::max(most, bins[i]);
  // With nothing counted there is no scale, and the division below would be by zero; ten spaces
  // keep the width.
  if (most == 0) return std::string(10, ' ');
  std::u16string text;
  for (int i = 0; i < 10; ++i) {
    // The factor stays just under 8 so that the fullest bin lands on level 7, not 8. With a
    // maximum of 8, a bin of 4 gives 3.995, cut to level 3, which is U+2584.
    const int level = static_cast<int>(static_cast<double>(bins[i]) / static_cast<double>(most) * 7.99);
    text += static_cast<char16_t>(0x2581 + std::clamp(level, 0, 7));
  }
  return Utf16ToUtf8(text);
}

std::string DataProfileToJson(const DataProfileResult* result) {
  if (!result) return "{}";
  // The library's default object sorts its keys, so the order of the assignments below does not
  // show in the output.
  nlohmann::json doc = nlohmann::json::object();
  doc["success"] = result->success != 0;
  doc["canceled"] = result->canceled != 0;
  doc["filePath"] = result->filePath;
  doc["totalRows"] = result->totalRows;
  doc["columnCount"] = result->columnCount;
  doc["elapsedMs"] = result->elapsedMs;
  // Present only when there is a message, so a reader must not expect the key.
  if (!result->errorMessage.empty()) doc["errorMessage"] = result->errorMessage;
  nlohmann::json columns = nlohmann::json::array();
  for (const ColumnProfile& c : result->columns) {
    nlohmann::json column = nlohmann::json::object();
    for (const TextMember& m : kTextMembers) column[m.key] = c.*m.field;
    column["totalRows"] = c.totalRows;
    column["nullCount"] = c.nullCount;
    column["nullPct"] = c.nullPct;
    column["distinctHll"] = c.distinctHll;
    column["typeConflictCount"] = c.typeConflictCount;
    column["typeConflictPct"] = c.typeConflictPct;
    columns.push_back(std::move(column));
  }
  doc["columns"] = std::move(columns);
  // Texts from a file need not be valid UTF-8: replace what is not rather than throw.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool DataProfileFromJson(const std::string& json, DataProfileResult& result) {
  // Parsing without exceptions: malformed text gives a discarded value, which is no object, so the
  // call returns false and result keeps what it held.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object()) return false;
  result = DataProfileResult{};
  Read(doc, "success", result.success);
  Read(doc, "filePath", result.filePath);
  Read(doc, "totalRows", result.totalRows);
  Read(doc, "columnCount", result.columnCount);
  Read(doc, "elapsedMs", result.elapsedMs);
  const auto columns = doc.find("columns");
  // A document without a column list still counts as read, with the columns empty.
  if (columns == doc.end() || !columns->is_array()) return true;
  for (const nlohmann::json& object : *columns) {
    // Entries that are not objects are skipped, while columnCount comes from the document and is
    // not adjusted to the entries kept.
    if (!object.is_object()) continue;
    ColumnProfile c;
    for (const TextMember& m : kTextMembers) Read(object, m.key, c.*m.field);
    Read(object, "totalRows", c.totalRows);
    Read(object, "nullCount", c.nullCount);
    Read(object, "nullPct", c.nullPct);
    Read(object, "distinctHll", c.distinctHll);
    Read(object, "typeConflictCount", c.typeConflictCount);
    Read(object, "typeConflictPct", c.typeConflictPct);
    result.columns.push_back(std::move(c));
  }
  return true;
}

std::string DataProfileToMarkdown(const DataProfileResult* result) {
  if (!result) return "";
  const DataProfileResult& r = *result;
  std::string md = "# Quorvex Data Profile Report\r\n\r\n## Overview\r\n\r\n| Metric | Value |\r\n| :--- | :--- |\r\n";
  md += "| **File Path** | " + Tick(r.filePath) + " |\r\n";
  md += "| **Total Rows** | " + FormatInt(r.totalRows) + " |\r\n";
  md += "| **Columns** | " + FormatInt(r.columnCount) + " |\r\n";
  md += "| **Analysis Duration** | " + FormatDouble(static_cast<double>(r.elapsedMs) / 1000.0, 2) + " s |\r\n\r\n";
  md += "## Columns Overview\r\n\r\n| # | Column | Type | Nulls (%) | Distinct (HLL) | Quality Alerts |\r\n"
        "| :-: | :--- | :--- | ---: | ---: | :--- |\r\n";
  int i = 0;
  for (const ColumnProfile& c : r.columns) {
    const std::string alert = c.typeConflictCount > 0 ? ":warning: **" + FormatInt(c.typeConflictCount) +
                                                            " conflicts (" + Pct(c.typeConflictPct) + "%)**"
                                                      : "-";
    md += "| " + std::to_string(++i) + " | **" + c.name + "** | " + Tick(c.type) + " | " + FormatInt(c.nullCount) +
          " (" + Pct(c.nullPct) + "%) | " + FormatInt(c.distinctHll) + " | " + alert + " |\r\n";
  }
  md += "\r\n## Column Details & Distributions\r\n\r\n";
  // Numbering starts again, so a column has the same number here as in the table above.
  i = 0;
  for (const ColumnProfile& c : r.columns) {
    md += "### " + std::to_string(++i) + ". " + Tick(c.name) + " (" + c.type + ")\r\n\r\n";
    md += "- **Quality:** " + FormatInt(c.nullCount) + " nulls (" + Pct(c.nullPct) + "%), ~" +
          FormatInt(c.distinctHll) + " distinct values\r\n";
    // Compares with the dash alone, unlike HasValue, so an empty minimum or maximum is still
    // printed.
    if (c.min != "-" && c.max != "-") md += "- **Range:** Min: " + Tick(c.min) + " | Max: " + Tick(c.max) + "\r\n";
    // One known figure is enough for the line; the others then appear as they are stored, a dash
    // included. The deviation is added only when it has a value.
    if (c.median != "-" || c.q95 != "-" || c.mean != "-") {
      md += "- **Quantiles:** Median (q50): " + Tick(c.median) + " | q95: " + Tick(c.q95) + " | Mean: " + Tick(c.mean);
      if (HasValue(c.std)) md += " | Std: " + Tick(c.std);
      md += "\r\n";
    }
    if (c.typeConflictCount > 0)
      md += "- **Type Conflicts:** :warning: **" + FormatInt(c.typeConflictCount) + "** non-conforming rows (" +
            Pct(c.typeConflictPct) + "%)\r\n";
    // The ten spaces of a histogram without counts pass as a value, so such a column still gets
    // this line.
    if (HasValue(c.sparkline)) md += "- **Distribution (10-bin):** `[" + c.sparkline + "]`\r\n";
    if (HasValue(c.topValues)) MarkdownTopValues(md, c.topValues);
    md += "\r\n";
  }
  return md;
}
