// What split and merge share: the header and delimiter decisions, the cancel-and-progress
// checkpoint every 512 lines, and reading one whole line of an input.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/text/file_extension.h"
#include "tabular/buf_line_reader.h"
#include "tabular/datasets/dataset_split_merge.h"

namespace DatasetCommon {

inline constexpr int64_t kBufferBytes = 262144;
inline constexpr int64_t kMaxLineBytes = int64_t(256) << 20;

// A header name as headers are compared: trimmed and lower-cased.
std::u16string HeaderKey(std::u16string_view name);
using Document_Core::LowerExtension;
bool HasHeader(int64_t headerMode, const std::string& path);
std::string Delimiter(const std::string& given, const std::string& path);

struct Checkpoint {
  DatasetProgress progress = nullptr;
  const std::atomic<int64_t>* cancel = nullptr;
  void* user = nullptr;
  int64_t lines = 0;  // input lines over the whole operation
  bool canceled = false;
  bool Canceled() const { return cancel && cancel->load(std::memory_order_relaxed) != 0; }
  // After each input line; true when the run must stop.
  bool Step(int64_t doneLines, int64_t doneBytes) {
    if (++lines % 512 != 0) return false;
    if (Canceled()) return canceled = true;
    if (progress) progress(0, doneLines, doneBytes, user);
    return false;
  }
};

// An open input read line by line, whole lines only.
struct LineInput {
  int fd = -1;
  BufLineReader reader;
  std::string spill;
  int64_t lineNumber = 0;
  bool tooLong = false;
  // 0 open; 1 the file cannot be opened; 2 no buffer for the reader.
  int Open(const std::string& path);
  // 1 with a line, 0 at the end, -1 on a line over kMaxLineBytes (tooLong set).
  int Next(const char** line, int64_t* length);
  void Close();
  ~LineInput() { Close(); }
};

std::string TooLongMessage(int64_t lineNumber, const std::string& path);

inline int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace DatasetCommon
