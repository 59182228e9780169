// The DB Builder window: creation with its toolbar row, menu and shortcuts, showing the first
// window, resizing, closing with the save prompt, closing all, the refresh on activation, and
// the lookups from a window number or the current event to its session (dbbuilder/forms/
// session/dbb_session.h holds the records).
//
// The toolbar row keeps fixed logical-pixel positions at every width; only the three views
// below it (the canvas and the two containers at y 35) follow the window's size.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/session/dbb_session.h"

namespace Dbb {

inline constexpr int kDbbToolbarHeight = 35;
inline constexpr int kDbbWindowBackground = 30 + 256 * 30 + 65536 * 30;

// A non-zero session unchanged; else the session of the current event's window, else of the
// active window, else the first session, else null.
DbbSession* CurrentDbbSession(DbbSession* session);
// -1: CurrentDbbSession(nullptr).
DbbSession* DbbSessionByWindow(int64_t window);
// 0: whether any DB Builder window is open; else whether that window exists and has a session.
int IsDbbWindow(int64_t window);
int64_t CurrentDbbWindow();
// Whether the session's window still exists (every box naming it as owner asks first).
bool DbbWindowExists(const DbbSession* session);

// Opens a window of that client size with its session; 0 on failure. "" title: the label text
// for "app.title"; "" table: the first user table.
int64_t CreateDbbWindow(const std::u16string& title, int width, int height, const std::u16string& table);
// Creates the first window, or activates the first session's window; its number (0 on failure).
int64_t ShowDbbWindow(const std::u16string& title, int width, int height);
int ResizeDbbWindow(DbbSession* session);
// askSave: 0 drops pending edits unasked; 1 asks whether to save them (the close box, Exit);
// kDbbCloseSaving saves them unasked (a shutdown signal, where nobody may be left to answer).
// Pending edits are the record's staged ones, the grid's open cell and text typed into a form
// field. 1 when closed (or no session), 0 when cancelled or the pending record's commit failed.
inline constexpr int kDbbCloseSaving = 2;
int CloseDbbWindow(int askSave, DbbSession* session);
int CloseAllDbbWindows(int askSave);
// Queues the close request of a DB Builder window, as its close box does: it closes on a later
// turn of the loop (asking to save a changed record), so the caller may still use its form.
// Nothing for any other window.
void RequestDbbWindowClose(int64_t window);
int RefreshDbbWindowOnActivate(DbbSession* session);
// The title "DB Builder - <file part>", or "DB Builder" without a file name.
std::u16string DbbWindowTitleFor(const std::u16string& databaseFile);

}  // namespace Dbb
