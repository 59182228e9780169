// The program's start-up registration: every late-bound slot that a module of this build owns is
// filled here, before anything reads the command line. Each subsystem adds its registration as
// it lands; the slot test (tests/app) lists what is still empty against the checked-in list of
// slots expected empty.
#pragma once

// The procedure slots, the public commands and the self-check modes. Run once, first.
void FillProgramSlots();
