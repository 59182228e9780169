// Whether a worker result still belongs to the session the user is looking at.
#pragma once

struct EditorSession;

// 1 when `session` is the current session of the session manager (or linked to it), else 0;
// 0 when either is missing. GUI thread.
int IsSessionActive(const EditorSession* session);
