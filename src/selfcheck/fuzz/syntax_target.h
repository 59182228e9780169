// The syntax target of the parser fuzzer: random regular expressions (good, broken and
// pathological ones, or random text) compiled through the program's regex wrapper and run once
// over a code-like subject (one search, bounded as a whole by its budget of steps, see
// core/text/regex/regex_budget.h), and the highlighter's language detection asked about the
// subject.
//
// An input is the pattern's UTF-8, one NUL byte, the subject's UTF-8 (invalid bytes read as
// U+FFFD; without a NUL the whole input is the pattern and the subject is empty). The oracles:
//   - RegexCompile answers a handle, or 0 with a non-empty RegexLastError();
//   - a match lies inside the subject;
//   - LanguageFromShebang with ".pb" answers that extension's language (8) whatever the bytes;
//   - every handle the input opened is freed again (the wrapper's live count is unchanged).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The subject's fixed beginning (46 characters); the recipe adds 1 to 15 characters of noise.
inline constexpr std::u16string_view kSyntaxSubjectPrefix = u"Procedure.i CalculateValue(Alpha.i, Beta.s) ; ";

// One input by the recipe: the pattern kind by R(6), then the subject.
std::string GenerateSyntaxInput();
// Runs the input's calls and checks the oracles: "" when they hold, else a sentence.
std::string RunSyntaxInput(std::string_view input);
// pattern + NUL + subject, as UTF-8.
std::string SyntaxInputBytes(std::u16string_view pattern, std::u16string_view subject);

// Fills the "syntax" row of the fuzz target table.
void RegisterSyntaxFuzzTarget();
