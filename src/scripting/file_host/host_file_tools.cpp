// app.batchConvert, app.splitFile and app.mergeFiles: the options mapped onto the file tools'
// records, the outcome mapped back to JSON (see file_host.h).
#include <cctype>

#include "core/document/session/editor_session.h"
#include "core/files/file_reencode.h"
#include "core/text/ascii_text.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "scripting/editor_host/host_answer.h"
#include "scripting/file_host/file_host.h"
#include "scripting/file_host/host_options.h"
#include "tabular/datasets/dataset_split_merge.h"

using HostOptions::Json;

namespace {

LineEndingChoice LineEndingOfName(const std::string& name) {
  const std::string lower = AsciiLowerBytes(name);
  // The second comparison is with the four characters backslash, r, backslash, n, as a script
  // might spell them out. A real CR LF pair does not match and ends up as 1, like an empty or
  // unknown name.
  if (lower == "crlf" || name == "\\r\\n") return 2;
  if (lower == "cr" || name == "\\r") return 3;
  return 1;
}

// 1 header, 2 none, 0 decided by the tool.
int64_t HeaderModeOf(const Json* value) {
  // The flag has three values, and the negative one has to be tested first: -1 (absent or of
  // another type) would otherwise count as true and force a header.
  const int flag = HostOptions::BooleanOrNumber(value);
  return flag < 0 ? kDatasetHeaderByExtension : flag ? kDatasetHeader : kDatasetNoHeader;
}

const char* AnswerJson(const Json& value) { return EditorHost::AnswerUtf8(HostOptions::Compact(value)); }

const char* Refusal(const char* text) { return AnswerJson(Json{{"success", false}, {"error", text}}); }

// The two parse failures of split and merge; null when the options are an object.
const char* ParseFailure(const HostOptions::Options& options) {
  // Each refusal is already a finished answer, so the caller returns it unchanged. Broken text is
  // tested first because its root is no object either and would get the less exact message.
  if (!options.parsed) return Refusal("Invalid options JSON");
  if (!options.root.is_object()) return Refusal("Options must be an object");
  return nullptr;
}

}  // namespace

// Unlike split and merge, this call answers with an array on every path, so unusable input gives
// "[]" and no error object.
const char* HostBatchConvert(void* host, const char* optionsJson) {
  if (!host || !optionsJson) return EditorHost::AnswerUtf8("[]");
  const HostOptions::Options options = HostOptions::Parse(optionsJson);
  if (!options.IsObject()) return EditorHost::AnswerUtf8("[]");
  BatchConvertOptions convert;
  TextEncodingId encoding = ParseEncodingName(Utf8ToUtf16(HostOptions::Text(options.First({"targetEncoding"}))));
  // The fallback is applied before the id is used, so the conversion and the name reported for
  // each file agree.
  if (encoding == 0) encoding = 1;
  convert.targetEncoding = encoding;
  convert.targetLineEnding = LineEndingOfName(HostOptions::Text(options.First({"targetLineEnding"})));
  // Only the JSON value true turns these two switches on; with dryRun given as 1 or "true" the
  // files are really converted.
  convert.dryRun = HostOptions::Switch(options.First({"dryRun"})) ? 1 : 0;
  convert.allowLossy = HostOptions::Switch(options.First({"allowLossy"})) ? 1 : 0;
  const std::string encodingName = Utf16ToUtf8(EncodingDisplayName(encoding));

  Json answer = Json::array();
  const Json* files = options.First({"files"});
  if (files && files->is_array()) {
    for (const Json& item : *files) {
      // Skipped items leave no entry in the answer, so results have to be matched to files by
      // path, not by index.
      if (!item.is_string()) continue;
      const std::string path = item.get<std::string>();
      if (path.empty()) continue;
      // Both records are new for each file, so no warning or count carries over from the one
      // before. The totals are not reported.
      BatchConvertFileResult result;
      BatchConvertTotals totals;
      ConvertFileAtomic(path, convert, result, totals);
      // The status is recorded whatever it is and the loop goes on, so one file that fails does
      // not keep the later ones from being tried.
      answer.push_back(Json{{"path", path},
                            {"status", result.status},
                            {"warnings", Utf16ToUtf8(result.warnings)},
                            {"targetEncoding", encodingName},
                            {"lostCharsCount", result.lostCharsCount}});
    }
  }
  return AnswerJson(answer);
}

