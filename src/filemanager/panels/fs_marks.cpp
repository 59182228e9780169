// Selection marks; see fs_marks.h.
#include "filemanager/panels/fs_marks.h"

#include <algorithm>

// Keeps a selection as flags by row position, not by name, so the marks must be reset whenever
// rows move. Toggling and reading check the range first, which also covers negative indexes.
void ResizeMarks(FmMarks& marks, int64_t count) { marks.assign(size_t(std::max<int64_t>(count, 1)), 0); }

void ClearMarks(FmMarks& marks) { std::fill(marks.begin(), marks.end(), 0); }

void ToggleMark(FmMarks& marks, int64_t index) {
  if (index >= 0 && index < int64_t(marks.size())) marks[size_t(index)] = marks[size_t(index)] ? 0 : 1;
}

int IsMarked(const FmMarks& marks, int64_t index) {
  return index >= 0 && index < int64_t(marks.size()) && marks[size_t(index)] ? 1 : 0;
}

int64_t CountMarks(const FmMarks& marks) { return int64_t(std::count_if(marks.begin(), marks.end(), [](int64_t m) { return m != 0; })); }
