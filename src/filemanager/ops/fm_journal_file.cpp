// The operation journal on disk; see fm_journal_file.h.
#include "filemanager/ops/fm_journal_file.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_listing.h"
#include "filemanager/ops/fm_paths.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"

namespace {

// Reads a whole file only if it is a regular file of this user below 1 GiB; a link is refused and
// an empty file is a success. O_NONBLOCK keeps the open from hanging on a named pipe.
bool ReadOurFile(const std::string& path, std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_size < (int64_t(1) << 30);
  if (ok) {
    out.resize(size_t(st.st_size));
    ok = out.empty() || Platform_Files::PreadAllBytes(fd, out.data(), out.size(), 0);
  }
  close(fd);
  return ok;
}

const char kHex[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A JSON string literal of the bytes: quotes, backslashes and control characters escaped, valid
// UTF-8 kept, any other byte as the journal's escape (NUL and two hex digits, see
// FmJournalText).
void AppendJsonString(std::string& out, const std::string& s) {
  out.push_back('"');
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const int64_t n = int64_t(s.size());
  for (int64_t i = 0; i < n;) {
    const unsigned char c = bytes[i];
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(char(c));
      ++i;
    } else if (c < 0x20) {
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
      ++i;
    } else if (c < 0x80) {
      int64_t run = i + 1;  // a run of plain ASCII goes in at once
      while (run < n && bytes[run] >= 0x20 && bytes[run] < 0x80 && bytes[run] != '"' && bytes[run] != '\\') ++run;
      out.append(s, size_t(i), size_t(run - i));
      i = run;
    } else {
      const int len = Utf8SequenceLength(bytes, i, n);
      if (len == 1) {
        out += "\\u0000";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
      } else {
        out.append(s, size_t(i), size_t(len));
      }
      i += len;
    }
  }
  out.push_back('"');
}

// The path of a local target, or a remote one as given.
std::string TargetPath(const std::string& path) { return FM_IsFtpUrl(path) ? path : FM_NormalizePath(path); }

// Where the operation may write: each source's name below the destination, the rename target,
// each synchronisation target. Recovery acts only at or below these.
FmJson Targets(const FmOperation& op) {
  FmJson targets = FmJson::array();
  if (op.Kind == kFmCopy || op.Kind == kFmMove) {
    // Either an FTP address or a session makes the destination remote, and its path is then kept
    // from local normalisation.
    const bool remote = FM_IsFtpUrl(op.DstDir) || op.DstFs;
    for (const std::string& src : op.SrcPaths) {
      const std::string name = FmNameOf(FM_IsFtpUrl(src) || op.SrcFs ? src : FM_NormalizePath(src));
      // Copying /a/b.txt into /x records /x/b.txt.
      targets.push_back(FmJournalText(remote ? JoinFtpPath(op.DstDir, name) : FM_JoinPath(FM_NormalizePath(op.DstDir), name)));
    }
  } else if (op.Kind == kFmRename) {
    targets.push_back(FmJournalText(op.DstFs || op.SrcFs ? op.DstDir : TargetPath(op.DstDir)));
  } else if (op.Kind == kFmSync) {
    for (const FmSyncItem& item : op.SyncItems)
      targets.push_back(FmJournalText(item.DstFs ? item.Dst : TargetPath(item.Dst)));
  }
  // Empty for a delete, which writes no target.
  return targets;
}

// One item line, written by hand: it runs for every file of an operation.
std::string ItemLine(const FmJournalItem& item, const char* status) {
  std::string line;
  line.reserve(160 + item.Src.size() + item.Dst.size());
  auto text = [&](const char* key, const std::string& value) {
    // The first key opens the object, later ones add a comma. number() always writes the comma, so
    // a text() call has to come first.
    line += line.empty() ? "{\"" : ",\"";
    line += key;
    line += "\":";
    AppendJsonString(line, value);
  };
  auto number = [&](const char* key, const std::string& value) {
    line += ",\"";
    line += key;
    line += "\":";
    line += value;
  };
  text("src", item.Src);
  text("dst", item.Dst);
  text("src_vfs", item.SrcVfs);
  text("dst_vfs", item.DstVfs);
  text("src_profile", item.SrcProfile);
  text("dst_profile", item.DstProfile);
  number("src_mtime", std::to_string(item.SrcMtime));
  number("src_size", std::to_string(item.SrcSize));
  number("target_existed_before", item.TargetExistedBefore ? "true" : "false");
  text("status", status);
  line += "}\n";
  return line;
}

}  // namespace

// Makes any path storable as valid UTF-8 without losing bytes: the invalid byte 0xE9 becomes NUL,
// 'e', '9'. A path cannot contain NUL itself, so FmJournalBytes can undo it without ambiguity.
std::string FmJournalText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const int64_t n = int64_t(bytes.size());
  for (int64_t i = 0; i < n;) {
    if (b[i] < 0x80) {
      out.push_back(char(b[i++]));
      continue;
    }
    const int len = Utf8SequenceLength(b, i, n);
    if (len == 1) {
      out.push_back('\0');
      out.push_back(kHex[b[i] >> 4]);
      out.push_back(kHex[b[i] & 15]);
    } else {
      out.append(bytes, size_t(i), size_t(len));
    }
    i += len;
  }
  return out;
}

