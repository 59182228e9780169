// Find Files' status texts; see find_texts.h.
#include "filemanager/tools/find_texts.h"

#include "core/text/text_utf.h"
#include "filemanager/tools/find_files.h"

namespace {

// Digits and a minus sign are ASCII, so widening is enough; no thousands separators are added.
std::u16string N(int64_t n) { return AsciiToUtf16(std::to_string(n)); }

}  // namespace

std::u16string FindDialogProgressText(int64_t scanned, int64_t matches, const std::string& path) {
  std::u16string t = u"Scanning (" + N(scanned) + u" files): " + N(matches) + u" matches found";
  if (!path.empty()) {
    // Either separator ends the folder part: "/a/b.txt" shows "b.txt", a path without one is shown
    // whole, and a path ending in one leaves nothing after " - ".
    const size_t slash = path.find_last_of("/\\");
    t += u" - " + Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
  }
  return t;
}

std::u16string FindDialogDoneText(int64_t status, int64_t matches) {
  // Any status but these two reads as complete, so a further failure status needs its own line
  // here.
  if (status == FindFiles_Cancelled) return u"Search cancelled (" + N(matches) + u" matches found).";
  if (status == FindFiles_Stopped) return u"Search failed or aborted (" + N(matches) + u" matches found).";
  return u"Search complete: " + N(matches) + u" matches found.";
}

std::u16string FindStatusProgressText(int64_t scanned, int64_t matches) {
  return u"Searching: " + N(scanned) + u" scanned, " + N(matches) + u" matches";
}

// The status choice of FindDialogDoneText, with shorter failure wording and no full stop.
std::u16string FindStatusDoneText(int64_t status, int64_t matches) {
  if (status == FindFiles_Cancelled) return u"Search cancelled (" + N(matches) + u" matches found)";
  if (status == FindFiles_Stopped) return u"Search failed (" + N(matches) + u" matches found)";
  return u"Search finished: " + N(matches) + u" matches found";
}
