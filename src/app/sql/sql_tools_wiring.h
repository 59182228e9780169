// Start-up registration of the SQL runner: SQL over a CSV file for the checks and the command
// line, and the shell's tab activation for result tabs.
#pragma once

void WireSqlTools();
