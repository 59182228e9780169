// The diff commands of the window: "Diff With File..." (ShowDiffFilesDialog), "Side-by-Side Diff
// View..." (ShowSplitDiffDialog, a toggle) and StartSideBySideDiffView, which switches off what
// cannot be shown with the view (split view, CSV table mode, the line filter, word wrap), opens
// both files, shows their rows unchanged and starts the background diff, whose hunks then mark
// the changed rows. The files are compared as they are on disk. GUI thread only.
#pragma once

#include <string>

struct EditorSession;

// Session null: the active one. Answers what BeginAsyncLargeDiff answered, 0 when it stopped first.
int ShowDiffFilesDialog(EditorSession* session);
void ShowSplitDiffDialog(EditorSession* session);
// 1 when the view is shown and the diff runs, else 0.
int StartSideBySideDiffView(const std::string& pathA, const std::string& pathB);
