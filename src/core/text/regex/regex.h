// The regular-expression wrapper: every pattern of the program goes through here.
//
// A pattern is compiled once into a numbered handle (1001, 1002, ...; 0 means none, numbers are
// never reused within a run) that callers keep and reuse. Matching is PCRE2 with 16-bit code
// units, always in UTF mode with Unicode properties, with the JIT when asked for. Positions that
// come out are 1-based UTF-16 code units; offsets that go in are 0-based.
//
// Threads. The compiled pattern of a handle is shared and read-only, so any number of threads
// may match with one handle at the same time. What a match changes is per thread: every thread
// has, per handle, its own iteration state (subject, next offset, last match, groups, the last
// substitution error) and its own last-error text. Two threads iterating one handle never see
// each other's matches. No lock is held while PCRE2 runs.
//
// Safety. Patterns and subjects come from users and files. Subjects may hold lone surrogates
// (they simply never match a character). Every match runs with a match limit, a heap limit and
// a private JIT stack, so a pathological pattern ends with an error instead of hanging or
// overflowing the stack. PCRE2 counts its match limit per start position; inside a search call
// the matches are also charged to the call's one budget of steps (core/text/regex/regex_budget.h),
// whose end is the match limit's error too. Match errors are not "no match": the calls below
// return -1 for them and leave the reason in RegexLastError() / RegexErrorText().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Compile option bits (PCRE2's own values), as the slash form's letters map to them.
inline constexpr uint32_t Regex_NoCase = 0x8;          // i
inline constexpr uint32_t Regex_DotAll = 0x20;         // s
inline constexpr uint32_t Regex_Extended = 0x80;       // x
inline constexpr uint32_t Regex_MultiLine = 0x400;     // m
inline constexpr uint32_t Regex_Ungreedy = 0x40000;    // u

// Substitution option bits: global, extended replacement syntax, unset groups insert nothing.
inline constexpr uint32_t Regex_SubstituteGlobal = 0x100;
inline constexpr uint32_t Regex_SubstituteExtended = 0x200;
inline constexpr uint32_t Regex_SubstituteUnsetEmpty = 0x400;
inline constexpr uint32_t Regex_SubstituteAll = 0x700;  // what every replace of the program uses

// Limits every match of the program runs under (PCRE2 units: match steps; heap in KiB). The
// match limit is also the budget of one search call over all its lines (regex_budget.h). The
// defaults bound a runaway pattern to well under a second. For tests and settings.
struct RegexLimits {
  uint32_t matchLimit = 10'000'000;
  uint32_t depthLimit = 1'000'000;
  uint32_t heapLimitKiB = 256 * 1024;
};
void RegexSetLimits(const RegexLimits& limits);
RegexLimits RegexGetLimits();

// Compiles `pattern` (UTF and Unicode properties are always added to `flags`). Returns the new
// handle, or 0 with the reason in RegexLastError():
//   "PCRE2 compile error <code> at offset <offset>: <message>"
int64_t RegexCompile(std::u16string_view pattern, uint32_t flags, int useJit);

// The same with limits of the handle's own in place of the program-wide ones (RegexSetLimits),
// for patterns that run where a slow match must stay cheap (a grammar rule on every painted
// line). The limits hold for every match and replace on the handle, whatever RegexSetLimits
// later sets. Zero fields take the program-wide value of the moment.
int64_t RegexCompileWithLimits(std::u16string_view pattern, uint32_t flags, int useJit, const RegexLimits& limits);

// Frees the handle. Other threads still inside a call on it finish that call; afterwards every
// call on the handle answers its neutral value. 0, negative or unknown handles are ignored.
void RegexFree(int64_t handle);

// Starts an iteration of this thread over a copy of `subject` from `start` (clamped to
// 0 .. length). Returns 1, or 0 for a handle that is not registered.
int RegexBeginMatch(int64_t handle, std::u16string_view subject, int64_t start);

// The same without the copy: the caller keeps `subject` alive and unchanged until the next
// RegexBeginMatch/RegexBeginMatchBorrowed of this thread on this handle, or RegexFree.
int RegexBeginMatchBorrowed(int64_t handle, std::u16string_view subject, int64_t start);

