// Stored FTP profiles; see ftp_profiles.h.
#include "filemanager/ftp/profiles/ftp_profiles.h"

#include <cmath>
#include <ctime>
#include <random>

#include "core/text/number_text.h"
#include "filemanager/ftp/cert/ftp_cert_check.h"
#include "filemanager/ftp/cert/ftp_cert_names.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/window/fm_settings.h"
#include "platform/os/secret_store.h"

namespace {

// Keeps the list of FTP profiles as a JSON array in the file manager's settings file and turns a
// profile into the settings a session connects with. Nothing is cached: a look-up, save or delete
// by id loads the whole array, and a change writes the whole array back. Passwords leave here only
// in protected form, made while the array is built; the plain text is recovered when connection
// settings are filled. Protected secrets that a change made unused are forgotten only after the
// new array is stored.
constexpr char kMember[] = "ftp_profiles";

// Seconds since 1970 counted in local time (the file manager's date values).
int64_t LocalDateValueNow() {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  // With an offset of two hours east, tm_gmtoff is 7200 and the value is 7200 more than the UTC
  // time.
  return int64_t(now) + int64_t(local.tm_gmtoff);
}

// The form in which names are compared for duplicates. Only A to Z are lowered, so "Office" and
// "office" collide while other letters keep their case difference.
std::string NameKey(const std::string& name) {
  std::string key = TrimCertText(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return key;
}

// The pointer leads into the object itself, so it must not outlive or survive a change of it. Null
// means the key is absent.
const OrderedJson* Member(const OrderedJson& o, const char* key) {
  const auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// A missing key or a value of another type leaves the default in place.
void ReadText(const OrderedJson& o, const char* key, std::string& out) {
  if (const OrderedJson* v = Member(o, key); v && v->is_string()) out = v->get<std::string>();
}

// A number reads as its integer part (a value beyond 64 bits is left at the default).
bool NumberOf(const OrderedJson& v, int64_t& out) {
  if (v.is_number_integer()) {
    // An unsigned value above INT64_MAX would turn negative in the conversion, so the default
    // stays; the answer is still true because the value is a number.
    out = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX) ? out : v.get<int64_t>();
    return true;
  }
  if (v.is_number_float()) {
    // 21.9 gives 21 and -0.5 gives 0. The bounds lie just inside the 64-bit range, because
    // converting a double outside it is undefined.
    const double d = std::trunc(v.get<double>());
    if (std::isfinite(d) && d > -9.2e18 && d < 9.2e18) out = int64_t(d);
    return true;
  }
  return false;
}

void ReadNumber(const OrderedJson& o, const char* key, int64_t& out) {
  if (const OrderedJson* v = Member(o, key)) NumberOf(*v, out);
}

// A number (non-zero is true) or true/false.
void ReadFlag(const OrderedJson& o, const char* key, int64_t& out) {
  const OrderedJson* v = Member(o, key);
  if (!v) return;
  if (v->is_boolean()) {
    out = v->get<bool>() ? 1 : 0;
    return;
  }
  // Starting from the current flag means that a number too large to read leaves it unchanged. The
  // fraction goes first, so 0.5 counts as false.
  int64_t n = out;
  if (NumberOf(*v, n)) out = n != 0 ? 1 : 0;
}

// Defaults are set first, so keys absent from the stored object keep them, and an object without
// "id" gets a new one. The keys must match those ObjectOf writes.
FtpProfile ProfileOf(const OrderedJson& o) {
  FtpProfile p;
  InitFtpProfile(p);
  ReadText(o, "id", p.id);
  ReadText(o, "name", p.name);
  ReadText(o, "host", p.host);
  ReadNumber(o, "port", p.port);
  ReadText(o, "user", p.user);
  ReadText(o, "enc_pass", p.enc_pass);
  ReadFlag(o, "passive", p.passive);
  ReadNumber(o, "tls_mode", p.tls_mode);
  ReadNumber(o, "encoding", p.encoding);
  ReadText(o, "dir", p.dir);
  ReadNumber(o, "timeout", p.timeout);
  ReadNumber(o, "keepalive", p.keepalive);
  ReadText(o, "fingerprint", p.fingerprint);
  ReadText(o, "pin_spki", p.pin_spki);
  ReadFlag(o, "pin_without_ca", p.pin_without_ca);
  ReadFlag(o, "verify_host", p.verify_host);
  return p;
}

// The stored form of the profile's password: the one it holds, else the password protected now
// ("" when there is none or it could not be protected).
std::string StoredPassword(const FtpProfile& p, bool* dropped) {
  // A protected form already held wins over the plain password. A changed password is therefore
  // stored only if the caller has emptied enc_pass.
  if (!p.enc_pass.empty() || p.password.empty()) return p.enc_pass;
  std::string sealed = Platform_Secrets::ProtectSecret(p.password);
  // Only ever set, not cleared, so one flag can collect the outcome of a whole list.
  if (sealed.empty()) *dropped = true;
  return sealed;
}

// The plain password has no key here; only the protected form passed in is written.
OrderedJson ObjectOf(const FtpProfile& p, const std::string& encPass) {
  OrderedJson o = OrderedJson::object();
  o["id"] = p.id;
  o["name"] = p.name;
  o["host"] = p.host;
  o["port"] = p.port;
  o["user"] = p.user;
  o["enc_pass"] = encPass;
  o["passive"] = p.passive != 0;
  o["tls_mode"] = p.tls_mode;
  o["encoding"] = p.encoding;
  o["dir"] = p.dir;
  o["timeout"] = p.timeout;
  o["keepalive"] = p.keepalive;
  o["fingerprint"] = p.fingerprint;
  o["pin_spki"] = p.pin_spki;
  o["pin_without_ca"] = p.pin_without_ca;
  o["verify_host"] = p.verify_host;
  return o;
}

// The keyring items that `before` named and `after` no longer does are removed.
void ForgetReplacedSecrets(const std::vector<FtpProfile>& before, const std::vector<FtpProfile>& after) {
  for (const FtpProfile& old : before) {
    if (old.enc_pass.empty()) continue;
    bool kept = false;
    for (const FtpProfile& now : after) kept = kept || now.enc_pass == old.enc_pass;
    if (!kept) Platform_Secrets::ForgetProtectedSecret(old.enc_pass);
  }
}

// Without a match, out stays as it was.
template <class Match>
int CopyFirst(const std::vector<FtpProfile>& list, Match match, FtpProfile& out) {
  for (const FtpProfile& p : list)
    if (match(p)) {
      out = p;
      return 1;
    }
  return 0;
}

}  // namespace

FtpProfile::~FtpProfile() { Platform_Secrets::WipeString(password); }

std::string NewFtpProfileId() {
  static std::mt19937 random{std::random_device{}()};
  // Ids made within the same second differ only in the last part, a random number from 0 to 65535
  // in hex.
  return "prof_" + FormatHexUpper(uint64_t(LocalDateValueNow())) + "_" + FormatHexUpper(random() % 65536);
}

void InitFtpProfile(FtpProfile& profile) {
  profile = FtpProfile();
  profile.id = NewFtpProfileId();
}

std::string FtpSettingsPath() { return FileManagerSettingsPath(); }

// Elements that are not objects are skipped. 0 stands both for an empty list and for settings that
// could not be read. Loaded profiles carry enc_pass only; FtpProfilePassword recovers the text.
int64_t FtpProfiles_Load(std::vector<FtpProfile>& list) {
  list.clear();
  const SettingsDocument d = ReadSettingsDocument(FtpSettingsPath());
  if (!d.loaded) return 0;
  const OrderedJson* array = Member(d.root, kMember);
  if (!array || !array->is_array()) return 0;
  for (const OrderedJson& element : *array)
    if (element.is_object()) list.push_back(ProfileOf(element));
  return int64_t(list.size());
}

// The given profiles are not changed: a password protected here goes into the JSON alone, and the
// caller's enc_pass stays empty. The report is filled before the write, so it is set even when the
// write fails.
int FtpProfiles_Save(const std::vector<FtpProfile>& list, FtpSaveReport* report, const SettingsNotify& notify) {
  OrderedJson array = OrderedJson::array();
  bool dropped = false;
  for (const FtpProfile& p : list) array.push_back(ObjectOf(p, StoredPassword(p, &dropped)));
  if (report) report->passwordDropped = dropped;
  return ReplaceSettingsMember(FtpSettingsPath(), kMember, std::move(array), notify);
}

std::vector<std::string> FtpProfileNames() {
  std::vector<FtpProfile> list;
  FtpProfiles_Load(list);
  std::vector<std::string> names;
  for (const FtpProfile& p : list) names.push_back(p.name);
  return names;
}

int FindFtpProfileById(const std::string& id, FtpProfile& out) {
  if (id.empty()) return 0;
  std::vector<FtpProfile> list;
  FtpProfiles_Load(list);
  return CopyFirst(list, [&](const FtpProfile& p) { return p.id == id; }, out);
}

int FindFtpProfileByNameOrId(const std::string& text, FtpProfile& out) {
  if (text.empty()) return 0;
  std::vector<FtpProfile> list;
  FtpProfiles_Load(list);
  // Two passes let a name win over an id wherever each stands: if the first profile has the id
  // "A1" and the second the name "A1", the second is returned. Names must match exactly here,
  // letter case included.
  return CopyFirst(list, [&](const FtpProfile& p) { return p.name == text; }, out) ||
         CopyFirst(list, [&](const FtpProfile& p) { return p.id == text; }, out);
}

int ValidateFtpProfileName(const std::vector<FtpProfile>& list, const std::string& name, const std::string& id,
                           std::string* error) {
  const std::string key = NameKey(name);
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return 0;
  };
  if (key.empty()) return fail("Profile name cannot be empty.");
  for (const FtpProfile& p : list)
    if (NameKey(p.name) == key && p.id != id) return fail("A profile with the name '" + name + "' already exists.");
  return 1;
}

