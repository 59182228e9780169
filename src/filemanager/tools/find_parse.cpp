// The size and date bounds of Find Files; see find_parse.h.
#include "filemanager/tools/find_parse.h"

#include <limits>
#include <string>
#include <vector>

#include "core/text/ascii_text.h"
#include "filemanager/panels/fm_entry.h"

namespace {

std::u16string_view Trim(std::u16string_view t) { return TrimBlanks(t); }

// A sign and the digits that follow; the rest is ignored, no digits read as 0. Saturates.
int64_t WholeNumber(std::u16string_view t) {
  t = Trim(t);
  bool negative = false;
  if (!t.empty() && (t[0] == u'-' || t[0] == u'+')) {
    negative = t[0] == u'-';
    t.remove_prefix(1);
  }
  int64_t v = 0;
  for (char16_t c : t) {
    if (c < u'0' || c > u'9') break;
    const int d = c - u'0';
    // The test runs before the multiplication, so v * 10 + d can't overflow; once at the maximum,
    // v stays there for further digits. The negation below is then in range too.
    v = v > (std::numeric_limits<int64_t>::max() - d) / 10 ? std::numeric_limits<int64_t>::max() : v * 10 + d;
  }
  return negative ? -v : v;
}

// Empty parts are kept and the end of the text closes the last one, so there is at least one part
// even for empty text; ParseDateText relies on this for time[0]. The parts are views into the
// caller's text.
std::vector<std::u16string_view> Split(std::u16string_view t, char16_t sep) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == sep) {
      parts.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

int64_t ParseSizeText(std::u16string_view text) {
  std::u16string t(Trim(text));
  for (char16_t& c : t)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  if (t.empty()) return -1;
  struct Suffix {
    std::u16string_view two, one;
    int64_t multiplier;
  };
  // The "B" row must come last: tried earlier, it would take the "B" of "5 MB" and leave a
  // multiplier of 1.
  static constexpr Suffix kSuffixes[] = {
      {u"KB", u"K", 1024}, {u"MB", u"M", 1048576}, {u"GB", u"G", 1073741824}, {u"", u"B", 1}};
  std::u16string_view rest = t;
  int64_t multiplier = 1;
  for (const Suffix& s : kSuffixes) {
    const std::u16string_view v = rest;
    if (!s.two.empty() && v.size() >= 2 && v.substr(v.size() - 2) == s.two) {
      rest.remove_suffix(2);
    } else if (v.size() >= 1 && v.substr(v.size() - 1) == s.one) {
      rest.remove_suffix(1);
    } else {
      continue;
    }
    multiplier = s.multiplier;
    break;
  }
  const int64_t n = WholeNumber(rest);
  if (n < 0) return -1;
  // Dividing the limit avoids overflow in the product below.
  if (n > std::numeric_limits<int64_t>::max() / multiplier) return std::numeric_limits<int64_t>::max();
  return n * multiplier;
}

int64_t ParseDateText(std::u16string_view text, bool endOfDay) {
  text = Trim(text);
  if (text.empty()) return 0;
  std::vector<std::u16string_view> words;
  // Repeated spaces produce empty parts, dropped here. The text isn't blank, so words[0] exists.
  for (std::u16string_view w : Split(text, u' '))
    if (!Trim(w).empty()) words.push_back(Trim(w));
  const std::vector<std::u16string_view> date = Split(words[0], u'-');
  if (date.size() < 3) return -1;
  const int64_t year = WholeNumber(date[0]), month = WholeNumber(date[1]), day = WholeNumber(date[2]);
  // Day 31 passes for every month here; month lengths are left to CalendarFromFields.
  if (year < 1970 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  int64_t hour = endOfDay ? 23 : 0, minute = endOfDay ? 59 : 0, second = endOfDay ? 59 : 0;
  if (words.size() > 1) {
    const std::vector<std::u16string_view> time = Split(words[1], u':');
    // A typed time replaces all three defaults, even with endOfDay: "14:30" gives 14:30:00.
    hour = WholeNumber(time[0]);
    minute = time.size() > 1 ? WholeNumber(time[1]) : 0;
    second = time.size() > 2 ? WholeNumber(time[2]) : 0;
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return -1;
  return CalendarFromFields(year, month, day, hour, minute, second);
}

int64_t ParseWholeNumberText(std::u16string_view text) { return WholeNumber(text); }
