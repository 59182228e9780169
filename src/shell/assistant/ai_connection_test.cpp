// The assistant's connection test; see ai_connection_test.h.
#include "shell/assistant/ai_connection_test.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "core/document/settings_record.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "shell/assistant/ai_sql_client.h"
#include "shell/assistant/http_request.h"
#include "shell/settings/preferences_window.h"

namespace {

// Asks the endpoint typed into the dialog for its models and shows how that went. AiTestConnection
// reads the fields and raises the running flag, a worker sends the GET, ConnectionTestOutcome
// turns the raw reply into text, colour and ids, and a main-thread call puts these into the
// gadgets. The worker gets copies of the strings it needs, so it never reads the dialog itself.
// The flag has to fall on every way out, since a flag left at 1 would block further tests.
constexpr int kEndpointField = 359, kModelBox = 361, kStatusLine = 363, kKeyField = 365;
constexpr int64_t kTestTimeoutMs = 4000;
// Colours are packed with red in the low byte, then green, then blue: kGreen is red 60, green 180,
// blue 60.
constexpr int kGrey = 180 | (180 << 8) | (180 << 16);
constexpr int kRed = 220 | (60 << 8) | (60 << 16);
constexpr int kGreen = 60 | (180 << 8) | (60 << 16);
constexpr int kAmber = 220 | (160 << 8) | (40 << 16);

// Raised by the thread that starts a test and cleared by the worker, hence atomic.
std::atomic<int> g_running{0};

void ShowStatus(const std::u16string& text, int color) {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kStatusLine)) return;
  Ui::SetGadgetText(kStatusLine, text);
  Ui::SetGadgetColor(kStatusLine, Ui::Color_Front, color);
}

// The server's own words for a failure: "error" as a string, or "error"."message".
std::u16string ServerError(const nlohmann::json& root) {
  const auto error = root.find("error");
  if (error == root.end()) return {};
  if (error->is_string()) return Utf8ToUtf16(error->get<std::string>());
  if (error->is_object()) {
    const auto message = error->find("message");
    // A message that is not a string is shown as its JSON text.
    if (message != error->end()) return Utf8ToUtf16(message->is_string() ? message->get<std::string>() : message->dump());
  }
  return {};
}

// The model box takes the ids; the remembered choice stays selected (added when missing).
void ListModels(const ConnectionTestResult& result) {
  if (!Ui::IsGadget(kModelBox)) return;
  // Read before the items are cleared, so that the choice can be selected again in the new list.
  const std::u16string remembered(TrimBlanks(Ui::GetGadgetText(kModelBox)));
  Ui::ClearGadgetItems(kModelBox);
  for (const std::u16string& id : result.models) Ui::AddGadgetItem(kModelBox, -1, id);
  if (result.models.empty()) return;
  if (!remembered.empty()) SelectComboText(kModelBox, remembered);
  else Ui::SetGadgetState(kModelBox, 0);
  // The draft takes what the box shows now, so both name the same model after the list was
  // rebuilt.
  G_PreferencesDraft.AI.ModelName = std::u16string(TrimBlanks(Ui::GetGadgetText(kModelBox)));
}

}  // namespace

// Works on its arguments alone and touches no gadget. The checks run from no contact over a failed
// request and bad JSON to the model list, and the first that fits decides; the colour stays red
// unless a list was found.
ConnectionTestResult ConnectionTestOutcome(const std::u16string& url, const std::u16string& reply,
                                           const HttpRequestOutcome& outcome) {
  ConnectionTestResult r;
  r.color = kRed;
  if (outcome.unreachable || (outcome.error.empty() && reply.empty())) {
    r.text = u"Cannot reach " + url + u" - is the server running?";
    return r;
  }
  const nlohmann::json root = nlohmann::json::parse(Utf16ToUtf8(reply), nullptr, false);
  if (!outcome.error.empty()) {
    // The server's words win over the transport's: error "HTTP 404" with the body {"error":"no
    // such route"} gives "Error: no such route", and a body without such words gives "Error: HTTP
    // 404".
    const std::u16string said = root.is_object() ? ServerError(root) : std::u16string();
    r.text = u"Error: " + (said.empty() ? outcome.error : said);
    return r;
  }
  if (root.is_discarded()) {
    r.text = u"Invalid response from server (not valid JSON)";
    return r;
  }
  const auto data = root.is_object() ? root.find("data") : root.end();
  if (!root.is_object() || data == root.end() || !data->is_array()) {
    const std::u16string said = root.is_object() ? ServerError(root) : std::u16string();
    r.text = u"Error: " + (said.empty() ? std::u16string(u"No models data array in response") : said);
    return r;
  }
  r.listed = true;
  for (const nlohmann::json& entry : *data) {
    // Entries without a usable id are passed over: [{"id":"a"},{"id":""},5] gives one model.
    if (!entry.is_object()) continue;
    const auto id = entry.find("id");
    if (id != entry.end() && id->is_string() && !id->get<std::string>().empty())
      r.models.push_back(Utf8ToUtf16(id->get<std::string>()));
  }
  if (r.models.empty()) {
    r.text = u"Connected \u2014 0 models loaded on server";
    r.color = kAmber;
  } else {
    r.text = u"Connected \u2014 " + Utf8ToUtf16(std::to_string(r.models.size())) + u" model(s) available";
    r.color = kGreen;
  }
  return r;
}

int AiConnectionTestRunning() { return g_running.load(); }

void AiTestConnection() {
  if (!IsPreferencesWindowOpen() || g_running.load()) return;
  const std::u16string url = AiBaseUrl(Ui::GetGadgetText(kEndpointField)) + u"/models";
  const std::u16string key(TrimBlanks(Ui::GetGadgetText(kKeyField)));
  // Decided before the header is built, so a refused key never reaches the worker.
  if (std::u16string refusal = AiKeyRefusal(url, key); !refusal.empty()) {
    ShowStatus(u"Error: " + refusal, kRed);
    return;
  }
  ShowStatus(u"Connecting to " + url + u"...", kGrey);
  std::u16string headers = u"Accept: application/json\r\n";
  if (!key.empty()) headers += u"Authorization: Bearer " + key + u"\r\n";
  // Raised before the worker starts; raised afterwards, it could overwrite the 0 of a worker that
  // had already finished and stay at 1.
  g_running.store(1);
  const bool started = StartRegisteredWorker([url, headers](WorkerHandle& handle) {
    HttpRequestOutcome outcome;
    const std::u16string reply = HttpRequest(u"GET", url, headers, {}, kTestTimeoutMs, &outcome, &handle.cancel);
    const ConnectionTestResult result = ConnectionTestOutcome(url, reply, outcome);
    MainThreadCalls::Call(
        [result] {
          if (!IsPreferencesWindowOpen()) return;  // the dialog went meanwhile
          ListModels(result);
          ShowStatus(result.text, result.color);
        },
        &handle.cancel);
    g_running.store(0);
  });
  if (!started) {
    g_running.store(0);
    ShowStatus(u"Error: no worker thread could be started.", kRed);
  }
}
