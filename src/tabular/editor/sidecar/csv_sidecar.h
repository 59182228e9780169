// The sidecar that keeps a CSV file's column layout beside it: "<path>.qvmeta", compact JSON
// {"version":3,"column_widths":{"<column>":px,...},"column_order":[...],"hidden_columns":[...]}.
// The data file is never touched. column_order is written only when it is not the identity,
// hidden_columns only when a column is hidden; a default layout deletes the file.
//
// The sidecar is outside input: a file over 1 MiB or one that does not parse is ignored (default
// layout); widths are applied only as integers in 20..65,535 under decimal column names; an order
// only when it is a permutation of the header's columns. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kCsvSidecarVersion = 3;
inline constexpr int64_t kCsvSidecarMaxBytes = 1 << 20;
inline constexpr int64_t kCsvSidecarMaxWidth = 65535;

// The session's path with ".qvmeta", or "" for a tab without a file.
std::string CsvSidecarPath(EditorSession* session);
// Saves the layout (or deletes the sidecar of a default layout). A failed save leaves the old
// sidecar as it was; a tab that never had a table layout leaves the file alone.
void WriteCsvSidecar(EditorSession* session);
// Applies the sidecar to the layout, or resets the layout when there is none that reads.
void LoadCsvSidecar(EditorSession* session);