const char* HostSplitFile(void* host, const char* optionsJson) {
  if (!host) return Refusal(kNotInPluginScripts);
  const HostOptions::Options options = HostOptions::Parse(optionsJson);
  if (const char* failure = ParseFailure(options)) return failure;
  SplitOptions split;
  split.inputPath = HostOptions::Text(options.First({"filePath", "file", "path"}));
  // The tab's own file is the input when the script names none.
  if (split.inputPath.empty()) split.inputPath = static_cast<EditorSession*>(host)->path;
  split.outputDir = HostOptions::Text(options.First({"outDir"}));
  // A missing or non-numeric size arrives as 0, and no check is made here that lines, sizeMb or
  // column was given; that is left to SplitDataset.
  split.linesPerPart = HostOptions::Count(options.First({"lines"}));
  split.sizePerPartMb = HostOptions::Count(options.First({"sizeMb"}));
  // A column may be given by name or number: "city" stays as it is, while 3 and 3.7 both become
  // "3".
  split.column = HostOptions::TextOrNumber(options.First({"column", "byCol"}));
  split.headerMode = HeaderModeOf(options.First({"hasHeader", "header"}));
  // Stays empty when absent, where csv.profile and csv.diff would put in a comma.
  split.delimiter = HostOptions::Text(options.First({"delimiter"}));

  SplitResult result;
  // The outcome is read from the result record alone, so its success, canceled and errorMessage
  // fields tell the script what happened.
  SplitDataset(split, nullptr, nullptr, &result, nullptr);
  Json files = Json::array();
  for (const SplitPartFile& part : result.files)
    files.push_back(Json{{"path", part.path}, {"lines", part.lines}, {"bytes", part.bytes}});
  Json answer{{"success", result.success != 0},      {"canceled", result.canceled != 0},
              {"totalFiles", int64_t(result.files.size())}, {"totalLines", result.totalLines},
              {"totalBytes", result.totalBytes},       {"elapsedMs", result.elapsedMs}};
  // The key is added only when there is a text, so a script can test for its presence.
  if (!result.errorMessage.empty()) answer["errorMessage"] = result.errorMessage;
  answer["files"] = std::move(files);
  return AnswerJson(answer);
}

const char* HostMergeFiles(void* host, const char* optionsJson) {
  if (!host) return Refusal(kNotInPluginScripts);
  const HostOptions::Options options = HostOptions::Parse(optionsJson);
  if (const char* failure = ParseFailure(options)) return failure;
  MergeOptions merge;
  merge.inputPattern = HostOptions::Text(options.First({"inPattern", "pattern"}));
  // A list fills inputList and leaves the pattern as read above, so both can reach the tool. A
  // single text replaces the pattern: with pattern "a*.csv" and files "b*.csv", only "b*.csv" is
  // used.
  if (const Json* files = options.First({"files"})) {
    if (files->is_array()) {
      for (const Json& item : *files)
        if (item.is_string() && !item.get<std::string>().empty()) merge.inputList.push_back(item.get<std::string>());
    } else if (files->is_string()) {
      merge.inputPattern = files->get<std::string>();
    }
  }
  merge.outputPath = HostOptions::Text(options.First({"outPath", "outFile", "targetPath"}));
  merge.schemaMode = HostOptions::Text(options.First({"schemaMode"}));
  merge.headerMode = HeaderModeOf(options.First({"hasHeader", "header"}));
  merge.delimiter = HostOptions::Text(options.First({"delimiter"}));

  MergeResult result;
  MergeDatasets(merge, nullptr, nullptr, &result, nullptr);
  // Here totalFiles is the tool's own count, and no list of files follows as it does after a
  // split.
  Json answer{{"success", result.success != 0}, {"canceled", result.canceled != 0}, {"totalFiles", result.files},
              {"totalLines", result.totalLines}, {"totalBytes", result.totalBytes}, {"elapsedMs", result.elapsedMs},
              {"outPath", merge.outputPath}};
  if (!result.errorMessage.empty()) answer["errorMessage"] = result.errorMessage;
  return AnswerJson(answer);
}
