// Grammar files: per language, the keywords and regular-expression rules that paint its lines.
//
// Each language of highlight_languages.h has one `Grammar`, kept in a program-wide map from its
// first `LoadGrammar` to the end of the run and loaded at most once (a changed file takes
// effect after a restart). json, csv and log use built-in tokenizers; the others read
// "<folder>/<name>.json", where the folder is data/grammars beside the executable (never the
// current folder: a grammar runs its expressions on every painted line, and one planted where
// the program was started must not).
//
// File format: UTF-8 JSON, one object, at most 1 MiB.
//   "schema_version"  number, optional, not otherwise used
//   "keywords"        object: word -> token kind (a number, or a decimal or "0x" hex string);
//                     words are trimmed and lower-cased; a kind of 0 drops the word
//   "regex"           array of {"pattern": text, "token": kind, "flags" or "options": letters
//                     i m s x}; rules that lack a part, have an empty pattern or kind 0 are skipped
//
// Hostile files degrade to fewer rules and say so once per run in the status bar: a file that
// cannot be read (over 1 MiB, malformed, a top level that is not an object) loads no rules; a
// rule that does not compile is skipped; a rule that hits its match limit (100,000 steps) ends
// for that line, and one that hits it on 8 lines is switched off for the run. GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

inline constexpr int64_t kGrammarFileByteLimit = 1 << 20;
inline constexpr uint32_t kGrammarRuleMatchLimit = 100000;
inline constexpr uint32_t kGrammarRuleDepthLimit = 100000;
inline constexpr uint32_t kGrammarRuleHeapLimitKiB = 16 * 1024;
inline constexpr int64_t kGrammarRuleSlowLineLimit = 8;

struct GrammarRule {
  int64_t handle = 0;          // regex handle, > 0
  int32_t kind = 0;            // token kind it paints, never 0
  int64_t ruleNumber = 0;      // 1-based position in the file's "regex" array (for messages)
  int64_t slowLines = 0;       // lines on which the rule hit its match limit
  bool switchedOff = false;    // slowLines reached kGrammarRuleSlowLineLimit
};

struct Grammar {
  int8_t language = 0;
  uint8_t builtin = 0;             // IsBuiltinTokenizerLanguage
  uint8_t builtinTokenizer = 0;    // BuiltinTokenizerFor when built-in, else 0
  uint8_t loaded = 0;              // loading was attempted, whatever its outcome
  std::unordered_map<std::u16string, int32_t> keywords;  // lower-case word -> kind
  std::vector<GrammarRule> rules;  // in file order
  int64_t ruleCount = 0;
  int64_t keywordCount = 0;        // assignments made while loading
};

// The grammar map, keyed by language id. Entries live until the program ends.
std::map<int64_t, Grammar>& GrammarMap();
// The grammar of a language once LoadGrammar ran for it, else null.
Grammar* FindGrammar(int64_t language);

// Makes sure the language's grammar is in the map and loaded (at most once per run).
void LoadGrammar(int64_t language);

// Where grammar files are read; empty (the default) means data/grammars beside the executable,
// or the current folder's data/grammars when the program's folder has none (a program run from
// a build tree). Tests point it elsewhere.
inline std::string G_GrammarFolder;
std::string GrammarFolder();

// Option bits of the flag letters i m s x (case-sensitive, others ignored).
uint32_t ParseRegexFlagLetters(const std::u16string& text);
// Trimmed text -> kind: "0x"/"0X" hexadecimal, else its leading number ("$" hex, "%" binary);
// `fallback` for an empty text, 0 for a text without a number.
int64_t ParseTokenValue(const std::u16string& text, int64_t fallback);
// Frees the compiled rules and empties the rule list.
void FreeGrammarRules(Grammar& grammar);

// Called by the tokenizer when a rule hit its match limit on a line: counts the line, and at the
// limit switches the rule off and says so.
void NoteSlowGrammarRule(const Grammar& grammar, GrammarRule& rule);

// Empties the grammar map (freeing every rule) and forgets what was said. Tests only: the
// program loads each grammar once per run.
void ResetGrammarsForTests();
