// Small helpers the editor, the shell and the checks share: the per-user settings folder, the
// NDJSON tools' two line hooks, the hotkey key comparison and a query over style runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct EditorSession;

// $XDG_CONFIG_HOME (else ~/.config) + "/" + name + "/"; not created here.
std::string GetAppDataSubfolder(std::string_view folderName);

// The NDJSON tools read lines through these, stored once at start-up.
using NdjsonGetLine = std::u16string (*)(EditorSession* session, int64_t line);
using NdjsonGetLineCount = int64_t (*)(EditorSession* session);
struct NdjsonLineHooks {
  NdjsonGetLine getLine = nullptr;
  NdjsonGetLineCount getLineCount = nullptr;
};
inline NdjsonLineHooks G_NdjsonLineHooks;
void SetNdjsonLineHooks(NdjsonGetLine getLine, NdjsonGetLineCount getLineCount);

// 1 when the key codes are equal once lower-case letters are taken as upper case.
int HotkeyKeyCodesMatch(int64_t configured, int64_t pressed);

struct StyleRun {
  int64_t start = 0;
  int64_t length = 0;
  int64_t token = 0;
};
// 1 for the first run of the token kind at `start` (any start when negative) that is at least
// `minLength` long.
int StyleRunsHaveToken(const std::vector<StyleRun>& runs, int64_t token, int64_t start, int64_t minLength);
