// What the command dispatcher and the command states still call through late-bound slots: the
// find bar, the data tools' JSON grids, the SQL bar, DB Builder and the shell's own windows that
// other parts build. Most commands are not here: their feature registers them with the command table
// (core/document/session/command_handlers.h). A slot filled with code the shell links already is
// refused by scripts/check-slot-direction.py unless tests/layering/known_downward_slots.txt lists
// it as one still to be made a direct call.
//
// Each slot is filled by start-up once its owner is in the build. An empty slot is the neutral
// answer: a command whose action needs it is refused with "<label>: not available in this
// build." (command_dispatcher.h), a state query answers "no" (0, false or empty). Nothing here
// pretends that a missing service worked. Tests fill the slots they need with recorders.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

struct CommandServiceSlots {
  // --- search and text tools
  std::function<void(int withReplace)> findBarOpen;
  std::function<void()> findBarClose;
  std::function<int()> searchResultSelected;                  // a row of the results list is selected
  // Enables the find bar's controls: the find row unless blocked, Regex unless regexOff, the
  // replace row unless replaceOff.
  std::function<void(int blocked, int regexOff, int replaceOff)> setFindBarControlsEnabled;

  // --- tabular data
  std::function<void(EditorSession*)> toggleNdjsonGridMode;

  // --- log, JSON and SQL tools
  std::function<void(EditorSession*)> toggleJsonGridMode;
  std::function<void(EditorSession*)> formatJsonSelection;
  std::function<void(EditorSession*)> showSmartValueInspector;
  std::function<void()> applySqlBarTheme;
  std::function<void(int gadget)> recolorSqlBar;
  std::function<void(const std::u16string& text)> pasteIntoSqlBar;
  // The SQL bar's query becomes the text (when not empty) and its field gets the focus.
  std::function<void(const std::u16string& sql)> focusSqlBarQuery;
  // Esc (Cancel Operation) with nothing running: 1 when the SQL bar took it (its popup closed, or
  // the bar closed from its focused query field).
  std::function<int()> sqlBarEscape;

  // --- macros, scripts, plugins and recipes
  // 1 when saved; else *error holds the sentence to show.

  // --- DB Builder inside the editor's process (a database path, or "" for the start window)
  std::function<void(const std::string& path)> openInDbBuilder;
};
inline CommandServiceSlots G_CommandServices;
