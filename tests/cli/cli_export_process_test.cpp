// Exports the program writes when run as a process, read back by Python: a conversion to a
// worksheet that a file's rows do not fit, and a headless script's export of its tab.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;


// A Python program's output, run in the folder.
std::string Python(const std::string& dir, const std::string& program) {
  WriteFile(dir + "/read.py", program);
  return QuorvexTest::CommandOutput("cd '" + dir + "' && python3 read.py 2>&1");
}

// The rows of the first worksheet of a workbook as "<cells per row>,..." (stdlib zip and XML).
constexpr char kSheetShape[] = R"(import re, sys, zipfile
with zipfile.ZipFile(sys.argv[1] if len(sys.argv) > 1 else "out.xlsx") as z:
    sheet = z.read("xl/worksheets/sheet1.xml").decode()
rows = re.findall(r"<row [^>]*>(.*?)</row>", sheet)
print(len(rows), ",".join(str(len(re.findall(r"<c ", r))) for r in rows[:3]))
)";

// A worksheet holds 1,048,576 rows, the header among them: a file of that many data rows does not
// fit, and the export fails with the target as it was; one row fewer fits.
TEST(ProgramExports, AWorksheetTakesTheFilesHeaderIntoItsRowLimit) {
  const std::string dir = CliTest::TestFolder();
  std::string rows = "n\n";
  rows.reserve(1048576 * 2 + 2);
  for (int i = 0; i < 1048575; ++i) rows += "1\n";
  WriteFile(dir + "/fits.csv", rows);
  WriteFile(dir + "/over.csv", rows + "2\n");
  WriteFile(dir + "/out.xlsx", "what was there");

  const std::string over = CliTest::RunQuorvex(dir, "--convert --in over.csv --out out.xlsx");
  EXPECT_NE(over.find("Error: Export / conversion failed: Excel row limit exceeded: 1048576"), std::string::npos)
      << over;
  EXPECT_NE(over.find("exit=1"), std::string::npos) << over;
  EXPECT_EQ(ReadFile(dir + "/out.xlsx"), "what was there");

  const std::string fits = CliTest::RunQuorvex(dir, "--convert --in fits.csv --out out.xlsx");
  EXPECT_NE(fits.find("Converted 'fits.csv' -> 'out.xlsx'"), std::string::npos) << fits;
  EXPECT_NE(fits.find("exit=0"), std::string::npos) << fits;
  EXPECT_EQ(Python(dir, kSheetShape), "1048576 1,1,1\n");
}

// A script run without a window exports its tab with every column of the file, in each format
// that takes the tab's columns.
TEST(ProgramExports, AHeadlessScriptExportsEveryColumnOfItsTab) {
  const std::string dir = CliTest::TestFolder();
  WriteFile(dir + "/in.csv", "id,name,city,score\r\n1,Alice,\"New York, NY\",90\r\n2,Bob,Boston,80\r\n");
  WriteFile(dir + "/tsv.js", "JSON.stringify(app.exportProjection({targetPath:\"out.tsv\",format:\"TAB\"}))");
  WriteFile(dir + "/xlsx.js", "JSON.stringify(app.exportProjection({targetPath:\"out.xlsx\",format:\"xlsx\"}))");

  const std::string tsv = CliTest::RunQuorvex(dir, "--script tsv.js --in in.csv");
  EXPECT_NE(tsv.find("\"success\":true"), std::string::npos) << tsv;
  EXPECT_NE(tsv.find("\"rowsWritten\":2"), std::string::npos) << tsv;
  EXPECT_EQ(Python(dir, "import csv\nfor r in csv.reader(open('out.tsv', newline=''), delimiter='\\t'): print(r)\n"),
            "['id', 'name', 'city', 'score']\n['1', 'Alice', 'New York, NY', '90']\n['2', 'Bob', 'Boston', '80']\n");

  const std::string xlsx = CliTest::RunQuorvex(dir, "--script xlsx.js --in in.csv");
  EXPECT_NE(xlsx.find("\"success\":true"), std::string::npos) << xlsx;
  EXPECT_EQ(Python(dir, kSheetShape), "3 4,4,4\n");
}

}  // namespace
