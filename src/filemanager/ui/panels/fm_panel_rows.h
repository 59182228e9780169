// A panel's rows made away from the window thread: a local folder listed, and the mask, the
// filter and the sort applied, on a worker of the panel's own. The panel keeps showing the rows
// it has until the new ones are ready (Event_PanelRowsReady), so a folder of 200,000 entries
// never holds the window.
//
// One job runs per panel; a request made meanwhile waits for it, and a later one replaces a
// waiting one (a listing outranks a refresh). The rows a panel drops are freed off the window
// thread too. Answers for rows the panel no longer holds (ForgetPanelRows) are dropped.
// GUI thread only, except the workers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filemanager/panels/fm_entry.h"
#include "filemanager/panels/fm_row_list.h"

// Posted by a panel's worker when its rows are ready (carries no data).
inline constexpr int Event_PanelRowsReady = 0x1001e;

// Lists the local folder `path` (with its final "/"); the answer goes to FinishPanelLoad.
void StartLocalListing(int64_t p, const std::string& path, const std::string& selectName);
// The panel's entries filtered and sorted again by its mask, filter and sort; the cursor goes to
// `selectName`, else stays on the row it is on. keepMessage: a message the view shows stays.
void StartRowsRefresh(int64_t p, const std::string& selectName, bool keepMessage);
// The answers that arrived are shown; waiting requests start.
void FinishPanelRows();
// A job of the panel runs or waits.
bool PanelRowsPending(int64_t p);
// A listing of the panel runs or waits (its rows are another folder's until it answers).
bool PanelListingPending(int64_t p);
bool AnyPanelRowsPending();
// The panel got its rows another way (a remote listing, Find Files results): what its jobs
// answer is dropped and a waiting request forgotten.
void ForgetPanelRows(int64_t p);
// The window is closing: the workers are joined and their answers dropped; the rows waiting to
// be freed are freed.
void StopPanelRows();
// Rows given up, freed on a worker when there are many (freeing 200,000 names costs a frame);
// shared ones are freed by their last holder.
void DisposeFmRows(std::vector<FmEntry>&& rows);
void DisposeFmRows(FmRowList&& rows);
