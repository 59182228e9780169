// The DB Builder attachments at start-up: the runtime's player and desktop open behind the
// attachment engine, the engine and its player behind the DB Builder windows' slots, the image
// module behind the report renderer, and the clean-up of preview copies at the editor's exit.
#pragma once

void WireAttachments();
