// Connects the line and selection commands (with the view's bookmark toggles beside their jumps)
// and the value inspector to the shell's command services, the save road's trim hook and the
// view's block operations, at start-up.
#pragma once

void WireTextTools();
