// A document for the highlighter made of plain lines, served by a line provider that counts its
// calls, and a fixture that resets what the highlighter keeps program-wide.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/document/document_hooks.h"
#include "view/highlight/grammar_files.h"
#include "view/highlight/highlight_state.h"

namespace HighlightTest {

struct LineDocument {
  std::vector<std::string> lines;
};

inline int64_t g_providerCalls = 0;

inline int ProvideLine(const void* document, int64_t line, const unsigned char** bytes, int64_t* count) {
  ++g_providerCalls;
  const auto* doc = static_cast<const LineDocument*>(document);
  if (!doc || line < 0 || line >= int64_t(doc->lines.size())) return 0;
  *bytes = reinterpret_cast<const unsigned char*>(doc->lines[size_t(line)].data());
  *count = int64_t(doc->lines[size_t(line)].size());
  return 1;
}

// Grammars come from the source tree's data/grammars unless a test points elsewhere; status
// sentences are collected in `said`.
class HighlightFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGrammarsForTests();
    G_GrammarFolder = QUORVEX_SOURCE_DIR "/data/grammars";
    G_HighlightSliceMs = 5;
    g_providerCalls = 0;
    previousProvider_ = GetHighlightLineProvider();
    SetHighlightLineProvider(ProvideLine);
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& text) { said.push_back(text); };
  }
  void TearDown() override {
    for (const void* key : keys_) FreeHighlightState(key);
    SetHighlightLineProvider(previousProvider_);
    Document_Core::G_DocumentHooks.setStatusText = nullptr;
    ResetGrammarsForTests();
    G_GrammarFolder.clear();
  }
  // A document the fixture frees at the end.
  LineDocument* Document(std::vector<std::string> lines) {
    documents_.push_back(std::make_unique<LineDocument>());
    documents_.back()->lines = std::move(lines);
    keys_.push_back(documents_.back().get());
    return documents_.back().get();
  }
  std::vector<StyleRun> Paint(const void* key, int64_t line, int64_t first = 0, int64_t count = 0) {
    std::vector<StyleRun> runs;
    GetLineStyleRuns(key, line, first, count, runs);
    return runs;
  }

  std::vector<std::u16string> said;

 private:
  HighlightLineProvider previousProvider_ = nullptr;
  std::vector<std::unique_ptr<LineDocument>> documents_;
  std::vector<const void*> keys_;
};

}  // namespace HighlightTest

inline bool operator==(const StyleRun& a, const StyleRun& b) {
  return a.start == b.start && a.length == b.length && a.token == b.token;
}
inline std::ostream& operator<<(std::ostream& os, const StyleRun& r) {
  return os << "{" << r.start << "," << r.length << "," << r.token << "}";
}
