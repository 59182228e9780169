// Seed folders and the in-memory corpus; see fuzz_corpus.h.
#include "selfcheck/fuzz/fuzz_corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/os/folders.h"
#include "selfcheck/fuzz/fuzz_target.h"

// Reads seed files into byte strings held in memory and lets the list grow up to a cap. The root
// is worked out on every call, so a changed override counts from the next load.
std::string FuzzSeedRoot() {
  if (!G_FuzzSeedRoot.empty()) return G_FuzzSeedRoot;
  return Platform_Folders::ExecutableDir() + "/data/fuzz";
}

FuzzCorpus LoadFuzzSeeds(const std::string& folder) {
  FuzzCorpus corpus;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code typeError;
    if (item.is_regular_file(typeError)) files.push_back(item.path());
  }
  // directory_iterator promises no order, and the mutator picks entries by index.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    if (int64_t(corpus.entries.size()) >= kFuzzCorpusCap) break;
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::string bytes(kFuzzMaxInputBytes, '\0');
    in.read(bytes.data(), kFuzzMaxInputBytes);
    // A 10-byte file shrinks the buffer to 10; a 5000-byte file stays at 4096, its tail unread.
    bytes.resize(size_t(in.gcount()));
    corpus.entries.push_back(std::move(bytes));
  }
  corpus.seeds = int64_t(corpus.entries.size());
  return corpus;
}

bool FuzzCorpusAdd(FuzzCorpus& corpus, std::string input) {
  if (int64_t(corpus.entries.size()) >= kFuzzCorpusCap) return false;
  corpus.entries.push_back(std::move(input));
  return true;
}
