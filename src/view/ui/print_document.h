// The Print... command: asks for a printer, estimates the pages and asks before a job of more
// than 100, opens a job named "Quorvex - " and the tab title, and lays the document out on the
// printer's vector output in points (view/print/print_layout.h). Results go to the status text,
// refusals to message boxes titled "Print". On this system the printer dialog can also print to
// a PDF file; a requester hook that answers with a path sends the job there (tests).
// GUI thread only.
#pragma once

struct EditorSession;

// 1 when the document was sent to the printer, else 0.
int PrintDocument(EditorSession* session);
