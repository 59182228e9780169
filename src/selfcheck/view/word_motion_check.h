// The word-motion self-check ("--test-word-motion"): the character classes of word motion and
// where the next and previous word starts lie on plain lines, 27 fixed cases without a session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 1 when every case passed. The report: "mode=test-word-motion", a "test=... status=..." line
// per case, "status=PASS|FAIL", and "details:" with the failures when there are any (CR LF lines).
int64_t RunWordMotionTests(std::string* report);

// One case of FindNextWordStart(text, column); the failure detail reads
// next("<text>",<column>)=<answer> expected=<expected>.
void CheckNextWordStart(std::u16string_view text, int64_t column, int64_t expected, std::string_view name,
                        int64_t* allPassed, std::string* report, std::string* failures);
