// The log and app members of the editor host (severity counts, the active tab, status texts,
// message boxes, confirmations, the progress call), and the filling of the table.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/buffer/scan_parts.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/search_result_open.h"
#include "core/document/background/worker_events.h"
#include "core/text/json_text.h"
#include "core/text/text_utf.h"
#include "logs/index/log_level_index.h"
#include "logs/log_levels.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/editor_host/host_answer.h"
#include "scripting/editor_host/mapped_line_bytes.h"

using EditorHost::SessionOf;

void FillEditorDocumentCallbacks(QVCallbackTable& t);
void FillEditorSelectionCallbacks(QVCallbackTable& t);
void FillEditorCsvCallbacks(QVCallbackTable& t);

namespace {

// The level flag of a name ("error", "Warning", ...); 0 for a name that is no level.
int64_t LevelFlagOfName(const char* name) {
  std::string n = name ? name : "";
  for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
  static const struct {
    const char* name;
    int64_t flag;
  } kNames[] = {{"TRACE", kLevelTrace}, {"DEBUG", kLevelDebug}, {"INFO", kLevelInfo},
                {"INFORMATION", kLevelInfo}, {"WARN", kLevelWarn}, {"WARNING", kLevelWarn},
                {"ERROR", kLevelError}, {"ERR", kLevelError}, {"FATAL", kLevelFatal},
                {"CRITICAL", kLevelFatal}};
  for (const auto& entry : kNames)
    if (n == entry.name) return entry.flag;
  return 0;
}

const char* HostGetActiveTab(void* host) {
  EditorSession* s = SessionOf(host);
  if (!s) return "{}";
  return EditorHost::AnswerUtf8("{\"id\":" + std::to_string(s->serials.serialA) + ",\"title\":\"" +
                                Utf16ToUtf8(JsonEscapeString(Utf8ToUtf16(s->path))) +
                                "\",\"isDirty\":" + (s->stamp.modified ? "1" : "0") + "}");
}

int HostSetStatus(void*, const char* text) {
  if (text) EditorHostStatus(Utf8ToUtf16(text));
  return 0;
}

std::u16string TextOr(const char* text, const char16_t* fallback) {
  return text ? Utf8ToUtf16(text) : std::u16string(fallback);
}

int HostShowMessage(void*, const char* title, const char* message) {
  if (!EditorHostHasWindow()) return 0;
  Document_Core::ShowMessage(TextOr(title, u"Message"), TextOr(message, u""),
                             Document_Core::kMsgOk | Document_Core::kMsgIconInfo);
  return 0;
}

int HostConfirm(void*, const char* title, const char* message) {
  if (!EditorHostHasWindow()) return 0;
  const int answer = Document_Core::ShowMessage(TextOr(title, u"Confirm"), TextOr(message, u""),
                                                Document_Core::kMsgYesNo | Document_Core::kMsgIconWarning);
  return answer == Document_Core::kAnswerYes ? 1 : 0;
}

// Keeps background work flowing while a long script runs: its completion events are handled.
int HostScriptProgress(QVCallbackTable*, JsHostContext*, uint64_t) {
  if (EditorHostHasWindow()) DispatchPendingEvents();
  return 0;
}

// Lines per batch when an ASCII mapped original is counted from one copy of their bytes.
constexpr int64_t kCountBatchLines = 4096;

// Adds the levels of lines [from, to) to `counts` from one copy of their bytes, when they lie in
// one stretch of an ASCII mapped original (where units are bytes); false, with nothing added,
// otherwise. Each line is classified without its LF and CR, as MappedLineBytes gives it.
bool CountMappedAsciiLines(const Document_Core::PieceTable& pt, int64_t from, int64_t to, int64_t counts[6],
                           std::string& bytes) {
  namespace DC = Document_Core;
  if (!pt.mapped || !pt.isAscii) return false;
  const int64_t start = DC::GetLineStart(pt, from);
  const int64_t end = to < DC::GetLineCount(pt) ? DC::GetLineStart(pt, to) : pt.length;
  if (end <= start || !EditorHost::MappedRangeBytes(pt, start, end, bytes) || int64_t(bytes.size()) != end - start)
    return false;
  // One pass over the copy, 32 bytes a step, with no search for each line's end; it breaks lines
  // at LF only, so a lone CR (a break of the document's) leaves the batch to the line-by-line road.
  for (size_t cr = bytes.find('\r'); cr != std::string::npos; cr = bytes.find('\r', cr + 1))
    if (cr + 1 >= bytes.size() || bytes[cr + 1] != '\n') return false;
  static const std::atomic<int> kNeverCanceled{0};
  thread_local std::vector<uint8_t> flags;
  flags.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const int64_t n = int64_t(bytes.size());
  ClassifyLogLevelLines(p, 0, n, n, n, true, kNeverCanceled, flags);
  for (const uint8_t flag : flags)
    if (const int64_t at = LevelBitIndex(flag); at >= 0) ++counts[at];
  return true;
}

// Counts the batches of lines [0, lines) that CountMappedAsciiLines can count, in parts at the
// same time (a batch only reads the table and the mapping); answers which batches it counted,
// the others to be counted line by line.
std::vector<char> CountMappedAsciiBatches(const Document_Core::PieceTable& pt, int64_t lines, int64_t counts[6]) {
  const int64_t batches = (lines + kCountBatchLines - 1) / kCountBatchLines;
  std::vector<char> counted(size_t(batches), 0);
  if (!pt.mapped || !pt.isAscii || batches == 0) return counted;
  const int parts = int(std::min<int64_t>(batches, LargeFile_Buffer::ScanPartCount(Document_Core::MappedTextByteCount(pt))));
  std::vector<std::array<int64_t, 6>> partCounts(size_t(parts), std::array<int64_t, 6>{});
  LargeFile_Buffer::RunScanParts(parts, [&](int k) {
    std::string bytes;
    // Counted on this thread's stack: the parts' counts stand side by side, and a count written
    // at every line would share cache lines between the threads.
    std::array<int64_t, 6> own{};
    for (int64_t b = batches * k / parts; b < batches * (k + 1) / parts; ++b) {
      const int64_t from = b * kCountBatchLines;
      counted[size_t(b)] = CountMappedAsciiLines(pt, from, std::min(lines, from + kCountBatchLines), own.data(), bytes);
    }
    partCounts[size_t(k)] = own;
  });
  for (const std::array<int64_t, 6>& part : partCounts)
    for (size_t i = 0; i < part.size(); ++i) counts[i] += part[i];
  return counted;
}

}  // namespace

