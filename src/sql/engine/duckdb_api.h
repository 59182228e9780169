// The analytical engine's library, loaded at run time.
//
// The program never links libduckdb.so: the first feature that needs the engine asks
// DuckDbAvailable(), which searches for the library, opens it with RTLD_LOCAL (it exports an
// unversioned ICU that must not leak into the process's global symbol scope) and binds the
// entry points below by name. The library ships no header, so the part of the engine's C API
// that the program calls is declared here, and only that part.
//
// Search order, first usable file wins (a file counts when it exists and is not empty):
//   1. the setting "duckdb/library" (G_DuckDbLibrarySetting; a file, or a folder holding
//      libduckdb.so);
//   2. the environment variable QUORVEX_DUCKDB_LIB (same forms);
//   3. libduckdb.so in the executable's folder;
//   4. libduckdb.so in its duckdb/ subfolder;
//   5. <executable folder>/../lib/quorvex/libduckdb.so;
//   6. the system's own library search for "libduckdb.so".
// The current working folder is never searched: a library found there would run code from
// wherever the user happens to be.
//
// Threads: loading is serialised by a mutex. The entry points are written only while loading
// (before the handle is published) and read without a lock afterwards; unloading is for program
// exit, when no engine work runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// --- The engine's C API, as far as the program uses it ---------------------------------------
extern "C" {
typedef uint64_t idx_t;
typedef enum { DuckDBSuccess = 0, DuckDBError = 1 } duckdb_state;
typedef struct _duckdb_database {
  void* internal_ptr;
} * duckdb_database;
typedef struct _duckdb_connection {
  void* internal_ptr;
} * duckdb_connection;
typedef int32_t duckdb_type;  // the engine's DUCKDB_TYPE_* enumeration

// Caller-owned; duckdb_query fills it and duckdb_destroy_result empties it. The engine passes it
// by value in parts of its API, so the layout must match the library's exactly.
typedef struct {
  idx_t deprecated_column_count;
  idx_t deprecated_row_count;
  idx_t deprecated_rows_changed;
  void* deprecated_columns;
  char* deprecated_error_message;
  void* internal_data;
} duckdb_result;
static_assert(sizeof(duckdb_result) == 48, "duckdb_result must match the engine's layout");

typedef duckdb_state (*duckdb_open_fn)(const char* path, duckdb_database* out_database);
typedef void (*duckdb_close_fn)(duckdb_database* database);
typedef duckdb_state (*duckdb_connect_fn)(duckdb_database database, duckdb_connection* out_connection);
typedef void (*duckdb_disconnect_fn)(duckdb_connection* connection);
typedef duckdb_state (*duckdb_query_fn)(duckdb_connection connection, const char* query, duckdb_result* out_result);
typedef void (*duckdb_destroy_result_fn)(duckdb_result* result);
typedef idx_t (*duckdb_row_count_fn)(duckdb_result* result);
typedef idx_t (*duckdb_column_count_fn)(duckdb_result* result);
typedef const char* (*duckdb_column_name_fn)(duckdb_result* result, idx_t col);
typedef duckdb_type (*duckdb_column_type_fn)(duckdb_result* result, idx_t col);
typedef char* (*duckdb_value_varchar_fn)(duckdb_result* result, idx_t col, idx_t row);
typedef int64_t (*duckdb_value_int64_fn)(duckdb_result* result, idx_t col, idx_t row);
typedef const char* (*duckdb_result_error_fn)(duckdb_result* result);
typedef void (*duckdb_free_fn)(void* ptr);
typedef const char* (*duckdb_library_version_fn)(void);
typedef void (*duckdb_interrupt_fn)(duckdb_connection connection);
typedef struct _duckdb_extracted_statements {
  void* internal_ptr;
} * duckdb_extracted_statements;
// Splits a text into statements without running them: the count, 0 on a parse error.
typedef idx_t (*duckdb_extract_statements_fn)(duckdb_connection connection, const char* query,
                                              duckdb_extracted_statements* out_extracted_statements);
typedef void (*duckdb_destroy_extracted_fn)(duckdb_extracted_statements* extracted_statements);
typedef const char* (*duckdb_extract_statements_error_fn)(duckdb_extracted_statements extracted_statements);

// Results read a chunk at a time (a streaming result is computed while it is read).
typedef struct _duckdb_prepared_statement {
  void* internal_ptr;
} * duckdb_prepared_statement;
typedef struct _duckdb_data_chunk {
  void* internal_ptr;
} * duckdb_data_chunk;
typedef struct _duckdb_vector {
  void* internal_ptr;
} * duckdb_vector;
// A VARCHAR value in a vector: up to 12 bytes inline, longer ones through the pointer.
typedef struct {
  union {
    struct {
      uint32_t length;
      char prefix[4];
      char* ptr;
    } pointer;
    struct {
      uint32_t length;
      char inlined[12];
    } inlined;
  } value;
} duckdb_string_t;
static_assert(sizeof(duckdb_string_t) == 16, "duckdb_string_t must match the engine's layout");
typedef duckdb_state (*duckdb_prepare_fn)(duckdb_connection connection, const char* query,
                                          duckdb_prepared_statement* out_prepared_statement);
typedef void (*duckdb_destroy_prepare_fn)(duckdb_prepared_statement* prepared_statement);
typedef const char* (*duckdb_prepare_error_fn)(duckdb_prepared_statement prepared_statement);
typedef duckdb_state (*duckdb_execute_prepared_streaming_fn)(duckdb_prepared_statement prepared_statement,
                                                             duckdb_result* out_result);
typedef duckdb_data_chunk (*duckdb_fetch_chunk_fn)(duckdb_result result);
typedef void (*duckdb_destroy_data_chunk_fn)(duckdb_data_chunk* chunk);
typedef idx_t (*duckdb_data_chunk_get_size_fn)(duckdb_data_chunk chunk);
typedef duckdb_vector (*duckdb_data_chunk_get_vector_fn)(duckdb_data_chunk chunk, idx_t column);
typedef void* (*duckdb_vector_get_data_fn)(duckdb_vector vector);
typedef uint64_t* (*duckdb_vector_get_validity_fn)(duckdb_vector vector);
}

