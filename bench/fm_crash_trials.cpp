// Crash trials of the journaled file operations: each trial makes a tree (a few hundred files of
// 0-256 KiB and two of 8 MiB), lets a child process run a journaled copy or move of it (on one
// volume, and across volumes when /dev/shm is another file system), kills the child with SIGKILL
// at a random moment (mid-file, between files, mid-journal-write), runs RecoverFmJournals and
// checks what must hold:
//   - a moved file is whole exactly once, at its source or at its target;
//   - a copied file is whole at its source, and whole or absent at its target;
//   - no temp or partial file is left, and no journal is left outside "recovered/".
// It prints a line per failing trial and last
//   crash_trials=N failures=F copy=C move=M cross_volume=X elapsed_ms=E
// and exits with 1 when a trial failed.
//
//   bench_fm_crash_trials [--trials=N] [--seconds=S] [--seed=K]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "journaled_operation.h"

#include "core/document/background/worker_events.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ops/fm_journal_file.h"
#include "filemanager/ops/fm_recovery.h"

namespace fs = std::filesystem;

namespace {

int64_t Flag(int argc, char** argv, const char* name, int64_t fallback) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoll(argv[i] + n + 1);
  return fallback;
}

uint64_t HashBytes(const std::string& s) { return std::hash<std::string>{}(s) ^ (uint64_t(s.size()) << 1); }

std::string ReadAll(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::string out;
  char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  std::fclose(f);
  return out;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// relative path -> hash of the bytes, for the files of a tree. Contents are slices of one random
// pool at random offsets, so that no two files are alike and no trial spends its time on making
// random bytes.
std::map<std::string, uint64_t> MakeTree(const std::string& root, std::mt19937_64& rng) {
  static const std::string pool = [] {
    std::string p((size_t(9) << 20), '\0');
    uint64_t x = 88172645463325252ULL;
    for (size_t k = 0; k + 8 <= p.size(); k += 8) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      std::memcpy(&p[k], &x, 8);
    }
    return p;
  }();
  std::map<std::string, uint64_t> files;
  fs::create_directories(root);
  const int count = 200 + int(rng() % 100);
  for (int i = 0; i < count + 2; ++i) {
    const std::string folder = "d" + std::to_string(i % 12);
    if (i < 12) fs::create_directories(root + "/" + folder);
    // 0 to 256 KiB, most of them small (as folders are), and two of 8 MiB.
    const double u = double(rng() % 100000) / 100000.0;
    const size_t size = i >= count ? size_t(8) << 20 : size_t(u * u * u * double(256 << 10));
    const std::string_view bytes(pool.data() + rng() % (pool.size() - size), size);
    const std::string rel = folder + "/f" + std::to_string(i) + ".bin";
    WriteAll(root + "/" + rel, std::string(bytes));
    files[rel] = HashBytes(std::string(bytes));
  }
  return files;
}

// Every regular file below root, relative path -> hash; other entries (temps) are named too.
void Scan(const std::string& root, std::map<std::string, uint64_t>& files, std::vector<std::string>& odd) {
  std::error_code ec;
  if (!fs::exists(root, ec)) return;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().string().substr(root.size() + 1);
    if (rel.find(".qvcopy-") != std::string::npos || rel.find(".fm_write_probe_") != std::string::npos)
      odd.push_back(rel);
    if (it->is_regular_file()) files[rel] = HashBytes(ReadAll(it->path()));
  }
}

