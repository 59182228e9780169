// The engine's built-in code, kept from one run to the next (see js_host_selfhosted.h).
#include "scripting/host/js_host_selfhosted.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <js/BuildId.h>
#include <js/Initialization.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"

namespace {

// "QVSH" + format 1, then the payload's length and its hash, both little-endian 64-bit.
constexpr char kMagic[8] = {'Q', 'V', 'S', 'H', '1', '\n', 0, 0};
constexpr size_t kHeaderBytes = sizeof kMagic + 16;
// The engine's own code compiles to about 300 KiB; anything far larger is not ours.
constexpr int64_t kMaxPayloadBytes = 16ll << 20;

// The decoded code must stay where it is until the engine shuts down, and later contexts of the
// same process take it from here instead of the file: never freed.
std::vector<uint8_t>& Kept() {
  static auto* bytes = new std::vector<uint8_t>();
  return *bytes;
}

std::string g_buildId;  // hex of the engine library's build id; empty: not found
bool g_triedBuildId = false;
std::vector<uint8_t> g_written;  // what the engine handed over to be kept

// A word at a time (a byte at a time cost a tenth of the start it saves): finds a file cut
// short or changed by accident, which is all it is for.
uint64_t Hash(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(char(v >> (8 * i) & 0xFF));
}

uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The GNU build id of the loaded object that holds `address`: unique to one build of the engine
// library, so code compiled by one build is never handed to another.
struct BuildIdSearch {
  uintptr_t address = 0;
  std::string hex;
};

int FindBuildId(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<BuildIdSearch*>(data);
  bool holds = false;
  for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    holds = ph.p_type == PT_LOAD && search->address >= start && search->address < start + ph.p_memsz;
  }
  if (!holds) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
    const uint8_t* end = p + ph.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
      const uint8_t* name = p + sizeof(ElfW(Nhdr));
      const uint8_t* desc = name + ((note->n_namesz + 3) & ~3u);
      const uint8_t* next = desc + ((note->n_descsz + 3) & ~3u);
      if (next > end) break;
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        static const char kHex[] = "0123456789abcdef";
        for (uint32_t k = 0; k < note->n_descsz; ++k) {
          search->hex.push_back(kHex[desc[k] >> 4]);
          search->hex.push_back(kHex[desc[k] & 15]);
        }
        return 1;
      }
      p = next;
    }
  }
  return 1;  // the object holds no build id: nothing is kept for it
}

const std::string& EngineBuildId() {
  if (!g_triedBuildId) {
    g_triedBuildId = true;
    BuildIdSearch search;
    search.address = reinterpret_cast<uintptr_t>(&JS_GetImplementationVersion);
    dl_iterate_phdr(FindBuildId, &search);
    g_buildId = search.hex;
  }
  return g_buildId;
}

// The engine checks the code it reads against this, besides its own version.
bool ProcessBuildId(JS::BuildIdCharVector* out) {
  const std::string id = "quorvex-" + EngineBuildId();
  return out->append(id.data(), id.size());
}

std::string CachePath(const std::string& folder) { return folder + "/js-builtins-" + EngineBuildId() + ".bin"; }

// The kept code of the file, or false when it is missing, not the user's own regular file, or
// not whole (cut short, changed, of another format). The bytes go straight to `out`, read once:
// a second copy of them cost as much as the hash.
bool ReadKept(const std::string& path, std::vector<uint8_t>* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  uint8_t header[kHeaderBytes];
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0 &&
            st.st_size > int64_t(kHeaderBytes) && st.st_size <= int64_t(kHeaderBytes) + kMaxPayloadBytes &&
            Platform_Files::ReadAllBytes(fd, header, kHeaderBytes) && std::memcmp(header, kMagic, sizeof kMagic) == 0;
  const uint64_t length = ok ? GetU64(header + sizeof kMagic) : 0;
  ok = ok && length == uint64_t(st.st_size) - kHeaderBytes;
  if (ok) {
    out->resize(size_t(length));
    ok = Platform_Files::ReadAllBytes(fd, out->data(), out->size()) &&
         Hash(out->data(), out->size()) == GetU64(header + sizeof kMagic + 8);
  }
  ::close(fd);
  if (!ok) out->clear();
  return ok;
}

// Best effort: a folder that cannot be written only means the next run compiles again. A file
// passed over goes first, so that the new one is made with the mode of a new file and not with
// the old one's.
void WriteKept(const std::string& path, const std::vector<uint8_t>& payload) {
  ::unlink(path.c_str());
  std::string file(kMagic, sizeof kMagic);
  PutU64(file, payload.size());
  PutU64(file, Hash(payload.data(), payload.size()));
  file.append(reinterpret_cast<const char*>(payload.data()), payload.size());
  Platform_Files::ReplaceFileContents(path, file, 0600, Platform_Files::ReplaceDurability::ProgramCrash);
}

bool Writer(JSContext*, JS::SelfHostedCache code) {
  g_written.assign(code.begin(), code.end());
  return true;
}

}  // namespace

namespace JsHostSelfHosted {

void PrepareProcess() { JS::SetProcessBuildIdOp(ProcessBuildId); }

Outcome Init(JSContext* cx) {
  std::vector<uint8_t>& kept = Kept();
  if (kept.empty() && !EngineBuildId().empty()) ReadKept(CachePath(Platform_Folders::CacheDir()), &kept);
  if (kept.empty()) return CompileAndKeep(cx);
  if (JS::InitSelfHostedCode(cx, JS::SelfHostedCache(kept.data(), kept.size()))) return kInitialized;
  kept.clear();  // refused by the engine: compiled anew on a fresh context, and the file written again
  return kRefused;
}

Outcome CompileAndKeep(JSContext* cx) {
  g_written.clear();
  if (!JS::InitSelfHostedCode(cx, nullptr, EngineBuildId().empty() ? nullptr : Writer)) return kFailed;
  if (!g_written.empty()) {
    Kept().swap(g_written);
    if (!Platform_Folders::EnsureCacheDir().empty()) WriteKept(CachePath(Platform_Folders::CacheDir()), Kept());
  }
  return kInitialized;
}

}  // namespace JsHostSelfHosted
