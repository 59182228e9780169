// The grid cell editor's field on the screen: a borderless one-line string gadget laid over the
// cell on the editor canvas, whose event filter turns Enter, Tab, Shift+Tab, Up, Down and Esc into
// commits, moves and the cancel, and whose focus loss commits (unless the focus left the program,
// or it is the first loss after an editor opened by the mouse). GUI thread.
#pragma once

// Fills G_CsvCellEditorControl (tabular/editor/grid/csv_cell_edit.h) with this field.
void InstallCsvCellEditorControl();
