// The editor's line and selection commands: change of case (UPPERCASE, lowercase, Title Case),
// trimming trailing blanks (also before a save when the setting asks for it), removing duplicate
// lines, Go to Line, the jumps to the next and previous bookmark, and dedent (Shift+Tab).
//
// Each works on one session, changes its text through the piece table (one undo group per
// command, so one Undo reverts it) and then puts caret, view and status bar right. The editing
// commands first ask the edit guard (core/document/session/command_available.h) under their own name and
// change nothing when it refuses; every other refusal is silent. Lines and columns are 0-based
// here; the Go to Line prompt and its answer are 1-based. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EditorSession;

enum CaseMode : int { kCaseUpper = 1, kCaseLower = 2, kCaseTitle = 3 };

// The selection in upper, lower or Title Case: 1 when done (also when nothing had to change,
// which leaves no undo record), 0 when refused (no selection, an empty stream range, an
// unknown mode, the edit guard).
int ChangeCase(EditorSession* session, int mode);
// Word characters are 0-9, A-Z, a-z and every code unit from 128: the first of a word goes to
// upper case, the rest to lower case; anything else is copied and ends the word.
std::u16string TitleCaseText(std::u16string_view text);

// Removes trailing spaces and tabs (nothing else counts) from every line, or with selectionOnly
// and a selection from the lines it covers (a selection ending at a line's start includes that
// line). 1 when a line changed.
int TrimTrailingWhitespace(EditorSession* session, int selectionOnly);
// Keeps the first of equal lines (exact, case-sensitive) of the document or of the selected
// lines, in their order; 1 when lines went.
int RemoveDuplicateLines(EditorSession* session);

// The caret to the start of a 1-based line (clamped into the document), selections cleared. No
// edit guard: the jump works in read-only and table views too. 1, or 0 without a session.
int GotoLine(EditorSession* session, int64_t lineNumber);
// The 1-based line a Go to Line answer asks for in a document of lineCount lines: 0 for an
// empty (or blank) answer, otherwise its number (text that is not a number reads as 0)
// clamped to 1 .. lineCount.
int64_t GotoLineAnswerNumber(std::u16string_view answer, int64_t lineCount);

// The nearest bookmark after (before) the caret line, wrapping round; a bookmark on the caret
// line is reached only by wrapping. 1 when the caret moved there.
int GotoNextBookmark(EditorSession* session);
int GotoPreviousBookmark(EditorSession* session);

// One indent level off the selected lines (or the caret line): a leading tab, or up to the tab
// size of leading spaces. A multi-line selection ending at a line's start leaves that line out.
// 1 when a line changed.
int DedentSelection(EditorSession* session);
