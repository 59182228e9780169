// A panel's remote listing in the file manager window (offscreen), the way a user opens a folder:
// LoadPanel, then the window's loop until the panel leaves "busy". The listing runs on a worker;
// what counts is the longest GUI-thread step meanwhile (the loop's handling of one event plus the
// toolkit flush, the 16 ms waits left out; goal: none over 16 ms) and the time to the answer.
//   BM_SilentServerListing: a server that accepts the connection and never greets (connect
//     time-out 6 s), beside curl with the same limit.
//   BM_LargeFolderListing: vsftpd (started here when running as root) with --files=N files in
//     one folder (default 20000), beside `curl` listing the same folder. Best of 3; exits 0 under
//     load.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_timing.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/os/net/curl_library.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_simulate.h"
#include "tests/filemanager/ftp_servers.h"
#include "tests/filemanager/silent_server.h"

namespace {

FtpTestServers::Vsftpd* gServer = nullptr;
int64_t gFiles = 20000;

struct LoadRun {
  double answerMs = 0;
  double worstStepMs = 0;
  size_t rows = 0;
};

// One load of `url` on panel 1 through the window's loop, until the panel is idle again.
LoadRun LoadThroughLoop(const std::string& url) {
  LoadRun run;
  FmPanel& panel = G_FmPanels[1];
  const double start = NowMs();
  LoadPanel(1, url, "");
  run.worstStepMs = NowMs() - start;
  while (panel.Busy && NowMs() - start < 60000) {
    const int kind = Ui::WaitWindowEvent(16);
    const double step = NowMs();
    if (kind != Ui::Ev_None) FileManagerLoop(kind, Ui::CurrentEvent());
    Ui::FlushToolkit();
    run.worstStepMs = std::max(run.worstStepMs, NowMs() - step);
  }
  run.answerMs = NowMs() - start;
  run.rows = panel.Visible.size();
  return run;
}

bool OpenWindow(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!Curl_IsLoaded() || !Ui::EnsureGuiContext() ||
      BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650) != FmIds::Window) {
    state.SkipWithError("libcurl or the window runtime is not available");
    return false;
  }
  return true;
}

void BindSession(int port, int64_t connectTimeout) {
  FtpConnectSettings settings;
  settings.Host = "127.0.0.1";
  settings.Port = port;
  settings.User = "anonymous";
  settings.Password = "guest@example.com";
  settings.ConnectTimeout = connectTimeout;
  G_FmPanels[1].Session = FtpSession_Create(settings);
  G_FmPanels[1].ProfileName = "bench";
}

double CurlSeconds(const std::string& command) {
  const double c0 = NowMs();
  (void)std::system((command + " >/dev/null 2>&1").c_str());
  return (NowMs() - c0) / 1000.0;
}

void Report(benchmark::State& state, const char* name, const LoadRun& best, double worst, double curl) {
  state.counters["ours_ms"] = best.answerMs;
  state.counters["curl_ms"] = curl * 1000.0;
  state.counters["time_vs_curl"] = best.answerMs / (curl * 1000.0);
  state.counters["worst_gui_step_ms"] = worst;
  state.counters["rows"] = double(best.rows);
  std::printf("%s: answer %.1f ms, curl %.1f ms, ratio %.2f, worst GUI step %.2f ms (goal 16), rows %zu\n", name,
              best.answerMs, curl * 1000.0, best.answerMs / (curl * 1000.0), worst, best.rows);
}

// Three rounds of a listing through the window's loop beside curl's, best of each; the worst GUI
// step of all rounds. Closes the window afterwards.
template <typename BeforeRound>
void RunListingRounds(benchmark::State& state, const char* name, const std::string& url, const std::string& curlCommand,
                      BeforeRound beforeRound) {
  LoadRun best;
  best.answerMs = 1e30;
  double worst = 0, curl = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      beforeRound();
      const LoadRun run = LoadThroughLoop(url);
      worst = std::max(worst, run.worstStepMs);
      if (run.answerMs < best.answerMs) best = run;
      curl = std::min(curl, CurlSeconds(curlCommand));
    }
    state.SetIterationTime(best.answerMs / 1000.0);
  }
  Report(state, name, best, worst, curl);
  CloseFileManager();
}

void BM_SilentServerListing(benchmark::State& state) {
  if (!OpenWindow(state)) return;
  FtpTestServers::SilentServer silent;
  if (!silent.port) {
    state.SkipWithError("no loopback port");
    CloseFileManager();
    return;
  }
  const std::string url = "ftp://127.0.0.1:" + std::to_string(silent.port) + "/pub/";
  BindSession(silent.port, 6);
  RunListingRounds(state, "BM_SilentServerListing", url, "curl -s -o /dev/null --connect-timeout 6 " + url, [] {});
}

void BM_LargeFolderListing(benchmark::State& state) {
  if (!gServer) {
    state.SkipWithError("no vsftpd (it runs only as root here)");
    return;
  }
  if (!OpenWindow(state)) return;
  const std::string url = "ftp://127.0.0.1:" + std::to_string(gServer->port) + "/pub/";
  BindSession(gServer->port, 30);
  // A fresh connection each time, as a newly opened panel has.
  RunListingRounds(state, "BM_LargeFolderListing", url, "curl -s -o /dev/null -u anonymous:guest@example.com " + url,
                   [] { G_FmPanels[1].Session->Disconnect(G_FmPanels[1].Session); });
}

std::string Flag(int argc, char** argv, const std::string& name, const std::string& fallback) {
  const std::string prefix = name + "=";
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(prefix, 0) == 0) return argv[i] + prefix.size();
  return fallback;
}

}  // namespace

BENCHMARK(BM_SilentServerListing)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFolderListing)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  gFiles = std::max<int64_t>(1, std::atoll(Flag(argc, argv, "--files", "20000").c_str()));
  const char* tmp = std::getenv("TMPDIR");
  const std::string scratch =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvex-bench-ftp-listing-" + std::to_string(getpid());
  std::filesystem::create_directories(scratch);
  chmod(scratch.c_str(), 0755);
  FtpTestServers::Vsftpd server;
  if (server.Start(false, scratch)) {
    // Empty files with names of the length folders usually hold.
    for (int64_t i = 0; i < gFiles; ++i) std::ofstream(server.pub + "/report-" + std::to_string(100000 + i) + ".log");
    gServer = &server;
  } else {
    std::fprintf(stderr, "BM_LargeFolderListing will be skipped: %s\n", server.why.c_str());
  }
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gServer = nullptr;
  if (server.pid > 0) FtpTestServers::StopGroup(server.pid);
  std::filesystem::remove_all(scratch);
  return 0;
}
