// The buffered file copy; see file_copy.h.
#include "core/files/file_copy.h"

#include <cerrno>
#include <cstring>

#include "platform/os/files/regular_file_copy.h"

namespace Document_Core {

void ClearCopyResult(CopyResult& result) {
  result.code = 0;
  result.message.clear();
}

void SetCopyResult(CopyResult& result, int64_t code, const std::string& message) {
  result.code = code;
  result.message = message;
}

std::string SystemErrorText(int64_t code) {
  char buf[256];
  buf[0] = '\0';
  // The GNU strerror_r answers its text (in buf or a static string).
  const char* text = strerror_r(int(code), buf, sizeof buf);
  std::string s = text ? text : "";
  const char* blanks = " \r\n";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos || s.rfind("Unknown error", 0) == 0) return "System error " + std::to_string(code);
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

namespace {

// The editor's callers hand a plain flag; it is polled with the progress, between chunks.
struct ProgressAndFlag {
  CopyProgress progress;
  const int32_t* cancel;
  void* data;
};

int PollProgress(int64_t copied, int64_t total, void* data) {
  const auto* p = static_cast<const ProgressAndFlag*>(data);
  if (p->progress && p->progress(copied, total, p->data) != 0) return 1;
  return p->cancel && *p->cancel != 0 ? 1 : 0;
}

}  // namespace

int CopyFileWithProgress(const std::string& source, const std::string& destination, CopyProgress progress,
                         const int32_t* cancel, void* /*reserved*/, void* data, CopyResult* result) {
  if (result) ClearCopyResult(*result);
  Platform_Files::FileCopyRequest request;
  request.source = source;
  request.target = destination;
  request.replace = true;  // a temp beside the destination, renamed over it only when whole
  ProgressAndFlag poll{progress, cancel, data};
  request.progress = PollProgress;
  request.data = &poll;
  request.chunkBytes = G_CopyChunkBytes;
  Platform_Files::FileCopyOutcome outcome;
  if (Platform_Files::CopyRegularFile(request, outcome)) return 1;
  if (!result) return 0;
  if (outcome.error == ECANCELED) SetCopyResult(*result, kCopyErrorCanceled, "Operation cancelled by user");
  else if (outcome.error == ENOMEM) SetCopyResult(*result, kCopyErrorNoMemory, "Out of memory allocating copy buffer");
  else SetCopyResult(*result, outcome.error, SystemErrorText(outcome.error));
  return 0;
}

}  // namespace Document_Core
