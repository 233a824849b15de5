// Running one of the suite's console programs from a test: a fresh folder, the typed answers, the screen and status.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vxtest::program {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string screen;
};

// An empty folder of its own for one case of the test named by prefix.
inline fs::path Work(const std::string& prefix, const std::string& name) {
  fs::path d = fs::temp_directory_path() / (prefix + "_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

inline std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

inline bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The program run in dir with one argument (none when empty) and the typed lines as its input; environment is put
// before the program on the command line ("NAME='value' "), so a case can choose the settings folder.
inline Outcome Start(const std::string& program, const fs::path& dir, const std::string& arg,
                     const std::string& typed = "", const std::string& environment = "") {
  Write(dir / "typed.txt", typed);
  std::string cmd = "cd '" + dir.string() + "' && " + environment + "'" + program + "'";
  if (!arg.empty()) cmd += " '" + arg + "'";
  cmd += " < typed.txt > screen.txt 2>&1";
  Outcome r;
  const int s = std::system(cmd.c_str());
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  r.screen = Read(dir / "screen.txt");
  return r;
}

}  // namespace vxtest::program
