// Stored FTP connection profiles: the record, the "ftp_profiles" member of the settings file
// (FileManagerSettingsPath, written through the shared member writer so every other member
// stays), the profile operations, the connect settings of a profile and the user's answers to a
// certificate warning.
//
// Passwords: "enc_pass" holds Platform_Secrets::ProtectSecret's text and nothing else is ever
// written. A load leaves `password` empty (the drive selector reads the names at each listing);
// the password is opened only when a profile becomes connect settings or is shown in the
// manager, and wiped with the record. A stored form this user cannot open (a file from elsewhere)
// loads as no password and is written back unchanged. A password that cannot be protected is not
// stored in any form. GUI thread; the list is read from the file at every call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/settings_document.h"

struct FtpCertCheck;
struct FtpConnectSettings;

struct FtpProfile {
  std::string id;
  std::string name;           // unique, ignoring case and outer spaces
  std::string host;
  int64_t port = 21;
  std::string user;
  std::string password;       // plain, in memory only, never written
  std::string enc_pass;       // the protected form as stored
  int64_t passive = 1;
  int64_t tls_mode = 0;       // 0 plain, 1 explicit FTPS, 2 implicit FTPS
  int64_t encoding = 0;       // 0 automatic, 1 UTF-8, 2 CP1251, 3 CP1252
  std::string dir;
  int64_t timeout = 30;
  int64_t keepalive = 0;      // kept, not read
  std::string fingerprint;    // SHA-256 of the trusted certificate
  std::string pin_spki;       // "sha256//" + Base64 of the trusted public key
  int64_t pin_without_ca = 0; // the pin is the only protection (the chain was not valid)
  int64_t verify_host = 1;

  FtpProfile() = default;
  FtpProfile(const FtpProfile&) = default;
  FtpProfile& operator=(const FtpProfile&) = default;
  ~FtpProfile();
};

// "prof_" + upper-case hexadecimal of the local date value + "_" + of a random 0..65535.
std::string NewFtpProfileId();
// Every field at its default, with a new id.
void InitFtpProfile(FtpProfile& profile);

// Where the profiles are kept: the file manager's settings file.
std::string FtpSettingsPath();

// What a save left out although it was asked to store it.
struct FtpSaveReport {
  bool passwordDropped = false;  // a password could not be protected and was left out
};

// Empties the list and reads the stored profiles; their number. A missing, unreadable or
// non-object file gives 0.
int64_t FtpProfiles_Load(std::vector<FtpProfile>& list);
// Writes the list as "ftp_profiles"; 1 when the file holds it.
int FtpProfiles_Save(const std::vector<FtpProfile>& list, FtpSaveReport* report = nullptr,
                     const SettingsNotify& notify = nullptr);
// The stored names in stored order (the drive selector's entries).
std::vector<std::string> FtpProfileNames();

int FindFtpProfileById(const std::string& id, FtpProfile& out);
// By exact name, else by exact id.
int FindFtpProfileByNameOrId(const std::string& text, FtpProfile& out);
// 1 when `name` is usable for the profile `id` among `list`; else 0 and the reason.
int ValidateFtpProfileName(const std::vector<FtpProfile>& list, const std::string& name, const std::string& id,
                           std::string* error);
// A new id when it has none; replaces the stored profile with its id in place, or appends it.
// The save result, or 0 with `error` set when the name is refused.
int SaveFtpProfile(FtpProfile& profile, std::string* error, FtpSaveReport* report = nullptr);
// Removes the first stored profile with the id; the save result, 0 for none.
int DeleteFtpProfile(const std::string& id);

// The session settings of a profile (the password opened here when only its stored form is held).
void FtpProfileToConnectSettings(const FtpProfile& profile, FtpConnectSettings& settings);
// The profile's password: `password`, else the stored form opened. Wipe it after use.
std::string FtpProfilePassword(const FtpProfile& profile);

// Applies the trust window's answer (1 trust or replace, 2 don't verify the host name) to the
// profile; 1 when it changed. Decision 2 pins the key the check read, so the server is still
// authenticated once the host name is no longer checked.
int ApplyCertificateDecision(FtpProfile* profile, const FtpCertCheck* check, int64_t decision);

inline constexpr char kFtpPasswordNotStoredText[] = "The password could not be stored securely and was not saved.";
