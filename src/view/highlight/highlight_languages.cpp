// Language ids, names and detection; see highlight_languages.h.
#include "view/highlight/highlight_languages.h"

#include <algorithm>
#include <array>

#include "core/text/ascii_text.h"

namespace {

// Turns a file extension or a "#!" line into a language id, and an id back into a name or built-in
// tokenizer number. The row order of kLanguages carries the ids: row k is id k + 1, and the plain
// numbers returned by the shebang and tokenizer functions rely on that same order.
// LanguageFromShebang asks LanguageFromExtension first and searches the line with
// ContainsAsciiWord only when that gives 0.
struct LanguageEntry {
  const char* name;
  std::array<const char*, 3> extensions;  // unused slots are null
};

constexpr std::array<LanguageEntry, kLanguageCount> kLanguages = {{
    {"python", {"py", "pyw", nullptr}},
    {"javascript", {"js", "mjs", "cjs"}},
    {"json", {"json", "jsonl", "ndjson"}},
    {"csv", {"csv", "tsv", nullptr}},
    {"log", {"log", "out", nullptr}},
    {"markdown", {"md", "markdown", nullptr}},
    {"shell", {"sh", "bash", "zsh"}},
    {"purebasic", {"pb", "pbi", nullptr}},
}};

// Bounds the search for a line break, so a large file without one costs at most 1024 bytes of
// scanning.
constexpr int64_t kShebangLineLimit = 1024;

}  // namespace

std::string LanguageName(int64_t language) {
  if (language < 1 || language > kLanguageCount) return {};
  return kLanguages[size_t(language - 1)].name;
}

int64_t LanguageFromExtension(std::string_view extension) {
  size_t b = 0, e = extension.size();
  while (b < e && extension[b] == ' ') ++b;
  while (e > b && extension[e - 1] == ' ') --e;
  std::string ext(extension.substr(b, e - b));
  // The cast through unsigned char keeps bytes above 127 from being sign-extended when they widen
  // to char16_t.
  for (char& c : ext) c = char(AsciiLower(char16_t(static_cast<unsigned char>(c))));
  // Only one dot goes: " .PY " becomes "py" and gives 1, while "..py" keeps a dot and gives 0.
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext.empty()) return 0;
  for (size_t k = 0; k < kLanguages.size(); ++k)
    for (const char* candidate : kLanguages[k].extensions)
      if (candidate && ext == candidate) return int64_t(k + 1);
  return 0;
}

int64_t LanguageFromShebang(std::string_view extension, const unsigned char* bytes, int64_t count) {
  if (const int64_t byExtension = LanguageFromExtension(extension)) return byExtension;
  if (!bytes || count < 3) return 0;
  int64_t lineLength = 0;
  const int64_t limit = std::min(count, kShebangLineLimit);
  while (lineLength < limit && bytes[lineLength] != '\n' && bytes[lineLength] != '\r') ++lineLength;
  if (lineLength < 2 || bytes[0] != '#' || bytes[1] != '!') return 0;
  const unsigned char* rest = bytes + 2;
  const int64_t restLength = lineLength - 2;
  if (restLength < 1) return 0;
  if (ContainsAsciiWord(rest, restLength, "python")) return 1;
  if (ContainsAsciiWord(rest, restLength, "node")) return 2;
  // "bash" needs its own test: the "sh" inside it follows a letter, so it is no whole word.
  if (ContainsAsciiWord(rest, restLength, "bash") || ContainsAsciiWord(rest, restLength, "sh")) return 7;
  return 0;
}

int IsBuiltinTokenizerLanguage(int64_t language) { return language >= 3 && language <= 5 ? 1 : 0; }

int BuiltinTokenizerFor(int64_t language) { return IsBuiltinTokenizerLanguage(language) ? int(language - 2) : 0; }

int IsAsciiIdentChar(unsigned code) {
  return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
                 code == '_'
             ? 1
             : 0;
}

bool ContainsAsciiWord(const unsigned char* bytes, int64_t count, std::string_view word) {
  const int64_t n = int64_t(word.size());
  if (!bytes || count < 1 || n == 0 || n > count) return false;
  for (int64_t start = 0; start + n <= count; ++start) {
    if (start > 0 && IsAsciiIdentChar(bytes[start - 1])) continue;
    bool equal = true;
    for (int64_t k = 0; k < n && equal; ++k)
      equal = AsciiLower(char16_t(bytes[start + k])) == AsciiLower(char16_t(static_cast<unsigned char>(word[size_t(k)])));
    if (!equal) continue;
    // A failed right edge moves on instead of giving up: in "nodes node" the match at 0 is
    // rejected and the one at 6 accepted.
    if (start + n < count && IsAsciiIdentChar(bytes[start + n])) continue;
    return true;
  }
  return false;
}
