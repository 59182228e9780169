// The encodings catalogue; see text_encodings.h.
#include "core/text/encodings/text_encodings.h"

#include "core/text/text_utf.h"

namespace {

// Keeps one constant table of encodings and answers questions about it by id or by name. Ids come
// either straight from callers or from ParseEncodingName, which cleans up typed text and matches
// it against the accepted names; the display name and code page are then found through Find.
// Unknown input never fails: each function has its own fallback value. The validity test works on
// id ranges and does not read the table, so a new row has to agree with those ranges as well.
struct EncodingEntry {
  TextEncodingId id;
  const char* displayName;
  uint32_t codePage;
  const char* names[7];  // accepted names, null-terminated list
};

// Table order matters: ParseEncodingName takes the first id whose names hold the text.
constexpr EncodingEntry kCatalogue[] = {
    {0, "Auto", 0, {"auto", "autodetect", "0"}},
    {1, "UTF-8", 0, {"utf-8", "utf8", "65001"}},
    {2, "UTF-16 LE", 0, {"utf-16", "utf-16le", "utf16", "utf16le", "unicode", "1200"}},
    {3, "UTF-16 BE", 0, {"utf-16be", "utf16be", "unicodebe", "1201"}},
    {4, "ANSI (System)", 0, {"ansi", "cp-acp", "cpacp", "windows-ansi", "win-ansi"}},
    {10, "Windows-1250 (Central European)", 1250, {"cp1250", "windows-1250", "win-1250", "1250"}},
    {11, "Windows-1251 (Cyrillic)", 1251, {"cp1251", "windows-1251", "win-1251", "1251"}},
    {12, "Windows-1252 (Western European)", 1252, {"cp1252", "windows-1252", "win-1252", "1252"}},
    {13, "Windows-1253 (Greek)", 1253, {"cp1253", "windows-1253", "win-1253", "1253"}},
    {14, "Windows-1254 (Turkish)", 1254, {"cp1254", "windows-1254", "win-1254", "1254"}},
    {15, "Windows-1255 (Hebrew)", 1255, {"cp1255", "windows-1255", "win-1255", "1255"}},
    {16, "Windows-1256 (Arabic)", 1256, {"cp1256", "windows-1256", "win-1256", "1256"}},
    {17, "Windows-1257 (Baltic)", 1257, {"cp1257", "windows-1257", "win-1257", "1257"}},
    {18, "Windows-1258 (Vietnamese)", 1258, {"cp1258", "windows-1258", "win-1258", "1258"}},
    {19, "CP866 (DOS Cyrillic)", 866, {"cp866", "ibm866", "dos-866", "866"}},
    {20, "KOI8-R (Russian)", 20866, {"koi8-r", "koi8r", "20866"}},
    {21, "KOI8-U (Ukrainian)", 21866, {"koi8-u", "koi8u", "21866"}},
    {22, "ISO-8859-1 (Latin-1)", 28591, {"iso-8859-1", "iso8859-1", "latin1", "latin-1", "28591"}},
    {23, "ISO-8859-2 (Latin-2)", 28592, {"iso-8859-2", "iso8859-2", "latin2", "latin-2", "28592"}},
    {24, "ISO-8859-3 (Latin-3)", 28593, {"iso-8859-3", "iso8859-3", "latin3", "latin-3", "28593"}},
    {25, "ISO-8859-4 (Latin-4)", 28594, {"iso-8859-4", "iso8859-4", "latin4", "latin-4", "28594"}},
    {26, "ISO-8859-5 (Cyrillic)", 28595, {"iso-8859-5", "iso8859-5", "28595"}},
    {27, "ISO-8859-6 (Arabic)", 28596, {"iso-8859-6", "iso8859-6", "28596"}},
    {28, "ISO-8859-7 (Greek)", 28597, {"iso-8859-7", "iso8859-7", "28597"}},
    {29, "ISO-8859-8 (Hebrew)", 28598, {"iso-8859-8", "iso8859-8", "28598"}},
    {30, "ISO-8859-9 (Turkish)", 28599, {"iso-8859-9", "iso8859-9", "28599"}},
    {31, "ISO-8859-13 (Baltic Rim)", 28603, {"iso-8859-13", "iso8859-13", "28603"}},
    {32, "ISO-8859-15 (Latin-9, Euro)", 28605, {"iso-8859-15", "iso8859-15", "latin9", "latin-9", "28605"}},
    {33, "Shift-JIS (Japanese)", 932, {"shift-jis", "shift_jis", "shiftjis", "sjis", "cp932", "932"}},
    {34, "EUC-JP (Japanese)", 20932, {"euc-jp", "euc_jp", "eucjp", "20932", "51932"}},
    {35, "GB18030 (Chinese Simplified)", 54936, {"gb18030", "54936"}},
    {36, "Big5 (Chinese Traditional)", 950, {"big5", "big-5", "cp950", "950"}},
    {37, "EUC-KR (Korean)", 51949, {"euc-kr", "euckr", "51949"}},
    // Code pages 949 and 936 are their own encodings: 949 (Unified Hangul Code) adds 8,822
    // syllables to EUC-KR in bytes EUC-KR leaves unused, and 936 has the euro sign at 0x80,
    // where GB18030 has none. Read through their wider neighbours they come out wrong.
    {38, "CP949 (Korean, Unified Hangul Code)", 949, {"cp949", "uhc", "ks-c-5601-1987", "windows-949", "949"}},
    {39, "GBK (Chinese Simplified, CP936)", 936, {"gbk", "cp936", "gb2312", "windows-936", "936"}},
};

// The pointer leads into the constant table, so it stays valid and nobody frees it. An unassigned
// id such as 7 gives null, which callers must test for.
const EncodingEntry* Find(TextEncodingId id) {
  for (const EncodingEntry& e : kCatalogue)
    if (e.id == id) return &e;
  return nullptr;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

// An unknown id is shown as "UTF-8", the same encoding NormalizeEncodingId falls back to when Auto
// is not allowed.
std::u16string EncodingDisplayName(TextEncodingId id) {
  const EncodingEntry* e = Find(id);
  return AsciiToUtf16(e ? e->displayName : "UTF-8");
}

// 0 comes back for ids 0 to 4 and for unknown ids alike, so the id itself must be checked before 0
// is taken to mean ANSI.
uint32_t EncodingCodePage(TextEncodingId id) {
  const EncodingEntry* e = Find(id);
  return e ? e->codePage : 0;
}

// For example, " Shift_JIS " becomes "shift-jis" and gives 33. A result of 0 can mean either that
// "auto" was asked for or that nothing matched.
TextEncodingId ParseEncodingName(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  std::string key;
  for (size_t i = b; i < e; ++i) {
    char16_t c = text[i];
    if (c == u'_') c = u'-';
    // Drops blanks inside the name too, so "utf 8" becomes "utf8" and gives 1.
    if (IsBlank(c)) continue;
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    // Must come before the narrowing to char: U+0161 would otherwise be cut to 0x61 and pass for
    // "a".
    if (c >= 0x80) return 0;  // no accepted name has a character outside ASCII
    key.push_back(char(c));
  }
  // The null test is needed because rows fill their unused name slots with null, and a string must
  // not be compared with a null pointer.
  for (const EncodingEntry& entry : kCatalogue)
    for (const char* name : entry.names)
      if (name && key == name) return entry.id;
  return 0;
}

// The gap keeps 5 to 9 invalid.
int IsValidEncodingId(TextEncodingId id) {
  return (id >= 0 && id <= 4) || (id >= 10 && id <= kLastEncodingId) ? 1 : 0;
}

// With autoAllowed 0, both 0 and 7 become 1; with it set, both become 0.
TextEncodingId NormalizeEncodingId(TextEncodingId id, int autoAllowed) {
  if (id != 0 && IsValidEncodingId(id)) return id;
  return autoAllowed ? 0 : 1;
}

// The doubled backslashes make the label show the escape itself rather than break the line.
std::u16string LineEndingChoiceLabel(LineEndingChoice choice) {
  switch (choice) {
    case 1: return u"LF (\\n)";
    case 2: return u"CRLF (\\r\\n)";
    case 3: return u"CR (\\r)";
    default: return u"Unchanged";
  }
}
