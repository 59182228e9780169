// FTP sessions for the tests: owned sessions against the loopback servers of ftp_servers.h,
// their settings, and the session's last error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "filemanager/ftp/ftp_session.h"
#include "platform/os/net/curl_library.h"
#include "tests/filemanager/fm_tree.h"
#include "tests/filemanager/ftp_servers.h"
#include "tests/support/test_env.h"

namespace FtpTestServers {

inline FtpError ErrorOf(FtpSession* s) {
  FtpError e;
  s->LastError(s, &e);
  return e;
}

struct SessionPtr {
  FtpSession* s = nullptr;
  explicit SessionPtr(const FtpConnectSettings& settings) : s(FtpSession_Create(settings)) {}
  ~SessionPtr() {
    if (s) {
      s->Disconnect(s);
      FtpSession_Destroy(s);
    }
  }
  SessionPtr(const SessionPtr&) = delete;
  SessionPtr& operator=(const SessionPtr&) = delete;
  FtpSession* operator->() const { return s; }
  operator FtpSession*() const { return s; }
};

// vsftpd enters its root as root and then drops to the ftp user: the folders above must let it.
inline bool StartVsftpd(Vsftpd& server, bool implicitTls) {
  chmod(QuorvexTest::RunDir().c_str(), 0711);
  chmod(QuorvexTest::TempDir().c_str(), 0711);
  return server.Start(implicitTls, QuorvexTest::TempDir());
}

inline FtpConnectSettings Local(int port, int64_t tls = 0) {
  FtpConnectSettings c;
  c.Host = "127.0.0.1";
  c.Port = port;
  c.TlsMode = tls;
  // Generous: on a loaded machine the local servers can take seconds to accept or answer, and no
  // test waits for a timeout to pass.
  c.ConnectTimeout = 30;
  c.Timeout = 30;
  return c;
}

// A test against the scripted peer: a fresh local folder, and the peer started with options.
class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    local_ = FmTree::FreshDir("peerlocal");
  }
  bool Start(const std::string& options) {
    if (peer_.Start(options, QuorvexTest::TempDir())) return true;
    why_ = peer_.why;
    return false;
  }
  ScriptedPeer peer_;
  std::string local_, why_;
};

}  // namespace FtpTestServers
