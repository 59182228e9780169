// The stability suite's highlighting and Markdown preview group: the language a document gets from
// its extension (and a "#!" first line) and the style runs it then has, the grammar found in the
// current folder when it is missing beside the program, the keyword token at a line's start, the
// preview's page styles for both wrap modes, the GFM extensions of the renderer, a local path
// turned into a file URL for navigation, and which documents get log-row styling. Documents are
// built in memory with a path below the scratch folder; nothing is written. The two checks of
// whether the preview is enabled run only beside a main window that has the preview view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct StabilitySuiteRun;

// The Markdown renderer the group checks (Preview_RenderHtml); tests plant faulty ones.
using PreviewRenderer = std::string (*)(const char* source, int64_t byteLength, std::string_view styleSheet);

void RunSyntaxPreviewChecksWith(StabilitySuiteRun& run, PreviewRenderer render);
void RunSyntaxPreviewChecks(StabilitySuiteRun& run);
