// The texts that show a script to a person: the display line of a step (the builder's step list
// and the debugger's listing), the numbered step-list line with its error marker, and the
// JavaScript preview.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbbuilder/reports/scripts/action_step.h"

namespace Dbb {

// Four blanks per level, then the step's text; a type the view does not know shows as stored.
std::u16string ActionTree_ToText(const ActionStep& step);
// "N. " (N from 1) and the step line; when errorPosition is this step's 0-based position, then
// "  << [ERROR: " + errorText + "]". errorPosition -1: no error.
std::u16string ActionTree_StepListLine(const ActionStep& step, int64_t position, int64_t errorPosition,
                                       std::u16string_view errorText);
// The compiled JavaScript of the list, a comment line for an empty list, or the compiler's error
// as comment lines. Never fails.
std::u16string ActionTree_PreviewJs(const ActionStepList& list, int debug);

}  // namespace Dbb
