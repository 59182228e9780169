// The line filter's (Filter-as-you-type) per-tab record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The line filter's maps are flat 32-bit arrays, 8 bytes a line for both.
struct SessionLineFilter {
  int64_t filterAsYouType = 0;          // the line filter's active flag
  std::u16string filterText;            // the find text the maps were built for
  int64_t filterFlags = 0;              // ... and its options: 1 match case, 2 whole word, 4 regex
  int64_t filterState[2] = {0, 0};      // [0]: maps are installed; [1]: a background run builds new ones (show all)
  int64_t filterRevision = -1;          // the revision the view's caches last saw
  int64_t builtAtRevision = -1;         // the document revision (find.textRevision) the maps were built for
  // The visible-line index.
  int64_t visibleCount = 0;             // lines the filter shows
  int64_t lineCount = 0;
  int64_t indexState = 0;
  std::vector<int32_t> lineMap;         // document line -> visible row (-1 hidden)
  std::vector<int32_t> viewToDocument;  // visible row -> document line
};
