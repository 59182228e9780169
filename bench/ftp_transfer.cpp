// FTP transfers of one 256 MiB file through an FtpSession beside curl on the same server, in the
// same run: BM_FtpDownload (curl -o) and BM_FtpUpload (curl -T, a new name each time), best of 3;
// BM_FtpsDownload and BM_FtpsUpload the same over explicit FTPS (curl --ssl-reqd, both sides
// trusting the server's certificate). BM_FtpNewSession and BM_FtpsNewSession: a new session
// (connect, log in) downloading a 1 MiB file, beside a curl run doing the same, best of 5.
// Counters: "time_vs_curl" (our time over curl's; goal at most 1.0) and "rss_growth_mib" (how
// far the transfer raised the process's peak resident set; goal at most 16).
//
// Trees: BM_FmUploadTree and BM_FmDownloadTree copy 2,000 files of 1-64 KiB in 20 folders
// through FM_RunOperation under the journal (as the window runs it) beside lftp's "mirror -R" and
// "mirror", taking turns going first, best of 3. Counters: "time_vs_lftp" (goal at most 1.0),
// "lists_per_folder" (LIST commands in vsftpd's log per folder of the tree; goal 1) and
// "per_file_vs_small" (the cost per file over that of a 200-file tree of 100 files per folder;
// goal within 1.2: no cost that grows with the tree). Each tree's line is followed by the
// commands the server got per file from each side (verbs sent at least once per ten files).
//
//   bench_ftp_transfer [--port=P --remote=/pub/big.bin] [--local=DIR] [--mib=N]
// Without --port it starts a vsftpd of its own on loopback (as root) serving a generated file.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"
#include "ftp_tree.h"

#include <algorithm>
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

#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_journal.h"
#include "journaled_operation.h"
#include "platform/os/net/curl_library.h"
#include "tests/filemanager/ftp_servers.h"

namespace {

int gPort = 0;
std::string gRemote, gLocal, gUploadFolder;
int gRun = 0;
FtpTestServers::Vsftpd* gServer = nullptr;  // when this program started it (its log counts LISTs)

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

std::string gCertFile;  // the server's certificate (FTPS), which both sides trust; empty without one

FtpConnectSettings Settings(bool tls) {
  FtpConnectSettings settings;
  settings.Host = "127.0.0.1";
  settings.Port = gPort;
  settings.TlsMode = tls ? 1 : 0;
  return settings;
}

// curl's arguments for the connection (FTPS: required, trusting the server's certificate).
std::vector<std::string> CurlArgs(bool tls, std::vector<std::string> rest) {
  std::vector<std::string> args = {"curl", "-s", "-S"};
  if (tls) args.insert(args.end(), {"--ssl-reqd", "--cacert", gCertFile});
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

void Compare(benchmark::State& state, bool upload, bool tls = false) {
  if (tls && gCertFile.empty()) return state.SkipWithError("FTPS needs the server this program starts");
  FtpSession* s = FtpSession_Create(Settings(tls));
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
        return upload ? Curl(CurlArgs(tls, {"-T", localFile, Url(gUploadFolder + name + ".curl")}))
                      : Curl(CurlArgs(tls, {"-o", gLocal + "/curl.bin", Url(gRemote)}));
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
  std::printf("%s%s: ours %.3f s, curl %.3f s, time ratio %.2f, rss growth %.1f MiB\n", tls ? "BM_Ftps" : "BM_Ftp",
              upload ? "Upload" : "Download", ours, theirs, ours / theirs, double(growthKib) / 1024.0);
  s->Disconnect(s);
  FtpSession_Destroy(s);
}

void BM_FtpDownload(benchmark::State& state) { Compare(state, false); }
void BM_FtpUpload(benchmark::State& state) { Compare(state, true); }
void BM_FtpsDownload(benchmark::State& state) { Compare(state, false, true); }
void BM_FtpsUpload(benchmark::State& state) { Compare(state, true, true); }
BENCHMARK(BM_FtpDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpsDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpsUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new session for one small file: connect, log in (FTPS: the handshake), download, end.
void NewSession(benchmark::State& state, bool tls) {
  if (tls && gCertFile.empty()) return state.SkipWithError("FTPS needs the server this program starts");
  const std::string remote = gUploadFolder + "/one.bin";
  double ours = 1e30, theirs = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      std::string why;
      const double t = Timed([&] {
        FtpSession* s = FtpSession_Create(Settings(tls));
        const bool ok = s->Download(s, remote, gLocal + "/one-ours.bin", nullptr, nullptr, 0, nullptr) == 1;
        if (!ok) {
          FtpError e;
          s->LastError(s, &e);
          why = e.Message;
        }
        s->Disconnect(s);
        FtpSession_Destroy(s);
        return ok;
      });
      const double c = Timed([&] { return Curl(CurlArgs(tls, {"-o", gLocal + "/one-curl.bin", Url(remote)})); });
      if (t < 0 || c < 0) return state.SkipWithError(("a transfer failed: " + why).c_str());
      ours = std::min(ours, t);
      theirs = std::min(theirs, c);
    }
    state.SetIterationTime(ours);
  }
  if (std::filesystem::file_size(gLocal + "/one-ours.bin") != std::filesystem::file_size(gLocal + "/one-curl.bin"))
    return state.SkipWithError("the two downloads differ");
  state.counters["ours_ms"] = ours * 1000;
  state.counters["curl_ms"] = theirs * 1000;
  state.counters["time_vs_curl"] = ours / theirs;
  std::printf("%s: ours %.1f ms, curl %.1f ms, time ratio %.2f\n", tls ? "BM_FtpsNewSession" : "BM_FtpNewSession",
              ours * 1000, theirs * 1000, ours / theirs);
}
void BM_FtpNewSession(benchmark::State& state) { NewSession(state, false); }
void BM_FtpsNewSession(benchmark::State& state) { NewSession(state, true); }
BENCHMARK(BM_FtpNewSession)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpsNewSession)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);