// Replaces the entry with the same id or appends a new one. A new id is written into the caller's
// profile before the name is checked, so it remains there after a refusal. The error text is set
// only for a refused name, and the report only once a save was tried.
int SaveFtpProfile(FtpProfile& profile, std::string* error, FtpSaveReport* report) {
  if (profile.id.empty()) profile.id = NewFtpProfileId();
  std::vector<FtpProfile> list;
  FtpProfiles_Load(list);
  if (!ValidateFtpProfileName(list, profile.name, profile.id, error)) return 0;
  // Copied before the loop overwrites the old entry, whose enc_pass is needed to find the secret
  // it replaced.
  const std::vector<FtpProfile> before = list;
  bool replaced = false;
  for (FtpProfile& p : list)
    if (p.id == profile.id) {
      p = profile;
      replaced = true;
      break;
    }
  if (!replaced) list.push_back(profile);
  FtpSaveReport r;
  const int ok = FtpProfiles_Save(list, &r);
  if (report) *report = r;
  if (ok) ForgetReplacedSecrets(before, list);
  return ok;
}

// 0 covers an empty id, an unknown id and a failed write; in the last case the secret is kept,
// since the stored profile still needs it.
int DeleteFtpProfile(const std::string& id) {
  if (id.empty()) return 0;
  std::vector<FtpProfile> list;
  FtpProfiles_Load(list);
  const std::vector<FtpProfile> before = list;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].id == id) {
      list.erase(list.begin() + ptrdiff_t(i));
      const int ok = FtpProfiles_Save(list);
      if (ok) ForgetReplacedSecrets(before, list);
      return ok;
    }
  return 0;
}

