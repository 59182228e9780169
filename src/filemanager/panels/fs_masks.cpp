// File masks and the filter text; see fs_masks.h.
#include "filemanager/panels/fs_masks.h"

#include "core/files/path_masks.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"

namespace {

// Decides which rows a panel shows. FilterFmEntries puts each row through MatchesMask and then
// through a substring test, both on upper-cased UTF-16 text, so non-ASCII letters are compared by
// character and not by byte.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::u16string Upper(std::string_view s) { return Utf16ToUpper(Utf8ToUtf16(s)); }

}  // namespace

int MatchesMask(std::string_view name, std::string_view mask, bool isFolder) {
  if (isFolder) return 1;
  mask = Trim(mask);
  if (mask.empty()) return 1;
  const std::u16string upperName = Upper(name);
  // Verdicts are gathered over the whole mask before deciding, so the order of parts does not
  // matter: with "*.cpp;!test*", "test.cpp" is both included and excluded and fails. With "!*.o"
  // alone there is no inclusion, so "a.c" passes.
  bool anyInclusion = false, included = false, excluded = false;
  while (!mask.empty()) {
    const size_t semi = mask.find(';');
    std::string_view part = Trim(mask.substr(0, semi));
    mask = semi == std::string_view::npos ? std::string_view() : mask.substr(semi + 1);
    if (part.empty()) continue;
    if (part.front() == '!') {
      const std::string_view rest = Trim(part.substr(1));
      // A lone "!" has no pattern and excludes nothing.
      if (!rest.empty() && WildcardMatch(upperName, Upper(rest))) excluded = true;
    } else {
      anyInclusion = true;
      if (WildcardMatch(upperName, Upper(part))) included = true;
    }
  }
  if (excluded) return 0;
  return !anyInclusion || included ? 1 : 0;
}

void FilterFmEntries(const std::vector<FmEntry>& source, std::vector<FmEntry>& target, std::string_view mask,
                     std::string_view filter) {
  // source and target must be different vectors, or this would empty the rows about to be read.
  target.clear();
  const std::u16string wanted = Upper(Trim(filter));
  for (const FmEntry& e : source) {
    if (e.IsParent) {
      target.push_back(e);
      continue;
    }
    if (!MatchesMask(e.Name, mask, e.IsDir)) continue;
    if (!wanted.empty() && Upper(e.Name).find(wanted) == std::u16string::npos) continue;
    target.push_back(e);
  }
}

int StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.empty()) return 1;
  const std::u16string t = Upper(text), p = Upper(prefix);
  return t.size() >= p.size() && t.compare(0, p.size(), p) == 0 ? 1 : 0;
}
