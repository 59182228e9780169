// The SQL assistant's client; see ai_sql_client.h.
#include "shell/assistant/ai_sql_client.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "core/document/session/editor_session.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "platform/os/net/http_exchange.h"
#include "platform/os/net/http_url.h"
#include "platform/ui/input/ui_events.h"
#include "shell/assistant/ai_chat_reply.h"
#include "shell/assistant/http_request.h"
#include "shell/startup/main_loop.h"
#include "tabular/fields/csv_cells.h"

namespace {

// Builds a chat request from a record, sends it and reduces the reply to SQL or an error sentence.
// RunAiSqlExchange does the work; AiChatCompletion runs it on the caller's thread,
// StartAiSqlRequest on a worker that hands the record back in an event. The worker reads and
// writes the record without a lock, so between the start and the event other threads may touch
// nothing in it but Cancel.
constexpr char16_t kDefaultEndpoint[] = u"http://localhost:1234/v1";
constexpr int64_t kDiscoveryTimeoutMs = 3000;
constexpr size_t kQuotedReplyChars = 120;
constexpr size_t kSampleChars = 30;

constexpr char kSystemText[] =
    "You are a SQL generator for Quorvex analytical engine (DuckDB SQL dialect). The user will provide a schema "
    "and an English or Russian natural language request. Output ONLY the raw SQL query. Do not provide "
    "explanations. Do not use Markdown code blocks or backticks.";

// Cuts to at most n UTF-16 units: with n = 3 and a surrogate pair at indexes 2 and 3, only the
// first two units stay.
std::u16string Head(const std::u16string& text, size_t n) {
  if (text.size() <= n) return text;
  if (n > 0 && IsHighSurrogate(text[n - 1])) --n;  // never split a pair
  return text.substr(0, n);
}

// Takes both kinds of slash, so "data\2024/sales.csv" gives "sales.csv" and the folders stay out
// of the request text.
std::u16string FileNamePart(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The id of the first model a "/models" reply lists; "" when it names none.
std::u16string FirstModelId(const std::u16string& reply) {
  const nlohmann::json root = nlohmann::json::parse(Utf16ToUtf8(reply), nullptr, false);
  if (!root.is_object()) return {};
  const auto data = root.find("data");
  // The empty test has to come before [0], because indexing an empty constant array is undefined.
  if (data == root.end() || !data->is_array() || data->empty() || !(*data)[0].is_object()) return {};
  const auto id = (*data)[0].find("id");
  return id != (*data)[0].end() && id->is_string() ? Utf8ToUtf16(id->get<std::string>()) : std::u16string();
}

// The sentence of a chat request that brought no usable reply.
std::u16string FailureText(const std::u16string& url, const std::u16string& reply, const HttpRequestOutcome& o) {
  if (o.unreachable) return u"Cannot reach AI endpoint at " + url + u" - is the server running?";
  // Status 0 means that no reply arrived, so there is no body to quote and the last line gives the
  // transport's own error instead.
  if (o.status != 0 && (o.status < 200 || o.status > 299))
    return u"AI endpoint answered HTTP " + Utf8ToUtf16(std::to_string(o.status)) + u": " + Head(reply, kQuotedReplyChars);
  return u"AI request failed: " + o.error;
}

}  // namespace

std::u16string AiBaseUrl(std::u16string_view endpoint) {
  // "host/v1//" becomes "host/v1", so callers can append a path that starts with a slash.
  std::u16string base(TrimBlanks(endpoint));
  if (base.empty()) base = kDefaultEndpoint;
  while (!base.empty() && base.back() == u'/') base.pop_back();
  return base;
}

double AiTemperatureValue(std::u16string_view text) {
  const std::string s = Utf16ToUtf8(TrimBlanks(text));
  double value = 0;
  // from_chars ignores the locale and stops at the first character that does not fit: "0.7" gives
  // 0.7, while "0,7" reads as 0 and so ends as 0.1.
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  (void)end;
  // Written as !(value > 0) so that "nan", which from_chars accepts, also falls back to 0.1.
  if (error != std::errc() || !(value > 0) || value > 2) return 0.1;
  return value;
}

int64_t AiTimeoutMs(int64_t timeoutSec) { return timeoutSec > 0 ? timeoutSec * 1000 : 30000; }

std::u16string AiKeyRefusal(std::u16string_view url, std::u16string_view apiKey) {
  if (apiKey.empty()) return {};
  std::string host;
  int secure = 0;
  const std::string u8 = Utf16ToUtf8(url);
  if (!PlatformHttpParseUrl(u8, &host, nullptr, nullptr, &secure) || secure || HttpIsLoopbackHost(host)) return {};
  return u"The API key is sent only over https or to this machine; " + std::u16string(url) + u" is plain http.";
}

std::u16string AiBuildSqlRequestJson(std::u16string_view schema, std::u16string_view prompt,
                                     std::u16string_view model, std::u16string_view temperature,
                                     std::u16string_view systemPrompt) {
  // ordered_json writes keys in the order they are added here, where the plain json type would
  // sort them.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  if (!model.empty()) body["model"] = Utf16ToUtf8(model);
  body["temperature"] = AiTemperatureValue(temperature);
  body["stream"] = false;
  nlohmann::ordered_json system = nlohmann::ordered_json::object();
  system["role"] = "system";
  // RunAiSqlExchange passes "" and so gets the built-in instructions.
  system["content"] = systemPrompt.empty() ? std::string(kSystemText) : Utf16ToUtf8(systemPrompt);
  nlohmann::ordered_json user = nlohmann::ordered_json::object();
  user["role"] = "user";
  user["content"] = Utf16ToUtf8(u"Schema:\n" + std::u16string(schema) + u"\nRequest: " + std::u16string(prompt));
  body["messages"] = nlohmann::ordered_json::array({system, user});
  // Texts that are not valid UTF-8 become replacement characters instead of failing the dump.
  return Utf8ToUtf16(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::u16string AiDescribeCsvSchema(EditorSession* s) {
  if (!s) return {};
  const int64_t count = GetCsvColumnCount(s, 0);
  if (count <= 0) return {};
  std::u16string out = u"Table: current";
  if (!s->path.empty()) out += u" (source: " + FileNamePart(Utf8ToUtf16(s->path)) + u")";
  out += u"\nColumns:\n";
  for (int64_t i = 0; i < count; ++i) {
    // Row 0 holds the names and row 1 the samples. A column without a name is called by its
    // position counted from 1, so an empty third header becomes "col_3".
    std::u16string name = GetCsvCellText(s, 0, i);
    if (name.empty()) name = u"col_" + Utf8ToUtf16(std::to_string(i + 1));
    std::u16string sample = GetCsvCellText(s, 1, i);
    // A longer sample keeps 27 units plus three dots and so stays within 30; one of exactly 30 is
    // left whole.
    if (sample.size() > kSampleChars) sample = Head(sample, kSampleChars - 3) + u"...";
    out += u"  - " + name;
    if (!sample.empty()) out += u" (e.g. \"" + sample + u"\")";
    out += u"\n";
  }
  return out;
}

AiOutcome RunAiSqlExchange(AiSqlRequest& r) {
  const std::u16string base = AiBaseUrl(r.EndpointUrl);
  const std::u16string chatUrl = base + u"/chat/completions";
  std::u16string model(TrimBlanks(r.ModelName));
  // Checked before anything is sent, so a refused request causes no traffic, not even the model
  // discovery.
  if (std::u16string refusal = AiKeyRefusal(chatUrl, r.ApiKey); !refusal.empty()) {
    r.ErrorText = std::move(refusal);
    return AiOutcome::Failed;
  }
  std::u16string headers = u"Content-Type: application/json\r\n";
  if (!r.ApiKey.empty()) headers += u"Authorization: Bearer " + r.ApiKey + u"\r\n";
  if (model.empty()) {
    // Discovery goes out without the key, and its failure is not reported: the model then stays
    // empty, the body leaves "model" out, and the chat request still runs.
    model = FirstModelId(HttpRequest(u"GET", base + u"/models", u"Accept: application/json\r\n", {},
                                     kDiscoveryTimeoutMs, nullptr, &r.Cancel));
  }
  const std::string body = Utf16ToUtf8(AiBuildSqlRequestJson(r.Schema, r.Prompt, model, r.Temperature, u""));
  HttpRequestOutcome outcome;
  const std::u16string reply =
      HttpRequest(u"POST", chatUrl, headers, body, AiTimeoutMs(r.TimeoutSec), &outcome, &r.Cancel);
  // Cancel outranks both an error and a complete reply; tested after the error, an aborted
  // transfer could be reported as a failure.
  if (r.Cancel.load()) return AiOutcome::Canceled;
  if (!outcome.error.empty()) {
    r.ErrorText = FailureText(chatUrl, reply, outcome);
    return AiOutcome::Failed;
  }
  std::u16string sql = ParseAiChatResponse(reply);
  if (sql.empty()) {
    r.ErrorText = u"AI returned an empty or unparseable response: " + Head(reply, kQuotedReplyChars);
    return AiOutcome::Failed;
  }
  r.ResultSql = std::move(sql);
  return AiOutcome::Done;
}

// The caller sees only 1 or 0, so a cancel needs a sentence of its own here; the worker tells it
// apart by the event instead.
int AiChatCompletion(AiSqlRequest& r) {
  const AiOutcome outcome = RunAiSqlExchange(r);
  if (outcome == AiOutcome::Canceled) r.ErrorText = u"Operation canceled by user";
  return outcome == AiOutcome::Done ? 1 : 0;
}

bool StartAiSqlRequest(AiSqlRequest* r) {
  if (!r) return false;
  // The worker holds the bare pointer: after a start that returned true the record must stay alive
  // until its event is handled.
  return StartRegisteredWorker([r](WorkerHandle&) {
    const AiOutcome outcome = RunAiSqlExchange(*r);
    const int event = outcome == AiOutcome::Done     ? Event_AiSqlDone
                      : outcome == AiOutcome::Failed ? Event_AiSqlFailed
                                                     : Event_AiSqlCanceled;
    // This has to be the worker's last use of the record, since the GUI thread may free it as soon
    // as the event is out.
    Ui::PostEvent(event, r->Window, 0, reinterpret_cast<intptr_t>(r));
  });
}

void FreeAiSqlRequest(AiSqlRequest* r) {
  if (!r) return;
  // Compared first, because the late outcome of an older request must not clear the pointer to a
  // newer one.
  if (G_CurrentAiRequest == r) G_CurrentAiRequest = nullptr;
  delete r;
}

void RegisterAiSqlClient() {
}
