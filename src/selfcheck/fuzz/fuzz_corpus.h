// A fuzz target's corpus: the seed inputs kept in the repository (data/fuzz/<target>/, copied
// beside the program with data/), and, during a run, every input that reached code no earlier
// input had reached. Entries are bytes of at most kFuzzMaxInputBytes; the corpus lives in memory
// for one target's run and is never written back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// At most this many entries (seeds included): 2048 x 4 KiB bounds the corpus to 8 MiB.
inline constexpr int64_t kFuzzCorpusCap = 2048;

// The folder holding one seed folder per target; empty means data/fuzz beside the executable.
// Tests point it elsewhere.
inline std::string G_FuzzSeedRoot;
std::string FuzzSeedRoot();

struct FuzzCorpus {
  std::vector<std::string> entries;
  int64_t seeds = 0;  // how many of the entries came from seed files
};

// Every regular file of the folder, in name order (so a seed gives the same run), each clipped to
// kFuzzMaxInputBytes. A missing folder gives an empty corpus.
FuzzCorpus LoadFuzzSeeds(const std::string& folder);
// Adds the input unless the corpus is full; true when it was added.
bool FuzzCorpusAdd(FuzzCorpus& corpus, std::string input);
