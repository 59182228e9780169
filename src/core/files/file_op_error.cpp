// The last file-operation error.
#include "core/files/file_op_error.h"

#include <mutex>

namespace Document_Core {

namespace {
// Keeps one process-wide error text behind a mutex; the getter returns a copy, so callers hold no
// shared reference.
std::mutex g_lock;
std::string g_text;
}  // namespace

void SetLastFileOpError(const std::string& text) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_text = text;
}

std::string GetLastFileOpError() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_text;
}

}  // namespace Document_Core
