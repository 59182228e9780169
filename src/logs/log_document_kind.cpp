// The log kind of a document (see log_document_kind.h).
#include "logs/log_document_kind.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_line_head.h"
#include "core/text/file_extension.h"
#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"

namespace {

// The values index both kSources and g_handles, so a new pattern goes before kPatterns and at the
// same place in the table.
enum LinePattern { kDateTimePrefix = 0, kBracketedTag, kSyslogMonth, kThreadedLevel, kBracketedLevel, kPatterns };

struct PatternSource {
  const char16_t* text;
  uint32_t flags;
};

constexpr std::array<PatternSource, kPatterns> kSources = {{
    {u"^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}", 0},
    {u"\\[[a-zA-Z0-9_\\-\\s]+\\]", 0},
    {u"^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\b", Regex_NoCase},
    {u"^\\d{4}-\\d{2}-\\d{2}\\s\\d{2}:\\d{2}:\\d{2},\\d{3}\\s+\\[[a-zA-Z0-9_\\-\\s]+\\]\\s+"
     u"(ERROR|WARN|INFO|DEBUG|TRACE|FATAL)\\b",
     Regex_NoCase},
    {u"^(\\[\\d{4}-\\d{2}-\\d{2}\\s\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\]\\[(ERROR|WARN|INFO|DEBUG|TRACE|FATAL)\\]|"
     u"\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\s+\\[(ERROR|WARN|INFO|DEBUG|TRACE|FATAL)\\])",
     Regex_NoCase},
}};

// Zero means not compiled, and Matches then answers false. Handles are stored with release and
// loaded with acquire, so matching needs no lock.
std::array<std::atomic<int64_t>, kPatterns> g_handles{};
std::mutex g_compileMutex;

bool Matches(LinePattern which, std::u16string_view text) {
  const int64_t h = g_handles[which].load(std::memory_order_acquire);
  return h != 0 && RegexMatchRange(h, text, 0, nullptr, nullptr) == 1;
}

// Trims U+0020 only; a leading tab stays and keeps the patterns anchored at the start from
// matching.
std::u16string_view TrimSpaces(std::u16string_view t) {
  const size_t b = t.find_first_not_of(u' ');
  if (b == std::u16string_view::npos) return {};
  return t.substr(b, t.find_last_not_of(u' ') - b + 1);
}

int64_t Count(std::u16string_view text, char16_t c) {
  int64_t n = 0;
  for (char16_t x : text) n += x == c;
  return n;
}

// The two brace checks are cheap and spare most ordinary lines the parse. Parsing runs without
// exceptions: broken JSON comes back as a discarded value, and an array or a number is refused.
bool IsJsonObjectLine(std::u16string_view trimmed) {
  if (trimmed.empty() || trimmed.front() != u'{' || trimmed.find(u'}') == std::u16string_view::npos) return false;
  const nlohmann::json value = nlohmann::json::parse(Utf16ToUtf8(trimmed), nullptr, false);
  return !value.is_discarded() && value.is_object();
}

}  // namespace

// May be called again at any time: patterns that have a handle are skipped, and one whose handle
// is still 0 is tried again.
void CompileLogLinePatterns() {
  std::lock_guard<std::mutex> lock(g_compileMutex);
  for (int k = 0; k < kPatterns; ++k) {
    if (g_handles[k].load(std::memory_order_relaxed) != 0) continue;
    g_handles[k].store(RegexCompile(kSources[k].text, kSources[k].flags, 1), std::memory_order_release);
  }
}

// A tab adds a flat 4 wherever it stands, so a tab and two spaces give 6.
int64_t LeadingIndentWidth(std::u16string_view line) {
  int64_t width = 0;
  for (char16_t c : line) {
    if (c == u' ') width += 1;
    else if (c == u'\t') width += 4;
    else break;
  }
  return width;
}

// Answers 1 for no session, 2 for JSON lines, 5 or 6 when enough lines carry the threaded or
// bracketed level form, 3 for any other log, and 0 for an empty text or one that does not score as
// a log.
int64_t DetectLogDocumentKind(EditorSession* session) {
  if (!session) return 1;
  const int64_t lineCount = GetSessionLineCountOrZero(session);
  if (lineCount < 1) return 0;
  CompileLogLinePatterns();

  const std::string ext = Document_Core::LowerExtension(session->path);
  if (ext == "jsonl" || ext == "ndjson") return 2;
  // The whole first line is read only when its start could open a JSON object.
  const std::u16string head = GetSessionLineHead(session, 0, kSniffedLineUnits);
  // A head of nothing but spaces may hide a brace beyond its end, so it too leads to reading the
  // whole line.
  const std::u16string_view headTrimmed = TrimSpaces(head);
  if ((headTrimmed.empty() || headTrimmed.front() == u'{') && IsJsonObjectLine(TrimSpaces(GetSessionLine(session, 0))))
    return 2;

  int64_t nonEmpty = 0, threaded = 0, bracketed = 0;
  bool dateTime = false, tag = false, syslog = false, continuation = false;
  std::u16string previous;
  const int64_t sample = lineCount < 200 ? lineCount : 200;
  for (int64_t i = 0; i < sample; ++i) {
    const std::u16string line = GetSessionLineHead(session, i, kSniffedLineUnits);
    const std::u16string_view t = TrimSpaces(line);
    if (!t.empty()) {
      ++nonEmpty;
      threaded += Matches(kThreadedLevel, t);
      bracketed += Matches(kBracketedLevel, t);
    }
    dateTime = dateTime || Matches(kDateTimePrefix, t);
    tag = tag || Matches(kBracketedTag, t);
    syslog = syslog || Matches(kSyslogMonth, t);
    // Looks for one line that seems to belong to the one before: an open brace there, an indent
    // grown by 1 to 8 columns, or the wording of a stack trace. The first line has no predecessor,
    // and one hit is enough.
    if (i >= 1 && !continuation) {
      const int64_t grow = LeadingIndentWidth(line) - LeadingIndentWidth(previous);
      continuation = Count(previous, u'{') > Count(previous, u'}') || (grow >= 1 && grow <= 8) ||
                     t.substr(0, 3) == u"at " || line.find(u"Exception in thread") != std::u16string::npos;
    }
    previous = line;
  }

  // Each sign counts once, however many lines show it. The extension alone passes with 70; without
  // it, date and tag give 50 and fail, while a continuation lifts them to 75. Month and tag stop
  // just short at 65.
  const int64_t score = (ext == "log" || ext == "out" ? 70 : 0) + (dateTime ? 30 : 0) + (tag ? 20 : 0) +
                        (syslog ? 45 : 0) + (continuation ? 25 : 0);
  if (score < 66) return 0;
  // Short samples must match in full: 2 filled lines need 2 hits. From 3 lines on at least 3 are
  // needed and also 30 percent, so 200 filled lines need 60. The threaded form is tested first and
  // wins when both qualify.
  const int64_t quorum = nonEmpty < 3 ? nonEmpty : 3;
  if (nonEmpty >= 1 && threaded >= quorum && threaded * 100 >= nonEmpty * 30) return 5;
  if (nonEmpty >= 1 && bracketed >= quorum && bracketed * 100 >= nonEmpty * 30) return 6;
  return 3;
}
