// Stored secrets in the keyring or sealed with the per-user key file; see secret_store.h.
#include "platform/os/secret_store.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <libsecret/secret.h>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/os/files/file_calls.h"
#include "platform/os/folders.h"
#include "platform/os/libraries/system_library.h"
#include "platform/os/files/regular_open.h"

namespace Platform_Secrets {
namespace {

std::mutex g_mutex;  // serialises every call: the key file and the keyring state are shared

enum KeyringState { kKeyringUnknown, kKeyringAnswers, kKeyringSilent };
KeyringState g_keyring = kKeyringUnknown;

constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr size_t kMacBytes = crypto_secretbox_MACBYTES;
constexpr size_t kMaxStoredText = 1 << 20;  // longer protected texts are not ours

const SecretSchema* Schema() {
  static const SecretSchema schema = {"org.quorvex.Secret",
                                      SECRET_SCHEMA_NONE,
                                      {{"id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// libsecret (and GLib's object and I/O libraries it brings) is opened on the first keyring call,
// so a run that never stores or reads a secret (every command line, most editor sessions) never
// maps or binds them. Without it the keyring is treated as silent: secrets go to the key file.
#define QUORVEX_SECRET_CALLS(X)                                                                      \
  X(secret_password_lookup_sync) X(secret_password_store_sync) X(secret_password_clear_sync)           \
  X(secret_password_free) X(g_cancellable_new) X(g_cancellable_cancel) X(g_object_unref) X(g_error_free)

QUORVEX_LIBRARY_TABLE(SecretLibrary, QUORVEX_SECRET_CALLS);

// Bound once, on the first call (every caller holds g_mutex).
const SecretLibrary& Secret() {
  static const SecretLibrary loaded = QUORVEX_BIND_LIBRARY(SecretLibrary, "libsecret-1.so.0", QUORVEX_SECRET_CALLS);
  return loaded;
}
#undef QUORVEX_SECRET_CALLS

// The bound calls; only after KeyringUsable().
const SecretLibrary::Calls& Calls() { return Secret().calls; }

// A session bus to ask; without one libsecret would try to start a bus of its own.
bool SessionBusPresent() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A session bus to ask and the library to ask it with.
bool KeyringUsable() { return SessionBusPresent() && Secret().bound; }

// Runs a libsecret call that takes a cancellable and cancels it when it takes longer than ms.
template <class Call>
auto WithTimeout(int ms, Call call) {
  GCancellable* cancellable = Calls().g_cancellable_new();
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return finished; }))
      Calls().g_cancellable_cancel(cancellable);
  });
  auto result = call(cancellable);
  {
    std::lock_guard<std::mutex> lock(m);
    finished = true;
  }
  cv.notify_all();
  watchdog.join();
  Calls().g_object_unref(cancellable);
  return result;
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

// Asks the keyring for an item nobody stored: an answer (found or not) means it is there.
bool KeyringAnswers() {
  if (g_keyring != kKeyringUnknown) return g_keyring == kKeyringAnswers;
  g_keyring = kKeyringSilent;
  if (!KeyringUsable()) return false;
  const std::string probe = RandomHex(8);
  const bool ok = WithTimeout(G_SecretServiceTimeoutMs, [&](GCancellable* c) {
    GError* error = nullptr;
    gchar* found = Calls().secret_password_lookup_sync(Schema(), c, &error, "id", probe.c_str(), nullptr);
    if (found) Calls().secret_password_free(found);
    const bool answered = error == nullptr;
    if (error) Calls().g_error_free(error);
    return answered;
  });
  if (ok) g_keyring = kKeyringAnswers;
  return ok;
}

std::string KeyringStore(std::string_view plain) {
  const std::string id = RandomHex(16);
  std::string secret(plain);
  const bool ok = WithTimeout(G_SecretServiceTimeoutMs, [&](GCancellable* c) {
    GError* error = nullptr;
    const gboolean stored = Calls().secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Quorvex secret",
                                                       secret.c_str(), c, &error, "id", id.c_str(), nullptr);
    if (error) Calls().g_error_free(error);
    return stored != FALSE;
  });
  WipeString(secret);
  if (!ok) return {};
  return kKeyringPrefix + id;
}

std::string KeyringLookup(const std::string& id) {
  if (!KeyringUsable()) return {};
  return WithTimeout(G_SecretServiceLookupTimeoutMs, [&](GCancellable* c) {
    GError* error = nullptr;
    gchar* found = Calls().secret_password_lookup_sync(Schema(), c, &error, "id", id.c_str(), nullptr);
    if (error) Calls().g_error_free(error);
    std::string plain;
    if (found) {
      plain = found;
      Calls().secret_password_free(found);  // wipes
    }
    return plain;
  });
}

// ---- the key file

std::string KeyFilePath() { return Platform_Folders::DataDir() + "/secret-box.key"; }

bool ReadKeyFile(const std::string& path, std::array<unsigned char, kKeyBytes>& key) {
  const int fd = Platform_Files::OpenRegularForRead(path, O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
            st.st_size == static_cast<off_t>(kKeyBytes);
  size_t got = 0;
  while (ok && got < kKeyBytes) {
    const ssize_t n = read(fd, key.data() + got, kKeyBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else got += size_t(n);
  }
  close(fd);
  if (!ok) WipeMemory(key.data(), key.size());
  return ok;
}

// A new key is written to a private temp and linked into place, so it appears whole or not at
// all; when another process was first, its key is the one used.
bool CreateKeyFile(const std::string& path) {
  if (Platform_Folders::EnsureDataDir().empty()) return false;
  const std::string temp = path + ".tmp." + std::to_string(getpid()) + "." + RandomHex(4);
  const int fd = Platform_Files::FileOpen(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::array<unsigned char, kKeyBytes> key{};
  randombytes_buf(key.data(), key.size());
  size_t put = 0;
  bool ok = true;
  while (ok && put < key.size()) {
    const ssize_t n = Platform_Files::FileWrite(fd, key.data() + put, key.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else put += size_t(n);
  }
  WipeMemory(key.data(), key.size());
  ok = ok && Platform_Files::FileSync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && (link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
  unlink(temp.c_str());
  return ok;
}

bool LoadKey(bool create, std::array<unsigned char, kKeyBytes>& key) {
  const std::string path = KeyFilePath();
  if (ReadKeyFile(path, key)) return true;
  struct stat st {};
  // An entry that is there but refused stays refused: it is never replaced.
  if (!create || lstat(path.c_str(), &st) == 0) return false;
  return CreateKeyFile(path) && ReadKeyFile(path, key);
}

std::string BoxSeal(std::string_view plain) {
  std::array<unsigned char, kKeyBytes> key{};
  if (!LoadKey(true, key)) return {};
  std::vector<unsigned char> sealed(kNonceBytes + kMacBytes + plain.size());
  randombytes_buf(sealed.data(), kNonceBytes);
  crypto_secretbox_easy(sealed.data() + kNonceBytes, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), sealed.data(), key.data());
  WipeMemory(key.data(), key.size());
  std::string b64(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
  b64.resize(b64.size() - 1);  // the terminating zero
  WipeMemory(sealed.data(), sealed.size());
  return kBoxPrefix + b64;
}

std::string BoxOpen(std::string_view b64) {
  std::vector<unsigned char> sealed(b64.size() / 4 * 3 + 3);
  size_t length = 0;
  if (sodium_base642bin(sealed.data(), sealed.size(), b64.data(), b64.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < kNonceBytes + kMacBytes)
    return {};
  std::array<unsigned char, kKeyBytes> key{};
  if (!LoadKey(false, key)) return {};
  std::vector<unsigned char> plain(length - kNonceBytes - kMacBytes);
  const bool ok = crypto_secretbox_open_easy(plain.data(), sealed.data() + kNonceBytes, length - kNonceBytes,
                                             sealed.data(), key.data()) == 0;
  WipeMemory(key.data(), key.size());
  WipeMemory(sealed.data(), sealed.size());
  std::string text;
  if (ok) text.assign(reinterpret_cast<const char*>(plain.data()), plain.size());
  WipeMemory(plain.data(), plain.size());
  return text;
}

}  // namespace

void WipeMemory(void* pointer, size_t size) {
  if (pointer && size > 0) sodium_memzero(pointer, size);
}

void WipeString(std::string& text) {
  WipeMemory(text.data(), text.size());
  text.clear();
}

void WipeString(std::u16string& text) {
  WipeMemory(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

bool IsProtectedText(std::string_view stored) { return StartsWith(stored, kProtectedPrefix); }

int StoreOfProtectedText(std::string_view stored) {
  if (StartsWith(stored, kKeyringPrefix)) return kStoreKeyring;
  if (StartsWith(stored, kBoxPrefix)) return kStoreKeyFile;
  return kStoreNone;
}

std::string ProtectSecret(std::string_view plain) {
  if (plain.empty() || sodium_init() < 0) return {};
  std::lock_guard<std::mutex> lock(g_mutex);
  if (KeyringAnswers()) {
    std::string stored = KeyringStore(plain);
    if (!stored.empty()) return stored;
    g_keyring = kKeyringSilent;  // no second wait in this run
  }
  return BoxSeal(plain);
}

std::string UnprotectSecret(std::string_view stored) {
  if (stored.empty() || stored.size() > kMaxStoredText || sodium_init() < 0) return {};
  std::lock_guard<std::mutex> lock(g_mutex);
  if (StartsWith(stored, kKeyringPrefix)) return KeyringLookup(std::string(stored.substr(sizeof kKeyringPrefix - 1)));
  if (StartsWith(stored, kBoxPrefix)) return BoxOpen(stored.substr(sizeof kBoxPrefix - 1));
  return {};
}

int PreferredSecretStore() {
  if (sodium_init() < 0) return kStoreNone;
  std::lock_guard<std::mutex> lock(g_mutex);
  return KeyringAnswers() ? kStoreKeyring : kStoreKeyFile;
}

void ForgetProtectedSecret(std::string_view stored) {
  if (!StartsWith(stored, kKeyringPrefix) || stored.size() > kMaxStoredText) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!KeyringUsable()) return;
  const std::string id(stored.substr(sizeof kKeyringPrefix - 1));
  WithTimeout(G_SecretServiceTimeoutMs, [&](GCancellable* c) {
    GError* error = nullptr;
    const gboolean cleared = Calls().secret_password_clear_sync(Schema(), c, &error, "id", id.c_str(), nullptr);
    if (error) Calls().g_error_free(error);
    return cleared;
  });
}

void ResetSecretStoreState() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_keyring = kKeyringUnknown;
}

}  // namespace Platform_Secrets
