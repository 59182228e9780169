// Language ids, names and detection by extension and "#!" line.
#include "view/highlight/highlight_languages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The whole text is passed, line breaks included, so finding the end of the first line is left to
// LanguageFromShebang.
int64_t FromFirstLine(const std::string& extension, const std::string& firstLine) {
  return LanguageFromShebang(extension, reinterpret_cast<const unsigned char*>(firstLine.data()),
                             int64_t(firstLine.size()));
}

TEST(HighlightLanguages, NamesAndExtensions) {
  EXPECT_EQ(LanguageName(1), "python");
  EXPECT_EQ(LanguageName(8), "purebasic");
  EXPECT_EQ(LanguageName(0), "");
  EXPECT_EQ(LanguageName(9), "");
  const struct {
    const char* extension;
    int64_t language;
  } cases[] = {{"PY", 1}, {".Py", 1}, {" pyw ", 1}, {"txt", 0}, {"", 0}, {".", 0},       {"mjs", 2},
               {"ndjson", 3}, {"TSV", 4},  {"out", 5},   {"markdown", 6}, {"zsh", 7}, {"pbi", 8}, {"..py", 0}};
  // Case and outer spaces are ignored and one leading dot is dropped. "..py" keeps its second dot
  // and so matches nothing.
  for (const auto& c : cases) EXPECT_EQ(LanguageFromExtension(c.extension), c.language) << c.extension;
  EXPECT_EQ(BuiltinTokenizerFor(3), 1);
  EXPECT_EQ(BuiltinTokenizerFor(5), 3);
  EXPECT_EQ(BuiltinTokenizerFor(6), 0);
  EXPECT_EQ(IsBuiltinTokenizerLanguage(4), 1);
  EXPECT_EQ(IsBuiltinTokenizerLanguage(1), 0);
}

TEST(HighlightLanguages, ShebangLinesAsWholeWords) {
  const struct {
    const char* firstLine;
    int64_t language;
  } cases[] = {
      {"#!/usr/bin/env python\nprint(1)", 1},
      {"#!/usr/bin/python3", 0},  // python followed by a digit is not a whole word
      {"#!/bin/sh", 7},
      {"#!/bin/bash -e", 7},
      {"#!/usr/bin/zsh", 0},
      {"#!/usr/bin/env node", 2},
      {"#!", 0},
      {"#!\nnode", 0},
      {"# !/bin/sh", 0},
      {"#!/usr/bin/env PYTHON", 1},
      {"#!\r/bin/sh", 0},
  };
  // An empty extension decides nothing, which leaves the choice to the first line. LF and CR both
  // end that line, so a name after either is not seen.
  for (const auto& c : cases) EXPECT_EQ(FromFirstLine("", c.firstLine), c.language) << c.firstLine;
  EXPECT_EQ(FromFirstLine("zsh", "#!/usr/bin/zsh"), 7);  // the extension decides first
  EXPECT_EQ(FromFirstLine("js", "#!/bin/sh"), 2);
  // A null pointer gives 0 even with a length of 10, so the length alone must not lead to a read.
  EXPECT_EQ(LanguageFromShebang("", nullptr, 10), 0);
  // Only the first 1,024 bytes of the line count.
  EXPECT_EQ(FromFirstLine("", "#!" + std::string(1100, ' ') + "python"), 0);
  // Here "python" takes bytes 1,002 to 1,007, inside the limit; with 1,100 spaces it starts at
  // 1,102.
  EXPECT_EQ(FromFirstLine("", "#!" + std::string(1000, ' ') + "python"), 1);
}

TEST(HighlightLanguages, ContainsAsciiWord) {
  // Underscores and digits belong to a word, while a space or a full stop ends it. The length 8
  // used below stops just after "sh2".
  const std::string text = "x_sh sh2 SH.";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  EXPECT_TRUE(ContainsAsciiWord(bytes, int64_t(text.size()), "sh"));   // the last one, in capitals
  EXPECT_FALSE(ContainsAsciiWord(bytes, 8, "sh"));                    // x_sh and sh2 are longer words
  EXPECT_FALSE(ContainsAsciiWord(bytes, 1, "sh"));
  EXPECT_FALSE(ContainsAsciiWord(bytes, int64_t(text.size()), ""));
}

}  // namespace
