// What the find commands call in the find bar, which is window code built apart from them
// (search/ui/find_bar.h fills these at start-up). An empty slot does nothing: the commands then
// work from the session's find state as it stands.
#pragma once

#include <functional>

struct EditorSession;

struct FindBarSlots {
  // Copies the bar's fields, boxes and scope into the session (ReadFindBarOptions).
  std::function<void(EditorSession*)> readOptions;
  // Opens the bar for the active session, with or without the replace row.
  std::function<void(int withReplace)> open;
};
inline FindBarSlots G_FindBarSlots;
