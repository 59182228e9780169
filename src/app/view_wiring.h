// Connects the shell's command services to the editor view's engines at start-up (the shell
// reaches them through its slots until it calls the view directly).
#pragma once

void WireViewIntoShell();
