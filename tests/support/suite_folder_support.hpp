// A window program's test folders: home/, vardex/ and job/ (the current folder) of the test's own, HOME and VARDEX
// pointing into them, all put back and removed at the end; and whole-file reads and writes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "rt/system.hpp"

namespace suite_folder_test {

inline std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string getenv_or(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The folders of one test (program and name make them its own); what a program's helpers set up beside them goes in
// a class derived from this one, whose destructor runs before these folders and variables are put back.
class Suite_Folders {
 public:
  Suite_Folders(const std::string& program, const std::string& name) {
    namespace fs = std::filesystem;
    old_ = vx::rt::current_folder();
    root_ = vx::rt::temp_folder() + "/vx_" + program + "_" + name + "_" + std::to_string(::getpid());
    fs::remove_all(root_);
    for (const char* d : {"/home", "/vardex", "/job"}) fs::create_directories(root_ + d);
    old_home_ = getenv_or("HOME");
    old_vardex_ = getenv_or("VARDEX");
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::setenv("VARDEX", (root_ + "/vardex").c_str(), 1);
    vx::rt::set_current_folder(root_ + "/job");
  }
  ~Suite_Folders() {
    vx::rt::set_current_folder(old_);
    ::setenv("HOME", old_home_.c_str(), 1);
    if (old_vardex_.empty()) {
      ::unsetenv("VARDEX");
    } else {
      ::setenv("VARDEX", old_vardex_.c_str(), 1);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  Suite_Folders(const Suite_Folders&) = delete;
  Suite_Folders& operator=(const Suite_Folders&) = delete;
  std::string root(const std::string& f = "") const { return root_ + "/" + f; }
  std::string job(const std::string& f = "") const { return root_ + "/job/" + f; }
  std::string home(const std::string& f = "") const { return root_ + "/home/" + f; }
  std::string vardex(const std::string& f = "") const { return root_ + "/vardex/" + f; }

 private:
  std::string old_, root_, old_home_, old_vardex_;
};

}  // namespace suite_folder_test
