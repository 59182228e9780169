// Turning one line into style runs: the dispatcher over a language's grammar.
//
// The line's UTF-8 bytes are decoded with the core's decoder (so run columns are the renderer's
// UTF-16 columns) and cut at 16,384 characters. Grammar languages run two passes over a kind
// array, the regex rules in file order and then the keywords; json, csv and log run their
// built-in tokenizer. The first mark on a character wins. Nothing is carried between lines.
#pragma once

#include <cstdint>
#include <vector>

#include "core/document/app_helpers.h"

struct Grammar;

inline constexpr int64_t kTokenizedLineLimit = 16384;  // characters
// Enough bytes for kTokenizedLineLimit characters (at most 3 bytes per UTF-16 unit).
inline constexpr int64_t kTokenizedByteLimit = 3 * kTokenizedLineLimit;

// Fills `runs` (cleared first) for one line. The grammar is not const: a rule that keeps hitting
// its match limit is switched off.
void TokenizeLine(Grammar* grammar, const unsigned char* bytes, int64_t count, std::vector<StyleRun>& runs);

// Appends one run per maximal stretch of equal non-zero kinds, in column order.
void BuildStyleRuns(const int32_t* kinds, int64_t length, std::vector<StyleRun>& runs);

void ApplyGrammarRegexRules(Grammar& grammar, const char16_t* text, int32_t* kinds, int64_t length);
void ApplyGrammarKeywords(const Grammar& grammar, const char16_t* text, int32_t* kinds, int64_t length);
