// The server certificate check of a silent FTPS server (TCP accepted, never a reply) in the file
// manager window (offscreen): how long until the answer (status 6), and the longest step of the
// GUI thread meanwhile (the check runs on a worker). Beside it, curl's own FTPS attempt on the
// same server with the same 6 s limit. Best of 3; exits 0 under load.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_timing.h"
#include "filemanager/ui/ftp/fm_ftp_connect.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/os/net/curl_library.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_simulate.h"

namespace {

// A loopback port whose connections the kernel accepts and nobody answers.
int SilentPort(int& fd) {
  fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return 0;
  return ntohs(a.sin_port);
}

void BM_SilentServerProbe(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!Curl_IsLoaded() || !Ui::EnsureGuiContext() ||
      BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650) != FmIds::Window) {
    state.SkipWithError("libcurl or the window runtime is not available");
    return;
  }
  int fd = -1;
  const int port = SilentPort(fd);
  if (!port) {
    state.SkipWithError("no loopback port");
    return;
  }
  FmPanel& panel = G_FmPanels[1];
  panel.Profile.host = "127.0.0.1";
  panel.Profile.port = port;
  panel.Profile.tls_mode = 2;
  double ours = 1e30, theirs = 1e30, worstStep = 0;
  int64_t status = -1;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const double start = NowMs();
      if (!StartCertificateCheck(1, "ftps://127.0.0.1/", "", "timed out")) {
        state.SkipWithError("the check did not start");
        return;
      }
      double last = NowMs();
      while (CertificateCheckRunning() || panel.Busy) {
        const int kind = Ui::WaitWindowEvent(16);
        if (kind != Ui::Ev_None) FileManagerLoop(kind, Ui::CurrentEvent());
        Ui::FlushToolkit();
        const double now = NowMs();
        worstStep = std::max(worstStep, now - last - 16.0 > 0 ? now - last - 16.0 : 0.0);
        last = now;
        if (now - start > 30000) break;
      }
      ours = std::min(ours, (NowMs() - start) / 1000.0);
      status = panel.CertInfo.Status;
      panel.CertPending = false;
      const std::string curl = "curl -s -o /dev/null --connect-timeout 5 -m 6 --ssl-reqd ftps://127.0.0.1:" +
                               std::to_string(port) + "/ >/dev/null 2>&1";
      const double c0 = NowMs();
      (void)std::system(curl.c_str());
      theirs = std::min(theirs, (NowMs() - c0) / 1000.0);
    }
    state.SetIterationTime(ours);
  }
  close(fd);
  state.counters["ours_s"] = ours;
  state.counters["curl_s"] = theirs;
  state.counters["time_vs_curl"] = ours / theirs;
  state.counters["worst_gui_step_ms"] = worstStep;
  state.counters["status"] = double(status);
  std::printf("BM_SilentServerProbe: status %lld, ours %.2f s, curl %.2f s, time ratio %.2f, worst GUI step %.1f ms "
              "beyond its 16 ms wait\n",
              static_cast<long long>(status), ours, theirs, ours / theirs, worstStep);
  CloseFileManager();
}

}  // namespace

BENCHMARK(BM_SilentServerProbe)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