// The child: one journaled operation, waited for as the window would.
[[noreturn]] void RunChild(int64_t kind, const std::string& src, const std::string& dstDir) {
  _exit(RunJournaledOperation(kind, src, dstDir) ? 0 : 3);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t trials = Flag(argc, argv, "--trials", 300);
  const int64_t seconds = Flag(argc, argv, "--seconds", 0);
  const uint64_t seed = uint64_t(Flag(argc, argv, "--seed", int64_t(time(nullptr))));
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvex-crash-" + std::to_string(getpid());
  fs::create_directories(base + "/data");
  setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);  // the journals of these trials only
  std::string shm;
  struct stat a {}, b {};
  if (stat("/dev/shm", &a) == 0 && stat(base.c_str(), &b) == 0 && a.st_dev != b.st_dev) {
    shm = "/dev/shm/quorvex-crash-" + std::to_string(getpid());
    fs::create_directories(shm);
  } else {
    std::printf("no second file system at /dev/shm: every trial stays on one volume\n");
  }

  const auto start = std::chrono::steady_clock::now();
  int64_t done = 0, failures = 0, copies = 0, moves = 0, cross = 0, killed = 0;
  double estimateMs[2][2] = {{150, 150}, {150, 150}};  // how long a whole run takes, per kind and volume
  for (int64_t t = 0; t < trials; ++t) {
    if (seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) break;
    std::mt19937_64 rng(seed * 1000003ULL + uint64_t(t));
    const bool move = rng() % 2;
    const bool across = !shm.empty() && rng() % 2;
    // Trees live on the memory file system when there is one (quick to make and to remove); a
    // trial across volumes moves them to the disk.
    const std::string fast = shm.empty() ? base : shm;
    const std::string trialDir = fast + "/t" + std::to_string(t), src = trialDir + "/tree";
    const std::string dstDir = (across ? base : fast) + "/out" + std::to_string(t);
    const auto before = MakeTree(src, rng);
    fs::create_directories(dstDir);

    double& estimate = estimateMs[move][across];
    const auto delay = std::chrono::microseconds(int64_t(double(rng() % 1000) / 1000.0 * estimate * 1000.0));
    const auto forked = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) RunChild(move ? kFmMove : kFmCopy, src, dstDir);
    int status = 0;
    const auto until = forked + delay;
    bool ended = false;
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!ended) {
      ++killed;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    } else {
      const double ran = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - forked).count();
      estimate = 0.7 * estimate + 0.3 * ran * 1.2;  // aim the kills inside the run
    }
    RecoverFmJournals();

    std::string failure;
    std::map<std::string, uint64_t> atSource, atTarget;
    std::vector<std::string> odd;
    Scan(src, atSource, odd);
    Scan(dstDir + "/tree", atTarget, odd);
    if (!odd.empty()) failure = "temp left: " + odd.front();
    for (const auto& [rel, hash] : before) {
      if (!failure.empty()) break;
      const auto s = atSource.find(rel), d = atTarget.find(rel);
      const bool wholeAtSource = s != atSource.end() && s->second == hash;
      const bool wholeAtTarget = d != atTarget.end() && d->second == hash;
      if (d != atTarget.end() && !wholeAtTarget) failure = "partial target: " + rel;
      else if (s != atSource.end() && !wholeAtSource) failure = "damaged source: " + rel;
      else if (move && wholeAtSource == wholeAtTarget) failure = std::string(wholeAtSource ? "twice: " : "lost: ") + rel;
      else if (!move && !wholeAtSource) failure = "source lost: " + rel;
    }
    for (const auto& [rel, hash] : atTarget)
      if (failure.empty() && !before.count(rel)) failure = "stray file: " + rel;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(base + "/data/quorvex/fm_journal", ec))
      if (failure.empty() && e.is_regular_file()) failure = "journal not recovered: " + e.path().filename().string();
    if (!failure.empty()) {
      ++failures;
      std::printf("trial=%lld kind=%s cross_volume=%d killed=%d failure=%s\n", static_cast<long long>(t),
                  move ? "move" : "copy", across ? 1 : 0, ended ? 0 : 1, failure.c_str());
    }
    ++done;
    (move ? moves : copies)++;
    cross += across;
    fs::remove_all(trialDir, ec);
    fs::remove_all(dstDir, ec);
  }
  const int64_t elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("killed_mid_run=%lld\n", static_cast<long long>(killed));
  std::printf("crash_trials=%lld failures=%lld copy=%lld move=%lld cross_volume=%lld elapsed_ms=%lld\n",
              static_cast<long long>(done), static_cast<long long>(failures), static_cast<long long>(copies),
              static_cast<long long>(moves), static_cast<long long>(cross), static_cast<long long>(elapsed));
  std::error_code ec;
  fs::remove_all(base, ec);
  if (!shm.empty()) fs::remove_all(shm, ec);
  return failures ? 1 : 0;
}
