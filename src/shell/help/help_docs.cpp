// The help documentation; see help_docs.h.
#include "shell/help/help_docs.h"

#include <sys/stat.h>

#include "core/document/document_hooks.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/help/product_links.h"

namespace {

// Finds the help page, adds the anchor and hands the result to the desktop, preferring a page on
// disk near the program to the online address. The open methods return 1 when the desktop call
// accepts the target, else they report the failure and return 0. The callbacks passed to that call
// give the reports for targets it accepted but could not show.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A local page with an anchor only opens as a file URL ("file:///...#intro"); the path part is
// percent-encoded so that blanks and "#" in folder names stay part of the path.
std::u16string DesktopTarget(const std::u16string& target) {
  // Web addresses and relative paths pass unchanged; only an absolute path becomes a file URL.
  if (target.empty() || target[0] != u'/') return target;
  const size_t hash = target.find(u'#');
  const std::string path = Utf16ToUtf8(target.substr(0, hash));
  std::string url = "file://";
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      url.push_back(char(c));
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 15]);
    }
  }
  return Utf8ToUtf16(url) + (hash == std::u16string::npos ? std::u16string() : target.substr(hash));
}

void SayNoProgramOpened(const std::u16string& address,
                        const std::function<void(const std::u16string&)>& say = {}) {
  const std::u16string text = u"No program could open " + address + u".";
  if (say) say(text);
  else Document_Core::ShowStatusText(text);
}

}  // namespace

std::string FirstNonEmptyFile(std::initializer_list<std::string> candidates) {
  for (const std::string& path : candidates) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts, while folders and empty
    // files are passed over.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return path;
  }
  return {};
}

std::u16string HelpDocumentTarget(const std::u16string& anchor, const std::string& programPath) {
  const std::string base = programPath.empty() ? Platform_Folders::ExecutablePath() : programPath;
  std::string dir = FolderOf(base);
  // A program path without a slash is taken as lying in the current folder.
  if (dir.empty()) dir = "./";
  const std::string page = FirstNonEmptyFile({dir + "data/help/index.html", dir + "../data/help/index.html"});
  std::u16string target = page.empty() ? std::u16string(kOnlineDocumentationUrl) : Utf8ToUtf16(page);
  std::u16string a(TrimSpacesAndTabs(anchor));
  // "intro", "#intro" and " # intro " all end as "#intro"; blanks or a lone "#" add no anchor.
  if (!a.empty() && a[0] == u'#') a = std::u16string(TrimSpacesAndTabs(std::u16string_view(a).substr(1)));
  if (!a.empty()) target += u"#" + a;
  return target;
}

int OpenHelp(const std::u16string& anchor, int ownerWindow, std::function<void(const std::u16string&)> say) {
  const std::u16string target = HelpDocumentTarget(anchor, "");
  // Captures copies, so it stays usable after OpenHelp has returned. The owner is checked when it
  // runs, as that window may have closed; without an owner no box appears.
  const auto notOpened = [target, ownerWindow] {
    if (ownerWindow > 0 && Ui::IsWindow(ownerWindow))
      Ui::MessageRequester(u"Help", u"Could not open help documentation:\r\n" + target,
                           Ui::Msg_Ok | Ui::Msg_IconError, ownerWindow);
  };
  if (Ui::OpenWithDesktop(DesktopTarget(target), [target, say] { SayNoProgramOpened(target, say); }, notOpened))
    return 1;
  notOpened();
  return 0;
}

int OpenHelpTopic(const std::u16string& topic, int ownerWindow) { return OpenHelp(topic, ownerWindow); }

int OpenAddressOrSay(const std::u16string& address) {
  // One message serves both callbacks and the direct refusal below.
  const auto say = [address] { SayNoProgramOpened(address); };
  if (Ui::OpenWithDesktop(address, say, say)) return 1;
  say();
  return 0;
}
