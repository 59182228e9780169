// A small HTTP server for the tests of the HTTP client and its users: a python3 program the test
// supplies, started on 127.0.0.1 in a child process. The program listens on a port the kernel
// picks and prints that port on its first line; the server is killed by its pid when the object
// goes.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace QuorvexTest {

// One server process, stopped by its pid when the test ends.
class LoopbackServer {
 public:
  bool Start(const std::string& dir, const char* program, const std::vector<std::string>& extra) {
    const std::string script = dir + "/server.py";
    FILE* f = fopen(script.c_str(), "w");
    if (!f) return false;
    fputs(program, f);
    fclose(f);
    int out[2];
    if (pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      std::vector<std::string> args = {"python3", script};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("python3", argv.data());
      _exit(127);
    }
    close(out[1]);
    if (pid_ < 0) {
      close(out[0]);
      return false;
    }
    char buf[32] = {};
    size_t got = 0;
    while (got < sizeof buf - 1) {
      const ssize_t n = read(out[0], buf + got, 1);
      if (n <= 0 || buf[got] == '\n') break;
      ++got;
    }
    close(out[0]);
    port_ = atoi(buf);
    return port_ > 0;
  }
  ~LoopbackServer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace QuorvexTest
