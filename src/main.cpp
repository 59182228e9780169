// quorvex: start-up only. Every mode and command lives in its own module.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("quorvex 1.0.0");
      return 0;
    }
  }
  std::puts("quorvex 1.0.0: the editor window is not available in this build yet.");
  return 0;
}
