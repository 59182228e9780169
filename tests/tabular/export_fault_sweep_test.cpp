// Every file call of an export fails in turn (ENOSPC, EIO, EACCES): the target keeps its old
// bytes or holds the whole new export, and no temporary file is left beside it.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tabular/export_job.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

// A workbook's zip entries carry their time, so two whole workbooks may differ in a few bytes:
// the same size and the zip's closing record at its end say it is whole.
bool SameExport(const std::string& name, const std::string& a, const std::string& b) {
  const std::string n(name);
  if (n.size() < 5 || n.compare(n.size() - 5, 5, ".xlsx") != 0) return a == b;
  return a.size() == b.size() && a.size() >= 22 && a.compare(a.size() - 22, 4, "PK\x05\x06") == 0;
}

TEST(ExportFaultSweep, EveryFormatKeepsTheOldTargetOrWritesTheWholeExport) {
  std::u16string rows;
  for (int i = 0; i < 3000; ++i) rows += u"1,\"two, three\",4.5\n";
  const char* const names[] = {"out.csv", "out.tsv", "out.jsonl", "out.md", "out.sql", "out.xlsx"};
  int folder = 0;
  for (const char* name : names) {
    for (int error : {ENOSPC, EIO, EACCES}) {
      SCOPED_TRACE(std::string(name) + " errno " + std::to_string(error));
      const std::string dir = QuorvexTest::TempDir() + "/sweep" + std::to_string(++folder);
      ::mkdir(dir.c_str(), 0700);
      const std::string target = dir + "/" + name;
      const std::string original = "old bytes the user had\n";
      // The clean export to the same name (the SQL table is named after the file), for comparison.
      ExportJob clean;
      clean.targetPath = target;
      clean.headerLine = u"a,b,c";
      clean.headerFlag = 1;
      clean.sourceText = rows;
      ASSERT_EQ(ExportDataset(&clean), 1);
      const std::string whole = ReadFile(target);

      int failedRuns = 0;
      TestFaults::SweepFileCallFaults(
          Platform_Files::kCallAny, error,
          [&] {
            WriteFile(target, original);
            ExportJob job;
            job.targetPath = target;
            job.headerLine = u"a,b,c";
            job.headerFlag = 1;
            job.sourceText = rows;
            return ExportDataset(&job);
          },
          [&](int64_t step, int answer) {
            const std::string now = ReadFile(target);
            if (answer == 1) {
              EXPECT_TRUE(SameExport(name, now, whole)) << step << ": reported done, but the export is not whole";
            } else {
              ++failedRuns;
              EXPECT_TRUE(now == original) << step << ": a failed export changed the target";
            }
            EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{name}) << step;
          });
      EXPECT_GE(failedRuns, 2);
    }
  }
}

}  // namespace
