// Snapshot files of bulk rewrites; see undo_snapshots.h.
#include "core/buffer/undo/undo_snapshots.h"
#include "platform/os/files/file_calls.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "core/buffer/buffer_io.h"
#include "core/buffer/mapped/mapped_scan_parts.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/scan_parts.h"
#include "core/text/text_utf.h"
#include "core/buffer/undo/undo_history.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"

namespace Document_Core {
namespace {

const auto g_programStart = std::chrono::steady_clock::now();

void DeleteIfSnapshot(const std::string& path) {
  if (IsSnapshotFile(path)) unlink(path.c_str());
}

bool SameFile(const std::string& path, int fd) {
  struct stat a {}, b {};
  return fd >= 0 && stat(path.c_str(), &a) == 0 && fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         a.st_size == b.st_size;
}

// The text is still exactly its mapped file: one whole original piece, nothing added.
bool StandsWholeOnMapping(const PieceTable& pt) {
  return pt.mapped && pt.map.viewAddress && pt.addBuffer.empty() && pt.pieces.size() == 1 &&
         pt.pieces[0].source == kSourceOriginal && pt.pieces[0].start == 0 && pt.pieces[0].length == pt.charTotal &&
         pt.length == pt.charTotal && !pt.sourcePath.empty() && SameFile(pt.sourcePath, pt.map.fileHandle);
}

// Whether the open file is still the one `known` was taken from (not rewritten, nor replaced).
bool DescribesFile(const SnapshotTextIndex& known, int fd, int64_t mappedSize) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && uint64_t(st.st_dev) == known.device && uint64_t(st.st_ino) == known.inode &&
         int64_t(st.st_size) == known.size && mappedSize == known.size && int64_t(st.st_mtim.tv_sec) == known.mtimeSec &&
         int64_t(st.st_mtim.tv_nsec) == known.mtimeNsec;
}

// What /proc tells of a process: its state letter ('R', 'S', ... 'Z' for a zombie) and when it
// started, in seconds since the epoch (-1 when that cannot be read).
struct ProcessFacts {
  char state = '?';
  int64_t startedAt = -1;
};

ProcessFacts ReadProcessFacts(long pid) {
  ProcessFacts facts;
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(statFile, line)) return facts;
  const size_t paren = line.rfind(')');  // the command name may hold spaces and parentheses
  if (paren == std::string::npos) return facts;
  std::istringstream fields(line.substr(paren + 1));
  std::string field;
  for (int k = 3; k <= 22 && fields >> field; ++k) {
    if (k == 3) facts.state = field.empty() ? '?' : field[0];
    if (k < 22) continue;
    std::ifstream boot("/proc/stat");
    for (std::string key; boot >> key;)
      if (key == "btime") {
        int64_t bootSeconds = 0;
        boot >> bootSeconds;
        facts.startedAt = bootSeconds + std::stoll(field) / std::max<long>(1, sysconf(_SC_CLK_TCK));
      }
  }
  return facts;
}

// Whether the process `pid` may own a file last written at `writtenAt` (seconds since the epoch):
// it runs (a zombie has ended: only its exit status waits for its parent) and started no later
// than that (a process started after it only took over the id).
bool OwnerAlive(long pid, int64_t writtenAt) {
  if (kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
  const ProcessFacts facts = ReadProcessFacts(pid);
  if (facts.state == 'Z' || facts.state == 'X') return false;
  return facts.startedAt < 0 || facts.startedAt <= writtenAt + 1;
}

// The process id a snapshot or owner-lock name carries after `prefix`; -1 for none.
long PidInName(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return -1;
  size_t k = prefix.size();
  long pid = 0;
  const size_t first = k;
  while (k < name.size() && name[k] >= '0' && name[k] <= '9' && k - first < 10) pid = pid * 10 + (name[k++] - '0');
  return k > first && k < name.size() && (name[k] == '_' || name[k] == '.') && pid > 0 ? pid : -1;
}

}  // namespace

