// Whole-file reads with decoding, line-break normalisation and the error scan: a 100 MB UTF-8
// file and a 100 MB Windows-1252 file, generated in the temp folder and removed afterwards.
#include "core/text/text_decoding.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/os/folders.h"

namespace {

std::string MakeFile(const char* name, bool utf8, size_t bytes) {
  const std::string path = Platform_Folders::EnsurePrivateTempDir() + "/" + name;
  const std::string line = utf8 ? "2026-12-21 16:47:27 INFO Grüße aus Köln, 日本語 id=4711 took 12ms\r\n"
                                : "2026-12-21 16:47:27 INFO Gr\xFC\xDF" "e aus K\xF6ln id=4711 took 12ms\r\n";
  std::ofstream out(path, std::ios::binary);
  for (size_t written = 0; written < bytes; written += line.size()) out << line;
  return path;
}

void ReadFile(benchmark::State& state, const char* name, bool utf8, TextEncodingId encoding) {
  const size_t size = size_t(100) << 20;
  const std::string path = MakeFile(name, utf8, size);
  for (auto _ : state) {
    EncodingErrorState errors;
    std::u16string text;
    if (!ReadFileTextWithEncoding(&errors, path, encoding, &text, nullptr, nullptr, nullptr)) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
  std::remove(path.c_str());
}

void BM_ReadUtf8File(benchmark::State& state) { ReadFile(state, "bench_utf8.txt", true, 0); }
void BM_ReadCp1252File(benchmark::State& state) { ReadFile(state, "bench_cp1252.txt", false, 12); }

BENCHMARK(BM_ReadUtf8File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCp1252File)->Unit(benchmark::kMillisecond);

}  // namespace
