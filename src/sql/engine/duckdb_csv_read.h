// The read_csv options that the program's statements share, and the one road their statements run.
//
// The CSV reads of the SQL bar, the command line's sql, join and diff, the profile and the Parquet
// export pad short rows with NULLs (kDuckDbCsvPaddingOption). The engine's parallel scanner
// refuses that option on a file with a line break inside a quoted field; a single-threaded read
// takes such a file. Reading every file single-threaded would slow big files down, so a statement
// runs with the parallel read first, and only when the engine answers with exactly that refusal
// is it run once more with "parallel=false" added to each padded read (DuckDbQueryCsvAware).
#pragma once

#include <string>
#include <string_view>

#include "sql/engine/duckdb_api.h"

// Buffers of 4 MiB, not the engine's 32: every thread of every statement holds one, which adds up
// on a machine with many cores (4 MiB is twice the longest line the engine takes).
inline constexpr char kDuckDbCsvBufferOption[] = "buffer_size=4194304";
inline constexpr char16_t kDuckDbCsvBufferOption16[] = u"buffer_size=4194304";

// Short rows read as NULLs in the missing columns.
inline constexpr char kDuckDbCsvPaddingOption[] = "null_padding=true";
inline constexpr char16_t kDuckDbCsvPaddingOption16[] = u"null_padding=true";

// True when the engine's message is its parallel scanner refusing padded rows in a file with
// quoted line breaks.
bool IsParallelCsvQuotedBreakRefusal(std::string_view engineMessage);

// sql with ", parallel=false" after every kDuckDbCsvPaddingOption outside quotes (text in a
// string literal or a quoted name is left as it stands).
std::string WithSingleThreadedCsvReads(std::string_view sql);

// duckdb_query, read again single-threaded on the refusal above. The result is the caller's to
// destroy, as duckdb_query's is.
duckdb_state DuckDbQueryCsvAware(duckdb_connection connection, const std::string& sql, duckdb_result* result);
