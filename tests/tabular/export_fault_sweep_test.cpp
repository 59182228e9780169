// Every file call of an export fails in turn (ENOSPC, EIO, EACCES): the target keeps its old
// bytes or holds the whole new export, and no temporary file is left beside it. A workbook is
// compared by its parts (read with minizip), since its entries carry the time they were packed.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <minizip/unzip.h>


#include "tabular/export/export_job.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::FolderEntries;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// The names and contents of a ZIP file's entries, or the file's bytes when it is no ZIP file.
std::string Content(const std::string& path) {
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) return ReadBytes(path);
  std::string out = "zip:";
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    out += std::string(name) + "\n";
    if (unzOpenCurrentFile(zip) != UNZ_OK) break;
    char block[65536];
    int n;
    while ((n = unzReadCurrentFile(zip, block, sizeof block)) > 0) out.append(block, size_t(n));
    if (n < 0) out += "<broken entry>";
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
  return out;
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
      const std::string whole = Content(target);

      int failedRuns = 0;
      TestFaults::SweepFileCallFaults(
          Platform_Files::kCallAny, error,
          [&] {
            WriteBytes(target, original);
            ExportJob job;
            job.targetPath = target;
            job.headerLine = u"a,b,c";
            job.headerFlag = 1;
            job.sourceText = rows;
            return ExportDataset(&job);
          },
          [&](int64_t step, int answer) {
            const std::string now = Content(target);
            if (answer == 1) {
              EXPECT_TRUE(now == whole) << step << ": reported done, but the export is not whole";
            } else {
              ++failedRuns;
              // Only a failed flush of the folder after the rename leaves the whole new export.
              if (Platform_Files::FileFaultHitAFolderForTest()) {
                EXPECT_TRUE(now == whole) << step << ": the renamed export is not whole";
              } else {
                EXPECT_TRUE(now == original) << step << ": a failed export changed the target";
              }
            }
            EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{name}) << step;
          });
      EXPECT_GE(failedRuns, 2);
    }
  }
}

}  // namespace
