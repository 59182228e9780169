// The plugin exporter writer (format 100 of ExportDataset): every row goes to the serializeRow
// function a plugin registered (values, then the column names) and the returned texts are
// written one after the other, nothing added. The function runs on the main thread, where the
// script engine lives; a writer on a worker hands it the rows in batches and waits.
//
// The exporters are found through the plugin registry: by key, short id or file extension (a
// leading "." ignored, any case). A result over 65,535 bytes fails the
// export (it is never written cut); a failed or canceled export leaves the target as it was.
#pragma once

#include <string>
#include <vector>

struct ExportJob;

// 1 done, 2 canceled, 0 failed with the job's error text set.
int WritePluginExport(ExportJob* job);

// Start-up: the host keeps one byte more of each exporter result than a result may have, so that
// a longer result is seen as too long instead of arriving cut.
void PreparePluginExportResultLimit();

// The bridge slot of the exporter the registry finds under the name, or -1.
int FindPluginExporterSlot(const std::u16string& idOrExtension);

struct PluginExporterEntry {
  std::u16string id;
  std::u16string label;
  std::u16string extension;  // without the dot
};
// The registered exporters in registration order (id: the namespaced key).
std::vector<PluginExporterEntry> ListPluginExporters();
