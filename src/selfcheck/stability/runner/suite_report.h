// The closing lines of a stability run: the fifteen group status lines read off the failure text
// and the group flags, the build line and the telemetry line (cancel latencies and UI stalls).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StabilitySuiteRun;

// 1 when the text holds any "|"-separated token of the list (case-sensitive, empty tokens
// skipped); 0 for an empty list.
int TextContainsAny(std::string_view text, std::string_view list);

// The 95th percentile of cancel latencies: the sorted sample at n * 95 / 100 (at most n - 1);
// -1 without samples.
int64_t CancelSampleP95Of(std::vector<int64_t> samples);
int64_t CancelSampleCount();
int64_t CancelSampleP95();

// "encoding_io_status=PASS\r\n" ... "dpi_layout_status=SKIP_SCALE_1X\r\n", in their fixed order.
std::string StabilityStatusLines(const StabilitySuiteRun& run);
std::string StabilityBuildLine();
std::string StabilityTelemetryLine();
