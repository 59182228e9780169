// The sections of the core editing suite, in run order (see core_suite.h).
#pragma once

struct CoreSuiteRun;

void RunEditingCases(CoreSuiteRun& run);          // editing and undo of the test document
void RunMappedFileCases(CoreSuiteRun& run);       // save stream and the three mapped documents
void RunFindCases(CoreSuiteRun& run);             // find and replace
void RunSaveCycleCases(CoreSuiteRun& run);        // save cycle, encoding write stress, recovery record
void RunJsonGridSection(CoreSuiteRun& run);       // the JSON and NDJSON grids (active session)
void RunViewCases(CoreSuiteRun& run);             // split rows ... viewport cache (active session)
void RunGotoLineCases(CoreSuiteRun& run);         // go-to-line on the private session G
void RunLineCases(CoreSuiteRun& run);             // change case, trim, duplicates, bookmarks (G)
void RunPreferenceCases(CoreSuiteRun& run);       // preferences and trim on save
void RunTabCases(CoreSuiteRun& run);              // tabs, dedent, wrap with a tab, indent guides
void RunClosingSubChecks(CoreSuiteRun& run);      // Markdown user interface, URL parser