int64_t RemoveOrphanedSnapshots() {
  const std::string folder = SnapshotFolderPath();
  if (folder.empty()) return 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  int64_t removed = 0;
  for (const std::string& name : names) {
    if (name.rfind("qv_snap_", 0) != 0) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const long pid = PidInName(name, "qv_snap_");
    if (pid == long(getpid()) || (pid > 0 && OwnerAlive(pid, int64_t(st.st_mtim.tv_sec)))) continue;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

std::string SnapshotFolder() {
  const std::string folder = SnapshotFolderPath();
  return !folder.empty() && Platform_Folders::MakeDirectories(folder, 0700) ? folder : std::string();
}

std::string SnapshotFolderPath() {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  return base.empty() ? std::string() : base + "/Quorvex_Snapshots";
}

bool IsSnapshotFile(const std::string& path) {
  // Asked of any path (a document's own file too): the folder is not made for the question.
  if (path.find("/Quorvex_Snapshots/") == std::string::npos) return false;
  const std::string folder = SnapshotFolderPath();
  if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size() + 1, folder + "/") != 0)
    return false;
  const std::string name = path.substr(folder.size() + 1);
  if (name.find('/') != std::string::npos || name == "." || name == "..") return false;
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SnapshotTempPath(const std::string& tag) {
  const std::string folder = SnapshotFolder();
  if (folder.empty()) return {};
  ++G_SnapshotCounter;
  static std::mt19937 rng{std::random_device{}()};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                        g_programStart).count();
  const unsigned r = std::uniform_int_distribution<unsigned>(0, 999999)(rng);
  return folder + "/qv_snap_" + std::to_string(long(getpid())) + "_" + tag + "_" + std::to_string(ms) + "_" +
         std::to_string(G_SnapshotCounter) + "_" + std::to_string(r) + ".tmp";
}

std::shared_ptr<const SnapshotTextIndex> KeepSnapshotIndex(const PieceTable& pt, const std::string& path) {
  if (path.empty() || path != pt.sourcePath || pt.mappedReadError || !StandsWholeOnMapping(pt)) return nullptr;
  struct stat st {};
  if (fstat(pt.map.fileHandle, &st) != 0 || int64_t(st.st_size) != pt.map.size) return nullptr;
  auto index = std::make_shared<SnapshotTextIndex>();
  index->device = uint64_t(st.st_dev);
  index->inode = uint64_t(st.st_ino);
  index->size = int64_t(st.st_size);
  index->mtimeSec = int64_t(st.st_mtim.tv_sec);
  index->mtimeNsec = int64_t(st.st_mtim.tv_nsec);
  index->textStart = pt.textStart;
  index->units = pt.charTotal;
  index->lineStarts = pt.lineStarts;  // shares the blocks
  index->checkpoints = pt.checkpoints;
  index->lineEndingKind = pt.lineEndingKind;
  index->isAscii = pt.isAscii;
  return index;
}

int SaveSnapshot(PieceTable& pt, const std::string& tag, std::string& outPath) {
  // Still exactly the mapped file (one whole original piece, the same file on disk): share it.
  if (StandsWholeOnMapping(pt)) {
    outPath = pt.sourcePath;
    return 1;
  }
  const std::string path = SnapshotTempPath(tag);
  if (path.empty() || !WriteSnapshotFile(pt, path)) return 0;
  outPath = path;
  return 1;
}

int WriteSnapshotFile(const PieceTable& pt, const std::string& path) {
  // Claim the name (0600, O_EXCL); the write then replaces it keeping that mode.
  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  close(fd);
  if (!WriteDocumentToFile(pt, path, nullptr)) {
    unlink(path.c_str());
    return 0;
  }
  return 1;
}

PreparedSnapshot::~PreparedSnapshot() {
  if (view.fileHandle >= 0 || view.viewAddress) Platform_Files::UnmapFileView(view);
  if (releasedView.fileHandle >= 0 || releasedView.viewAddress) Platform_Files::UnmapFileView(releasedView);
}

