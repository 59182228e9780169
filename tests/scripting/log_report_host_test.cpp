// log.generateReport (and its alias app.logReport) through the host bridge: the script's options
// reach the log analysis, and its answer comes back as a JavaScript object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/document/session/editor_session.h"
#include "scripting/callback_table.h"
#include "scripting/host/js_host.h"
#include "tests/support/test_env.h"

namespace {

// Runs the log report functions through a real editor context on the registered callback table.
// SetUp writes a small log and makes it the session's file; Eval then creates a context for the
// given host, either that session or null, runs one script and destroys the context.
class LogReportHost : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterJsHostCallbacks();
    dir_ = QuorvexTest::TempDir() + "/log_report_host";
    std::filesystem::create_directories(dir_);
    log_ = dir_ + "/a.log";
    // The lines are 3 seconds and then 100 ms apart, and the two ERROR lines share one message:
    // hence one gap and a top message count of 2.
    std::ofstream(log_, std::ios::binary) << "2026-08-21 10:00:00.000 INFO a\n2026-08-21 10:00:03.000 ERROR b\n"
                                             "2026-08-21 10:00:03.100 ERROR b\n";
    ResetEditorSession(&session_);
    session_.path = log_;
  }
  std::string Eval(void* host, const std::string& script) {
    JsHostContext* context = JsHostCreateEditorContext(host, &G_QVCallbackTable);
    EXPECT_NE(context, nullptr);
    std::string out(1 << 16, '\0');
    EXPECT_EQ(JsHostEval(context, script.c_str(), out.data(), out.size()), 0) << out.c_str();
    JsHostDestroyContext(context);
    return out.c_str();
  }
  std::string dir_, log_;
  EditorSession session_;
};

TEST_F(LogReportHost, ANumberPathHidesTheNextNameAndTheSessionFileIsAnalysed) {
  // The numeric inPath ends the search for a path, so "x.log" is never opened.
  EXPECT_EQ(Eval(&session_,
                 "var r = log.generateReport({inPath: 5, path: 'x.log'});"
                 "[r.success, r.totalLines, r.levels.ERROR, r.gaps.length, r.topMessages[0].count, "
                 "r.spikes[0].dominantLevel, typeof r.markdown].join(',')"),
            "true,3,2,1,2,ERROR,string");
  // Without a session the path has to come from the options. A minimum gap of 5000.9 ms is above
  // the log's 3000 ms, so no gap is reported.
  EXPECT_EQ(Eval(nullptr, "var r = app.logReport({path: '" + log_ + "', minGapMs: 5000.9}); [r.success, r.gaps.length]"),
            "true,0");
}

TEST_F(LogReportHost, NoPathAndNoSessionGiveTheTwoMemberAnswer) {
  EXPECT_EQ(Eval(nullptr, "JSON.stringify(log.generateReport({}))"),
            "{\"success\":false,\"errorMessage\":\"Input file path is required or must have active document\"}");
  EXPECT_EQ(Eval(nullptr, "var r = log.generateReport({file: '" + dir_ + "/missing.log'}); [r.success, r.errorMessage]"),
            "false,Input file not found: " + dir_ + "/missing.log");
}

}  // namespace
