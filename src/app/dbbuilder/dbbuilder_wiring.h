// DB Builder at start-up: its application mode (quorvex-db, --mode=db, --demo, a database on the
// command line), its window next to the editor (Tools > DB Builder..., File > Open of a DB
// Builder file), the editor loop's hand-over of the DB Builder windows' events and the exit, and
// the data layer's boxes. Nothing here enters DB Builder mode: that waits for its first use.
#pragma once

#include <string>

void WireDbBuilder();
// DB Builder mode to its end: the display test, the shutdown signals, the window and its loop.
// The exit code (1 without a usable display).
int RunDbBuilderMode(const std::string& startPath, int demo);
