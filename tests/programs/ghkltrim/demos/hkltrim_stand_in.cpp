// A stand-in for the outside data-reduction engine: given a job's code, it reads the job file and writes the three
// result files the editor shows under the job's OUTFIL name (the code when the job names none).
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hkltrim code\n");
    return 2;
  }
  const std::string code = argv[1];
  std::string name = code;
  std::ifstream job(code + ".red");
  for (std::string line; std::getline(job, line);) {
    std::string key = line.substr(0, 5);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t blank = line.find(' ');
    if (key != "OUTFI" || blank == std::string::npos) continue;
    const size_t first = line.find_first_not_of(' ', blank);
    if (first == std::string::npos) continue;
    name = line.substr(first, line.find_first_of(" !", first) - first);
  }
  for (const char* ext : {".out", ".int", ".rej"}) {
    std::ofstream out(name + ext);
    out << "Stand-in data reduction of job [" << code << "]: " << ext << " file\n";
    if (!out) return 1;
  }
  std::printf("Stand-in data reduction of job [%s] done\n", code.c_str());
  return 0;
}
