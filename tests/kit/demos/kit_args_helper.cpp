// A program for the kit's process tests: "write FILE ARGS..." writes each argument on a line of FILE;
// "sleep SECONDS [CODE]" sleeps, then ends with CODE (0 when not given); "exit CODE" ends with that status.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "write") == 0) {
    std::FILE* f = std::fopen(argv[2], "w");
    if (!f) return 3;
    for (int i = 3; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    return std::fclose(f) == 0 ? 0 : 3;
  }
  if (argc >= 3 && std::strcmp(argv[1], "sleep") == 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[2])));
    return argc >= 4 ? std::atoi(argv[3]) : 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  return 2;
}
