// The About box (command 85): the product, its version and the components this build uses with
// the versions they report at run time, with buttons for the web site, the third-party licences
// and copying the information. GUI thread only.
#pragma once

#include <functional>
#include <string>

// "<name> <version>" of each component, as the libraries report themselves now; the analytical
// engine only while it is loaded.
std::u16string AboutComponentsLine();
// The text of Copy Info (and of the fallback message box), lines separated by CR LF.
std::u16string AboutCopyText();
// The licences file: the first non-empty of THIRD_PARTY_LICENSES.txt in the program's folder, in
// its data/third_party and in ../data/third_party; "" when none. programDir ends in "/".
std::string FindThirdPartyLicensesFile(const std::string& programDir);
// Opens the licences file with the desktop's handler, or says why not.
void OpenThirdPartyLicenses();

// Shows the box and returns when it is closed.
void ShowAboutBox();
// Called with the box's window number once its controls exist (tests drive the box through it).
inline std::function<void(int window)> G_AboutBoxOpenedForTest;
// The buttons' gadget numbers inside the box.
enum AboutButton : int { About_Website = 9101, About_Licenses = 9102, About_CopyInfo = 9103, About_Close = 9104 };
