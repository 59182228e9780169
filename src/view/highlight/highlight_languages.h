// The languages the highlighter knows, by number, and how a document's language is chosen: by
// its file extension, else by a "#!" first line.
//
//   id  name          extensions            tokenizer
//    1  "python"      py pyw                grammar file
//    2  "javascript"  js mjs cjs            grammar file
//    3  "json"        json jsonl ndjson     built-in 1
//    4  "csv"         csv tsv               built-in 2
//    5  "log"         log out               built-in 3
//    6  "markdown"    md markdown           grammar file
//    7  "shell"       sh bash zsh           grammar file
//    8  "purebasic"   pb pbi                grammar file
// Id 0 is no language (no highlighting); the name is also the grammar file's base name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int64_t HostGrammar_JSON = 3;
inline constexpr int64_t kLanguageCount = 8;  // ids 1 .. 8

// "" for ids outside 1 .. 8.
std::string LanguageName(int64_t language);
// Trimmed of spaces, lower-cased, one leading "." dropped; 0 when unknown.
int64_t LanguageFromExtension(std::string_view extension);
// The extension decides first; otherwise the "#!" line at the start of `bytes` (UTF-8): "python"
// gives 1, "node" 2, "bash" or "sh" 7, each as a whole word; else 0.
int64_t LanguageFromShebang(std::string_view extension, const unsigned char* bytes, int64_t count);

int IsBuiltinTokenizerLanguage(int64_t language);
// 3 -> 1 (JSON), 4 -> 2 (CSV), 5 -> 3 (log), otherwise 0.
int BuiltinTokenizerFor(int64_t language);

int IsAsciiIdentChar(unsigned code);
// Whether `word` occurs in the bytes with no ASCII letter, digit or underscore right before or
// after it, letters compared without case (A-Z only).
bool ContainsAsciiWord(const unsigned char* bytes, int64_t count, std::string_view word);