int64_t HostLogGetSeverityCount(void* host, const char* level) {
  EditorSession* s = SessionOf(host);
  const int64_t flag = LevelFlagOfName(level);
  if (!s || flag == 0) return 0;
  {
    // The published index, while it was built for the text the session holds.
    std::unique_lock<std::mutex> lock = LockLogIndex(s);
    const std::shared_ptr<LogLevelIndex>& index = s->logLevels.levelIndex;
    if (index && index->Generation == SessionContentGeneration(s)) return index->LevelLines[LevelBitIndex(flag)].Count;
  }
  // Without an index, one pass counts every level, kept for the text it was taken of: a script
  // asking for several levels scans the document once.
  struct ScannedCounts {
    int64_t serial = -1, generation = -1;
    int64_t counts[6] = {};
  };
  thread_local ScannedCounts scanned;
  if (scanned.serial != s->text.contentSerial || scanned.generation != s->text.generation) {
    scanned = {};
    const int64_t lines = GetSessionLineCount(s);
    const std::vector<char> counted = CountMappedAsciiBatches(s->text, lines, scanned.counts);
    std::string bytes;  // a mapped line's bytes hold the level words where its decoded text does
    for (int64_t from = 0; from < lines; from += kCountBatchLines) {
      const int64_t to = std::min(lines, from + kCountBatchLines);
      if (counted[size_t(from / kCountBatchLines)]) continue;
      for (int64_t line = from; line < to; ++line) {
        const int64_t level = EditorHost::MappedLineBytes(s->text, line, bytes) ? ClassifyLogLevelBytes(bytes)
                                                                                 : ClassifyLogLevel(GetSessionLine(s, line));
        if (const int64_t at = LevelBitIndex(level); at >= 0) ++scanned.counts[at];
      }
    }
    scanned.serial = s->text.contentSerial;
    scanned.generation = s->text.generation;
  }
  const int64_t at = LevelBitIndex(flag);
  return at >= 0 ? scanned.counts[at] : 0;
}

int EditorHostHasWindow() {
  const auto& exists = Document_Core::G_DocumentHooks.mainWindowExists;
  return exists && exists() ? 1 : 0;
}

void EditorHostStatus(const std::u16string& text) {
  const auto& timed = Document_Core::G_SearchResultHooks.showTimedStatus;
  if (EditorHostHasWindow() && timed) {
    timed(text, Document_Core::kResultStatusMs);
    return;
  }
  const std::string line = "[Status]: " + Utf16ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void FillEditorHostCallbacks(QVCallbackTable& t) {
  FillEditorDocumentCallbacks(t);
  FillEditorSelectionCallbacks(t);
  FillEditorCsvCallbacks(t);
  t.logGetSeverityCount = HostLogGetSeverityCount;
  t.getActiveTab = HostGetActiveTab;
  t.setStatus = HostSetStatus;
  t.showMessage = HostShowMessage;
  t.confirm = HostConfirm;
  t.scriptProgress = HostScriptProgress;
}
