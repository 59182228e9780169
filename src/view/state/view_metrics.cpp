// Whether the editor wraps a tab's lines.
#include "view/state/view_metrics.h"

#include "core/document/session/editor_session.h"

int IsWordWrapActive(EditorSession* s) { return (G_WordWrapMode != 0 && !IsSessionLargeDocument(s)) ? 1 : 0; }