// --- The program-wide table of entry points ------------------------------------------------
// Each pointer is null when the library does not export that name. The first six are needed
// for the library to count as loaded; the others are optional and their users test them.
struct DuckDbApi {
  std::atomic<void*> library{nullptr};  // dlopen handle; null while the engine is not loaded
  duckdb_open_fn duckdb_open = nullptr;
  duckdb_close_fn duckdb_close = nullptr;
  duckdb_connect_fn duckdb_connect = nullptr;
  duckdb_disconnect_fn duckdb_disconnect = nullptr;
  duckdb_query_fn duckdb_query = nullptr;
  duckdb_destroy_result_fn duckdb_destroy_result = nullptr;
  duckdb_row_count_fn duckdb_row_count = nullptr;
  duckdb_column_count_fn duckdb_column_count = nullptr;
  duckdb_column_name_fn duckdb_column_name = nullptr;
  duckdb_column_type_fn duckdb_column_type = nullptr;
  duckdb_value_varchar_fn duckdb_value_varchar = nullptr;
  duckdb_value_int64_fn duckdb_value_int64 = nullptr;
  duckdb_result_error_fn duckdb_result_error = nullptr;
  duckdb_free_fn duckdb_free = nullptr;
  duckdb_library_version_fn duckdb_library_version = nullptr;
  duckdb_interrupt_fn duckdb_interrupt = nullptr;
  duckdb_extract_statements_fn duckdb_extract_statements = nullptr;
  duckdb_destroy_extracted_fn duckdb_destroy_extracted = nullptr;
  duckdb_extract_statements_error_fn duckdb_extract_statements_error = nullptr;
  duckdb_prepare_fn duckdb_prepare = nullptr;
  duckdb_destroy_prepare_fn duckdb_destroy_prepare = nullptr;
  duckdb_prepare_error_fn duckdb_prepare_error = nullptr;
  duckdb_execute_prepared_streaming_fn duckdb_execute_prepared_streaming = nullptr;
  duckdb_fetch_chunk_fn duckdb_fetch_chunk = nullptr;
  duckdb_destroy_data_chunk_fn duckdb_destroy_data_chunk = nullptr;
  duckdb_data_chunk_get_size_fn duckdb_data_chunk_get_size = nullptr;
  duckdb_data_chunk_get_vector_fn duckdb_data_chunk_get_vector = nullptr;
  duckdb_vector_get_data_fn duckdb_vector_get_data = nullptr;
  duckdb_vector_get_validity_fn duckdb_vector_get_validity = nullptr;
};

inline DuckDbApi G_DuckDbApi;

// Late-bound: the settings module fills it at start-up with a reader of the "duckdb/library"
// setting (a path in the file system's bytes). Empty, or answering "", means no setting.
inline std::function<std::string()> G_DuckDbLibrarySetting;

// The message every feature shows when the engine cannot be used.
inline constexpr char16_t kDuckDbNotAvailable[] = u"DuckDB engine is not available";

// 1 when the engine is loaded (already or now), else 0.
int LoadDuckDbLibrary();
// 1 when the library is loaded, or when loading it now succeeds; else 0. While not loaded each
// call runs the whole search again, so a library put in place while the program runs is found.
int DuckDbAvailable();
// Releases the library (program exit), once every background closer (duckdb_memory.h) has
// ended. The entry points are cleared.
void UnloadDuckDbLibrary();

// The file the loaded library came from ("" while not loaded), for diagnostics.
std::string DuckDbLoadedLibraryPath();
