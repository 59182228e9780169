// The state of one of the file manager's two panels, and the decisions about it that need no
// window: paths going up, the remote test, type-ahead, the paths commands act on, the drive the
// selector shows and the information line's text.
//
// A local `Path` ends with "/"; an FTP panel's `Path` is its display URL ("ftp://host[:port]/
// pub/", root "scheme://host[:port]/"), so the side travels with the path. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filemanager/ftp/cert/ftp_cert_check.h"
#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "filemanager/panels/fm_entry.h"
#include "filemanager/view/fm_panel_view.h"

struct FtpSession;

struct FmPanel {
  int ListGadget = -1, InfoGadget = -1, EditLabelGadget = -1, EditGadget = -1, DriveGadget = -1, PathGadget = -1;
  std::string Path;
  int64_t SortColumn = 0;
  bool SortDescending = false;
  std::string Mask;
  std::string FilterText;
  std::u16string QuickSearch;
  bool MaskEditing = false;
  bool FilterEditing = false;
  int64_t ColumnWidths[4] = {200, 50, 80, 130};
  FmPanelView* View = nullptr;
  FmRowList Entries;     // the folder's rows as listed (the visible ones when no mask or filter hides any)
  FmRowList Visible;     // shared with the view
  FmRowList HiddenRows;  // the view's rows while it shows "busy"
  int64_t HiddenCursor = 0, HiddenTop = 0;  // and its cursor row and first row shown then
  bool SearchMode = false;
  std::string SavedPath;
  std::string SavedName;
  FtpSession* Session = nullptr;
  std::string ProfileName;
  std::string ProfileId;
  FtpProfile Profile;             // a copy of the connected profile
  bool Busy = false;
  std::string LastLocalPath;
  int64_t DriveWidth = 0;  // what the drive selector's shown entry needs (unscaled); 0 before it is measured
  // A server-certificate decision awaited for this panel: the check, the profile of that
  // connection, and where the listing goes on once it is decided.
  bool CertPending = false;
  bool CertRefused = false;  // the user refused the server's certificate: not asked again until a new connection
  FtpCertCheck CertInfo;
  std::string CertProfileId;
  FtpProfile CertProfile;
  std::string CertPath;
  std::string CertSelectName;
};

// "ftp://" or "ftps://" at the start, ignoring case.
bool IsFtpPath(std::string_view path);
// A panel is remote with a session or an FTP path.
bool IsFtpPanel(const FmPanel& p);

// The folder above `path` and the name of the folder left: one trailing "/" dropped, split at
// the last "/". false at "/" and at a remote root ("ftp://host/").
bool ParentOfPanelPath(std::string_view path, std::string& parent, std::string& name);
// A path with its final "/" (remote and local alike).
std::string PanelFolderPath(std::string_view path);

// The session's own form of a display URL: the path after the host ("/" for the root);
// a path that is no URL comes back as it is.
std::string SessionPathOfDisplayUrl(std::string_view url);
// The first row whose name begins with `prefix`, ignoring case; -1 when none. `keys`, when given,
// are the rows' type-ahead keys (MakeTypeAheadKeys): most rows are then decided by their key.
int64_t TypeAheadRow(const std::vector<FmEntry>& rows, std::u16string_view prefix,
                     const std::vector<uint64_t>* keys = nullptr);
// The type-ahead keys of rows (made where the rows are prepared, off the window thread).
FmTypeAheadKeys MakeTypeAheadKeys(const std::vector<FmEntry>& rows);

// The paths a command acts on: the marked rows (".." skipped; FullPath when set, else the folder
// + name), or, with nothing marked, the cursor row (its name also in *cursorName, even for "..",
// which adds no path). The number of paths.
int64_t GetSelectedPaths(const FmPanel& p, std::vector<std::string>& paths, std::string* cursorName);

// The root of a drive entry: its text before the last " [".
std::string DriveEntryRoot(std::string_view entry);
// The entry a local panel's selector shows: the drive whose root is the longest prefix of the
// path (0 when none). An FTP panel's list starts with "[Disconnect FTP]" (add 1 to drive indexes)
// and shows "FTP: " + profile, else "FTP…".
int64_t SelectedDriveEntry(const std::vector<std::string>& entries, std::string_view path, bool ftp,
                           std::string_view profileName);

// The information line's text; accent = the search colour. Empty while a bar is open.
std::u16string PanelInfoText(const FmPanel& p, bool* accent);
