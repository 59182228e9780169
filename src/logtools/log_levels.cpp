// Log levels of single lines (see log_levels.h).
#include "logtools/log_levels.h"

#include "core/text/ascii_text.h"

namespace {

// Rank of a level word in the classifier's order; kNone when none was seen.
enum Rank : int { kFatalRank = 0, kErrorRank, kWarnRank, kInfoRank, kDebugRank, kTraceRank, kNone };
constexpr int64_t kRankFlag[] = {kLevelFatal, kLevelError, kLevelWarn, kLevelInfo, kLevelDebug, kLevelTrace, 0};

// Whether the bytes after p[i] read `rest` (lower case), ignoring ASCII case.
inline bool Follows(const unsigned char* p, size_t n, size_t i, const char* rest) {
  size_t k = i + 1;
  for (; *rest; ++rest, ++k) {
    if (k >= n || (p[k] | 0x20) != static_cast<unsigned char>(*rest)) return false;
  }
  return true;
}

}  // namespace

int64_t ClassifyLogLevel(std::u16string_view text) {
  static constexpr const char16_t* kWords[] = {u"FATAL", u"CRITICAL", u"ERR", u"WARN", u"INFO", u"DEBUG", u"TRACE"};
  static constexpr int64_t kFlags[] = {kLevelFatal, kLevelFatal, kLevelError, kLevelWarn,
                                       kLevelInfo,  kLevelDebug, kLevelTrace};
  // "ERROR", "WARNING" and "INFORMATION" hold "ERR", "WARN" and "INFO", so the short words decide.
  for (size_t k = 0; k < 7; ++k)
    if (AsciiFindIgnoreCase(text, kWords[k]) != std::u16string_view::npos) return kFlags[k];
  return 0;
}

int64_t ClassifyLogLevelBytes(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  int best = kNone;
  // One pass: every position that could begin a level word is tested; a FATAL-rank word ends the
  // search, any other word only lowers the best rank seen. (b | 0x20) is the lower case of an
  // ASCII letter and never turns another byte into a lower-case letter.
  for (size_t i = 0; i < n; ++i) {
    switch (p[i] | 0x20) {
      case 'f':
        if (Follows(p, n, i, "atal")) return kLevelFatal;
        break;
      case 'c':
        if (Follows(p, n, i, "ritical")) return kLevelFatal;
        break;
      case 'e':
        if (best > kErrorRank && Follows(p, n, i, "rr")) best = kErrorRank;
        break;
      case 'w':
        if (best > kWarnRank && Follows(p, n, i, "arn")) best = kWarnRank;
        break;
      case 'i':
        if (best > kInfoRank && Follows(p, n, i, "nfo")) best = kInfoRank;
        break;
      case 'd':
        if (best > kDebugRank && Follows(p, n, i, "ebug")) best = kDebugRank;
        break;
      case 't':
        if (best > kTraceRank && Follows(p, n, i, "race")) best = kTraceRank;
        break;
      default:
        break;
    }
  }
  return kRankFlag[best];
}

int64_t LevelBitIndex(int64_t flag) {
  for (int64_t i = 0; i < 6; ++i)
    if (flag == (int64_t{1} << i)) return i;
  return -1;
}

int64_t LevelBitFromIndex(int64_t index) { return index >= 0 && index <= 5 ? int64_t{1} << index : 0; }

int64_t DetectLineLogLevel(std::u16string_view text) {
  if (text.empty()) return 0;
  // "[FATAL]", "[ERROR]", "[ERR]", "[WARN]" and "[WARNING]" hold the bare words, which decide.
  auto has = [&](const char16_t* word) { return AsciiFindIgnoreCase(text, word) != std::u16string_view::npos; };
  if (has(u"FATAL") || has(u"CRITICAL")) return 3;
  if (has(u"ERR")) return 2;
  if (has(u"WARN")) return 1;
  return 0;
}

bool LineMatchesLevelMask(std::u16string_view text, int64_t mask) {
  const int64_t level = ClassifyLogLevel(text);
  if (mask == kLevelMaskErrors) return level == kLevelFatal || level == kLevelError;
  return (level & mask) != 0;
}
