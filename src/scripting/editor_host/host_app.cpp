// The log and app members of the editor host (severity counts, the active tab, status texts,
// message boxes, confirmations, the progress call), and the filling of the table.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/buffer/lines/line_batch_reader.h"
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
#include "scripting/editor_host/host_word_lines.h"
#include "scripting/editor_host/mapped_line_bytes.h"
#include "logs/levels/session_log_levels.h"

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

// Lines per batch when a mapped original is counted from one copy of their bytes.
constexpr int64_t kCountBatchLines = 4096;

// What one pass over a document counts: the lines of each level (when asked) and the lines
// holding one of the whole words (when given). A script asking for both (the two forms of
// log.getSeverityCount) has the document read once.
struct PassCounts {
  std::array<int64_t, 6> levels{};
  int64_t wordLines = 0;
};

// Adds the counts of a batch's bytes (breaks LF or CR LF): the levels in one pass over the copy,
// 32 bytes a step, with no search for each line's end; each line is classified without its LF
// and CR, as MappedLineBytes gives it.
void CountBatchBytes(const std::string& bytes, bool levels, const EditorHost::WholeWords* words, PassCounts& out) {
  if (levels) {
    static const std::atomic<int> kNeverCanceled{0};
    thread_local std::vector<uint8_t> flags;
    flags.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const int64_t n = int64_t(bytes.size());
    ClassifyLogLevelLines(p, 0, n, n, n, true, kNeverCanceled, flags);
    for (const uint8_t flag : flags)
      if (const int64_t at = LevelBitIndex(flag); at >= 0) ++out.levels[size_t(at)];
  }
  if (words) out.wordLines += EditorHost::CountWholeWordLines(std::string_view(bytes), *words);
}

// Counts the batches of lines [0, lines) that lie in one stretch of a mapped original from one
// copy of their bytes each, in parts at the same time (a batch only reads the table and the
// mapping); answers which batches it counted, the others to be counted line by line.
std::vector<char> CountMappedBatches(const Document_Core::PieceTable& pt, int64_t lines, bool levels,
                                     const EditorHost::WholeWords* words, PassCounts& counts) {
  const int64_t batches = (lines + kCountBatchLines - 1) / kCountBatchLines;
  std::vector<char> counted(size_t(batches), 0);
  if (!pt.mapped || batches == 0) return counted;
  const int parts = int(std::min<int64_t>(batches, LargeFile_Buffer::ScanPartCount(Document_Core::MappedTextByteCount(pt))));
  std::vector<PassCounts> partCounts(static_cast<size_t>(parts));
  LargeFile_Buffer::RunScanParts(parts, [&](int k) {
    std::string bytes;
    // Counted on this thread's stack: the parts' counts stand side by side, and a count written
    // at every line would share cache lines between the threads.
    PassCounts own;
    // Each part walks a non-ASCII original from a place of its own: the table's cache is the
    // script thread's, and the parts would overwrite it under each other.
    Document_Core::MappedLocateCache cache;
    for (int64_t b = batches * k / parts; b < batches * (k + 1) / parts; ++b) {
      const int64_t from = b * kCountBatchLines;
      if (!EditorHost::MappedLinesBytes(pt, from, std::min(lines, from + kCountBatchLines), bytes, &cache)) continue;
      counted[size_t(b)] = 1;
      CountBatchBytes(bytes, levels, words, own);
    }
    partCounts[size_t(k)] = own;
  });
  for (const PassCounts& part : partCounts) {
    for (size_t i = 0; i < part.levels.size(); ++i) counts.levels[i] += part.levels[i];
    counts.wordLines += part.wordLines;
  }
  return counted;
}

void CountDecodedLine(std::u16string_view text, bool levels, const EditorHost::WholeWords* words, PassCounts& out) {
  if (levels)
    if (const int64_t at = LevelBitIndex(ClassifyLogLevel(text)); at >= 0) ++out.levels[size_t(at)];
  if (words) out.wordLines += EditorHost::CountWholeWordLines(text, *words);
}

// The run's units as bytes when they are all ASCII and every break is an LF or a CR LF: the
// run is then counted as a mapped batch is (a lone CR, a break of the document's, and
// other scripts leave it to the line road).
bool NarrowAsciiRun(const Document_Core::LineBatch& batch, std::string& bytes) {
  const std::u16string& text = batch.text;
  bytes.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0x80 || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) return false;
    bytes[i] = char(c);
  }
  return true;
}

PassCounts CountDocument(EditorSession* s, bool levels, const EditorHost::WholeWords* words) {
  PassCounts counts;
  const int64_t lines = GetSessionLineCount(s);
  const std::vector<char> counted = CountMappedBatches(s->text, lines, levels, words, counts);
  const bool largeFile = IsMappedLargeFile(s) != 0;
  Document_Core::LineBatch batch;
  std::string bytes;
  for (int64_t from = 0; from < lines; from += kCountBatchLines) {
    const int64_t to = std::min(lines, from + kCountBatchLines);
    if (counted[size_t(from / kCountBatchLines)]) continue;
    if (!largeFile) {
      // The batch's lines decoded a run at a time, each a view into one buffer.
      Document_Core::LineBatchReader reader(s->text, from, to);
      while (reader.Next(batch)) {
        if (NarrowAsciiRun(batch, bytes)) {
          CountBatchBytes(bytes, levels, words, counts);
          continue;
        }
        for (int64_t k = 0; k < batch.count; ++k) CountDecodedLine(batch.Line(k), levels, words, counts);
      }
      continue;
    }
    for (int64_t line = from; line < to; ++line) CountDecodedLine(GetSessionLine(s, line), levels, words, counts);
  }
  return counts;
}

// The level counts of the last pass, kept for the text they were taken of: a script asking for
// several levels scans the document once.
struct KeptLevelCounts {
  int64_t serial = -1, generation = -1;
  std::array<int64_t, 6> counts{};
  bool FreshFor(const EditorSession* s) const {
    return serial == s->text.contentSerial && generation == s->text.generation;
  }
  void Keep(const EditorSession* s, const std::array<int64_t, 6>& levels) {
    serial = s->text.contentSerial;
    generation = s->text.generation;
    counts = levels;
  }
};
thread_local KeptLevelCounts g_keptLevels;

}  // namespace

int64_t HostLogGetSeverityCount(void* host, const char* level) {
  EditorSession* s = SessionOf(host);
  if (level && level[0] == '{') {
    // The options form, {"wholeWords": [...]}; the levels are counted in the same pass unless
    // they are known already.
    EditorHost::WholeWords words;
    if (!s || !EditorHost::ParseWholeWords(level, &words)) return 0;
    const bool levels = !g_keptLevels.FreshFor(s);
    const PassCounts counts = CountDocument(s, levels, &words);
    if (levels) g_keptLevels.Keep(s, counts.levels);
    return counts.wordLines;
  }
  const int64_t flag = LevelFlagOfName(level);
  if (!s || flag == 0) return 0;
  {
    // The published index, while it was built for the text the session holds.
    std::unique_lock<std::mutex> lock = LockLogIndex(s);
    const std::shared_ptr<LogLevelIndex>& index = SessionLogLevelsOf(s).levelIndex;
    if (index && index->Generation == SessionContentGeneration(s)) return index->LevelLines[LevelBitIndex(flag)].Count;
  }
  if (!g_keptLevels.FreshFor(s)) g_keptLevels.Keep(s, CountDocument(s, true, nullptr).levels);
  const int64_t at = LevelBitIndex(flag);
  return at >= 0 ? g_keptLevels.counts[size_t(at)] : 0;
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
