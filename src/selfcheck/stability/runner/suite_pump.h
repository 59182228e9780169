// What the stability groups share to drive background work and write their fixtures.
//
// The wait loop: rounds of the background step with the active session, the dispatch of the
// worker events that arrived, and a 1 ms pause, until no background operation runs or the rounds
// are used up. The bound counts rounds, not time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EditorSession;
struct StabilitySuiteRun;

inline constexpr int kSuiteGuardRounds = 2000;

EditorSession* SuiteActiveSession();
// The rounds the loop ran.
int PumpWhileBackgroundOpRuns(int maxRounds = kSuiteGuardRounds);
// One round without the pause.
void PumpOnce();
// When an operation still runs: cancel it and pump once more. 1 when one was running.
int CancelStillRunning();

int64_t SuiteNowMs();  // the monotonic clock in milliseconds

// The test session's find text with the three options off (and its replacement when given).
void SetSuiteFind(StabilitySuiteRun& run, const std::u16string& search, const std::u16string* replacement = nullptr);
// The Find in Files dialog's values.
void SetFindFilesInputs(const std::string& folder, const std::u16string& mask, int recursive);

enum class FixtureWrite { kOk, kCreateFailed, kShortWrite };
// Writes the bytes as a new file (an existing file of the name is removed first); the file is
// made exclusively and a link in its place is not followed.
FixtureWrite WriteFixtureFile(const std::string& path, std::string_view bytes);
// A new folder (mode 0700); true when it was made or already is a folder.
bool MakeFixtureFolder(const std::string& path);
