// The stability suite's toolbar group, run inside its restore step: the main toolbar built in a
// window of each built-in theme's background is drawn on that background, and the toolbar icons
// painted in the light theme stay line drawings, the three accent icons a red symbol on the
// button face. The theme colours and the icons are put back afterwards.
#pragma once

#include <string>

struct StabilitySuiteRun;

void RunToolbarThemeChecks(StabilitySuiteRun& run);

// The judgements on one painted icon image (opaque, drawn on the face colour `face`): "" when it
// passes, else the failure sentence. A filled pixel is one that differs from the face.
std::string ToolbarIconDensityFailure(int index, int image, int face);
// Only for the accent icons 5, 22 and 25 ("" for any other index).
std::string ToolbarAccentIconFailure(int index, int image, int face);