int PrepareSnapshot(const std::string& path, PreparedSnapshot& out, const SnapshotTextIndex* known) {
  if (path.empty() || access(path.c_str(), F_OK) != 0) return 0;
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapFileView(path, view)) return 0;
  int64_t textStart = 0;
  if (view.size >= 3 && Platform_Files::GuardedMappedRead([&] {
        if (view.viewAddress[0] == 0xEF && view.viewAddress[1] == 0xBB && view.viewAddress[2] == 0xBF) textStart = 3;
      }) == false) {
    Platform_Files::UnmapFileView(view);
    return 0;
  }
  // A file that is still the one the tables were taken from is not read at all.
  const bool reuse = known && textStart == known->textStart && DescribesFile(*known, view.fileHandle, view.size);
  // Else on as many cores as the size is worth, as a mapped open indexes: the same tables as one pass.
  MappedTextScan scan;
  LineStartIndex lines;
  const int64_t bytes = view.size - textStart;
  const unsigned char* text = view.viewAddress ? view.viewAddress + textStart : nullptr;
  if (!reuse && text && bytes > 0) {
    ScanMappedTextInParts(text, bytes, LargeFile_Buffer::ScanPartCount(bytes), scan, nullptr, nullptr, &lines);
  } else if (!reuse) {
    BeginMappedScan(scan, text, bytes);
    StepMappedScan(scan, 0);
    lines.Assign(std::move(scan.lineStarts));
  }
  if (scan.readError) {
    Platform_Files::UnmapFileView(view);
    return 0;
  }
  if (out.view.fileHandle >= 0 || out.view.viewAddress) Platform_Files::UnmapFileView(out.view);
  out.path = path;
  out.view = view;
  if (reuse) {
    static_cast<MappedTextTables&>(out) = *known;  // the line starts share their blocks
  } else {
    out.textStart = textStart;
    out.units = scan.units;
    out.lineStarts = std::move(lines);
    out.checkpoints = std::move(scan.checkpoints);
    out.lineEndingKind = scan.lineEndingKind;
    out.isAscii = scan.isAscii;
  }
  out.ready = true;
  return 1;
}

int InstallPreparedSnapshot(PieceTable& pt, PreparedSnapshot& p) {
  if (!p.ready) return 0;
  // The old text goes to the record, which lets it go when it is freed.
  if (p.releasedView.fileHandle >= 0 || p.releasedView.viewAddress) Platform_Files::UnmapFileView(p.releasedView);
  p.releasedView = pt.map;
  pt.map = Platform_Files::MappedFileView{};
  CloseMapping(pt);
  p.releasedLines = std::move(pt.lineStarts);
  FreeLineArray(pt);
  p.releasedText = std::move(pt.originalText);
  pt.originalText = std::u16string();
  p.releasedAdd = std::move(pt.addBuffer);
  pt.addBuffer.clear();
  pt.sourcePath = p.path;
  pt.modified = 1;
  pt.typingRun = 0;
  ++pt.generation;
  pt.map = p.view;
  p.view = Platform_Files::MappedFileView{};  // the document holds the mapping now
  p.ready = false;
  pt.mapped = 1;
  pt.mappedReadError = 0;
  pt.textStart = p.textStart;
  pt.pieces.clear();
  pt.length = pt.charTotal = p.units;
  pt.lineStarts = std::move(p.lineStarts);
  // The line-ending kind stays the document's: a snapshot file holds the text's own LF breaks,
  // and the save (after undo too) must write the file's CR LF or CR again.
  pt.isAscii = p.isAscii;
  SetCharCheckpoints(pt, std::move(p.checkpoints));
  SyncLineArray(pt);
  if (pt.length > 0) pt.pieces.push_back(Piece{kSourceOriginal, 0, pt.length});
  InvalidateFindCache(pt);
  return 1;
}

