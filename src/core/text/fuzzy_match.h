// The fuzzy score that ranks a short typed text against candidate labels (the command palette,
// the SQL bar's completion popup). Pure function, any thread.
#pragma once

#include <cstdint>
#include <string_view>

// The match score of a query against a candidate, 0 for no match (an empty query scores 1).
// The query is trimmed; both are compared lower-cased, character by character: a prefix, letters
// at word starts and runs of adjacent letters score, the spread of the match costs.
int64_t FuzzyMatchScore(std::u16string_view query, std::u16string_view candidate);
