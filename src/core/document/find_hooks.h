// The find hooks: the find procedures of the search tools, stored once at start-up, through
// which the modules below them (the background step, the stability checks, the command
// dispatcher's neighbours) reach the find engine, the background find, Find All and Find in
// Files. Every hook answers 0 while its procedure is not installed. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

struct FindHooks {
  std::function<int64_t(EditorSession*)> getFindFlags;  // bits 1 match case, 2 whole word, 4 regex
  std::function<int64_t(EditorSession*)> getFindScope;
  std::function<int(EditorSession*, int direction, int64_t fromPos, int wrap, int64_t* outPos, int64_t* outLen)>
      findMatchInSession;
  std::function<int(const std::u16string& pattern, const std::u16string& replacement, int64_t flags,
                    const std::u16string& subject, std::u16string* out)>
      regexReplaceText;
  std::function<int(EditorSession*, int64_t fromPosition, int wrap)> beginAsyncFind;
  std::function<void(EditorSession*)> asyncFindStep;
  std::function<int(EditorSession*)> finishAsyncFind;
  std::function<int(EditorSession*, int direction)> findAllMatches;
  std::function<void(EditorSession*)> findAllStep;
  std::function<void(EditorSession*)> finishFindAll;
  std::function<int(EditorSession*)> showFindInFilesDialog;
  std::function<int(EditorSession*)> onFindInFilesDone;
  std::function<int(EditorSession*)> executeFindNext;
  std::function<int(EditorSession*)> executeFindPrevious;
  std::function<int()> executeReplace;
  std::function<int()> replaceAllInDocument;
};
inline FindHooks G_FindHooks;

inline int Hook_BeginAsyncFind(EditorSession* s, int64_t fromPosition, int wrap) {
  return G_FindHooks.beginAsyncFind ? G_FindHooks.beginAsyncFind(s, fromPosition, wrap) : 0;
}
inline int Hook_FinishAsyncFind(EditorSession* s) {
  if (G_FindHooks.finishAsyncFind) G_FindHooks.finishAsyncFind(s);
  return 0;
}
inline int Hook_FindAllInDocument(EditorSession* s, int direction) {
  return G_FindHooks.findAllMatches ? G_FindHooks.findAllMatches(s, direction) : 0;
}
inline int Hook_ShowFindInFilesDialog(EditorSession* s) {
  return G_FindHooks.showFindInFilesDialog ? G_FindHooks.showFindInFilesDialog(s) : 0;
}
inline int Hook_OnFindInFilesDone(EditorSession* s) {
  return G_FindHooks.onFindInFilesDone ? G_FindHooks.onFindInFilesDone(s) : 0;
}
inline int Hook_ExecuteFindNext(EditorSession* s) {
  return G_FindHooks.executeFindNext ? G_FindHooks.executeFindNext(s) : 0;
}
inline int Hook_ExecuteFindPrevious(EditorSession* s) {
  return G_FindHooks.executeFindPrevious ? G_FindHooks.executeFindPrevious(s) : 0;
}
inline int Hook_GetFindFlags(EditorSession* s) {
  return G_FindHooks.getFindFlags ? int(G_FindHooks.getFindFlags(s)) : 0;
}
