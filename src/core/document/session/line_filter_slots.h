// What the core asks the line filter (Filter-as-you-type) about a tab. The filter's state is the
// search tools' (search/state), whose library fills this when it loads; an empty slot answers as
// a tab without a filter. GUI thread only.
#pragma once

struct EditorSession;

struct LineFilterSlots {
  int (*filterOn)(EditorSession*) = nullptr;  // the tab shows only the lines its filter matches
};
inline LineFilterSlots G_LineFilterSlots;

inline int IsSessionLineFiltered(EditorSession* s) {
  return s && G_LineFilterSlots.filterOn ? G_LineFilterSlots.filterOn(s) : 0;
}
