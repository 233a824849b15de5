// A stand-in for the outside data-reduction engine: given a job's code, it writes the three result files the editor shows.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hkltrim code\n");
    return 2;
  }
  const std::string code = argv[1];
  for (const char* ext : {".out", ".int", ".rej"}) {
    std::ofstream out(code + ext);
    out << "Stand-in data reduction of job [" << code << "]: " << ext << " file\n";
    if (!out) return 1;
  }
  std::printf("Stand-in data reduction of job [%s] done\n", code.c_str());
  return 0;
}
