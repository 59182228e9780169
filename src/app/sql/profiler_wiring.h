// The data profiler's registration: command 565 opens the Interactive Data Profiler on the
// active tab.
#pragma once

void WireDataProfiler();
