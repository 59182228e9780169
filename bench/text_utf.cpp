// Decoding speed of the UTF-8 edge: mostly-ASCII log text and mixed multi-byte text.
#include "core/text/text_utf.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The whole line is appended until the text reaches the asked size, so the loop overshoots by less
// than one line and the resize below trims it to exactly that many bytes.
std::string MakeText(size_t bytes, bool multibyte) {
  const std::string ascii = "2026-12-21 16:47:27 INFO request id=4711 took 12ms path=/api/items\n";
  const std::string mixed = "Grüße, Ελληνικά, Кириллица, 日本語 ✓ 😀\n";
  std::string out;
  while (out.size() < bytes) out += multibyte ? mixed : ascii;
  // Cuts at a byte count, not a character, so mixed text can end inside a multi-byte character and
  // the decoder then meets an incomplete sequence.
  out.resize(bytes);
  return out;
}

void BM_DecodeAscii(benchmark::State& state) {
  const std::string text = MakeText(size_t(state.range(0)), false);
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToUtf16(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_DecodeMixed(benchmark::State& state) {
  const std::string text = MakeText(size_t(state.range(0)), true);
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToUtf16(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_EncodeMixed(benchmark::State& state) {
  const std::u16string text = Utf8ToUtf16(MakeText(size_t(state.range(0)), true));
  for (auto _ : state) benchmark::DoNotOptimize(Utf16ToUtf8(text));
  // Counts the UTF-16 input, two bytes per code unit, while the decode benchmarks count UTF-8
  // bytes; the rates therefore measure different units.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}

BENCHMARK(BM_DecodeAscii)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_DecodeMixed)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_EncodeMixed)->Arg(1 << 20);

}  // namespace
