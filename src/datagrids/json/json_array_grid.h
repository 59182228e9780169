// The JSON array grid: a saved ".json" file whose root is an array of objects shown as a
// read-only table, one row per element and one column per member name of the first 1000
// elements (in order of first appearance in the text).
//
// The model keeps the file's text (UTF-8) and, from one validating pass, where each element
// lies in it; a row parses its element only when it is drawn. No value tree of the whole file
// is ever built, so memory stays about the size of the text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datagrids/json/json_validate.h"

struct EditorSession;

inline constexpr int64_t kJsonGridMaxFileBytes = 52428800;  // 50 MiB
inline constexpr int64_t kJsonGridKeyObjects = 1000;
inline constexpr int64_t kJsonGridKeyScanBytes = 8388608;

struct JsonGrid {
  std::string text;  // the file as UTF-8, byte-order mark dropped
  std::vector<JsonValidate::ElementSpan> elements;
  std::vector<std::u16string> columns;
  std::u16string message;  // "" or "JSON Array is empty."
  bool headerBuilt = false;
  std::u16string header;
  int64_t cachedRow = -1;
  std::u16string cachedText;
};

// The outcome of reading a file as a grid model; the texts are the loader's messages.
enum class JsonGridLoad { kLoaded, kNoPath, kNotFound, kTooLarge, kParseError, kNotArrayOfObjects, kNoMemory };
std::u16string JsonGridLoadMessage(JsonGridLoad result);

// Reads and checks the file; on kLoaded `out` is a new model (the caller owns it).
JsonGridLoad BuildJsonGridFromFile(const std::string& path, JsonGrid*& out);
void JsonGrid_Free(JsonGrid* model);

int64_t JsonGrid_RecordCount(const JsonGrid* model);  // -1 for a null model
// Row 0 the header, row r element r-1; "" for a null model or a row outside 0..record count.
std::u16string JsonRecordToRowText(JsonGrid* model, int64_t row);
// The same rows for a scan on another thread: a copy of the model (its text, element spans and
// columns) of the reader's own, called on one thread at a time. Empty for a null model or when
// the copy cannot be made.
std::function<std::u16string(int64_t row)> JsonGrid_WorkerRowReader(const JsonGrid* model);

// The session side (GUI thread).
JsonGrid* SessionJsonGrid(EditorSession* session);
int LoadJsonArrayAsGrid(EditorSession* session);
void ToggleJsonGridMode(EditorSession* session);
void FreeJsonGridModel(EditorSession* session);  // the model only; the mode flag is the caller's
int IsJsonArrayOfObjectsFile(EditorSession* session);
void MarkJsonGridHintNegative(EditorSession* session);
