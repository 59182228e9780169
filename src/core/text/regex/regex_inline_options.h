// Compile options written into a pattern: for a pattern handed on as text to a reader that
// compiles it without options (a command line copied from the editor), so that it matches as the
// editor's compiled one does.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/regex/regex.h"

// The option setting that stands for the flags at the start of a pattern, such as "(?i)"; ""
// for none. Flags other than the slash form's letters are not written.
inline std::u16string RegexInlineOptions(uint32_t flags) {
  std::u16string letters;
  if (flags & Regex_NoCase) letters += u'i';
  if (flags & Regex_MultiLine) letters += u'm';
  if (flags & Regex_DotAll) letters += u's';
  if (flags & Regex_Extended) letters += u'x';
  if (flags & Regex_Ungreedy) letters += u'U';
  return letters.empty() ? std::u16string() : u"(?" + letters + u")";
}
