// The shared read_csv options and the statement road; see duckdb_csv_read.h.
#include "sql/engine/duckdb_csv_read.h"

bool IsParallelCsvQuotedBreakRefusal(std::string_view engineMessage) {
  return engineMessage.find("parallel scanner does not support null_padding in conjunction with quoted new lines") !=
         std::string_view::npos;
}

std::string WithSingleThreadedCsvReads(std::string_view sql) {
  static constexpr std::string_view kPadding = kDuckDbCsvPaddingOption;
  std::string out;
  out.reserve(sql.size() + 32);
  char quote = 0;  // the quote character of the literal or name the scan is inside, else 0
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
      out += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      continue;
    }
    if (sql.compare(i, kPadding.size(), kPadding) == 0) {
      out.append(kPadding);
      out += ", parallel=false";
      i += kPadding.size() - 1;
      continue;
    }
    out += c;
  }
  return out;
}

duckdb_state DuckDbQueryCsvAware(duckdb_connection connection, const std::string& sql, duckdb_result* result) {
  const DuckDbApi& api = G_DuckDbApi;
  const duckdb_state state = api.duckdb_query(connection, sql.c_str(), result);
  if (state == DuckDBSuccess || !api.duckdb_result_error) return state;
  const char* message = api.duckdb_result_error(result);
  if (!message || !IsParallelCsvQuotedBreakRefusal(message)) return state;
  const std::string serial = WithSingleThreadedCsvReads(sql);
  if (serial == sql) return state;  // no read of the program's to change: the refusal stands
  api.duckdb_destroy_result(result);
  *result = duckdb_result{};
  return api.duckdb_query(connection, serial.c_str(), result);
}
