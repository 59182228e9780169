// The worker step both roads of the SQL bar share: the work on a thread of its own while the
// worker watches for a stop (its cancel flag, Esc, a newer query) and interrupts the work as soon
// as one comes. Worker threads only.
#pragma once

#include <functional>

// Runs work to its end; while it runs, shouldStop is polled every 5 ms and, once it answers true,
// interrupt is called (again at each poll until the work ends).
void RunInterruptible(const std::function<void()>& work, const std::function<bool()>& shouldStop,
                      const std::function<void()>& interrupt);
