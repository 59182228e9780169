// Start-up: the side-by-side diff view's place in the editor view (its rows, their texts and
// painter, the hunk count and the current hunk of the status line and the scroll overview).
#pragma once

void RegisterSideBySideDiffView();
