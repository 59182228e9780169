// The find hooks: how modules that sit below the search tools (the view, the document core, the
// self-checks' helpers) and the search tools' own parts that are built apart reach the find
// engine, the find bar's option bits and the hand-overs to Find All and Find in Files.
//
// Start-up fills the slots; each Hook_ procedure forwards to its slot and answers 0 (an empty
// text, nothing found, nothing done) while the slot is empty. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

struct FindHooks {
  // The find option bits of a session: 1 match case, 2 whole word, 4 regular expression.
  std::function<int64_t(EditorSession*)> getFindFlags;
  // The scope a find uses (0 Selection, 1 Current Document, 2 All Tabs, 3 Files in Folder, 4 Line Range).
  std::function<int64_t(EditorSession*)> getFindScope;
  std::function<int(EditorSession*, int direction, int64_t fromPos, int wrap, int64_t* outPos, int64_t* outLen)>
      findMatchInSession;
  std::function<int(const std::u16string& pattern, const std::u16string& replacement, int64_t findFlags,
                    const std::u16string& subject, std::u16string* out)>
      regexReplaceText;
  std::function<int(EditorSession*)> executeFindNext;
  std::function<int(EditorSession*)> executeFindPrevious;
  std::function<int()> executeReplace;
  std::function<int()> replaceAllInDocument;
  // Hand-overs: Find All over every tab (direction +1 or -1), the Find in Files dialog, and
  // Replace in Files over the folder after confirmation (confirm 1).
  std::function<int(EditorSession*, int direction)> findAllInDocument;
  std::function<int(EditorSession*)> showFindInFilesDialog;
  std::function<int(EditorSession*, int confirm)> executeReplaceInFilesFromPreview;
  // The time-sliced searches (the background step reaches them through its own slots) and the
  // completion of Find in Files.
  std::function<int(EditorSession*, int64_t fromPosition, int wrap)> beginAsyncFind;
  std::function<void(EditorSession*)> asyncFindStep;
  std::function<int(EditorSession*)> finishAsyncFind;
  std::function<void(EditorSession*)> findAllStep;
  std::function<void(EditorSession*)> finishFindAll;
  std::function<int(EditorSession*)> onFindInFilesDone;
};
inline FindHooks G_FindHooks;

int64_t Hook_GetFindFlags(EditorSession* session);
int64_t Hook_GetFindScope(EditorSession* session);
int Hook_FindMatchInSession(EditorSession* session, int direction, int64_t fromPos, int wrap, int64_t* outPos,
                            int64_t* outLen);
int Hook_RegexReplaceText(const std::u16string& pattern, const std::u16string& replacement, int64_t findFlags,
                          const std::u16string& subject, std::u16string* out);
int Hook_ExecuteFindNext(EditorSession* session);
int Hook_ExecuteFindPrevious(EditorSession* session);
int Hook_ExecuteReplace();
int Hook_ReplaceAllInDocument();
int Hook_FindAllInDocument(EditorSession* session, int direction);
int Hook_ShowFindInFilesDialog(EditorSession* session);
int Hook_ExecuteReplaceInFilesFromPreview(EditorSession* session, int confirm);
int Hook_BeginAsyncFind(EditorSession* session, int64_t fromPosition, int wrap);
// Calls the finish when installed; always answers 0.
int Hook_FinishAsyncFind(EditorSession* session);
int Hook_OnFindInFilesDone(EditorSession* session);
