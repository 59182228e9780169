// The batch conversion's file list: masks, excludes, recursion, preset lists and cancelling.
#include "core/files/batch_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/work/background_op.h"
#include "core/text/text_utf.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Builds a small folder tree and checks which of its files PrepareBatchFileList puts into the
// options for a given mask text and recursion flag. The fixture makes its tab active, begins a
// background operation and passes that operation's token to the calls, which is how a cancel
// request reaches them. Names turns the resulting full paths into sorted paths relative to the
// root, because directory order is not fixed.
class BatchFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    token_ = BeginBackgroundOp(kOpBatchConvert);
    root_ = fs::path(QuorvexTest::TempDir()) / "batch";
    for (const char* f : {"a.txt", "b.csv", "sub/c.txt", "skip/d.txt", "sub/e.log"}) {
      // An output stream does not create folders, so the parent must exist first.
      fs::create_directories((root_ / f).parent_path());
      std::ofstream(root_ / f) << "x";
    }
  }
  void TearDown() override {
    EndBackgroundOp(0);
    G_ActiveTab = nullptr;
  }
  BatchConvertOptions Options(const char16_t* mask, int recursive) {
    BatchConvertOptions o;
    o.folder = Utf8ToUtf16(root_.string());
    o.maskText = mask;
    o.recursive = recursive;
    return o;
  }
  std::vector<std::string> Names(const BatchConvertOptions& o) {
    std::vector<std::string> out;
    for (const std::string& f : o.files) out.push_back(fs::relative(f, root_).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  TabContext tab_;
  int64_t token_ = 0;
  fs::path root_;
};

// A file that fits two masks is listed once, and without recursion the files in sub and skip are
// left out.
TEST_F(BatchFiles, MasksExcludesAndRecursion) {
  BatchConvertOptions twoMasks = Options(u"*.txt;*.*", 0);
  EXPECT_EQ(PrepareBatchFileList(&twoMasks, token_), 2);  // a.txt once, b.csv
  EXPECT_EQ(Names(twoMasks), (std::vector<std::string>{"a.txt", "b.csv"}));

  BatchConvertOptions deep = Options(u"*.txt, !skip/", 1);
  EXPECT_EQ(PrepareBatchFileList(&deep, token_), 2);
  EXPECT_EQ(Names(deep), (std::vector<std::string>{"a.txt", "sub/c.txt"}));

  // The exclude is matched against the path below the root, so it drops both sub/c.txt and
  // sub/e.log.
  BatchConvertOptions pathMask = Options(u"*.*;!sub/*", 1);
  PrepareBatchFileList(&pathMask, token_);
  EXPECT_EQ(Names(pathMask), (std::vector<std::string>{"a.txt", "b.csv", "skip/d.txt"}));

  BatchConvertOptions none = Options(u"*.none", 1);
  EXPECT_EQ(PrepareBatchFileList(&none, token_), 0);
  // With no match the list holds one empty string. The returned count, not the size of the list,
  // tells whether there is work.
  EXPECT_EQ(none.files, std::vector<std::string>{""});
}

TEST_F(BatchFiles, PresetListsAndCancelling) {
  BatchConvertOptions preset = Options(u"*.*", 1);
  // A preset list is counted as it stands, although these paths lie outside the root.
  preset.files = {"/x/one", "/x/two"};
  EXPECT_EQ(PrepareBatchFileList(&preset, token_), 2);

  BatchConvertOptions cancelled = Options(u"*.*", 1);
  // The cancel belongs to the shared token, so the preset call has to come before it. The result
  // -1 differs from 0, which means that no file matched.
  RequestBackgroundCancel(token_);
  EXPECT_EQ(PrepareBatchFileList(&cancelled, token_), -1);
  EXPECT_EQ(PrepareBatchFileList(nullptr, token_), -1);
  EXPECT_EQ(RelativePathUnderRoot(nullptr, u"/a"), u"");
}

}  // namespace
