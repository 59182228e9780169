// A loopback port whose connections the kernel completes and nobody ever answers: an FTP server
// that accepted the TCP connection and never sends its greeting.
#pragma once

#include "tests/filemanager/loopback_port.h"

namespace FtpTestServers {

struct SilentServer : LoopbackPort {
  SilentServer() : LoopbackPort(true) {}
};

}  // namespace FtpTestServers
