// The file, export and data host procedures of editor scripts: app.batchConvert, app.splitFile,
// app.mergeFiles, app.exportProjection, csv.query, csv.profile (and csv.profileColumn) and
// csv.diff. Each takes the script's options as JSON text, runs its tool to the end on the calling
// thread (the GUI thread of the script run) and answers compact JSON text, kept as the
// program-wide last host result.
//
// A null host handle is a plugin context: these procedures then touch no file and run no SQL
// (batch convert and query answer "[]", the others their failure object with "Not available in
// plugin scripts"), so a plugin's entry script cannot change files before the user does anything.
#pragma once

#include <cstdint>
#include <string>

#include "scripting/host/js_host_tables.h"

// Fills slots 18, 20, 21 and 28 to 31 of the table.
void FillFileHostCallbacks(QVCallbackTable& table);

inline constexpr char kNotInPluginScripts[] = "Not available in plugin scripts";
// Past this much answer text csv.query stops and answers "[]".
inline constexpr int64_t kCsvQueryAnswerLimit = 256LL << 20;

const char* HostBatchConvert(void* host, const char* optionsJson);
const char* HostSplitFile(void* host, const char* optionsJson);
const char* HostMergeFiles(void* host, const char* optionsJson);
const char* HostExportProjection(void* host, const char* optionsJson);
const char* HostCsvQuery(void* host, const char* sql);
const char* HostCsvProfile(void* host, const char* optionsJson);
const char* HostCsvDiff(void* host, const char* optionsJson);

// The query's result file (a CSV file with a header line, "," and double quotes) as the JSON
// array of csv.query: 1 done; 0 when the file or the text is larger than `limit` bytes (out is
// then empty); -1 when the file cannot be read.
int CsvResultFileToJson(const std::string& path, int64_t limit, std::string& out);
