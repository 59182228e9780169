// The column filter's dialog (Filter Column..., Ctrl+Shift+F): asks for the 1-based column and
// the pattern ("/pattern/flags" or bare text), checks both and starts the filter. GUI thread.
#pragma once

struct EditorSession;

void ShowCsvFilterDialog(EditorSession* session);
