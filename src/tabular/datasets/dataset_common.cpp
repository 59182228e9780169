// What split and merge share; see dataset_common.h.
#include "tabular/datasets/dataset_common.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/regular_open.h"

namespace DatasetCommon {

std::u16string HeaderKey(std::u16string_view name) { return Utf16ToLower(TrimSpacesAndTabs(name)); }

bool HasHeader(int64_t headerMode, const std::string& path) {
  if (headerMode == kDatasetHeader) return true;
  if (headerMode == kDatasetNoHeader) return false;
  const std::string ext = LowerExtension(path);
  return ext == "csv" || ext == "tsv";
}

std::string Delimiter(const std::string& given, const std::string& path) {
  if (!given.empty()) return given;
  return LowerExtension(path) == "tsv" ? "\t" : ",";
}

int LineInput::Open(const std::string& path) {
  Close();
  fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return 1;
  lineNumber = 0;
  tooLong = false;
  if (!BufLineReader_Init(&reader, fd, kBufferBytes)) {
    Close();
    return 2;
  }
  BufLineReader_BeginText(&reader);
  return 0;
}

int LineInput::Next(const char** line, int64_t* length) {
  const int got = BufLineReader_NextWhole(&reader, spill, kMaxLineBytes, line, length);
  if (got != 0) ++lineNumber;
  if (got < 0) tooLong = true;
  return got;
}

void LineInput::Close() {
  BufLineReader_Free(&reader);
  reader = BufLineReader{};
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string TooLongMessage(int64_t lineNumber, const std::string& path) {
  return "Line " + std::to_string(lineNumber) + " of " + path + " is longer than 256 MiB.";
}

}  // namespace DatasetCommon
