// FTP copies of a tree through the file manager's window (offscreen), from the key to the last
// byte, beside lftp in the same run.
//
//   bench_fm_ftp_window [--files=N] [--folders=M]
//
// A vsftpd of its own on loopback (as root) and a tree of N files (default 2,000) of 1-64 KiB in
// M folders (default 20). BM_FmWindowUploadTree: the left panel's cursor on the tree, the right
// panel on the server; F5 and Return through the window's key path; timed until the operation's
// end is handled (its status shown). Beside `lftp mirror -R`, taking turns going first, best of
// 3. BM_FmWindowDownloadTree: the same from the server's panel to a local folder, beside `lftp
// mirror`. Counters: ours_s, lftp_s, time_vs_lftp (goal at most 1.0). A run whose copy is not
// whole (its files and bytes counted on disk) fails.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bench_verdict.h"
#include "core/document/background/worker_events.h"
#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panel_rows.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "ftp_tree.h"
#include "platform/os/net/curl_library.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/filemanager/ftp_servers.h"

namespace {

int g_files = 2000, g_folders = 20;
int g_port = 0;
std::string g_local, g_pub, g_tree;
int g_run = 0;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void PostToWindowQueue(int id, int window, intptr_t data) { Ui::PostEvent(id, window, 0, data); }

// Events to the loop until `done` holds; false after two minutes.
template <class Done>
bool PumpUntil(Done done) {
  const double give = Now() + 120;
  while (!done()) {
    if (Now() > give) return false;
    Ui::FlushToolkit();
    const int kind = Ui::WaitWindowEvent(5);
    if (kind != Ui::Ev_None) FileManagerLoop(kind, Ui::CurrentEvent());
  }
  return true;
}

bool Listed(int64_t p) {
  return PumpUntil([p] { return !G_FmPanels[p].Busy && !PanelRowsPending(p); });
}

std::string ServerUrl(const std::string& folder) { return "ftp://127.0.0.1:" + std::to_string(g_port) + "/pub/" + folder; }

bool WindowReady() {
  static const bool ready = [] {
    if (!Ui::EnsureGuiContext()) return false;
    FM_ResetPalette();
    if (BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650) != FmIds::Window) return false;
    G_WorkerEventQueue.post = PostToWindowQueue;
    G_WorkerEventQueue.takePending = nullptr;
    FtpConnectSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = g_port;
    settings.User = "anonymous";
    settings.Password = "guest";
    FmPanel& ftp = G_FmPanels[1];
    ftp.Session = FtpSession_Create(settings);
    ftp.ProfileName = "bench";
    LoadPanel(1, ServerUrl(""), "");
    return ftp.Session && Listed(1) && IsFtpPanel(ftp);
  }();
  return ready;
}

// F5 on the active panel's cursor row, Return in the target dialog; seconds until the end was
// handled, -1 when it did not end done.
double CopyWithKeys() {
  SetFmStatus(u"");
  const double t0 = Now();
  Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1 + 4);
  if (!PumpUntil([] { return Ui::IsWindow(FmDialogIds::Target); })) {
    std::fprintf(stderr, "no target dialog: %s\n", Utf16ToUtf8(FmStatusText()).c_str());
    return -1;
  }
  Ui::SimulateKey(FmDialogIds::Target, -1, Ui::VK_Return);
  if (!PumpUntil([] { return Ui::IsWindow(FmDialogIds::Progress) || FmOperationBusy() || !FmStatusText().empty(); }))
    return -1;
  // The end handled: the progress window closed (the panels' listings that follow are not timed).
  if (!PumpUntil([] { return !Ui::IsWindow(FmDialogIds::Progress) && !FmOperationBusy(); })) return -1;
  const double seconds = Now() - t0;
  if (!Listed(0) || !Listed(1)) return -1;
  if (FmStatusText() != u"Operation completed successfully") {
    std::fprintf(stderr, "the copy ended: %s\n", Utf16ToUtf8(FmStatusText()).c_str());
    return -1;
  }
  return seconds;
}

