// Start-up registration of the SQL bar: its control events, its key handling on the query
// field, and the shell's session, command states and bar visibility it asks for.
#pragma once

void WireSqlBar();
