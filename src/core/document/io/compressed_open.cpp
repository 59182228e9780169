// The decompressing opener; see compressed_open.h.
#include "core/document/io/compressed_open.h"

#include <string>
#include <utility>
#include <vector>
#include "core/work/slot_call.h"

#include <unistd.h>

#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/large/large_file_session.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/table_mode_slots.h"
#include "core/document/recent_files.h"
#include "core/text/text_utf.h"

namespace {

using namespace Document_Core;

// A compressed file that decompresses to another compressed file is unwrapped level by level;
// past this depth (a file that decompresses to itself) it is refused.
constexpr int kMaxNesting = 4;
int g_nesting = 0;

struct NestingGuard {
  NestingGuard() { ++g_nesting; }
  ~NestingGuard() { --g_nesting; }
};

// The copies being unwrapped one level further, with the path each stands for: messages about a
// copy name the file the user opened, never our temp.
std::vector<std::pair<std::string, std::string>> g_copiesShownAs;

struct ShownAsGuard {
  ShownAsGuard(const std::string& copy, const std::string& shown) { g_copiesShownAs.emplace_back(copy, shown); }
  ~ShownAsGuard() { g_copiesShownAs.pop_back(); }
};

std::string ShownPath(const std::string& path) {
  for (auto it = g_copiesShownAs.rbegin(); it != g_copiesShownAs.rend(); ++it)
    if (it->first == path) return it->second;
  return path;
}

// What a compressed file holds, named beside it: "/x/a.log.gz" holds "/x/a.log".
std::string InnerShownPath(const std::string& path) {
  const std::string shown = ShownPath(path);
  const size_t slash = shown.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : shown.substr(0, slash + 1);
  return folder + Platform_Archive::InnerFileName(shown);
}

std::u16string FileName16(const std::string& path) {
  const std::string shown = ShownPath(path);
  const size_t slash = shown.find_last_of('/');
  return Utf8ToUtf16(slash == std::string::npos ? shown : shown.substr(slash + 1));
}

bool MainWindowExists() { return G_DocumentHooks.mainWindowExists && G_DocumentHooks.mainWindowExists(); }

// The boxes of the open road belong to the window; a headless run only gets the answer 0.
void ShowBox(const std::u16string& title, const std::u16string& text, int icon) {
  if (MainWindowExists()) ShowMessage(title, text, kMsgOk | icon);
}

int ReportDecompressFailure(int status, const std::string& path) {
  const std::u16string name = FileName16(path), full = Utf8ToUtf16(ShownPath(path));
  switch (status) {
    case Platform_Archive::DecompressStatus_NoSpace:
      ShowStatusText(u"Error: Insufficient free disk space to decompress " + name);
      ShowBox(u"Error", u"Insufficient free disk space in temporary directory to decompress:\r\n" + full,
              kMsgIconError);
      break;
    case Platform_Archive::DecompressStatus_Corrupt:
      ShowStatusText(u"Error: Corrupted archive file: " + name);
      ShowBox(u"Error", u"The compressed archive is corrupted or invalid:\r\n" + full, kMsgIconError);
      break;
    case Platform_Archive::DecompressStatus_Canceled:
      ShowStatusText(u"Decompression canceled.");
      break;
    default:
      ShowStatusText(u"Error opening compressed archive: " + name);
  }
  return 0;
}

// The view the inner file's extension asks for.
void ApplyInnerView(EditorSession* session, const std::string& path) {
  const std::string inner = Platform_Archive::InnerFileName(path);
  const std::string ext = LowerExtension(inner);
  if (ext == "jsonl" || ext == "ndjson") {
    if (!G_DocumentHooks.buildNdjsonContext) return;
    void* model = G_DocumentHooks.buildNdjsonContext(session, Platform_Archive::kNdjsonKeyLines, 2);
    if (!model) return;
    const int64_t columns = G_DocumentHooks.ndjsonColumnCount ? G_DocumentHooks.ndjsonColumnCount(model) : -1;
    CallSlot(G_TableModeSlots.showNdjsonGrid, session, model, columns);
    CallSlot(G_DocumentHooks.resetCsvViewState, session);
  } else if (ext == "csv" || ext == "tsv") {
    CallSlot(G_DocumentHooks.autoToggleCsvTableModeByName, session, inner);
  }
}

}  // namespace

