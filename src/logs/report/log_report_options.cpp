// AnalyzeLogFromOptions: the scripts' road into the log analysis (see log_report.h). Options and
// answer are JSON; a member of the wrong type counts as not given, and for the path the first of
// "inPath", "path", "file" that is present decides even when it is not a string.
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "logs/report/log_report.h"

namespace {

using Json = nlohmann::ordered_json;

// A JSON number as a whole option value: the fraction dropped, clamped to 64 bits.
bool TakeInteger(const Json& options, const char* name, int64_t* into) {
  // A missing member, a non-number or a NaN returns false with `into` untouched. The caller
  // ignores the answer and relies on this to keep its defaults.
  const auto it = options.find(name);
  if (it == options.end() || !it->is_number()) return false;
  // The parser holds a non-negative integer as unsigned, so one past the signed range would turn
  // negative in the conversion: 9223372036854775808 gives INT64_MAX instead.
  if (it->is_number_integer()) {
    *into = it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : it->get<int64_t>();
    return true;
  }
  // Fractions go toward zero (2.9 gives 2, -2.9 gives -2). The bounds below sit just inside the
  // 64-bit range of about 9.223e18, so the cast never sees a value it cannot hold; 1e30 becomes
  // INT64_MAX.
  const double v = std::trunc(it->get<double>());
  if (std::isnan(v)) return false;
  *into = v >= 9.2e18 ? INT64_MAX : v <= -9.2e18 ? INT64_MIN : int64_t(v);
  return true;
}

std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

}  // namespace

std::string AnalyzeLogFromOptions(EditorSession* session, const char* optionsJson) {
  LogReportRequest request;
  // These defaults stand for whatever the options leave out. With `timeCol` 0 the scan reads the
  // timestamp from the line itself; from 1 up it takes that comma-separated field.
  request.timeCol = 0;
  request.format = "json";
  request.topGaps = request.topSpikes = request.topTemplates = 10;
  request.minGapMs = 1000;
  if (optionsJson) {
    // With exceptions off, malformed text gives a discarded value, and the run goes on with the
    // defaults and the session's path.
    const Json options = Json::parse(optionsJson, nullptr, false);
    if (!options.is_discarded() && options.is_object()) {
      for (const char* name : {"inPath", "path", "file"}) {
        const auto it = options.find(name);
        if (it == options.end()) continue;
        if (it->is_string()) request.inPath = it->get<std::string>();
        // For {"inPath":5,"path":"a.log"} the loop stops at "inPath", the path stays empty and the
        // session's path is used.
        break;
      }
      TakeInteger(options, "timeCol", &request.timeCol);
      if (const auto it = options.find("format"); it != options.end() && it->is_string())
        request.format = it->get<std::string>();
      TakeInteger(options, "topGaps", &request.topGaps);
      TakeInteger(options, "topSpikes", &request.topSpikes);
      TakeInteger(options, "topTemplates", &request.topTemplates);
      TakeInteger(options, "minGapMs", &request.minGapMs);
    }
  }
  if (request.inPath.empty() && session) request.inPath = session->path;
  if (request.inPath.empty())
    return R"({"success":false,"errorMessage":"Input file path is required or must have active document"})";

  LogReportResult r;
  RunLogReport(&request, nullptr, nullptr, &r, nullptr);

  // The ordered type writes members in the order they are assigned here. A failed or canceled run
  // gets the same object, with "errorMessage" only when there is one.
  Json out;
  out["success"] = r.success != 0;
  out["canceled"] = r.canceled != 0;
  out["format"] = U8(r.format);
  out["totalLines"] = r.totalLines;
  out["totalBytes"] = r.totalBytes;
  out["fileSizeMb"] = r.fileSizeMb;
  out["elapsedMs"] = r.elapsedMs;
  if (!r.errorMessage.empty()) out["errorMessage"] = U8(r.errorMessage);
  Json levels = Json::object();
  for (int k = 0; k < kReportLevels; ++k) levels[kReportLevelNames[k]] = r.levelCounts[k];
  out["levels"] = levels;
  out["timeRange"] = {{"start", U8(r.start)}, {"end", U8(r.end)}, {"durationMs", r.durationMs}};
  // Starting from an array makes an empty list print as [] where a default value would print null.
  Json gaps = Json::array();
  for (const LogReportGapItem& g : r.gaps)
    gaps.push_back({{"startLine", g.StartLine},
                    {"endLine", g.EndLine},
                    {"deltaMs", g.DeltaMs},
                    {"startTime", U8(g.StartTimeStr)},
                    {"endTime", U8(g.EndTimeStr)}});
  out["gaps"] = gaps;
  Json spikes = Json::array();
  for (const LogReportSpikeItem& s : r.spikes)
    spikes.push_back({{"startLine", s.StartLine},
                      {"endLine", s.EndLine},
                      {"ratePerSec", s.RatePerSec},
                      {"errorCount", s.ErrorCount},
                      {"dominantLevel", U8(s.DominantLevel)},
                      {"windowStart", U8(s.WindowStartStr)},
                      {"sampleMessage", U8(s.SampleMessage)}});
  out["spikes"] = spikes;
  Json top = Json::array();
  for (const LogReportTemplateItem& t : r.templates)
    top.push_back({{"count", t.Count}, {"template", U8(t.TemplateText)}});
  out["topMessages"] = top;
  out["text"] = U8(r.text);
  out["markdown"] = U8(r.markdown);
  out["html"] = U8(r.html);
  // Written on one line with non-ASCII characters unescaped; invalid UTF-8 becomes U+FFFD, where
  // the default handler would throw.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}
