// Whole-file reads with decoding, line-break normalisation and the error scan: a 100 MB UTF-8
// file and a 100 MB Windows-1252 file, generated in the temp folder and removed afterwards.
// Then the multi-byte code pages beside iconv: 50 MB of real text in each page (Japanese,
// Chinese, Korean), read with its error scan (best of 3) against `iconv -f PAGE -t UTF-16LE`
// on the same file (best of 3); the ratio of the two times is printed per page, and the program
// fails when one of the pages held to it (EUC-JP, Big5, EUC-KR, CP949, CP936) takes more than
// twice iconv's time. A clean file needs no scan where the scan's rules are the converter's, so
// each page is also read with one broken byte at the end, which makes the whole scan run; that
// time is printed beside it.
#include "core/text/encodings/text_decoding.h"

#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/text/text_utf.h"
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

// ---- multi-byte pages beside iconv ----------------------------------------------------------

constexpr char kJapanese[] =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
    "ニャーニャー泣いていた事だけは記憶している。2026年12月21日、東京都の天気は晴れ、最高気温は12度でした。\n";
constexpr char kTraditional[] =
    "臺灣位於東亞，是一個民主國家。今天的天氣很好，我們一起去台北的夜市吃小吃吧！"
    "這本書的價格是三百五十元，請在櫃檯付款。\n";
constexpr char kSimplified[] =
    "北京是中华人民共和国的首都，也是全国的政治和文化中心。今天天气很好，我们一起去公园散步吧！"
    "这本书的价格是三十五元。\n";
constexpr char kKorean[] =
    "대한민국의 수도는 서울이며, 한국어는 한글로 적는다. 오늘은 날씨가 맑고 바람이 시원합니다. "
    "우리는 내일 부산에 가서 바다를 볼 예정입니다.\n";

struct Page {
  const char* label;
  TextEncodingId id;
  const char* iconvName;
  const char* text;
  bool held;  // to the goal of twice iconv's time
};
const Page kPages[] = {
    {"EUC-JP", 34, "EUC-JP", kJapanese, true},        {"Big5 (CP950)", 36, "CP950", kTraditional, true},
    {"EUC-KR", 37, "EUC-KR", kKorean, true},          {"CP949", 38, "CP949", kKorean, true},
    {"GBK (CP936)", 39, "CP936", kSimplified, true},  {"Shift-JIS (CP932)", 33, "CP932", kJapanese, false},
    {"GB18030", 35, "GB18030", kSimplified, false},
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// 50 MB of the page's text, as our encoder writes it (with a broken last byte if asked); empty on
// failure.
std::string MakePageFile(const Page& page, bool broken) {
  std::string line;
  int lossy = 0;
  if (!EncodeTextToCodePage(EncodingCodePage(page.id), Utf8ToUtf16(page.text), &line, &lossy) || lossy) return {};
  const std::string path = Platform_Folders::EnsurePrivateTempDir() + "/bench_page_" + std::to_string(page.id) + (broken ? "_broken" : "") + ".txt";
  std::ofstream out(path, std::ios::binary);
  for (size_t written = 0; written < (size_t(50) << 20); written += line.size()) out << line;
  if (broken) out << '\xFF';
  return out ? path : std::string();
}

// Best of three reads with the error scan: seconds (-1 when a read failed) and the errors found.
double BestRead(const Page& page, const std::string& path, int64_t& errors) {
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    EncodingErrorState state;
    std::u16string text;
    const auto t0 = std::chrono::steady_clock::now();
    if (!ReadFileTextWithEncoding(&state, path, page.id, &text, nullptr, nullptr, nullptr)) return -1;
    const double s = Seconds(t0);
    errors = state.count;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

double BestIconv(const Page& page, const std::string& path) {
  const std::string command = std::string("iconv -f ") + page.iconvName + " -t UTF-16LE '" + path + "' | cat > /dev/null";
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    const double s = Seconds(t0);
    if (best < 0 || s < best) best = s;
  }
  return best;
}

// Compares every page; false when a page held to the goal takes more than twice iconv's time.
bool CompareWithIconv() {
  bool withinGoal = true;
  for (const Page& page : kPages) {
    const std::string path = MakePageFile(page, false);
    const std::string brokenPath = MakePageFile(page, true);
    int64_t errors = -1, brokenErrors = -1;
    const double ours = path.empty() ? -1 : BestRead(page, path, errors);
    const double theirs = path.empty() ? -1 : BestIconv(page, path);
    const double broken = brokenPath.empty() ? -1 : BestRead(page, brokenPath, brokenErrors);
    std::remove(path.c_str());
    std::remove(brokenPath.c_str());
    if (ours < 0 || theirs < 0 || broken < 0) {
      std::printf("%s: a read failed\n", page.label);
      withinGoal = false;
      continue;
    }
    const double ratio = ours / theirs;
    const bool ok = ratio <= 2.0 && errors == 0 && brokenErrors == 1;
    std::printf("%s: decode + error scan of 50 MB %.3f s (%lld errors), iconv -f %s -t UTF-16LE %.3f s, "
                "ratio %.2f%s; with one broken byte (the whole scan runs) %.3f s, ratio %.2f\n",
                page.label, ours, static_cast<long long>(errors), page.iconvName, theirs, ratio,
                ok ? "" : page.held ? " (over the goal of 2.0)" : " (not held to the goal)", broken, broken / theirs);
    if (page.held) withinGoal = withinGoal && ok;
  }
  return withinGoal;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return CompareWithIconv() ? 0 : 1;
}
