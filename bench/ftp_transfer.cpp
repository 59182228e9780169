// FTP transfers of one 256 MiB file through an FtpSession beside curl on the same server, in the
// same run: BM_FtpDownload (curl -o) and BM_FtpUpload (curl -T, a new name each time), best of 3.
// Counters: "time_vs_curl" (our time over curl's; goal at most 1.1) and "rss_growth_mib" (how
// far the transfer raised the process's peak resident set; goal at most 16).
//
//   bench_ftp_transfer [--port=P --remote=/pub/big.bin] [--local=DIR] [--mib=N]
// Without --port it starts a vsftpd of its own on loopback (as root) serving a generated file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "filemanager/ftp/ftp_session.h"
#include "platform/os/curl_library.h"
#include "tests/filemanager/ftp_servers.h"

namespace {

int gPort = 0;
std::string gRemote, gLocal, gUploadFolder;
int gRun = 0;

std::string Flag(int argc, char** argv, const char* name, const std::string& fallback) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
  return fallback;
}

int64_t PeakRssKib() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return int64_t(u.ru_maxrss);
}

double Timed(const std::function<bool()>& run) {
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = run();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return ok ? s : -1;
}

bool Curl(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("curl", argv.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Url(const std::string& path) { return "ftp://127.0.0.1:" + std::to_string(gPort) + path; }

void Compare(benchmark::State& state, bool upload) {
  FtpConnectSettings settings;
  settings.Host = "127.0.0.1";
  settings.Port = gPort;
  FtpSession* s = FtpSession_Create(settings);
  double ours = 1e30, theirs = 1e30;
  int64_t growthKib = 0;
  const std::string localFile = gLocal + "/big.bin";
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const std::string name = "/up-" + std::to_string(getpid()) + "-" + std::to_string(++gRun) + ".bin";
      const int64_t before = PeakRssKib();
      const double t = Timed([&] {
        return upload ? s->Upload(s, localFile, gUploadFolder + name, nullptr, nullptr, 0, nullptr) == 1
                      : s->Download(s, gRemote, gLocal + "/ours.bin", nullptr, nullptr, 0, nullptr) == 1;
      });
      growthKib = std::max(growthKib, PeakRssKib() - before);
      const double c = Timed([&] {
        return upload ? Curl({"curl", "-s", "-S", "-T", localFile, Url(gUploadFolder + name + ".curl")})
                      : Curl({"curl", "-s", "-S", "-o", gLocal + "/curl.bin", Url(gRemote)});
      });
      if (t < 0 || c < 0) {
        FtpError e;
        s->LastError(s, &e);
        state.SkipWithError(("a transfer failed: " + e.Message).c_str());
        FtpSession_Destroy(s);
        return;
      }
      ours = std::min(ours, t);
      theirs = std::min(theirs, c);
    }
    state.SetIterationTime(ours);
  }
  state.counters["ours_s"] = ours;
  state.counters["curl_s"] = theirs;
  state.counters["time_vs_curl"] = ours / theirs;
  state.counters["rss_growth_mib"] = double(growthKib) / 1024.0;
  std::printf("%s: ours %.3f s, curl %.3f s, time ratio %.2f, rss growth %.1f MiB\n",
              upload ? "BM_FtpUpload" : "BM_FtpDownload", ours, theirs, ours / theirs, double(growthKib) / 1024.0);
  s->Disconnect(s);
  FtpSession_Destroy(s);
}

void BM_FtpDownload(benchmark::State& state) { Compare(state, false); }
void BM_FtpUpload(benchmark::State& state) { Compare(state, true); }
BENCHMARK(BM_FtpDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!Curl_IsLoaded()) {
    std::fprintf(stderr, "%s\n", Curl_LoadError().c_str());
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvex-bench-ftp-" + std::to_string(getpid());
  std::filesystem::create_directories(scratch);
  chmod(scratch.c_str(), 0755);
  gLocal = Flag(argc, argv, "--local", scratch);
  gPort = std::atoi(Flag(argc, argv, "--port", "0").c_str());
  gRemote = Flag(argc, argv, "--remote", "/pub/big.bin");
  const size_t mib = size_t(std::atoll(Flag(argc, argv, "--mib", "256").c_str()));
  FtpTestServers::Vsftpd server;
  if (gPort == 0) {
    if (!server.Start(false, scratch)) {
      std::fprintf(stderr, "No server given and none could be started: %s\n", server.why.c_str());
      return 1;
    }
    gPort = server.port;
    gRemote = "/pub/big.bin";
  }
  gUploadFolder = gRemote.substr(0, gRemote.rfind('/'));
  // The same bytes on both sides: the download's source and the upload's.
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 131 + 7);
  for (const std::string& path : {gLocal + "/big.bin", server.pid > 0 ? server.pub + "/big.bin" : std::string()}) {
    if (path.empty()) continue;
    FILE* f = std::fopen(path.c_str(), "wb");
    for (size_t i = 0; f && i < mib; ++i) std::fwrite(block.data(), 1, block.size(), f);
    if (f) std::fclose(f);
  }
  if (server.pid > 0) FtpTestServers::Run("chmod 644 '" + server.pub + "/big.bin'");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FtpTestServers::StopGroup(server.pid);
  std::filesystem::remove_all(scratch);
  return 0;
}
