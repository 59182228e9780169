// The program's table of host procedures for editor scripts, and its start-up.
//
// RegisterJsHostCallbacks runs the layout guard, creates the script lock, fills the slots of G_QVCallbackTable with the host procedures the program has, and
// hands the bridge's release procedures to the plugin registry. A slot whose host procedure is not part of the program yet
// stays null, so its script member answers "Unbound host" (or its quiet fallback); slots 32 to 34
// always stay null. Calling it again (the headless script run does) refills the same values and
// keeps the one script lock.
#pragma once

#include <string>
#include <vector>

#include "scripting/host/js_host_table_layout.h"
#include "scripting/host/js_host_tables.h"

// The one editor table of the program. Written on the main thread before any script runs, only
// read afterwards (export workers included), so it needs no lock.
inline QVCallbackTable G_QVCallbackTable = {};

// Fills the table and hands the plugin registry the bridge's procedures that release every
// exporter slot and destroy a context. Always answers 0.
int RegisterJsHostCallbacks();

// 1 when the bridge's view of QVCallbackTable matches the program's; else 0, with one line per
// mismatch on the console (stderr). The caller goes on either way.
int CheckCallbackTableABI();
// The same comparison against a given bridge view; the lines go to *lines instead.
int CheckCallbackTableLayout(const JsHostTableLayout& bridge, std::vector<std::string>* lines);
// The program's own view of the table.
JsHostTableLayout ProgramQvTableLayout();
