// A socket bound to a free loopback port, held for as long as the record lives: listening (a
// server whose connections the kernel completes and nobody answers) or not (a port that refuses).
// Held, the port cannot be taken by another test's server meanwhile.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace FtpTestServers {

struct LoopbackPort {
  int fd = -1;
  int port = 0;
  explicit LoopbackPort(bool listening) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && (!listening || listen(fd, 16) == 0) &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
  }
  ~LoopbackPort() {
    if (fd >= 0) close(fd);
  }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;
};

// A port that refuses connections while the record lives.
struct RefusingPort : LoopbackPort {
  RefusingPort() : LoopbackPort(false) {}
};

}  // namespace FtpTestServers
