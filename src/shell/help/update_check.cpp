// The update check; see update_check.h.
#include "shell/help/update_check.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/ui_requesters.h"
#include "shell/window/control_numbers.h"
#include "shell/assistant/http_request.h"
#include "shell/help/product_links.h"

namespace {

constexpr int64_t kUpdateTimeoutMs = 5000;
std::atomic<int> g_running{0};

std::u16string StringMember(const nlohmann::json& root, const char* key) {
  const auto it = root.find(key);
  return it != root.end() && it->is_string() ? Utf8ToUtf16(it->get<std::string>()) : std::u16string();
}

// The number the leading digits of a part make (bounded, so a long digit run cannot overflow).
int64_t PartValue(std::u16string_view part) {
  int64_t value = 0;
  for (char16_t c : part) {
    if (c < u'0' || c > u'9') break;
    if (value < 1000000000) value = value * 10 + (c - u'0');
  }
  return value;
}

bool IsWebAddress(std::u16string_view url) { return url.starts_with(u"http://") || url.starts_with(u"https://"); }

void ShowOutcome(const UpdateCheckMessage& m) {
  const int answer = Ui::MessageRequester(m.title, m.text, m.flags, kMainWindow);
  if (answer == Ui::Answer_Yes && !m.openOnYes.empty()) Ui::OpenWithDesktop(m.openOnYes);
}

}  // namespace

bool ParseUpdateInfo(std::u16string_view text, UpdateInfo& info) {
  info = UpdateInfo{};
  if (TrimBlanks(text).empty()) return false;
  const nlohmann::json root = nlohmann::json::parse(Utf16ToUtf8(text), nullptr, false);
  if (!root.is_object()) return false;
  info.version = StringMember(root, "version");
  info.release_date = StringMember(root, "release_date");
  info.download_url = StringMember(root, "download_url");
  info.valid = info.version.size() >= 5;
  return info.valid;
}

int CompareUpdateVersion(std::u16string_view a, std::u16string_view b) {
  for (int i = 0; i < 3; ++i) {
    auto take = [](std::u16string_view& v) {
      const size_t dot = v.find(u'.');
      const std::u16string_view part = v.substr(0, dot);
      v = dot == std::u16string_view::npos ? std::u16string_view() : v.substr(dot + 1);
      return PartValue(part);
    };
    const int64_t x = take(a), y = take(b);
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

UpdateCheckMessage UpdateCheckOutcome(const std::u16string& reply, const HttpRequestOutcome& outcome) {
  UpdateCheckMessage m;
  m.title = u"Quorvex - Update";
  m.flags = Ui::Msg_Ok | Ui::Msg_IconWarning;
  if (!outcome.error.empty() || TrimBlanks(reply).empty()) {
    m.text = u"Failed to check for updates.\nPlease check your internet connection and try again.";
    return m;
  }
  UpdateInfo info;
  if (!ParseUpdateInfo(reply, info)) {
    m.text = u"The server returned an unexpected response.\nPlease check for updates manually at " +
             std::u16string(kProductWebsiteUrl);
    return m;
  }
  const std::u16string current = kProgramVersion;
  if (CompareUpdateVersion(info.version, current) <= 0) {
    m.flags = Ui::Msg_Ok | Ui::Msg_IconInfo;
    m.text = u"You are running the latest version of Quorvex.\nVersion: " + current;
    return m;
  }
  m.title = u"Quorvex - Update Available";
  m.flags = Ui::Msg_YesNo | Ui::Msg_IconInfo;
  m.text = u"A new version of Quorvex is available!\n\nCurrent version:  " + current + u"\nNew version:      " +
           info.version;
  if (!info.release_date.empty()) m.text += u"\nRelease date:     " + info.release_date;
  m.text += u"\n\nWould you like to open the download page?";
  m.openOnYes = IsWebAddress(info.download_url) ? info.download_url : std::u16string(kDownloadPageUrl);
  return m;
}

int UpdateCheckRunning() { return g_running.load(); }

void CheckForUpdates() {
  if (g_running.exchange(1)) return;
  const std::u16string url = G_UpdateCheckUrl.empty() ? std::u16string(kUpdateCheckUrl) : G_UpdateCheckUrl;
  const bool started = StartRegisteredWorker([url](WorkerHandle& handle) {
    HttpRequestOutcome outcome;
    const std::u16string reply = HttpRequest(u"GET", url, u"", {}, kUpdateTimeoutMs, &outcome, &handle.cancel);
    const UpdateCheckMessage message = UpdateCheckOutcome(reply, outcome);
    // The box belongs to the GUI thread; a shutdown meanwhile gives the wait up.
    MainThreadCalls::Call([message] { ShowOutcome(message); }, &handle.cancel);
    g_running.store(0);
  });
  if (!started) {
    g_running.store(0);
    HttpRequestOutcome none;
    none.error = u"no worker could be started";
    ShowOutcome(UpdateCheckOutcome(u"", none));
  }
}
