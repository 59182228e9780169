// What Replace in Visible Rows Only and Fill Column with Value ask before they run: the find
// text, the replacement and the column (1-based; empty for the whole line), or the column and
// the value. A cancelled question does nothing. GUI thread.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

void PromptReplaceInVisibleRows(EditorSession* session);
void PromptFillCsvColumn(EditorSession* session);

// The typed column as a 0-based index: -1 for an empty text when `emptyMeansLine`, -2 when the
// text is not a whole number from 1.
int64_t ParseCsvColumnAnswer(const std::u16string& text, bool emptyMeansLine);