// The plain password comes first here, unlike in StoredPassword, so a freshly typed one can be
// used before it is saved.
std::string FtpProfilePassword(const FtpProfile& profile) {
  if (!profile.password.empty()) return profile.password;
  return profile.enc_pass.empty() ? std::string() : Platform_Secrets::UnprotectSecret(profile.enc_pass);
}

void FtpProfileToConnectSettings(const FtpProfile& p, FtpConnectSettings& s) {
  // Wiped before the assignment below, which could otherwise leave the old password's bytes in
  // memory.
  Platform_Secrets::WipeString(s.Password);
  s = FtpConnectSettings();
  s.Host = p.host;
  s.Port = p.port;
  s.User = p.user;
  s.Password = FtpProfilePassword(p);
  s.Passive = p.passive != 0;
  s.TlsMode = p.tls_mode;
  // Any value but 1, 2 or 3 gives the empty text, which means automatic.
  s.Encoding = p.encoding == 1 ? "UTF-8" : p.encoding == 2 ? "CP1251" : p.encoding == 3 ? "CP1252" : "";
  s.ConnectTimeout = 15;
  s.Timeout = p.timeout >= 1 ? p.timeout : 30;
  s.Fingerprint = p.fingerprint;
  s.PinSpki = p.pin_spki;
  // Only exactly 1 gives up the chain check; any other value leaves it on.
  s.PinWithoutCa = p.pin_without_ca == 1;
  s.VerifyHost = p.verify_host != 0;
}

// Records the user's decision in the profile in memory; the caller has to save it. On 0 the
// profile is unchanged. Without both a pin and a fingerprint nothing is accepted.
int ApplyCertificateDecision(FtpProfile* profile, const FtpCertCheck* check, int64_t decision) {
  if (!profile || !check || check->Status == FtpCert_ConnectionFailed) return 0;
  const bool chainValid = check->ChainTrusted && !check->Expired && !check->NotYetValid;
  const std::string pin = TrimCertText(check->PublicKeyPin);
  const std::string fingerprint = TrimCertText(check->Fingerprint);
  if (pin.empty() || fingerprint.empty()) return 0;
  if (decision == 1) {
    profile->pin_spki = pin;
    profile->fingerprint = fingerprint;
    profile->verify_host = 1;
    // An expired certificate from a trusted issuer also gives 1: libcurl's chain check would
    // refuse it, so the pin has to stand alone. With a valid chain both checks apply.
    profile->pin_without_ca = chainValid ? 0 : 1;
    return 1;
  }
  // This decision is accepted only when the wrong host name is the sole objection; with an invalid
  // chain it falls through to 0.
  if (decision == 2 && check->Status == FtpCert_HostMismatch && chainValid) {
    // The host name is no longer checked, so the key the user saw stands for the server.
    profile->verify_host = 0;
    profile->pin_spki = pin;
    profile->fingerprint = fingerprint;
    profile->pin_without_ca = 0;
    return 1;
  }
  return 0;
}