// Best of 3 of the window and lftp, taking turns going first.
void CompareTree(benchmark::State& state, bool upload) {
  if (!WindowReady()) return state.SkipWithError("the window or its FTP panel could not be made ready");
  const FtpTreeBench::TreeCount whole = FtpTreeBench::CountTree(g_tree);
  const std::string name = std::filesystem::path(g_tree).filename().string();
  double ours = 1e30, theirs = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const std::string id = std::to_string(++g_run);
      double t = -1, c = -1;
      auto ourRun = [&] {
        if (upload) {
          const std::string into = "ours-" + id;
          std::filesystem::create_directories(g_pub + "/" + into);
          FtpTestServers::Run("chown ftp:ftp '" + g_pub + "/" + into + "'");
          LoadPanel(1, ServerUrl(into + "/"), "");
          LoadPanel(0, g_local + "/", name);
          if (!Listed(0) || !Listed(1)) return;
          SetActivePanel(0);
          t = CopyWithKeys();
          if (t > 0 && !(FtpTreeBench::CountTree(g_pub + "/" + into + "/" + name) == whole)) t = -1;
        } else {
          const std::string into = g_local + "/down-ours-" + id;
          std::filesystem::create_directories(into);
          LoadPanel(0, into + "/", "");
          LoadPanel(1, ServerUrl("src/"), name);
          if (!Listed(0) || !Listed(1)) return;
          SetActivePanel(1);
          t = CopyWithKeys();
          if (t > 0 && !(FtpTreeBench::CountTree(into + "/" + name) == whole)) t = -1;
          LoadPanel(0, g_local + "/", "");
          Listed(0);
          std::filesystem::remove_all(into);
        }
      };
      auto lftpRun = [&] {
        const double t0 = Now();
        if (upload) {
          if (FtpTreeBench::Lftp(g_port, "mirror -R --no-perms '" + g_tree + "' '/pub/lftp-" + id + "'")) c = Now() - t0;
        } else {
          const std::string into = g_local + "/down-lftp-" + id;
          if (FtpTreeBench::Lftp(g_port, "mirror --no-perms '/pub/src/" + name + "' '" + into + "'")) c = Now() - t0;
          std::filesystem::remove_all(into);
        }
      };
      FtpTreeBench::TakeTurns(round, ourRun, lftpRun);
      if (t < 0 || c < 0)
        return state.SkipWithError(t < 0 ? "the window's copy failed or was not whole" : "lftp failed (is it installed?)");
      std::fprintf(stderr, "  round %d: window %.3f s, lftp %.3f s\n", round + 1, t, c);
      ours = std::min(ours, t);
      theirs = std::min(theirs, c);
    }
    state.SetIterationTime(ours);
  }
  state.counters["ours_s"] = ours;
  state.counters["lftp_s"] = theirs;
  state.counters["time_vs_lftp"] = ours / theirs;
  std::printf("%s (%d files in %d folders): window %.3f s, lftp %.3f s, time ratio %.2f\n",
              upload ? "BM_FmWindowUploadTree" : "BM_FmWindowDownloadTree", g_files, g_folders, ours, theirs,
              ours / theirs);
}

void BM_FmWindowUploadTree(benchmark::State& state) { CompareTree(state, true); }
void BM_FmWindowDownloadTree(benchmark::State& state) { CompareTree(state, false); }

}  // namespace

int main(int argc, char** argv) {
  if (!Curl_IsLoaded()) {
    std::fprintf(stderr, "%s\n", Curl_LoadError().c_str());
    return 1;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--files=", 0) == 0) g_files = std::max(1, std::atoi(a.c_str() + 8));
    if (a.rfind("--folders=", 0) == 0) g_folders = std::max(1, std::atoi(a.c_str() + 10));
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvex-bench-fm-ftp-" + std::to_string(getpid());
  std::filesystem::create_directories(scratch);
  chmod(scratch.c_str(), 0755);
  // The window reads and writes its settings and journal: in folders of our own, never the user's.
  setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
  g_local = scratch + "/local";
  g_tree = g_local + "/tree";
  FtpTestServers::Vsftpd server;
  int code = 0;
  if (!server.Start(false, scratch)) {
    std::fprintf(stderr, "bench_fm_ftp_window: no server could be started: %s\n", server.why.c_str());
    code = 1;
  } else if (!FtpTreeBench::MakeTree(g_tree, g_files, g_folders)) {
    std::fprintf(stderr, "bench_fm_ftp_window: the tree could not be written\n");
    code = 1;
  } else {
    g_port = server.port;
    g_pub = server.pub;
    // What the downloads read, put on the server's disk once.
    std::filesystem::create_directories(g_pub + "/src");
    FtpTestServers::Run("cp -r '" + g_tree + "' '" + g_pub + "/src/' && chmod -R a+rX '" + g_pub + "/src'");
    benchmark::RegisterBenchmark("BM_FmWindowUploadTree", BM_FmWindowUploadTree)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FmWindowDownloadTree", BM_FmWindowDownloadTree)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    BenchVerdict::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (FmOperationBusy()) FmCancelOperation();
    FmWaitOperationThread(10000);
    CloseFileManager();
  }
  FtpTestServers::StopGroup(server.pid);
  std::filesystem::remove_all(scratch);
  return code;
}
