// The preview's ties to the editor: whether a session's preview is on screen, what happens when
// the preview is asked to show a URI (the navigate callback), and the start-up registration that
// hands the preview module its callbacks and fills the slots through which the editor reaches
// it (text changes, scrolling, the timer step, closing a tab). GUI thread only.
#pragma once

#include <string>

struct EditorSession;

// True when the session's Markdown preview is what the web view (gadget 19) shows: no
// side-by-side diff, no welcome page, the gadget exists, a Markdown path with the preview enabled
// and attached to gadget 19, and a view mode other than "Editor Only".
bool IsPreviewShownForSession(EditorSession* session);
// The navigate callback: a path (absolute, or relative to the current folder) becomes a file URL,
// a URI with a scheme is kept, the fragment stays; the session remembers the URL with and without
// its fragment, and the web view is sent there while the preview is shown.
void OnPreviewLinkNavigate(EditorSession* session, const std::u16string& uri);
// Points the preview at ResolvePreviewSource, OnPreviewLinkNavigate and ResetSessionPreviewState
// and fills the session, document, timer-step and view slots of the preview (the core's
// SessionPreviewSlots among them).
void RegisterMarkdownPreview();
// Whether the session has a preview (a Markdown tab that is no mapped large file) and, while the
// window has the preview gadget, its attachment to it; without one its files are forgotten.
int UpdateSessionPreviewFlag(EditorSession* session);
// Turns the session's preview on for a "Split" or "Preview Only" start: its flag is recomputed
// (the web view is made first when the window has none) and an immediate request is queued.
void StartSessionPreview(EditorSession* session, int immediate);
// One step of the session's preview (Preview_Write), attaching the session to the web view first
// when the window has one and the session is not attached yet.
void WriteSessionPreview(EditorSession* session);
// The view mode a file opens with ("" for none): a Markdown file takes the window's default
// ("Split" without one), any other file "Editor Only"; the split ratio gets its default when unset.
void ChooseSessionPreviewMode(EditorSession* session, const std::string& path);
