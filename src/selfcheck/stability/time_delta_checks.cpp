// The time-delta parser group; see time_delta_checks.h.
#include "selfcheck/stability/time_delta_checks.h"

#include <string>

#include "core/text/timestamps/log_timestamps.h"

namespace {

// Runs ParseLineTimestamp over a table of sample lines and adds a failure to the run for each one
// that is not parsed, gets another form code than the table's, or yields a time of 0 or less. A
// last line without a timestamp must be refused.
struct Sample {
  const char16_t* line;
  int64_t form;
  const char* name;
};

constexpr Sample kSamples[] = {
    {u"2026-05-23T08:42:11.123Z", 1, "ISO 8601"},
    {u"2026-05-23 08:42:11,123", 2, "Standard DB Log"},
    {u"May 23 08:42:11", 3, "Syslog single space"},
    {u"May  3 08:42:11", 3, "Syslog double space"},
    {u"[08:42:11.123]", 4, "Bracketed Time"},
    {u"1779525731123", 5, "Unix Epoch"},
    {u"[2026-05-23 08:42:11.123] [thread-1] INFO", 7, "BracketedThread with date"},
    {u"08:42:11.123 [thread-1] INFO", 7, "BracketedThread without date"},
};

}  // namespace

void RunTimeDeltaParserChecks(StabilityGroupRun& run) {
  run.Log("Point 16a: Time-delta parser");
  for (const Sample& s : kSamples) {
    // Both outputs start at 0 for every sample, so a parser that returns success without writing
    // them still fails here.
    int64_t time = 0, form = 0;
    const int parsed = ParseLineTimestamp(s.line, &time, &form);
    if (!parsed || form != s.form || time <= 0)
      run.Fail("Time-Delta: " + std::string(s.name) + " parsing failed (fmt=" + std::to_string(form) +
               ", ts=" + std::to_string(time) + ").");
  }
  int64_t time = 0, form = 0;
  if (ParseLineTimestamp(u"This is an invalid log line", &time, &form) == 1)
    run.Fail("Time-Delta: Invalid log line was incorrectly parsed successfully.");
}
