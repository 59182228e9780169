// One answer of the engine to one statement of a profile run, destroyed with the object.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "sql/engine/duckdb_api.h"
#include "sql/engine/duckdb_csv_read.h"
#include "sql/engine/duckdb_memory.h"

class ProfileAnswer {
 public:
  ProfileAnswer() = default;
  ProfileAnswer(const ProfileAnswer&) = delete;
  ProfileAnswer& operator=(const ProfileAnswer&) = delete;
  ~ProfileAnswer() { G_DuckDbApi.duckdb_destroy_result(&result_); }

  // Runs sql, publishing the connection in place (when given) while it runs.
  bool Run(duckdb_connection connection, const std::string& sql, DuckDbConnectionPlace* place) {
    if (place) {
      std::lock_guard<std::mutex> guard(place->lock);
      place->connection = connection;
    }
    ok_ = DuckDbQueryCsvAware(connection, sql, &result_) == DuckDBSuccess;
    if (place) {
      std::lock_guard<std::mutex> guard(place->lock);
      place->connection = nullptr;
    }
    return ok_;
  }
  std::string Error() {
    const char* text = G_DuckDbApi.duckdb_result_error ? G_DuckDbApi.duckdb_result_error(&result_) : nullptr;
    return text ? text : "";
  }
  int64_t Rows() { return ok_ ? static_cast<int64_t>(G_DuckDbApi.duckdb_row_count(&result_)) : 0; }
  // The cell as text; false for NULL.
  bool Cell(int64_t column, int64_t row, std::string& out) {
    char* text = G_DuckDbApi.duckdb_value_varchar(&result_, static_cast<idx_t>(column), static_cast<idx_t>(row));
    if (!text) return false;
    out = text;
    G_DuckDbApi.duckdb_free(text);
    return true;
  }

 private:
  duckdb_result result_{};
  bool ok_ = false;
};
