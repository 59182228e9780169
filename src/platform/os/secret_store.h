// Protection of stored secrets (the assistant's API key, FTP passwords) for the current user.
//
// A protected text names its form, so a reader knows how to open it:
//   "qvsec1:ss:"  + item id   the secret lives in the desktop keyring (the Secret Service, through
//                             libsecret); the settings file holds only a random item id
//   "qvsec1:box:" + Base64    the secret is sealed here (libsodium secretbox: 24-byte nonce, then
//                             the sealed bytes) with a per-user key file, used when no keyring
//                             answers
// The key file is "secret-box.key" in the data folder: 32 random bytes, mode 0600, created whole
// (written to a temp made O_EXCL, then linked into place, so a reader never sees half a key) and
// refused when it is a link, not a regular file, not ours, readable by others or not 32 bytes.
//
// Protect asks the keyring when a session bus is there and the keyring answers within
// G_SecretServiceTimeoutMs; after a keyring failed once, the run seals with the key file. Every
// buffer that held the secret is wiped before it is freed. Secrets are never logged. Any thread
// (calls are serialised).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform_Secrets {

inline constexpr char kProtectedPrefix[] = "qvsec1:";
inline constexpr char kKeyringPrefix[] = "qvsec1:ss:";
inline constexpr char kBoxPrefix[] = "qvsec1:box:";

// Where a protected text keeps its secret.
enum SecretStore : int { kStoreNone = 0, kStoreKeyring = 1, kStoreKeyFile = 2 };

// The protected form of a UTF-8 secret; "" for an empty input or when every store failed.
std::string ProtectSecret(std::string_view plain);
// The secret of a protected text; "" for an empty input, an unknown form, a text that does not
// decode, a key file or keyring item that cannot open it.
std::string UnprotectSecret(std::string_view stored);
// Zero-fills the block (never optimised away) when the pointer is set and the size positive.
void WipeMemory(void* pointer, size_t size);
// Wipes the string's characters and empties it.
void WipeString(std::string& text);
void WipeString(std::u16string& text);

// 1 when the text carries the "qvsec1:" prefix of a protected form.
bool IsProtectedText(std::string_view stored);
// The store of a protected text (kStoreNone for anything else).
int StoreOfProtectedText(std::string_view stored);
// The store ProtectSecret would use now (asks the keyring once per run).
int PreferredSecretStore();
// Removes a keyring item that a replaced protected text named (nothing for other forms).
void ForgetProtectedSecret(std::string_view stored);

// How long a keyring may take to answer, in milliseconds: storing and probing, and reading back
// (which may show the desktop's unlock prompt). Tests shorten them.
inline int G_SecretServiceTimeoutMs = 2000;
inline int G_SecretServiceLookupTimeoutMs = 20000;
// Forgets what the run learnt about the keyring (tests that change the session bus).
void ResetSecretStoreState();

}  // namespace Platform_Secrets