std::string FmJournalBytes(const std::string& text) {
  if (text.find('\0') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a NUL with two hex digits behind it is an escape: NUL, 'e', '9' gives 14 * 16 + 9 =
    // 233, the byte 0xE9. Any other NUL is copied as it is.
    if (text[i] == '\0' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string FmJournalFolder() { return FM_JournalDir(); }
std::string FmRecoveredFolder() { return FM_JournalDir() + "recovered/"; }

// Answers a descriptor the caller closes, or -1 when the folder is missing, a link or owned by
// another user.
int FmOpenJournalFolder(const std::string& folder) {
  // With a trailing slash the system would follow a link in spite of O_NOFOLLOW.
  const std::string path = FM_StripTrailingSeparators(folder);
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_uid != geteuid())) {
    close(fd);
    return -1;
  }
  return fd;
}

bool FmJournalEnsureFolders() {
  if (!Platform_Folders::MakeDirectories(Platform_Folders::DataDir(), 0700)) return false;
  // Outer folder first: mkdir makes one level only, and recovered/ lies inside.
  for (const std::string& folder : {FmJournalFolder(), FmRecoveredFolder()}) {
    const std::string dir = FM_StripTrailingSeparators(folder);
    // EEXIST may also mean a file or a link; the open below refuses those.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // Private whatever made it: the journal names every file an operation touched.
    const int fd = FmOpenJournalFolder(folder);
    if (fd < 0) return false;
    struct stat st {};
    // 0755 & 077 is 055, so such a folder is narrowed to 0700; through the descriptor, so that the
    // mode changes on the folder just checked.
    if (fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) (void)fchmod(fd, 0700);
    close(fd);
  }
  return true;
}

// Written once at the start, with an empty items list: the item lines go to the companion file and
// FmReadJournal merges them in.
FmJson FmJournalDocument(const FmOperation& op, const std::string& opId, int64_t startedAt) {
  FmJson doc = FmJson::object();
  doc["op_id"] = opId;
  doc["kind"] = op.Kind;
  FmJson sources = FmJson::array();
  for (const std::string& src : op.SrcPaths) sources.push_back(FmJournalText(src));
  doc["src_paths"] = std::move(sources);
  if (op.Kind == kFmSync) {
    FmJson items = FmJson::array();
    for (const FmSyncItem& s : op.SyncItems)
      items.push_back(FmJson{{"src", FmJournalText(s.Src)}, {"dst", FmJournalText(s.Dst)}, {"del", s.Delete ? 1 : 0},
                             {"sz", s.Size}});
    doc["sync_items"] = std::move(items);
  }
  doc["dst_dir"] = FmJournalText(op.DstDir);
  doc["targets"] = Targets(op);
  if (op.Kind == kFmCopy || op.Kind == kFmMove || op.Kind == kFmRename)
    doc["dst_vfs"] = FM_IsFtpUrl(op.DstDir) || op.DstFs || (op.Kind == kFmRename && op.SrcFs) ? "ftp" : "local";
  doc["policy"] = op.Policy;
  doc["started_at"] = startedAt;
  doc["items"] = FmJson::array();
  return doc;
}

// Same keys as ItemLine writes by hand; the two have to change together.
FmJson FmJournalItemJson(const FmJournalItem& item, const char* status) {
  return FmJson{{"src", FmJournalText(item.Src)},
                {"dst", FmJournalText(item.Dst)},
                {"src_vfs", item.SrcVfs},
                {"dst_vfs", item.DstVfs},
                {"src_profile", item.SrcProfile},
                {"dst_profile", item.DstProfile},
                {"src_mtime", item.SrcMtime},
                {"src_size", item.SrcSize},
                {"target_existed_before", item.TargetExistedBefore},
                {"status", status}};
}

bool FmWriteJsonFile(const std::string& path, const FmJson& doc) {
  // Names and paths are the file system's bytes: invalid UTF-8 is replaced in the JSON text, not
  // a reason to lose the journal.
  const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const std::string temp = path + ".tmp";
  // A temp file left by a broken-off write would make O_EXCL fail.
  unlink(temp.c_str());
  const int fd = Platform_Files::FileOpen(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Synced before and after the rename: recovery after a power cut needs this record whole.
  bool ok = Platform_Files::WriteAllBytes(fd, text.data(), text.size()) && Platform_Files::FileSync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = Platform_Files::FileRename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  const size_t slash = path.find_last_of('/');
  // A failed directory sync answers false although the file is already in place under its name;
  // FmJournalWriter::Open therefore removes it.
  if (ok && slash != std::string::npos) ok = Platform_Files::SyncDirectory(path.substr(0, slash + 1));
  return ok;
}

FmJournalWriter::~FmJournalWriter() { Close(); }

// Answers true only with both files made and the lock held, which then lasts until Close. O_EXCL
// refuses an id whose companion already exists.
bool FmJournalWriter::Open(const FmOperation& op, const std::string& opId, int64_t startedAt) {
  Close();
  // Only into our own folder: one swapped for a link is not written through.
  const int dirFd = FmOpenJournalFolder(FmJournalFolder());
  if (dirFd < 0) return false;
  close(dirFd);
  jsonPath_ = FmJournalFolder() + opId + ".json";
  itemsPath_ = FmItemsPathOf(jsonPath_);
  // The companion first, locked, so that recovery never takes the document of a running run.
  fd_ = Platform_Files::FileOpen(itemsPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 || !FmWriteJsonFile(jsonPath_, FmJournalDocument(op, opId, startedAt))) {
    close(fd_);
    fd_ = -1;
    unlink(jsonPath_.c_str());  // renamed in place but not made durable: not a record to recover from
    unlink(itemsPath_.c_str());
    return false;
  }
  return true;
}

void FmJournalWriter::Append(std::string lines) {
  if (fd_ < 0 || lines.empty()) return;
  Platform_Files::WriteAllBytes(fd_, lines.data(), lines.size());
}

// The start line goes to the file at once, together with the end lines still waiting and after
// them. An item so costs about one write, and after a crash a finished item may still read
// in-progress.
void FmJournalWriter::ItemStarted(const FmJournalItem& item) {
  std::string lines;
  lines.swap(pendingEnds_);
  lines += ItemLine(item, "in-progress");
  Append(std::move(lines));
}

// End lines wait for the next start. Past 64 KiB (65536 bytes) they are written anyway, which
// bounds the buffer when many ends come without a start.
void FmJournalWriter::ItemEnded(const FmJournalItem& item, bool ok) {
  pendingEnds_ += ItemLine(item, ok ? "done" : "failed");
  if (pendingEnds_.size() > (64u << 10)) Flush();
}

void FmJournalWriter::Flush() {
  std::string lines;
  lines.swap(pendingEnds_);
  Append(std::move(lines));
}

// Flush hands the lines to the system; only the data sync puts them on the disk.
void FmJournalWriter::Sync() {
  Flush();
  if (fd_ >= 0) Platform_Files::FileDataSync(fd_);
}

// May be called repeatedly. The flush must come before fd_ is cleared, since Append drops lines
// without a file.
void FmJournalWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  close(fd_);  // drops the lock
  fd_ = -1;
}

std::string FmItemsPathOf(const std::string& jsonPath) {
  // Cuts the 5 characters of .json without testing them: op_1.json gives op_1.items. A path of 5
  // characters or fewer keeps all of them.
  const std::string stem = jsonPath.size() > 5 ? jsonPath.substr(0, jsonPath.size() - 5) : jsonPath;
  return stem + ".items";
}

// Merges the document with its companion. False only when the document is unreadable or no JSON
// object; without a readable companion the answer is true and the items are those of the document.
bool FmReadJournal(const std::string& jsonPath, FmJson& doc) {
  std::string text;
  if (!ReadOurFile(jsonPath, text)) return false;
  doc = FmJson::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  if (!doc.contains("items") || !doc["items"].is_array()) doc["items"] = FmJson::array();
  std::string lines;
  if (!ReadOurFile(FmItemsPathOf(jsonPath), lines)) return true;
  // The pairs in order of their first start; each keeps its last line.
  std::map<std::pair<std::string, std::string>, size_t> index;
  FmJson& items = doc["items"];
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].is_object() && items[i].contains("src") && items[i]["src"].is_string() && items[i].contains("dst") &&
        items[i]["dst"].is_string())
      index[{items[i]["src"].get<std::string>(), items[i]["dst"].get<std::string>()}] = i;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    // A last line cut short by a crash fails to parse and is skipped, so the item keeps its
    // earlier status.
    const FmJson item = FmJson::parse(line, nullptr, false);
    if (item.is_discarded() || !item.is_object() || !item.contains("src") || !item["src"].is_string() ||
        !item.contains("dst") || !item["dst"].is_string() || !item.contains("status"))
      continue;
    const auto key = std::make_pair(item["src"].get<std::string>(), item["dst"].get<std::string>());
    const auto found = index.find(key);
    // Lines in-progress and then done for one pair leave a single item with status done, in the
    // place of its start. An end line without a start before it is dropped.
    if (found != index.end()) {
      items[found->second] = item;
    } else if (item.value("status", "") == "in-progress") {
      index[key] = items.size();
      items.push_back(item);
    }
  }
  return true;
}

// Tries the lock that the writer holds. flock ties it to the open file, so a run in this same
// process counts as locked too. A missing companion answers false.
bool FmJournalLockedElsewhere(const std::string& jsonPath) {
  const int fd = open(FmItemsPathOf(jsonPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // a lock we took goes with the descriptor
  return locked;
}
