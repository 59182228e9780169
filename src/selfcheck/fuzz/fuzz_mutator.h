// The fuzzer's mutations: a corpus entry changed by one to four stacked edits, each one of bit
// flip, byte set, insert of random bytes, delete, repeated run (a short piece copied up to a
// thousand times, so inputs reach the size limit and backtracking shows), splice with another
// entry, and insert of one of the target's dictionary tokens. Every draw goes through FuzzR, so
// the run's seed decides the result. Results are at most kFuzzMaxInputBytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FuzzEdit { FlipBit, SetByte, InsertBytes, Delete, RepeatRun, Splice, InsertToken, Count };

// One edit of the kind on the input (an edit that does not apply, such as a delete on an empty
// input or a token without a dictionary, inserts a random byte instead).
std::string FuzzApplyEdit(std::string input, FuzzEdit edit, const std::vector<std::string>& corpus,
                          const std::vector<std::string>& dictionary);

// A random entry of the (non-empty) corpus with R(3) + 1 random edits.
std::string FuzzMutate(const std::vector<std::string>& corpus, const std::vector<std::string>& dictionary);
