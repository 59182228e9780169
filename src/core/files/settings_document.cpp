// Reading, keeping aside and member-wise writing of the settings file; see settings_document.h.
#include "core/files/settings_document.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/files/file_copy.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"
#include "platform/os/files/regular_file_copy.h"

namespace {

// Identity of a file already copied aside as unreadable, so a later save does not copy it again.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  int64_t mtimeNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity g_copiedAside;
bool g_copyAsideFailed = false;  // the unreadable file could not be kept: saves leave it alone

FileIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParseErrorPlace(const std::string& bytes, size_t byte) {
  int64_t line = 1, column = 1;
  for (size_t i = 0; i < bytes.size() && i + 1 < byte; ++i) {
    if (bytes[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The deepest nesting of arrays and objects (brackets inside strings do not count). The parser
// and the writer recurse per level, so a file nested beyond kMaxNesting is refused up front.
constexpr int kMaxNesting = 512;
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

bool ReadAll(int fd, int64_t size, std::string& out) {
  out.resize(size_t(size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += size_t(n);
  }
  out.resize(got);
  return true;
}

}  // namespace

SettingsDocument ReadSettingsDocument(const std::string& path) {
  SettingsDocument d;
  if (lstat(path.c_str(), &d.st) != 0 && errno == ENOENT) return d;
  d.exists = true;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    d.reason = Document_Core::SystemErrorText(errno);
    return d;
  }
  if (fstat(fd, &d.st) != 0 || !S_ISREG(d.st.st_mode)) {
    d.reason = "it is not a regular file";
  } else if (d.st.st_size > kSettingsFileMaxBytes) {
    d.reason = "it is larger than 16 MiB";
  } else if (!ReadAll(fd, d.st.st_size, d.bytes)) {
    d.reason = Document_Core::SystemErrorText(errno);
  }
  close(fd);
  if (!d.reason.empty()) return d;
  std::string_view text = d.bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (NestingDepth(text) > kMaxNesting) {
    d.reason = "it is nested deeper than " + std::to_string(kMaxNesting) + " levels";
    return d;
  }
  try {
    d.root = OrderedJson::parse(text.begin(), text.end());
  } catch (const OrderedJson::parse_error& e) {
    d.reason = "it is not valid JSON at " + ParseErrorPlace(std::string(text), e.byte);
    return d;
  } catch (const std::exception&) {
    d.reason = "it is not valid JSON";
    return d;
  }
  if (!d.root.is_object()) {
    d.reason = "its root is not an object";
    d.rootNotObject = true;
    d.root = OrderedJson();
    return d;
  }
  d.loaded = true;
  return d;
}

// Copies an unreadable settings file aside before anything replaces it, and tells the user.
// True when the file is safe to replace afterwards.
bool KeepUnreadableFile(const std::string& path, const SettingsDocument& d, const SettingsNotify& notify) {
  if (!S_ISREG(d.st.st_mode)) return false;
  const FileIdentity id = IdentityOf(d.st);
  if (id == g_copiedAside) return !g_copyAsideFailed;
  g_copiedAside = id;
  // The first free name, taken without ever replacing what is there (the copy refuses a target
  // that exists), with the file's own mode.
  std::string target;
  g_copyAsideFailed = true;
  for (int n = 0; n < 1000 && g_copyAsideFailed; ++n) {
    Platform_Files::FileCopyRequest request;
    request.source = path;
    request.target = path + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n));
    request.sync = true;
    Platform_Files::FileCopyOutcome outcome;
    if (Platform_Files::CopyRegularFile(request, outcome)) {
      target = request.target;
      g_copyAsideFailed = false;
    } else if (outcome.error != EEXIST) {
      break;
    }
  }
  const std::u16string name = Utf8ToUtf16(NameOf(path));
  const std::u16string reason = Utf8ToUtf16(d.reason);
  if (g_copyAsideFailed) {
    if (notify) notify(name + u" could not be read (" + reason +
                       u") and could not be copied aside; the defaults are used and the file is left as it is.");
    return false;
  }
  if (notify) notify(name + u" could not be read (" + reason + u"); it was kept as " + Utf8ToUtf16(NameOf(target)) +
                     u" and the defaults are used.");
  return true;
}

// ---- the lists


std::recursive_mutex& SettingsFileLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;  // never destroyed: the writer may run at exit
  return *lock;
}

int ReplaceSettingsMember(const std::string& path, const char* member, OrderedJson value,
                          const SettingsNotify& notify) {
  std::lock_guard<std::recursive_mutex> hold(SettingsFileLock());
  const std::string folder = FolderOf(path);
  if (!folder.empty() && !Platform_Folders::MakeDirectories(folder, 0700)) return 0;
  SettingsDocument d = ReadSettingsDocument(path);
  if (d.rootNotObject) return 0;
  if (d.exists && !d.loaded && !KeepUnreadableFile(path, d, notify)) return 0;
  OrderedJson root = d.loaded ? std::move(d.root) : OrderedJson::object();
  root[member] = std::move(value);
  std::string bytes = root.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
  bytes += '\n';
  if (d.loaded && bytes == d.bytes) return 1;
  return Platform_Files::ReplaceFileContents(path, bytes, 0600).ok ? 1 : 0;
}

std::string SettingsFolderOf(const std::string& path) { return FolderOf(path); }

void ResetSettingsDocumentState() {
  g_copiedAside = {};
  g_copyAsideFailed = false;
}
