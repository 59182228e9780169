// Puts every progress record back to its idle state, so a test sees nothing a test before it
// left in them (the records with a cancel flag cannot be assigned whole).
#pragma once

#include "core/document/background/progress_records.h"

namespace QuorvexTest {

inline void ResetProgressRecords() {
  G_AsyncOpenProgress = AsyncOpenProgress{};
  G_FindProgress = FindProgress{};
  G_FindAllProgress = FindAllProgress{};
  G_LineFilterProgress = LineFilterProgress{};

  FindInFilesProgress& f = G_FindInFilesProgress;
  f.active = 0;
  f.cancel = 0;
  f.token = 0;
  f.stamp = SessionRequestStamp{};
  f.searchText.clear();
  f.total = f.done = f.finished = f.keptCount = f.foundCount = f.moreFoundThanKept = 0;

  DiffProgress& d = G_DiffProgress;
  d.active = 0;
  d.cancel = 0;
  d.token = 0;
  d.leftPath.clear();
  d.rightPath.clear();
  d.total = d.done = d.percent = 0;
}

}  // namespace QuorvexTest