int OpenCompressedFile(EditorSession* session, const std::string& path) {
  namespace PA = Platform_Archive;
  if (!session || path.empty()) return 0;
  const int64_t kind = PA::CompressionKind(path);
  if (kind != PA::kCompressionGzip && kind != PA::kCompressionZstd && kind != PA::kCompressionBzip2 &&
      kind != PA::kCompressionXz)
    return 0;
  if (g_nesting >= kMaxNesting) return ReportDecompressFailure(PA::DecompressStatus_Corrupt, path);
  NestingGuard nesting;

  const std::u16string name = FileName16(path);
  ShowStatusText(u"Decompressing " + name + u"...");
  std::string temp;
  const int status = PA::DecompressToTempFile(path, kind, &temp, nullptr, nullptr, nullptr);
  if (status != PA::DecompressStatus_Ok) return ReportDecompressFailure(status, path);

  if (PA::HasTarHeader(temp)) {
    unlink(temp.c_str());
    ShowStatusText(u"Unsupported format: decompressed content is a TAR archive");
    ShowBox(u"Unsupported Container",
            u"The file was successfully decompressed, but the resulting content is a TAR archive.\r\n"
            u"Quorvex does not support opening TAR archive containers directly.\r\n"
            u"Please extract the TAR archive using an external tool (such as tar, 7-Zip, or WinRAR).\r\n\r\n"
            u"File: " + Utf8ToUtf16(path),
            kMsgIconWarning);
    return 0;
  }
  const int64_t size = FileSizeOrMissing(temp);
  if (size < 0) {
    unlink(temp.c_str());
    return 0;
  }
  const TextEncodingId encoding = NormalizeEncodingId(G_OpenEncoding, 1);
  ShownAsGuard shownAs(temp, InnerShownPath(path));
  const int opened = size >= PA::kCompressedMappedThreshold
                         ? OpenLargeFileInSession(session, temp, encoding)
                         : LoadDocumentFromPathWithEncoding(session, temp, encoding);
  if (!opened) {
    unlink(temp.c_str());
    return 0;
  }

  SessionSourceState& src = session->source;
  if (src.readsTempCopy && src.compressedSourcePath == temp) {
    // The copy was itself compressed and the load unwrapped it into a copy of its own: the
    // session reads that one, so this level's copy is no longer needed.
    unlink(temp.c_str());
  } else {
    if (!src.tempDecompressedPath.empty() && src.tempDecompressedPath != temp)
      unlink(src.tempDecompressedPath.c_str());  // the copy of the document this one replaced
    src.tempDecompressedPath = temp;
  }
  src.readsTempCopy = 1;
  src.compressedSourcePath = path;
  src.archiveEntryName.clear();
  session->path = path;
  session->text.sourcePath = path;
  src.readOnly = 1;
  SetSessionReadOnlyReason(session, u"Compressed Archive (Read-Only)");
  // The tab shows the compressed file: the external-change check watches that one.
  RememberFileStamp(session, path);

  ApplyInnerView(session, path);

  if (MainWindowExists()) {
    AddRecentFile(path);
    CallSlot(G_DocumentHooks.updateEncodingMenuChecks, session);
    CallSlot(G_DocumentHooks.updateModeMenuChecks, session);
    CallSlot(G_DocumentHooks.updateCommandStates, session);
    CallSlot(G_DocumentHooks.updateMainWindowTitle);
    ShowStatusText(u"Opened from compressed archive (Read-Only mode)");
    CallSlot(G_SessionHooks.refreshActiveEditor);
  }
  return 1;
}
