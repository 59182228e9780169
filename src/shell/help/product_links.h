// The program's web addresses, in one place: the product site, the online documentation (the
// help when no help pages ship beside the program) and the plugin catalogue.
#pragma once

#include "core/text/program_version.h"  // kProgramVersion

inline constexpr char16_t kProductWebsiteUrl[] = u"https://quorvex.dev";
inline constexpr char16_t kOnlineDocumentationUrl[] = u"https://quorvex.dev/docs/";
inline constexpr char16_t kPluginCatalogUrl[] = u"https://quorvex.dev/plugins/";
inline constexpr char16_t kProductTagline[] = u"Large-file editor and data workbench";
inline constexpr char16_t kProductVersion[] = u"" QUORVEX_VERSION u" (x64)";  // About's version line
// Where the update check reads the latest release's version document, and the download page it
// offers when the document names none.
inline constexpr char16_t kUpdateCheckUrl[] = u"https://quorvex.dev/version.json";
inline constexpr char16_t kDownloadPageUrl[] = u"https://quorvex.dev/download/";
