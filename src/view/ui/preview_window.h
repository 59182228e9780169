// The Markdown preview's web view: gadget 19 on the main window, made the first time a preview
// needs it (the browser engine costs start-up time), in safe mode (no script of the page runs,
// only file: and data: requests go out). A followed link to a local file opens in the preview;
// any other link is offered to the desktop's handler after a Yes/No question, never shown in the
// preview. GUI thread only.
#pragma once

#include <string>

// Makes gadget 19 when the main window exists and has none; the layout then places it.
void EnsurePreviewWebView();
// The answer to a followed link: true to let the preview navigate (file: URLs).
bool AllowPreviewNavigation(const std::u16string& url);
// Fills the view's web-view slots.
void RegisterPreviewWindow();
