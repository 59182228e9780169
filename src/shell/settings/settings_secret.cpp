// The API key's stored form; see settings_secret.h.
#include "shell/settings/settings_secret.h"

#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "platform/os/secret_store.h"
#include "shell/settings/settings_notice.h"

namespace {

using namespace Platform_Secrets;

// What the file holds and what it opens to. `opened` tells whether `plain` is known.
std::u16string g_stored;
std::u16string g_plain;
// True together with an empty g_plain means that opening failed or that the file holds no key.
bool g_opened = false;
// A protected form made for a save whose file write is not confirmed yet.
std::u16string g_pendingStored;
std::u16string g_pendingPlain;
bool g_toldUnreadable = false;
bool g_toldUnprotectable = false;

bool IsProtected(const std::u16string& text) { return IsProtectedText(Utf16ToUtf8(text)); }

void Wipe(std::u16string& text) { WipeString(text); }

std::u16string Unprotect(const std::u16string& stored) {
  std::string plain = UnprotectSecret(Utf16ToUtf8(stored));
  std::u16string text = Utf8ToUtf16(plain);
  // A string's destructor frees its memory without clearing it, so the UTF-8 copy is wiped by
  // hand.
  WipeString(plain);
  return text;
}

std::u16string Protect(const std::u16string& plainText) {
  std::string plain = Utf16ToUtf8(plainText);
  std::string stored = ProtectSecret(plain);
  WipeString(plain);
  return Utf8ToUtf16(stored);
}

void ForgetIfKeyring(const std::u16string& stored) {
  if (!stored.empty()) ForgetProtectedSecret(Utf16ToUtf8(stored));
}

}  // namespace

int TakeStoredApiKey(ConfigState& config, const std::u16string& fileValue) {
  // What is remembered belongs to the file read before, so it goes first; this also lets the
  // one-time notices appear again.
  ResetStoredApiKeyState();
  config.AI.ApiKey = fileValue;
  if (fileValue.empty()) return 0;
  if (IsProtected(fileValue)) {
    // g_opened stays false: the text is only remembered here, and OpenStoredApiKey does the
    // opening.
    g_stored = fileValue;
    return 0;
  }
  return 1;
}

void OpenStoredApiKey(ConfigState& config) {
  std::u16string& key = config.AI.ApiKey;
  if (!IsProtected(key)) return;
  // A record that holds the same protected text again is served from g_plain without going back to
  // the secret store.
  if (!(g_opened && key == g_stored)) {
    Wipe(g_plain);
    g_stored = key;
    g_plain = Unprotect(key);
    g_opened = true;
    if (g_plain.empty() && !g_toldUnreadable) {
      g_toldUnreadable = true;
      ShowSettingsNotice(u"The stored API key could not be read; enter it again in Preferences.");
    }
  }
  key = g_plain;
}

std::u16string StoredApiKeyForSave(const ConfigState& config) {
  const std::u16string& key = config.AI.ApiKey;
  // Unchanged since it was opened (also when it could not be opened): written back as read.
  if (g_opened && !g_stored.empty() && key == g_plain) return g_stored;
  if (key.empty()) return {};
  if (IsProtected(key)) return key;  // never opened in this run
  // A save repeated before the commit, for instance after a failed file write, reuses the form
  // already made instead of protecting the key again.
  if (!g_pendingStored.empty() && key == g_pendingPlain) return g_pendingStored;
  std::u16string stored = Protect(key);
  if (stored.empty()) {
    if (!g_toldUnprotectable) {
      g_toldUnprotectable = true;
      ShowSettingsNotice(u"The API key could not be stored safely, so it was not saved; it stays in use until you quit.");
    }
    return {};
  }
  // Another key has replaced one whose form was never confirmed, so that form is released. The one
  // in g_stored stays, because the file still names it.
  ForgetIfKeyring(g_pendingStored);
  Wipe(g_pendingPlain);
  g_pendingStored = stored;
  g_pendingPlain = key;
  return stored;
}

// Runs after the file was written with the text from StoredApiKeyForSave. Say the file holds A and
// a changed key was protected as B: until this call A stays valid, so a failed write loses
// nothing. Committing B moves the pending pair into g_stored and g_plain and then releases A.
void CommitStoredApiKey(const std::u16string& written) {
  if (written == g_stored) return;
  const std::u16string replaced = g_stored;
  if (!g_pendingStored.empty() && written == g_pendingStored) {
    Wipe(g_plain);
    g_plain = g_pendingPlain;
    g_pendingPlain.clear();
    g_pendingStored.clear();
    g_stored = written;
    g_opened = true;
  } else if (written.empty()) {
    // Reached when the key was cleared and also when a changed key could not be protected, since
    // both save an empty text.
    Wipe(g_plain);
    g_stored.clear();
    g_opened = true;
  }
  // The file no longer names the old keyring item.
  if (g_stored != replaced) ForgetIfKeyring(replaced);
}

std::u16string ApiKeyStorageNote() {
  // A stored key reports the store its own text names; without one, the preferred store is
  // reported.
  const int store = !g_stored.empty() ? StoreOfProtectedText(Utf16ToUtf8(g_stored)) : PreferredSecretStore();
  if (store == kStoreKeyring) return u"Kept in the desktop keyring.";
  return u"Kept encrypted with a key file in your user folder (no keyring answered).";
}

void ResetStoredApiKeyState() {
  Wipe(g_plain);
  Wipe(g_pendingPlain);
  g_stored.clear();
  g_pendingStored.clear();
  g_opened = false;
  g_toldUnreadable = false;
  g_toldUnprotectable = false;
}
