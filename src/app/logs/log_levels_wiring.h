// The log level tools' start-up registration: the level filter and level navigation commands,
// their background scan step, the filter's row list after edits and publications, and the
// selection's time span in the status line.
#pragma once

void WireLogLevelTools();
