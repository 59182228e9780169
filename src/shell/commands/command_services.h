// What the command dispatcher and the command states still call through late-bound slots: the
// view's preview, printing and scroll bars, the find bar, the data tools' JSON grids and copy
// helpers, the SQL bar, the macro recorder, plugins and the shell's own windows that other parts
// build. Most commands are not here: their feature registers them with the command table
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
  // --- the view: editing, caret, wrap, split, bookmarks, preview, printing
  std::function<void()> updateVerticalScrollBars;

  // --- the shell's windows built elsewhere
  std::function<void(int size)> reapplyEditorFont;
  std::function<void()> showCommandPalette;
  std::function<int()> editorFontSize;                        // G_EditorFontSize; empty: 10
  std::function<void(int)> setConfigFontSize;                 // the "font_size" setting
  std::function<int()> saveConfigState;

  // --- search and text tools
  std::function<void(int withReplace)> findBarOpen;
  std::function<void()> findBarClose;
  std::function<int(EditorSession*)> executeFindNext;
  std::function<int(EditorSession*)> executeFindPrevious;
  std::function<void(EditorSession*, int on)> setFilterAsYouType;
  std::function<int()> searchResultSelected;                  // a row of the results list is selected
  // Enables the find bar's controls: the find row unless blocked, Regex unless regexOff, the
  // replace row unless replaceOff.
  std::function<void(int blocked, int regexOff, int replaceOff)> setFindBarControlsEnabled;

  // --- tabular data
  std::function<void(EditorSession*)> toggleNdjsonGridMode;

  // --- the command line's copy helpers
  std::function<void(int modified)> copyLastExportAsCli;
  std::function<std::u16string(const std::u16string& file, const std::u16string& text, int64_t column,
                               int inverted, const std::u16string& delimiter)>
      buildFilterCliCommand;
  std::function<void(const std::u16string& command, const std::u16string& label, int modified)> copyCliCommand;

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
