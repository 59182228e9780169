// A finished join opened as a new untitled tab in CSV table mode: the text loaded as no undo
// step and not modified, the grid on its first cell. GUI thread only.
#pragma once

struct CsvJoinResult;

// 1 when a tab was opened; 0 for a missing or failed result or when no session can be made.
int OpenJoinResultInNewTab(const CsvJoinResult* result);
