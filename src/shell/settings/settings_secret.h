// The assistant's API key between the settings file and the running program.
//
// The file holds the key only in a protected form (platform/os/secret_store.h). Loading puts that
// form into AppConfig.AI.ApiKey as it stands and opens it on first use (OpenStoredApiKey): a
// locked keyring may ask the user for a password, which must not happen at start-up. A key in
// clear found in an older file is used as it is and the settings are marked changed, so the next
// save protects it. Saving writes an unchanged key back in the form it was read in (no new
// keyring item per save) and protects a changed one anew; a key that cannot be protected is not
// written at all. The key is never logged or put in a status text. GUI thread only.
#pragma once

#include <string>

struct ConfigState;

// Load: takes the file's "ApiKey" text into the record. Answers 1 when it was a key in clear.
int TakeStoredApiKey(ConfigState& config, const std::u16string& fileValue);
// Opens a protected key held by the record, in place; a key that cannot be opened becomes ""
// and the user is told once. Keys already in clear are left alone.
void OpenStoredApiKey(ConfigState& config);
// Save: the text to write as "ApiKey" for the record's key. Nothing changes until
// CommitStoredApiKey confirms that the file holding it was written.
std::u16string StoredApiKeyForSave(const ConfigState& config);
void CommitStoredApiKey(const std::u16string& written);

// Where a key saved now is kept, for the Preferences dialog's note: "Kept in the desktop
// keyring." or "Kept encrypted with a key file in your user folder (no keyring answered).".
std::u16string ApiKeyStorageNote();

// Forgets the remembered stored form and the one-time notice (tests, a settings reload).
void ResetStoredApiKeyState();
