// Case 05 of the export formats check: the toolbar icon colours stay readable on every built-in
// theme (the normaliser repairs colliding icon colours, the contrast colour is readable on every
// state's face, the four states differ, applying the Preferences draft repaints the toolbar, the
// accent reds stay readable). It changes the live settings and restores them at its end.
#pragma once

class CaseTally;

// Prints the case's header and its twelve result lines, counting each check in the tally.
void RunThemeContrastCase(CaseTally& tally);
