// Live Tail's registration: the external-change watcher polls through it, command 45 and the
// start-up tail request switch it, the frame timer polls every tailing tab whose file changed,
// and the view follows the end after each poll.
#pragma once

void WireLiveTail();