// Finds the next match of this thread's iteration. Returns 1 on a match, 0 when there is none,
// -1 on a match error (match or heap limit, ...; the text is in RegexLastError()). After 0 or -1
// every further call returns 0 until the next begin. After an empty match the search goes on one
// code point further (a surrogate pair is stepped over whole).
int RegexNextMatch(int64_t handle);

// The last match of this thread's iteration: 1-based position and length, 0 when none.
int64_t RegexMatchPosition(int64_t handle);
int64_t RegexMatchLength(int64_t handle);
std::u16string RegexMatchText(int64_t handle);

// Capture group `group` (0 = the whole match) of the last match; 0 / empty when the group is
// out of range or did not take part.
int64_t RegexGroupPosition(int64_t handle, int64_t group);
int64_t RegexGroupLength(int64_t handle, int64_t group);
std::u16string RegexGroupText(int64_t handle, int64_t group);

// Number of a named group; a negative PCRE2 code when there is no such name (or it is not
// unique); -1 for a handle that is not registered.
int64_t RegexGroupNumber(int64_t handle, std::u16string_view name);

// Total number of capture groups of the pattern (not counting group 0); -1 when not registered.
int64_t RegexCaptureCount(int64_t handle);

// One match from `start` over `subject`, independent of the iteration (which it leaves as it
// was). Returns 1 and writes the 1-based position and length (through the pointers that are
// not null), 0 when nothing matches or the handle is unknown, -1 on a match error.
int RegexMatchRange(int64_t handle, std::u16string_view subject, int64_t start, int64_t* position,
                    int64_t* length);

// `subject` with the matches replaced (`options` as the Regex_Substitute* bits). On failure the
// subject comes back unchanged and the code stays on the handle for RegexErrorText(); use
// RegexReplaceEx to tell a failure from a subject that nothing matched.
std::u16string RegexReplace(int64_t handle, std::u16string_view subject, std::u16string_view replacement,
                            uint32_t options);

// As RegexReplace. Returns the number of replacements (0 included) with the result in `out`, or
// a negative PCRE2 code with `out` = the subject (-1 also for a handle that is not registered).
int64_t RegexReplaceEx(int64_t handle, std::u16string_view subject, std::u16string_view replacement,
                       uint32_t options, std::u16string* out);

// The replacement text of this thread's last match (of RegexNextMatch), expanded against the
// subject of that iteration: groups, named groups and lookbehind see the whole subject, not the
// matched text alone. Returns 1 with `out` set, 0 when there is no last match or the handle is
// unknown, a negative PCRE2 code when the replacement is malformed.
int RegexExpandLastMatch(int64_t handle, std::u16string_view replacement, uint32_t options,
                         std::u16string* out);

// Compiles `pattern` with `flags` and the JIT, replaces with `options`, frees the handle. The
// subject unchanged when the pattern does not compile (the reason in RegexLastError()).
std::u16string QuickSubstitute(std::u16string_view pattern, std::u16string_view subject,
                               std::u16string_view replacement, uint32_t flags, uint32_t options);

// For a registered handle whose last substitution on this thread failed: "Error <code>: <message>".
// Otherwise this thread's RegexLastError().
std::u16string RegexErrorText(int64_t handle);

// The text of this thread's last compile or match error; empty until one happens. A later
// success does not clear it.
std::u16string RegexLastError();

// PCRE2's message for an error code, trimmed of spaces.
std::u16string RegexErrorMessage(int code);

// Splits the slash form "/pattern/letters" (trimmed of spaces first) into the pattern and compile
// flags (letters i m s x u; g and others are ignored). Returns 1 for the slash form; else 0 with
// `pattern` = `text` exactly as given and `flags` = 0. Either pointer may be null.
int ParsePatternAndFlags(std::u16string_view text, std::u16string* pattern, uint32_t* flags);


// Gives back the JIT's cached code memory that no compiled pattern uses any more (freed handles'
// machine code stays with the JIT's allocator until then).
void RegexReleaseUnusedMemory();

// "10.46 2025-08-27" style version text of the PCRE2 in use, and whether the JIT is available.
std::u16string RegexEngineVersion();
int RegexJitAvailable();
