// The update check (command 115): reads the version document of the newest release, compares its
// version with the program's and says so in a message box, offering the download page when a
// newer version exists. The request runs on a worker; the outcome shows when it arrives, and a
// second check while one runs is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct HttpRequestOutcome;

// Where the version document is read (one program-wide value; tests point it elsewhere).
inline std::u16string G_UpdateCheckUrl;

struct UpdateInfo {
  std::u16string version;
  std::u16string release_date;
  std::u16string download_url;
  bool valid = false;  // a version of at least 5 characters was found
};
// Reads the document's "version", "release_date" and "download_url" strings with the JSON reader.
bool ParseUpdateInfo(std::u16string_view text, UpdateInfo& info);
// 1 when a is newer, -1 when older, 0 when equal: three dotted parts, each read as the number
// its leading digits make (0 for none or a missing part); a fourth part is ignored.
int CompareUpdateVersion(std::u16string_view a, std::u16string_view b);

// The message box a reply ends in, and the page Yes opens ("" when the box asks nothing).
struct UpdateCheckMessage {
  std::u16string title;
  std::u16string text;
  int flags = 0;
  std::u16string openOnYes;
};
UpdateCheckMessage UpdateCheckOutcome(const std::u16string& reply, const HttpRequestOutcome& outcome);

// Starts the check; nothing while one runs. The outcome's box shows on the GUI thread.
void CheckForUpdates();
// 1 while a check runs.
int UpdateCheckRunning();
