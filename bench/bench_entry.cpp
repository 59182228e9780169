// The main of the benchmark programs that have none of their own: the library's, with the
// verdict of bench_verdict.h (no benchmark selected, or one that stopped with an error, fails).
#include "bench_verdict.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
