// The program-wide table of 64 plugin exporter slots.
//
// plugin.registerExporter (editor API) fills a slot with the plugin's serializeRow function and
// tells the plugin registry the slot number; the export writers call the function for each row.
// The slot table is guarded by its own mutex, so any thread may look a slot up; the functions
// themselves run only on the main thread, where the engine lives.
//
// Calls from a worker thread are handed to the main thread (core/main_thread_calls.h) and the
// worker waits. Every fill of a slot gets a new generation number: a worker that captured
// (slot, generation) when it looked the exporter up gets -3 "Invalid or uninitialized exporter
// slot %d" after a plugin reload instead of calling another plugin's function.
//
// Results: 0 success; -1 serializeRow threw ("serializeRow threw exception: %s"); -2 it returned
// something other than a string; -3 bad slot; -4 the call was given up (cancel flag or shutdown:
// "Exporter call canceled").
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kJsHostExporterSlotCount = 64;
inline constexpr int kJsHostExporterCanceled = -4;

// One row: the values and the header names go to serializeRow(values, headers). Null arrays and
// null entries give "". The result is copied into out (cut to outSize - 1 bytes, NUL ended);
// *outLength gets the full byte length of the result; the error text goes into err.
int JsHostCallExporter(int slot, const char* const* headers, size_t headerCount, const char* const* values,
                       size_t valueCount, char* out, size_t outSize, size_t* outLength, char* err,
                       size_t errSize);

// Releases every slot (the plugin registry does this before it destroys plugin contexts).
void JsHostFreeExporters();

struct JsHostExporterRef {
  int slot = -1;
  uint64_t generation = 0;  // 0: the slot was not in use
};

// Captures the slot's current generation (any thread).
JsHostExporterRef JsHostLookupExporter(int slot);

// Copies of what the exporter slot holds, for the registry and tests (any thread).
struct JsHostExporterInfo {
  int inUse = 0;
  std::string id;
  std::string label;
  std::string fileExtension;
  uint64_t generation = 0;
};
JsHostExporterInfo JsHostGetExporterInfo(int slot);

// Many rows in one go, as an export writer wants them: the rows run in order on the main thread
// in batches of about JsHostParams::exporterBatchMs each (a worker waits for each batch, the
// cancel flag is checked between batches). Each result is cut to exporterResultLimit bytes.
// Stops at the first failing row: *results then holds the rows before it and *error its text.
int JsHostCallExporterRows(const JsHostExporterRef& exporter, const std::vector<std::string>& headers,
                           const std::vector<std::vector<std::string>>& rows, const std::atomic<int>* cancel,
                           std::vector<std::string>* results, std::string* error);
