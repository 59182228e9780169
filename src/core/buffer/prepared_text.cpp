// Line-break normalisation and line starts of a text about to be inserted; see prepared_text.h.
#include "core/buffer/prepared_text.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Document_Core {
namespace {

// Converts source units [from, to) into out with the document's breaks, appending the offset
// (in out) after every LF written to starts when given. A CR LF split by `to` is the caller's:
// slices never end between the two.
void ConvertBreaks(std::u16string_view source, size_t from, size_t to, bool crlf, std::u16string& out,
                   std::vector<int64_t>* starts) {
  for (size_t i = from; i < to; ++i) {
    const char16_t c = source[i];
    if (c != u'\r' && c != u'\n') {
      out += c;
      continue;
    }
    if (c == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++i;
    if (crlf) out += u'\r';
    out += u'\n';
    if (starts) starts->push_back(int64_t(out.size()));
  }
}

bool NeedsChange(std::u16string_view text, bool crlf) {
  return text.find(crlf ? u'\n' : u'\r') != text.npos || (crlf && text.find(u'\r') != text.npos);
}

// The offset after every LF of text units [from, to).
void CollectLineFeeds(std::u16string_view text, size_t from, size_t to, std::vector<int64_t>& starts) {
  for (size_t i = from; i < to; ++i)
    if (text[i] == u'\n') starts.push_back(int64_t(i) + 1);
}

void Finish(PreparedText& out, std::shared_ptr<const std::u16string> text, std::vector<int64_t> starts) {
  out.tailLength = int64_t(text->size()) - (starts.empty() ? 0 : starts.back());
  out.breaks = int64_t(starts.size());
  out.lineStarts.Assign(std::move(starts));
  out.text = std::move(text);
}

}  // namespace

std::u16string NormalizeLineBreaks(std::u16string text, bool crlf) {
  if (!NeedsChange(text, crlf)) return text;
  std::u16string out;
  out.reserve(text.size() + (crlf ? text.size() / 16 : 0));
  ConvertBreaks(text, 0, text.size(), crlf, out, nullptr);
  return out;
}

bool PrepareText(std::u16string_view source, bool crlf, PreparedText& out,
                 const std::function<bool(int64_t done, int64_t total)>& poll) {
  out = PreparedText{};
  const size_t n = source.size();
  try {
    std::vector<int64_t> starts;
    std::u16string text;
    const bool change = NeedsChange(source, crlf);
    text.reserve(n + (change && crlf ? n / 16 : 0));
    bool tab = false;
    for (size_t from = 0; from < n;) {
      if (poll && !poll(int64_t(from), int64_t(n))) return false;
      size_t to = std::min(n, from + size_t(kPreparePollUnits));
      if (to < n && source[to - 1] == u'\r') ++to;  // keep a CR LF in one slice
      tab = tab || source.substr(from, to - from).find(u'\t') != source.npos;
      if (change) {
        ConvertBreaks(source, from, to, crlf, text, &starts);
      } else {
        CollectLineFeeds(source, from, to, starts);
        text.append(source.substr(from, to - from));
      }
      from = to;
    }
    if (poll && !poll(int64_t(n), int64_t(n))) return false;
    Finish(out, std::make_shared<const std::u16string>(std::move(text)), std::move(starts));
    out.mayHoldTab = tab;
    return true;
  } catch (const std::bad_alloc&) {
    out = PreparedText{};
    return false;
  }
}

PreparedText PrepareFinalText(std::shared_ptr<const std::u16string> text) {
  PreparedText out;
  if (!text) return out;
  std::vector<int64_t> starts;
  CollectLineFeeds(*text, 0, text->size(), starts);
  Finish(out, std::move(text), std::move(starts));
  return out;
}

}  // namespace Document_Core