bool MakeTree(const std::string& root, int files, int folders) { return FtpTreeBench::MakeTree(root, files, folders); }
bool Lftp(const std::string& command) { return FtpTreeBench::Lftp(gPort, command); }

bool JournaledTransfer(FtpSession* s, const std::string& source, const std::string& into, bool upload) {
  FmOperation op;
  op.Kind = kFmCopy;
  op.SrcPaths = {source};
  op.DstDir = into;
  op.Policy = kFmKeep;
  (upload ? op.DstFs : op.SrcFs) = s;
  if (!RunJournaledRequest(op)) return false;
  FmResult r;
  FmJournalGetResult(&r);
  FmWaitOperationThread(60000);
  if (r.Status != kFmDone) std::fprintf(stderr, "the transfer failed: %s\n", r.Message.c_str());
  return r.Status == kFmDone;
}

int64_t Lists(size_t from) {
  if (!gServer) return -1;
  const auto commands = gServer->Commands();
  int64_t n = 0;
  for (size_t i = from; i < commands.size(); ++i) n += commands[i].rfind("LIST", 0) == 0 || commands[i].rfind("MLSD", 0) == 0;
  return n;
}

size_t CommandMark() { return gServer ? gServer->Commands().size() : 0; }

// The commands the server received since `from`, by verb, per file: "EPSV 1.00 STOR 1.00 ...".
std::string CommandsPerFile(size_t from, int files) {
  if (!gServer) return "(no log)";
  const auto commands = gServer->Commands();
  std::vector<std::pair<std::string, int64_t>> verbs;
  for (size_t i = from; i < commands.size(); ++i) {
    std::string verb = commands[i].substr(0, commands[i].find(' '));
    if (verb == "SITE") verb = commands[i].substr(0, commands[i].find(' ', 5));
    auto it = std::find_if(verbs.begin(), verbs.end(), [&](const auto& v) { return v.first == verb; });
    if (it == verbs.end()) verbs.emplace_back(verb, 1);
    else ++it->second;
  }
  std::string out;
  char figure[32];
  for (const auto& [verb, n] : verbs) {
    if (n * 10 < files) continue;  // once per folder or session: not per file
    std::snprintf(figure, sizeof figure, " %.2f", double(n) / files);
    out += (out.empty() ? "" : ", ") + verb + figure;
  }
  return out;
}

