// The editor view's program-wide values: the rows it shows, its wrap mode and its font's character
// width. They move here from the session's header, which for now still holds them.
#pragma once

#include "core/document/session/editor_session.h"