int RestoreSnapshot(PieceTable& pt, const std::string& path, const SnapshotTextIndex* known) {
  // Mapped and scanned before the current text is let go, so a failure changes nothing.
  PreparedSnapshot prepared;
  return PrepareSnapshot(path, prepared, known) && InstallPreparedSnapshot(pt, prepared) ? 1 : 0;
}

int RecordSnapshot(PieceTable& pt, const std::string& beforePath, const std::string& afterPath, int64_t oldLength,
                   int64_t keep, std::shared_ptr<const SnapshotTextIndex> beforeIndex) {
  if (!pt.undoEnabled) return 1;
  UndoRecord r;
  r.kind = kUndoSnapshot;
  r.position = oldLength;
  r.text = Utf8ToUtf16(beforePath);
  r.secondText = Utf8ToUtf16(afterPath);
  r.beforeFile = beforePath;
  r.afterFile = afterPath;
  r.beforeIndex = std::move(beforeIndex);
  r.afterIndex = KeepSnapshotIndex(pt, afterPath);
  pt.undoList.push_back(std::move(r));
  ClearRedoHistory(pt);  // after the new step is in: a file it starts from stays
  pt.typingRun = 0;
  if (keep < 1) keep = 1;
  int64_t snapshots = 0;
  for (const UndoRecord& u : pt.undoList) snapshots += u.kind == kUndoSnapshot;
  for (auto it = pt.undoList.begin(); snapshots > keep && it != pt.undoList.end();) {
    if (it->kind != kUndoSnapshot) {
      ++it;
      continue;
    }
    DeleteIfSnapshot(it->beforeFile);
    it = pt.undoList.erase(it);
    --snapshots;
  }
  return 1;
}

int KeepSnapshotsOffFile(PieceTable& pt, const std::string& path) {
  if (path.empty()) return 1;
  std::string kept;
  for (std::vector<UndoRecord>* list : {&pt.undoList, &pt.redoList}) {
    for (UndoRecord& r : *list) {
      if (r.kind != kUndoSnapshot || (r.beforeFile != path && r.afterFile != path)) continue;
      if (kept.empty()) {
        kept = SnapshotTempPath("kept");
        if (kept.empty()) return 0;
        if (link(path.c_str(), kept.c_str()) != 0 && !Platform_Files::CopyFileReplacing(path, kept).ok) {
          unlink(kept.c_str());
          return 0;
        }
      }
      if (r.beforeFile == path) {
        r.beforeFile = kept;
        r.text = Utf8ToUtf16(kept);
      }
      if (r.afterFile == path) {
        r.afterFile = kept;
        r.secondText = Utf8ToUtf16(kept);
      }
    }
  }
  return 1;
}

void DiscardRedoSnapshots(PieceTable& pt) {
  // A file no step that stays names goes: the steps' after files, and their before files (one of
  // them may be the file the text stands on now; its mapping outlives the name).
  auto kept = [&](const std::string& path) {
    for (const UndoRecord& u : pt.undoList)
      if (u.kind == kUndoSnapshot && (u.beforeFile == path || u.afterFile == path)) return true;
    return false;
  };
  for (const UndoRecord& r : pt.redoList) {
    if (r.kind != kUndoSnapshot) continue;
    if (r.afterFile != pt.sourcePath && !kept(r.afterFile)) DeleteIfSnapshot(r.afterFile);
    if (!kept(r.beforeFile)) DeleteIfSnapshot(r.beforeFile);
  }
}

void DeleteSnapshotFiles(PieceTable& pt) {
  DiscardRedoSnapshots(pt);
  for (const UndoRecord& r : pt.undoList) {
    if (r.kind != kUndoSnapshot) continue;
    DeleteIfSnapshot(r.beforeFile);
    DeleteIfSnapshot(r.afterFile);
  }
}

void DeleteDocumentSnapshotFiles(PieceTable& pt) {
  DeleteSnapshotFiles(pt);
  DeleteIfSnapshot(pt.sourcePath);
}

}  // namespace Document_Core
