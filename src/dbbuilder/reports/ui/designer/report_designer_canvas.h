// The Report Designer's canvas on the window runtime: attached to a designer context, it draws the
// page column with its bands and widgets and turns the mouse into the context's operations.
#pragma once

namespace Dbb {

struct ReportDesignerContext;

// Makes the canvas inside the context's host (a scroll area) and sets the context's redraw,
// relayout and release hooks; nothing without a host gadget.
void DBB_ReportDesigner_AttachCanvas(ReportDesignerContext* context);
void DBB_ReportDesigner_Draw(ReportDesignerContext* context);
void DBB_ReportDesigner_CanvasEvent(ReportDesignerContext* context, int eventType, int mouseX, int mouseY);

}  // namespace Dbb
