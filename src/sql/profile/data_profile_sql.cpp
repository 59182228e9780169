// The statements of a profile run. The path, the delimiter and the column names come from the
// file and the user, so each is quoted as a string literal or an identifier and can never end
// the statement early.

#include "core/text/ascii_text.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_csv_read.h"
#include "sql/profile/data_profile.h"

namespace {

bool EndsWithParquet(const std::string& path) {
  static const std::string kExt = ".PARQUET";
  return path.size() >= kExt.size() && AsciiUpperBytes(path.substr(path.size() - kExt.size())) == kExt;
}

std::string Identifier(const std::string& name) { return Utf16ToUtf8(SqlQuotedIdentifier(Utf8ToUtf16(name))); }

}  // namespace

DataProfileOptions DataProfileDefaultOptions(const std::string& path) {
  DataProfileOptions options;
  options.path = path;
  options.forceParquet = EndsWithParquet(path) ? 1 : 0;
  return options;
}

namespace DataProfileSql {

bool ReadsParquet(const DataProfileOptions& options) { return options.forceParquet != 0 || EndsWithParquet(options.path); }

std::string Source(const DataProfileOptions& options) {
  const std::string literal = SqlSingleQuotedBody(std::string_view(options.path));
  if (ReadsParquet(options)) return "read_parquet('" + literal + "')";
  // Small buffers: the run reads the file where it lies, a statement each.
  std::string sql = "read_csv('" + literal + "', auto_detect=true, " + kDuckDbCsvPaddingOption + ", " +
                    kDuckDbCsvBufferOption + ", header=";
  sql += options.hasHeader ? "1" : "0";
  if (!options.delimiter.empty() && options.delimiter != ",")
    sql += ", delim='" + SqlSingleQuotedBody(std::string_view(options.delimiter)) + "'";
  return sql + ")";
}

std::string SniffQuery(const DataProfileOptions& options) {
  const std::string source = Source(options);
  static const std::string kReader = "read_csv(";
  if (source.rfind(kReader, 0) != 0) return "";
  return "SELECT Delimiter, Quote, Escape, NewLineDelimiter, Comment, SkipRows, HasHeader, DateFormat, TimestampFormat "
         "FROM sniff_csv(" + source.substr(kReader.size()) + ";";
}

std::string CsvSourceWith(const DataProfileOptions& options, const CsvSettings& settings,
                          const std::vector<ColumnProfile>& columns) {
  auto text = [](const std::string& value) { return "'" + SqlSingleQuotedBody(std::string_view(value)) + "'"; };
  std::string named;
  for (const ColumnProfile& column : columns)
    named += (named.empty() ? "" : ", ") + text(column.name) + ": " + text(column.type);
  std::string sql = "read_csv(" + text(options.path) + ", auto_detect=false, delim=" + text(settings.delimiter) +
                    ", quote=" + text(settings.quote) + ", escape=" + text(settings.escape) + ", new_line=" +
                    text(settings.newLine) + ", skip=" + std::to_string(settings.skip) + ", comment=" +
                    text(settings.comment) + ", header=" + (settings.header ? "true" : "false") + ", columns={" + named +
                    "}, " + kDuckDbCsvPaddingOption + ", " + kDuckDbCsvBufferOption;
  if (!settings.dateFormat.empty()) sql += ", dateformat=" + text(settings.dateFormat);
  if (!settings.timestampFormat.empty()) sql += ", timestampformat=" + text(settings.timestampFormat);
  return sql + ")";
}

bool IsNumericType(const std::string& type) {
  const std::string upper = AsciiUpperBytes(type);
  for (const char* word : {"INT", "DOUBLE", "FLOAT", "DECIMAL", "DATE", "TIMESTAMP"})
    if (upper.find(word) != std::string::npos) return true;
  return false;
}

std::string SummaryQuery(const std::string& source) { return "SUMMARIZE SELECT * FROM " + source + ";"; }

std::string ColumnSummaryQuery(const std::string& column, const std::string& source) {
  return "SUMMARIZE SELECT " + Identifier(column) + " FROM " + source + ";";
}

std::string NumericQuery(const std::string& column, const std::string& source) {
  const std::string q = Identifier(column);
  // Materialized: the bounds and the buckets both read it, and the file is parsed once for them.
  return "WITH src AS MATERIALIZED (SELECT " + q + " AS val FROM " + source + " WHERE " + q +
         " IS NOT NULL), bounds AS (SELECT min(val) as min_v, max(val) as max_v, approx_quantile(val, 0.95) as q95_v "
         "FROM src), buckets AS (  SELECT     CASE WHEN max_v = min_v THEN 0          ELSE LEAST(9, CAST(floor(10.0 * "
         "(val - min_v) / NULLIF(max_v - min_v, 0)) AS BIGINT))     END AS bin_idx   FROM src, bounds ) SELECT   "
         "(SELECT cast(q95_v AS VARCHAR) FROM bounds) AS q95_str,   bin_idx,   count(*) as bin_cnt FROM buckets GROUP "
         "BY bin_idx ORDER BY bin_idx;";
}

// One pass over the column: its values are grouped once (a column of few values then tests only
// those few for numbers), and the counts and the three most frequent values come from the groups.
// The answer has the shape of one row per top value (at least one row): numeric values, values
// that are neither numbers nor blank, all values, then the value and its count.
std::string TextQuery(const std::string& column, const std::string& source) {
  return "WITH groups AS MATERIALIZED (SELECT " + Identifier(column) + " AS raw_val, count(*) AS cnt FROM " + source +
         " GROUP BY ALL), conflicts AS (SELECT coalesce(sum(cnt) FILTER (WHERE TRY_CAST(raw_val AS DOUBLE) IS NOT "
         "NULL), 0) AS valid_num_cnt, coalesce(sum(cnt) FILTER (WHERE TRY_CAST(raw_val AS DOUBLE) IS NULL AND raw_val "
         "IS NOT NULL AND trim(raw_val) <> ''), 0) AS conflict_cnt, coalesce(sum(cnt), 0) AS total_cnt FROM groups), "
         "top_vals AS (SELECT raw_val, cnt FROM groups WHERE raw_val IS NOT NULL AND trim(raw_val) <> '' ORDER BY cnt "
         "DESC LIMIT 3) SELECT c.valid_num_cnt, c.conflict_cnt, c.total_cnt, t.raw_val, t.cnt FROM conflicts c LEFT "
         "JOIN top_vals t ON 1=1;";
}

}  // namespace DataProfileSql
