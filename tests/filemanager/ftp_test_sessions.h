// FTP sessions for the tests: owned sessions against the loopback servers of ftp_servers.h,
// their settings, and the session's last error.
#pragma once

#include <string>
#include <sys/stat.h>

#include "filemanager/ftp/ftp_session.h"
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
  c.ConnectTimeout = 5;
  c.Timeout = 10;
  return c;
}

}  // namespace FtpTestServers
