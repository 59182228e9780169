// The frame the cases of the public command-line contract check share (see public_cli_check.h):
// the working folder, fixture files, reading them back, counting and the case lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace PublicCliCheck {

struct Frame {
  std::string dir;  // the working folder, ending without "/"
  int passed = 0;
  int failed = 0;

  std::string Temp(const std::string& name) const { return dir + "/" + name; }
  // A fixture of lines, each followed by CR LF; an existing file is overwritten.
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const;
  void WriteText(const std::string& name, const std::string& text) const;
  // The whole file ("" when it cannot be read), whether it holds `text`, whether it is there with
  // more than 0 bytes, and its first line.
  std::string Content(const std::string& path) const;
  bool Contains(const std::string& path, const std::string& text) const;
  bool Exists(const std::string& path) const;
  std::string FirstLine(const std::string& path) const;
  void MakeFolder(const std::string& name) const;

  // A fresh options record for one command run: the command flag, the name, --quiet.
  static CliOptions Command(const char* word);
  // Runs the registered handler of the word.
  static int Run(const char* word, CliOptions& options);

  void Heading(const std::string& text) const;
  // Counts the case and prints its line; `missing` names what is not in this build (a FAIL line
  // then ends with " (not built: <missing>)").
  void Count(bool ok, const std::string& pass, const std::string& fail, const std::string& missing = "");
  // One sub-check line of a case that counts once at its end; answers ok.
  static bool Line(bool ok, const std::string& pass, const std::string& fail, const std::string& missing = "");
};

// The words of `words` that have no handler in this build, separated by ", " ("" when all do).
std::string MissingCommands(std::initializer_list<const char*> words);

// Cases 01 to 08, 09 to 17 and 19, 20 to 26.
void ContractCases(Frame& f);
void DatasetCases(Frame& f);
void ServiceCases(Frame& f);
void SanitizerCase(Frame& f);  // case 26

}  // namespace PublicCliCheck