// Best of 3 of ours and lftp over the tree, taking turns going first; answers our best seconds.
double CompareTree(benchmark::State* state, const std::string& tree, int files, int folders, bool upload,
                   bool report) {
  FtpConnectSettings settings;
  settings.Host = "127.0.0.1";
  settings.Port = gPort;
  settings.User = "anonymous";
  settings.Password = "guest";
  FtpSession* s = FtpSession_Create(settings);
  const std::string name = std::filesystem::path(tree).filename().string();
  // What a download reads: the tree on the server, put there once by us.
  const std::string remoteTree = gUploadFolder + "/src-" + name;
  if (!upload && !s->Stat(s, remoteTree, nullptr)) {
    s->MakeDir(s, remoteTree);
    if (!JournaledTransfer(s, tree, remoteTree, true)) return -1;
  }
  double ours = 1e30, theirs = 1e30;
  int64_t lists = -1;
  std::string ourCommands, theirCommands;
  for (int round = 0; round < 3; ++round) {
    const std::string id = std::to_string(getpid()) + "-" + std::to_string(++gRun);
    double t = 0, c = 0;
    auto ourRun = [&] {
      if (upload) {
        const std::string into = gUploadFolder + "/ours-" + id;
        s->MakeDir(s, into);
        const size_t mark = CommandMark();
        t = Timed([&] { return JournaledTransfer(s, tree, into, true); });
        lists = Lists(mark);
        ourCommands = CommandsPerFile(mark, files);
      } else {
        const std::string into = gLocal + "/down-ours-" + id;
        std::filesystem::create_directories(into);
        const size_t mark = CommandMark();
        t = Timed([&] { return JournaledTransfer(s, remoteTree + "/" + name, into, false); });
        lists = Lists(mark);
        ourCommands = CommandsPerFile(mark, files);
        std::filesystem::remove_all(into);
      }
    };
    auto lftpRun = [&] {
      const size_t mark = CommandMark();
      if (upload) {
        c = Timed([&] { return Lftp("mirror -R --no-perms '" + tree + "' '" + gUploadFolder + "/lftp-" + id + "'"); });
      } else {
        const std::string into = gLocal + "/down-lftp-" + id;
        c = Timed([&] { return Lftp("mirror --no-perms '" + remoteTree + "/" + name + "' '" + into + "'"); });
        std::filesystem::remove_all(into);
      }
      theirCommands = CommandsPerFile(mark, files);
    };
    FtpTreeBench::TakeTurns(round, ourRun, lftpRun);
    if (t < 0 || c < 0) {
      if (state) state->SkipWithError(t < 0 ? "our transfer failed" : "lftp failed (is it installed?)");
      FtpSession_Destroy(s);
      return -1;
    }
    ours = std::min(ours, t);
    theirs = std::min(theirs, c);
  }
  s->Disconnect(s);
  FtpSession_Destroy(s);
  if (state) {
    state->counters["ours_s"] = ours;
    state->counters["lftp_s"] = theirs;
    state->counters["time_vs_lftp"] = ours / theirs;
    state->counters["us_per_file"] = ours * 1e6 / files;
    if (lists >= 0) state->counters["lists_per_folder"] = double(lists) / double(folders + 1);
  }
  if (report)
    std::printf("%s (%d files): ours %.3f s, lftp %.3f s, time ratio %.2f, %.0f us per file, LIST %lld for %d folders\n",
                upload ? "BM_FmUploadTree" : "BM_FmDownloadTree", files, ours, theirs, ours / theirs,
                ours * 1e6 / files, static_cast<long long>(lists), folders + 1);
  if (report) std::printf("  commands per file: ours %s; lftp %s\n", ourCommands.c_str(), theirCommands.c_str());
  return ours;
}

void Tree(benchmark::State& state, bool upload) {
  const std::string big = gLocal + "/tree2000", small = gLocal + "/tree200";
  if ((!std::filesystem::exists(big) && !MakeTree(big, 2000, 20)) ||
      (!std::filesystem::exists(small) && !MakeTree(small, 200, 2))) {
    state.SkipWithError("the trees could not be written");
    return;
  }
  for (auto _ : state) {
    // A failed run is reported, never left by a bare return from the loop (which ends the whole
    // program and leaves its server running).
    const double smallSeconds = CompareTree(nullptr, small, 200, 2, upload, true);
    if (smallSeconds <= 0) {
      state.SkipWithError("the 200-file tree failed");
      break;
    }
    const double bigSeconds = CompareTree(&state, big, 2000, 20, upload, true);
    if (bigSeconds <= 0) break;  // CompareTree said why
    state.SetIterationTime(bigSeconds);
    state.counters["per_file_vs_small"] = (bigSeconds / 2000) / (smallSeconds / 200);
    std::printf("%s: cost per file at 2,000 files over that at 200: %.2f\n", upload ? "BM_FmUploadTree" : "BM_FmDownloadTree",
                (bigSeconds / 2000) / (smallSeconds / 200));
  }
}

void BM_FmUploadTree(benchmark::State& state) { Tree(state, true); }
void BM_FmDownloadTree(benchmark::State& state) { Tree(state, false); }
BENCHMARK(BM_FmUploadTree)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmDownloadTree)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    gServer = &server;
    gCertFile = server.dir + "/cert.pem";
    G_FtpTestCaFile = gCertFile;  // our sessions trust it as curl does (--cacert)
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
  if (server.pid > 0) {
    if (FILE* f = std::fopen((server.pub + "/one.bin").c_str(), "wb")) {
      std::fwrite(block.data(), 1, block.size(), f);
      std::fclose(f);
    }
    FtpTestServers::Run("chmod 644 '" + server.pub + "/big.bin' '" + server.pub + "/one.bin'");
  }
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gServer = nullptr;
  FtpTestServers::StopGroup(server.pid);
  std::filesystem::remove_all(scratch);
  return 0;
}
