// The whole-word line count of log.getSeverityCount (see host_word_lines.h).
#include "scripting/editor_host/host_word_lines.h"

#include <algorithm>
#include <iterator>

#include "core/text/text_utf.h"
#include "scripting/file_host/host_options.h"

namespace EditorHost {

namespace {

constexpr size_t kMaxWords = 64;
constexpr size_t kMaxWordBytes = 1024;

// Word characters as a script's \b has them: ASCII letters, digits and "_".
template <class Unit>
bool IsWordUnit(Unit c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `word` stands at `at` of `text` with a word boundary before and after it.
template <class Unit>
bool BoundedAt(std::basic_string_view<Unit> text, size_t at, std::basic_string_view<Unit> word) {
  const bool before = at > 0 && IsWordUnit(text[at - 1]);
  const size_t end = at + word.size();
  const bool after = end < text.size() && IsWordUnit(text[end]);
  return before != IsWordUnit(word.front()) && after != IsWordUnit(word.back());
}

// The lines of `text` that hold `word` whole, each given by where it ends (its LF, or the text's
// end), ascending and each once: after a hit the search goes on at the next line.
template <class Unit>
void AddLineEnds(std::basic_string_view<Unit> text, std::basic_string_view<Unit> word, std::vector<size_t>& ends) {
  for (size_t at = text.find(word); at != text.npos; at = text.find(word, at)) {
    if (!BoundedAt(text, at, word)) {
      ++at;
      continue;
    }
    const size_t end = std::min(text.find(Unit('\n'), at + word.size()), text.size());
    ends.push_back(end);
    if (end >= text.size()) break;
    at = end + 1;
  }
}

template <class Unit>
int64_t CountLines(std::basic_string_view<Unit> text, const std::vector<std::basic_string<Unit>>& words) {
  // The lines of each word, merged: a line holding two of them counts once.
  thread_local std::vector<size_t> ends, one, both;
  ends.clear();
  for (size_t i = 0; i < words.size(); ++i) {
    if (i == 0) {
      AddLineEnds<Unit>(text, words[i], ends);
      continue;
    }
    one.clear();
    AddLineEnds<Unit>(text, words[i], one);
    both.clear();
    std::set_union(ends.begin(), ends.end(), one.begin(), one.end(), std::back_inserter(both));
    ends.swap(both);
  }
  return int64_t(ends.size());
}

}  // namespace

bool ParseWholeWords(const char* optionsJson, WholeWords* out) {
  const HostOptions::Options options = HostOptions::Parse(optionsJson);
  const HostOptions::Json* list = options.IsObject() ? options.First({"wholeWords"}) : nullptr;
  if (!list || !list->is_array() || list->size() > kMaxWords) return false;
  *out = {};
  for (const HostOptions::Json& item : *list) {
    const std::string word = HostOptions::Text(&item);
    if (word.empty() || word.size() > kMaxWordBytes || word.find_first_of("\r\n") != std::string::npos) continue;
    if (std::find(out->bytes.begin(), out->bytes.end(), word) != out->bytes.end()) continue;
    out->bytes.push_back(word);
    out->units.push_back(Utf8ToUtf16(word));
  }
  return !out->bytes.empty();
}

int64_t CountWholeWordLines(std::string_view text, const WholeWords& words) { return CountLines<char>(text, words.bytes); }

int64_t CountWholeWordLines(std::u16string_view text, const WholeWords& words) {
  return CountLines<char16_t>(text, words.units);
}

}  // namespace EditorHost
