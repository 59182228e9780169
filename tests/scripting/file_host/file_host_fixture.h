// What the file host tests share: a session on a folder of the test's own, files written and
// read back, and scripts evaluated through the bridge on that session (or a plugin context).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "scripting/callback_table.h"
#include "scripting/file_host/file_host.h"
#include "scripting/host/js_host.h"
#include "tests/sql/engine_test_support.h"
#include "tests/support/test_env.h"

class FileHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineTest::UseBuiltLibrary();
    RegisterJsHostCallbacks();
    dir_ = QuorvexTest::TestDir();
    ResetEditorSession(&session_);
  }
  void TearDown() override { ResetEditorSession(&session_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static bool Exists(const std::string& path) { return std::ifstream(path).good(); }
  void SetText(const std::u16string& text) {
    Document_Core::InsertText(session_.text, 0, text);
  }
  // The script's last value as text (run in a plugin context when host is null).
  std::string Eval(void* host, const std::string& script) {
    JsHostContext* context = JsHostCreateEditorContext(host, &G_QVCallbackTable);
    EXPECT_NE(context, nullptr);
    std::string out(1 << 16, '\0');
    EXPECT_EQ(JsHostEval(context, script.c_str(), out.data(), out.size()), 0) << out.c_str();
    JsHostDestroyContext(context);
    return out.c_str();
  }
  std::string dir_;
  EditorSession session_;
};
