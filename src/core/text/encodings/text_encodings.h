// The catalogue of text encodings: every encoding the program reads, writes or converts is one
// small integer (TextEncodingId) with a display name, a Windows-style code page number and the
// names accepted when it is given as text (command line, scripts, dialogs).
//
// Ids 1 to 3 (UTF-8, UTF-16 LE/BE) are handled by our own code, never by a code page; id 4
// ("ANSI (System)") is code page 0, which the converters take as the ANSI code page (Windows-1252
// unless a setting says otherwise). Ids 5 to 9 are unassigned; ids below 0 and above 39 are
// invalid. Ids 38 (CP949) and 39 (GBK, CP936) came after the first table: the names "cp949",
// "uhc", "949" mean code page 949 and "gbk", "gb2312", "936" code page 936, while "euc-kr"
// stays code page 51949 and "gb18030" 54936. Pure table lookups: safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using TextEncodingId = int64_t;

// The line-ending target of a conversion: 0 keep, 1 LF, 2 CR LF, 3 CR.
using LineEndingChoice = int64_t;

std::u16string EncodingDisplayName(TextEncodingId id);
uint32_t EncodingCodePage(TextEncodingId id);
// Trims, lower-cases, turns "_" into "-" and drops blanks, then looks the name up; 0 (Auto) when
// nothing matches.
TextEncodingId ParseEncodingName(std::u16string_view text);
int IsValidEncodingId(TextEncodingId id);
// id when it is valid and not Auto; otherwise Auto when autoAllowed, else UTF-8.
TextEncodingId NormalizeEncodingId(TextEncodingId id, int autoAllowed);
std::u16string LineEndingChoiceLabel(LineEndingChoice choice);

// Every assigned id in catalogue order (for menus, dialogs and round-trip checks).
inline constexpr TextEncodingId kLastEncodingId = 39;
inline constexpr TextEncodingId kAllEncodingIds[] = {0,  1,  2,  3,  4,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                     19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                                     33, 34, 35, 36, 37, 38, 39};
